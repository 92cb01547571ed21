#include "window/map_camera.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::render {

namespace {

// The pitch runs from this, up to 8 plots away, to this plus the rise, at 68 plots and beyond.
constexpr float nearPitch = 0.85f;
constexpr float pitchRise = 0.55f;
constexpr float nearPlots = 8;
constexpr float risePlots = 60;
constexpr float lowestPitch = 0.2f;
constexpr float steepestPitch = 1.55f;
// The whole map's frame leaves this much room around it.
constexpr float wholeMapMargin = 1.05f;

} // namespace

float pitchFor(float distance, float plotSize, float pitchOffset)
{
    const float rise = std::clamp((distance / plotSize - nearPlots) / risePlots, 0.0f, 1.0f);
    return std::clamp(rise * pitchRise + nearPitch + pitchOffset, lowestPitch, steepestPitch);
}

void clampTarget(Camera& camera, const CameraGround& ground)
{
    const float mapWidth = float(ground.width) * ground.plotSize;
    if (!(mapWidth > 0))
        return;
    float& x = camera.target[0];
    if (ground.wrapX)
        x = std::fmod(std::fmod(x, mapWidth) + mapWidth, mapWidth);
    else
        x = std::clamp(x, 0.0f, mapWidth);
    camera.target[1] = std::clamp(camera.target[1], 0.0f, float(ground.height) * ground.plotSize);
    camera.target[2] = std::max(ground.heightAt ? ground.heightAt(x, camera.target[1]) : 0.0f, 0.0f);
}

void lookAtPlot(Camera& camera, const CameraGround& ground, float pitchOffset, int32_t x, int32_t y,
                float distanceInPlots)
{
    camera.target = {(float(x) + 0.5f) * ground.plotSize, (float(y) + 0.5f) * ground.plotSize, 0};
    camera.distance = distanceInPlots * ground.plotSize;
    camera.pitch = pitchFor(camera.distance, ground.plotSize, pitchOffset);
    clampTarget(camera, ground);
}

void showWholeMap(Camera& camera, const CameraGround& ground, float aspect)
{
    const float w = float(ground.width) * ground.plotSize, h = float(ground.height) * ground.plotSize;
    camera.target = {w / 2, h / 2, 0};
    camera.distance = std::max(h, w / aspect) / (2 * std::tan(camera.fovY / 2)) * wholeMapMargin;
    camera.pitch = pitchFor(camera.distance, ground.plotSize, 0);
}

} // namespace vrn::render
