/*
 * Extracts six clip planes from a view-projection matrix and tests spheres and boxes against them.
 * The planes point inwards and keep their raw scale, so the sphere test multiplies its radius by
 * the stored lengths, while the box test needs only signs. Both may keep a shape that lies just
 * outside a corner of the view. For a globe both accept everything.
 */
#include "mapview/map_geometry.hpp"

#include <cmath>

namespace vrn::mapview {

Frustum Frustum::fromViewProj(const render::Matrix& m, bool globe)
{
    // The matrix is stored column by column, as the shaders take it: its stored row c gives clip
    // coordinate c.
    auto row = [&m](size_t c) {
        return std::array<float, 4>{m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]};
    };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    for (size_t k = 0; k < 4; ++k) {
        f.planes[0][k] = r3[k] + r0[k];
        f.planes[1][k] = r3[k] - r0[k];
        f.planes[2][k] = r3[k] + r1[k];
        f.planes[3][k] = r3[k] - r1[k];
        // Clip depth runs from 0 to w, so the near plane is row 2 alone, without row 3.
        f.planes[4][k] = r2[k];
        f.planes[5][k] = r3[k] - r2[k];
    }
    for (size_t i = 0; i < f.planes.size(); ++i) {
        const auto& p = f.planes[i];
        f.lengths[i] = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    f.alwaysInside = globe;
    return f;
}

bool Frustum::sphereInside(const render::Vec3& c, float radius) const
{
    if (alwaysInside)
        return true;
    for (size_t i = 0; i < planes.size(); ++i) {
        const auto& p = planes[i];
        if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] < -radius * lengths[i])
            return false;
    }
    return true;
}

bool Frustum::boxInside(const render::Vec3& low, const render::Vec3& high) const
{
    if (alwaysInside)
        return true;
    for (const auto& p : planes) {
        // The box's corner farthest along the plane's normal.
        const float x = p[0] >= 0 ? high[0] : low[0], y = p[1] >= 0 ? high[1] : low[1],
                    z = p[2] >= 0 ? high[2] : low[2];
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0)
            return false;
    }
    return true;
}

} // namespace vrn::mapview
