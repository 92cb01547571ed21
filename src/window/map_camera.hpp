#pragma once
// Where the window's camera stands over the map: the pitch that belongs to a distance, a target kept on the
// map and on the ground, a plot looked at from a distance, and the whole map framed.
#include "render/camera.hpp"

#include <functional>

namespace vrn::mapview {
struct MapSnapshot;
} // namespace vrn::mapview

namespace vrn::window {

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
void clampTarget(render::Camera& camera, const CameraGround& ground);
void lookAtPlot(render::Camera& camera, const CameraGround& ground, float pitchOffset, int32_t x, int32_t y,
                float distanceInPlots);
// The map's middle from where the whole map fits a view of this aspect (width / height).
void showWholeMap(render::Camera& camera, const CameraGround& ground, float aspect);
// The wheel: delta is notches x 120, positive away from the user (closer); the distance stays between
// 1.5 plots and one and a half times the map's longer side plus a plot.
void zoomCamera(render::Camera& camera, const CameraGround& ground, float pitchOffset, int32_t delta);

// A rectangle of the window in pixels; empty unless x1 > x0 and y1 > y0.
struct PixelRect
{
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    bool empty() const { return !(x1 > x0 && y1 > y0); }
    bool contains(float x, float y) const { return !empty() && x0 <= x && x <= x1 && y0 <= y && y <= y1; }
};
// The target over the map point that the minimap shows at the pixel (its top is the map's largest y).
// Nothing for an empty minimap.
void minimapJump(render::Camera& camera, const CameraGround& ground, const PixelRect& minimap, float x,
                 float y);

// What moves the camera in one frame: arrow keys and the mouse resting at the window's border.
struct ScrollInput
{
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    // The mouse in pixels, when it is over the window and edge scrolling is on.
    bool edgeMouse = false;
    int mouseX = 0;
    int mouseY = 0;
    int width = 0;
    int height = 0;
};
// Pans by distance x 0.9 x dt along the forward and right vectors; a key and the matching edge add up.
void scrollCamera(render::Camera& camera, const CameraGround& ground, const ScrollInput& input, float dt);

} // namespace vrn::window
