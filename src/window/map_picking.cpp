/*
 * Turns window pixels into rays through the world and intersects them with the map. A pixel is
 * carried back through the inverse of the view-projection to a near and a far point, and the
 * pickers work with a parameter along the line between them, 0 at the near point and 1 at the far
 * one. The ground hit serves the plot pick, which adds the map's bounds and wrapping; the unit
 * pick tests spheres instead. Nothing is kept between calls, and the guards are written negated so
 * that NaN ends as a miss.
 */
#include "window/map_picking.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::window {

namespace {

struct Ray
{
    render::Vec3 nearPoint;
    render::Vec3 farPoint;
};

// The near and far clip-plane points under the pixel's centre, back in the world.
Ray rayThrough(const render::Camera& camera, const Viewport& view, float px, float py)
{
    const render::Matrix inv = render::inverse(viewProjection(camera, view.width / view.height));
    // The half moves to the pixel's centre and the result spans -1 to 1: in a view 800 wide, pixel
    // 399 gives 399.5 * 2 / 800 - 1 = -0.00125, just left of the middle. Pixel rows run downwards,
    // so ny is flipped.
    const float nx = (px + 0.5f) * 2 / view.width - 1;
    const float ny = 1 - (py + 0.5f) * 2 / view.height;
    auto back = [&](float depth) {
        const float in[4] = {nx, ny, depth, 1};
        float out[4] = {};
        // A row vector times the matrix, so the sum runs over the row index; dividing by out[3]
        // afterwards undoes the perspective.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out[c] += in[r] * inv[size_t(r * 4 + c)];
        return render::Vec3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    return {back(0), back(1)};
}

float dot(const render::Vec3& a, const render::Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

render::Vec3 minus(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

} // namespace

render::Matrix viewProjection(const render::Camera& camera, float aspect)
{
    const render::Vec3 eye = camera.eye();
    const render::Vec3 back = minus(eye, camera.target);
    const render::Matrix view = render::lookAt(eye, back, {0, 0, 1});
    // Both planes follow the distance: at 100 they lie at 1 and 3000. At 0.5 the floor holds the
    // near plane at 0.01, since a perspective needs it above zero.
    const float nearZ = std::max(0.01f * camera.distance, 0.01f);
    const float farZ = 20 * camera.distance + 1000;
    return render::multiply(view, render::perspective(camera.fovY, aspect, nearZ, farZ));
}

std::optional<render::Vec3> pickGround(const render::Camera& camera, const Viewport& view, float px, float py,
                                       float planeZ)
{
    const Ray ray = rayThrough(camera, view, px, py);
    const float span = ray.farPoint[2] - ray.nearPoint[2];
    if (!(std::fabs(span) >= 1e-6f))
        return std::nullopt;
    const float t = (planeZ - ray.nearPoint[2]) / span;
    // t may exceed 1, so a plane met beyond the far clip plane still counts as a hit.
    if (!(t >= 0))
        return std::nullopt;
    const render::Vec3 d = minus(ray.farPoint, ray.nearPoint);
    return render::Vec3{ray.nearPoint[0] + d[0] * t, ray.nearPoint[1] + d[1] * t,
                        ray.nearPoint[2] + d[2] * t};
}

PackedPlot plotAt(const render::Camera& camera, const Viewport& view, const CameraGround& ground, float px,
                  float py)
{
    if (ground.width <= 0 || ground.height <= 0 || !(ground.plotSize > 0))
        return noPlot;
    const std::optional<render::Vec3> hit = pickGround(camera, view, px, py, camera.target[2]);
    if (!hit)
        return noPlot;
    const double fx = std::floor(double((*hit)[0]) / ground.plotSize);
    const double fy = std::floor(double((*hit)[1]) / ground.plotSize);
    // Also keeps NaN and the far horizon away from the integer conversion below.
    if (!(fx >= -double(ground.width) && fx < 2.0 * ground.width) || !(fy >= 0 && fy < ground.height))
        return noPlot;
    int32_t x = int32_t(fx);
    // The remainder keeps the sign of x, hence the added width: on a map 80 wide, -3 becomes (80 -
    // 3) % 80 = 77 and 85 becomes 5. Without wrapping, the test below refuses both.
    if (ground.wrapX)
        x = (ground.width + x % ground.width) % ground.width;
    if (x < 0 || x >= ground.width)
        return noPlot;
    return packPlot(x, int32_t(fy));
}

std::optional<std::pair<int32_t, int32_t>> pickUnit(const render::Camera& camera, const Viewport& view,
                                                    int32_t mapWidth, const std::vector<UnitSphere>& spheres,
                                                    float px, float py)
{
    if (mapWidth <= 0 || spheres.empty())
        return std::nullopt;
    const Ray ray = rayThrough(camera, view, px, py);
    const render::Vec3 d = minus(ray.farPoint, ray.nearPoint);
    const float lengthSquared = dot(d, d);
    if (!(lengthSquared > 0))
        return std::nullopt;
    const UnitSphere* best = nullptr;
    float bestS = 0;
    for (const UnitSphere& sphere : spheres) {
        // s is where the ray's line comes closest to the sphere's centre. Figures are ordered by
        // it, not by where the ray enters the sphere.
        const float s = dot(minus(sphere.centre, ray.nearPoint), d) / lengthSquared;
        if (!(s >= 0))
            continue;
        const render::Vec3 p{ray.nearPoint[0] + d[0] * s, ray.nearPoint[1] + d[1] * s,
                             ray.nearPoint[2] + d[2] * s};
        const render::Vec3 off = minus(p, sphere.centre);
        if (sphere.radius * sphere.radius >= dot(off, off) && (!best || s < bestS)) {
            best = &sphere;
            bestS = s;
        }
    }
    // The nearest figure decides: if it has no plot the answer is none, even with another figure
    // behind it. Index 165 on a map 80 wide gives x = 5, y = 2.
    if (!best || best->plotIndex < 0)
        return std::nullopt;
    return std::pair{best->plotIndex % mapWidth, best->plotIndex / mapWidth};
}

} // namespace vrn::window
