#pragma once
// Where the window's camera stands over the map: the pitch that belongs to a distance, a target kept on the
// map and on the ground, a plot looked at from a distance, and the whole map framed.
#include "render/camera.hpp"

#include <functional>

namespace vrn::render {

struct MapSnapshot;

// The map as the camera needs it: its size, wrap and plot size, and the ground's height.
struct CameraGround
{
    int32_t width = 0;
    int32_t height = 0;
    bool wrapX = false;
    float plotSize = 1;
    std::function<float(float, float)> heightAt;
};

// Farther away the camera looks down more steeply; the user's tilt comes on top.
float pitchFor(float distance, float plotSize, float pitchOffset);
// Keeps the target over the map (wrapped east-west on a wrapping map) and sets it on the ground.
void clampTarget(Camera& camera, const CameraGround& ground);
void lookAtPlot(Camera& camera, const CameraGround& ground, float pitchOffset, int32_t x, int32_t y,
                float distanceInPlots);
// The map's middle from where the whole map fits a view of this aspect (width / height).
void showWholeMap(Camera& camera, const CameraGround& ground, float aspect);

} // namespace vrn::render
