#pragma once
// The view's frustum as six planes from a view-projection matrix, and the sphere test every draw culls by.
#include "render/camera.hpp"

#include <array>

namespace vrn::mapview {

struct Frustum
{
    std::array<std::array<float, 4>, 6> planes{};
    // Each plane's normal length, worked out once: every instance of every list is tested each frame.
    std::array<float, 6> lengths{};
    bool alwaysInside = false; // the globe view bends the map past any plane test

    // The planes r3 + r0, r3 - r0, r3 + r1, r3 - r1, r2 and r3 - r2 of a view-projection stored as the
    // device stores it (column by column), rows r0..r3 giving clip x, y, z and w.
    static Frustum fromViewProj(const render::Matrix& viewProj, bool globe);
    bool sphereInside(const render::Vec3& centre, float radius) const;
    // An axis-aligned box, by its lowest and highest corners: outside only when wholly behind a plane.
    bool boxInside(const render::Vec3& low, const render::Vec3& high) const;
};

} // namespace vrn::mapview
