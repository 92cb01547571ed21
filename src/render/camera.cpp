/*
 * Turns camera angles and model placements into the vectors and 4x4 matrices that drawing needs.
 * Both Camera::eye and perspective take their sine and cosine from sinCos rather than the C
 * library, so results do not vary with the library. lookAt and perspective build matrices for row
 * vectors, so multiply(view, projection) applies the view first; transpose then gives the
 * column-by-column form. Transforms stay apart from matrices: compose chains them as rotation,
 * translation and scale, and rows flattens one at the end. The functions are pure and share no
 * state.
 */
#include "render/camera.hpp"

#include <cmath>

namespace vrn::render {

namespace {

float length(const Vec3& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// lookAt's normalisation: a zero vector stays zero.
Vec3 normalizeOrZero(const Vec3& v)
{
    const float l = length(v);
    if (l == 0)
        return {0, 0, 0};
    return {v[0] / l, v[1] / l, v[2] / l};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// Takes off the nearest whole number of turns, folds the rest into -pi/2 to pi/2 and evaluates one
// polynomial each for sine and cosine there. The fold keeps the sine but flips the cosine's sign:
// for 3, y becomes 0.1416 with sign -1, giving about 0.141 and -0.990.
SinCos sinCos(float a)
{
    float q = a * 0.15915494f;
    // Adding a half towards the angle's own sign before truncating rounds to the nearest turn on
    // both sides of zero.
    q = std::trunc(a >= 0 ? q + 0.5f : q - 0.5f);
    float y = a - 6.2831855f * q;
    float sign = 1;
    if (y > 1.5707964f) {
        y = 3.1415927f - y;
        sign = -1;
    } else if (y < -1.5707964f) {
        y = -3.1415927f - y;
        sign = -1;
    }
    const float y2 = y * y;
    SinCos result;
    result.sin = (((((-2.3889859e-8f * y2 + 2.7525562e-6f) * y2 - 1.9840874e-4f) * y2 + 8.3333310e-3f) * y2 -
                   0.16666667f) *
                      y2 +
                  1) *
                 y;
    result.cos =
        sign *
        (((((-2.6051615e-7f * y2 + 2.4760495e-5f) * y2 - 1.3888378e-3f) * y2 + 4.1666638e-2f) * y2 - 0.5f) *
             y2 +
         1);
    return result;
}

// The eye lies on a sphere of radius `distance` around the target. Yaw turns about z and pitch
// lifts: with both at 0 the eye is at target + (distance, 0, 0).
Vec3 Camera::eye() const
{
    const SinCos p = sinCos(pitch), y = sinCos(yaw);
    return {target[0] + distance * (p.cos * y.cos), target[1] + distance * (p.cos * y.sin),
            target[2] + distance * p.sin};
}

std::array<float, 12> Transform::rows() const
{
    const auto& r = rotation;
    return {scale * r[0], scale * r[1],   scale * r[2], translation[0], scale * r[3], scale * r[4],
            scale * r[5], translation[1], scale * r[6], scale * r[7],   scale * r[8], translation[2]};
}

// The child's offset is scaled and rotated by the parent before the parent's own offset is added.
// With unrotated transforms, a parent of scale 2 at (1, 0, 0) and a child at (3, 0, 0) give (7, 0,
// 0).
Transform compose(const Transform& parent, const Transform& child)
{
    const auto& a = parent.rotation;
    const auto& b = child.rotation;
    Transform result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            result.rotation[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    }
    const Vec3 scaled{parent.scale * child.translation[0], parent.scale * child.translation[1],
                      parent.scale * child.translation[2]};
    for (int r = 0; r < 3; ++r)
        result.translation[r] = a[r * 3] * scaled[0] + a[r * 3 + 1] * scaled[1] + a[r * 3 + 2] * scaled[2] +
                                parent.translation[r];
    result.scale = parent.scale * child.scale;
    return result;
}

Vec3 normalize(const Vec3& v)
{
    const float l = length(v);
    // Written as a negated comparison so that a NaN length also takes this branch.
    if (!(l > 1e-20f))
        return {0, 0, 1};
    return {v[0] / l, v[1] / l, v[2] / l};
}

// `back` points from the scene towards the eye, since the view looks along -z. When `up` is
// parallel to `back` the cross product is zero, and the x and y axes stay zero.
Matrix lookAt(const Vec3& eye, const Vec3& back, const Vec3& up)
{
    const Vec3 z = normalizeOrZero(back);
    const Vec3 x = normalizeOrZero(cross(up, z));
    // z and x are perpendicular unit vectors here, so y needs no normalising.
    const Vec3 y = cross(z, x);
    return {x[0], y[0], z[0], 0, x[1],         y[1],         z[1],         0,
            x[2], y[2], z[2], 0, -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
}

// The -1 puts -z into clip w. A point at z = -nearZ gets clip depth f * -nearZ + f * nearZ = 0,
// and one at z = -farZ gets farZ over a w of farZ, which is 1.
Matrix perspective(float fovY, float aspect, float nearZ, float farZ)
{
    const SinCos a = sinCos(fovY / 2);
    const float h = a.cos / a.sin;
    const float w = h / aspect;
    const float f = farZ / (nearZ - farZ);
    return {w, 0, 0, 0, 0, h, 0, 0, 0, 0, f, -1, 0, 0, f * nearZ, 0};
}

// With row vectors the product applies `a` first and then `b`.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] +
                           a[r * 4 + 3] * b[12 + c];
    }
    return m;
}

Matrix transpose(const Matrix& m)
{
    Matrix t{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            t[c * 4 + r] = m[r * 4 + c];
    }
    return t;
}

Matrix inverse(const Matrix& m, std::array<float, 4>* determinant)
{
    Matrix inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row against its cofactors.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // The determinant is handed out before the division, so a caller can test it for zero.
    if (determinant)
        *determinant = {det, det, det, det};
    const float scale = 1 / det;
    for (float& v : inv)
        v *= scale;
    return inv;
}

} // namespace vrn::render
