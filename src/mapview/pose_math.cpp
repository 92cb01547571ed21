/*
 * Does the small vector, matrix and quaternion sums that posing and drawing rest on, without
 * keeping any state. Matrices are nine floats, row after row, and quaternions start with w.
 * matrixToQuat and slerp finish in normalizeQuat, so rounding errors don't build up when results
 * are fed back in.
 */
#include "mapview/pose_math.hpp"

#include <cmath>

namespace vrn::mapview {

uint8_t colourByte(float x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 255;
    // Adding a half before the cut to an integer rounds: 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(x * 255 + 0.5f);
}

render::Vec3 applyTransform(const render::Transform& t, const render::Vec3& p)
{
    const render::Vec3 r = rotate(t.rotation, {t.scale * p[0], t.scale * p[1], t.scale * p[2]});
    return {r[0] + t.translation[0], r[1] + t.translation[1], r[2] + t.translation[2]};
}

render::Vec3 rotate(const std::array<float, 9>& r, const render::Vec3& v)
{
    return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
            r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

// The transpose undoes rotate when r is a pure rotation; a matrix with scale in it would not be
// undone.
render::Vec3 rotateBack(const std::array<float, 9>& r, const render::Vec3& v)
{
    return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
            r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

Quat normalizeQuat(const Quat& q)
{
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(length >= 1e-20f))
        return {1, 0, 0, 0};
    return {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

std::array<float, 9> quatToMatrix(const Quat& q)
{
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

Quat matrixToQuat(const std::array<float, 9>& m)
{
    const float m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6],
                m21 = m[7], m22 = m[8];
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch starts from a component that is not close to zero, because s, four times that
    // component, divides the others. A half turn about z has the diagonal -1, -1, 1 and goes to
    // the last branch, where s = 4 and z = 1.
    if (trace > 0) {
        const float s = 2 * std::sqrt(trace + 1);
        q = {s / 4, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2 * std::sqrt(1 + m00 - m11 - m22);
        q = {(m21 - m12) / s, s / 4, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        const float s = 2 * std::sqrt(1 + m11 - m00 - m22);
        q = {(m02 - m20) / s, (m01 + m10) / s, s / 4, (m12 + m21) / s};
    } else {
        const float s = 2 * std::sqrt(1 + m22 - m00 - m11);
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, s / 4};
    }
    return normalizeQuat(q);
}

Quat slerp(const Quat& a, const Quat& b, float u)
{
    Quat to = b;
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so flipping the sign of b picks the shorter way.
    if (dot < 0) {
        to = {-b[0], -b[1], -b[2], -b[3]};
        dot = -dot;
    }
    float wa = 1 - u, wb = u;
    // As the dot nears 1, sin(theta) nears 0 and the division loses its accuracy, so the plain
    // weights are kept there.
    if (dot < 0.9995f) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1 - u) * theta) / s;
        wb = std::sin(u * theta) / s;
    }
    return normalizeQuat(
        {wa * a[0] + wb * to[0], wa * a[1] + wb * to[1], wa * a[2] + wb * to[2], wa * a[3] + wb * to[3]});
}

} // namespace vrn::mapview
