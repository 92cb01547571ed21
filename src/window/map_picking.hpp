#pragma once
// A window pixel turned back into the world: a point on a horizontal plane, a plot, or a unit figure hit
// before the ground behind it. Picking never fails loudly: what is not there is "none".
#include "render/camera.hpp"
#include "window/map_camera.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vrn::window {

// One unit figure as last drawn: its bounding sphere and the index (y * width + x) of its plot.
struct UnitSphere
{
    render::Vec3 centre{};
    float radius = 0;
    int32_t plotIndex = -1;
};

// A plot in one value, y in the high 32 bits and x in the low ones; -1 is none.
using PackedPlot = int64_t;
constexpr PackedPlot noPlot = -1;
constexpr PackedPlot packPlot(int32_t x, int32_t y)
{
    return int64_t(uint64_t(uint32_t(y)) << 32 | uint64_t(uint32_t(x)));
}
constexpr std::pair<int32_t, int32_t> unpackPlot(PackedPlot plot)
{
    return {int32_t(uint32_t(uint64_t(plot))), int32_t(uint32_t(uint64_t(plot) >> 32))};
}

// The view of the picture in pixels.
struct Viewport
{
    float width = 1;
    float height = 1;
};

// The view-projection of the device's frame, for row vectors, computed the same way.
render::Matrix viewProjection(const render::Camera& camera, float aspect);

// Where the ray under the pixel meets the plane z = planeZ; none for a ray along the plane or a plane
// behind the eye.
std::optional<render::Vec3> pickGround(const render::Camera& camera, const Viewport& view, float px, float py,
                                       float planeZ);

// The plot under the pixel on the plane at the target's height; noPlot off the map, and for a hit that is
// not finite or lies more than a map's width beyond either side (a ray grazing the horizon).
PackedPlot plotAt(const render::Camera& camera, const Viewport& view, const CameraGround& ground, float px,
                  float py);

// The plot of the nearest unit figure the ray under the pixel passes through (the first of equals).
std::optional<std::pair<int32_t, int32_t>> pickUnit(const render::Camera& camera, const Viewport& view,
                                                    int32_t mapWidth, const std::vector<UnitSphere>& spheres,
                                                    float px, float py);

} // namespace vrn::window
