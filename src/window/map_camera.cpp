/*
 * Moves the map camera by rewriting its target, distance and pitch in place; nothing is remembered
 * between calls. Whatever changes the distance takes the new pitch from pitchFor, so the two stay
 * in step, while panning and minimap jumps leave both alone. lookAtPlot, minimapJump and
 * scrollCamera set x and y first and finish with clampTarget, which corrects them and then samples
 * the ground there.
 */
#include "window/map_camera.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::window {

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
// The wheel's step, and the closest a camera comes.
constexpr float zoomStep = 0.85f;
constexpr int32_t wheelNotch = 120;
constexpr float closestPlots = 1.5f;
constexpr float farthestMaps = 1.5f;
// The pan's speed in distances a second, and the border band that scrolls.
constexpr float scrollSpeed = 0.9f;
constexpr int edgeBand = 3;

} // namespace

float pitchFor(float distance, float plotSize, float pitchOffset)
{
    // At 38 plots the rise is (38 - 8) / 60 = 0.5, so the pitch is 0.85 + 0.275 = 1.125 before the
    // offset. The offset goes in before the last clamp, so no tilt gets past 1.55, just short of a
    // right angle.
    const float rise = std::clamp((distance / plotSize - nearPlots) / risePlots, 0.0f, 1.0f);
    return std::clamp(rise * pitchRise + nearPitch + pitchOffset, lowestPitch, steepestPitch);
}

void clampTarget(render::Camera& camera, const CameraGround& ground)
{
    const float mapWidth = float(ground.width) * ground.plotSize;
    // The negated test also catches a NaN width; a width of 0 would make fmod return NaN.
    if (!(mapWidth > 0))
        return;
    float& x = camera.target[0];
    // fmod keeps the sign of x, hence the second pass: with a width of 100, -10 stays -10, becomes
    // 90 and remains 90, while 30 becomes 130 and folds back to 30.
    if (ground.wrapX)
        x = std::fmod(std::fmod(x, mapWidth) + mapWidth, mapWidth);
    else
        x = std::clamp(x, 0.0f, mapWidth);
    camera.target[1] = std::clamp(camera.target[1], 0.0f, float(ground.height) * ground.plotSize);
    // Taken last, at the corrected x and y. Without heightAt the ground counts as 0, and ground
    // below 0 is raised to 0.
    camera.target[2] = std::max(ground.heightAt ? ground.heightAt(x, camera.target[1]) : 0.0f, 0.0f);
}

void lookAtPlot(render::Camera& camera, const CameraGround& ground, float pitchOffset, int32_t x, int32_t y,
                float distanceInPlots)
{
    camera.target = {(float(x) + 0.5f) * ground.plotSize, (float(y) + 0.5f) * ground.plotSize, 0};
    camera.distance = distanceInPlots * ground.plotSize;
    camera.pitch = pitchFor(camera.distance, ground.plotSize, pitchOffset);
    clampTarget(camera, ground);
}

void showWholeMap(render::Camera& camera, const CameraGround& ground, float aspect)
{
    const float w = float(ground.width) * ground.plotSize, h = float(ground.height) * ground.plotSize;
    camera.target = {w / 2, h / 2, 0};
    // The larger need decides: a map 200 wide and 100 high at aspect 1.6 needs a view 125 high to
    // fit its width, so the width sets the distance.
    camera.distance = std::max(h, w / aspect) / (2 * std::tan(camera.fovY / 2)) * wholeMapMargin;
    camera.pitch = pitchFor(camera.distance, ground.plotSize, 0);
}

void zoomCamera(render::Camera& camera, const CameraGround& ground, float pitchOffset, int32_t delta)
{
    if (ground.width <= 0 || ground.height <= 0)
        return;
    // A full notch multiplies the distance by 0.85 and the opposite notch divides by it, so the
    // two cancel unless a limit cuts in; half a notch gives half the step in the exponent.
    float distance = camera.distance * std::pow(zoomStep, float(delta) / float(wheelNotch));
    const float longest = std::max(float(ground.height), float(ground.width)) * ground.plotSize;
    const float farthest = longest * farthestMaps + ground.plotSize;
    if (distance > farthest)
        distance = farthest;
    if (distance < closestPlots * ground.plotSize)
        distance = closestPlots * ground.plotSize;
    camera.distance = distance;
    camera.pitch = pitchFor(camera.distance, ground.plotSize, pitchOffset);
}

void minimapJump(render::Camera& camera, const CameraGround& ground, const PixelRect& minimap, float x,
                 float y)
{
    if (minimap.empty())
        return;
    camera.target[0] = (x - minimap.x0) / (minimap.x1 - minimap.x0) * float(ground.width) * ground.plotSize;
    // Pixel rows grow downward and map y upward, so y is measured from the lower edge.
    camera.target[1] = (minimap.y1 - y) / (minimap.y1 - minimap.y0) * float(ground.height) * ground.plotSize;
    clampTarget(camera, ground);
}

void scrollCamera(render::Camera& camera, const CameraGround& ground, const ScrollInput& input, float dt)
{
    const render::SinCos yaw = render::sinCos(camera.yaw);
    const float forward[2] = {-yaw.cos, -yaw.sin};
    // Forward turned a quarter clockwise, seen from above.
    const float right[2] = {-yaw.sin, yaw.cos};
    float d[2] = {0, 0};
    auto add = [&](const float v[2], float sign) {
        d[0] += sign * v[0];
        d[1] += sign * v[1];
    };
    if (input.up)
        add(forward, 1);
    if (input.down)
        add(forward, -1);
    if (input.right)
        add(right, 1);
    if (input.left)
        add(right, -1);
    if (input.edgeMouse && input.mouseX >= 0 && input.mouseX < input.width && input.mouseY >= 0 &&
        input.mouseY < input.height) {
        if (input.mouseY < edgeBand)
            add(forward, 1);
        else if (input.mouseY >= input.height - edgeBand)
            add(forward, -1);
        if (input.mouseX < edgeBand)
            add(right, -1);
        else if (input.mouseX >= input.width - edgeBand)
            add(right, 1);
    }
    // Opposite inputs cancel out and end here, leaving the target as it was.
    if (d[0] == 0 && d[1] == 0)
        return;
    // From 20 plots away this pans 18 plots a second for one direction. The sum is not normalised,
    // so a diagonal runs about 1.41 times as fast.
    const float speed = camera.distance * scrollSpeed * dt;
    camera.target[0] += d[0] * speed;
    camera.target[1] += d[1] * speed;
    clampTarget(camera, ground);
}

} // namespace vrn::window
