#pragma once
// The quaternion, transform and colour arithmetic that scene building, animation and particles share.
#include "render/camera.hpp"

#include <array>
#include <cstdint>

namespace vrn::render {

// A colour channel clamped to 0..1 as a byte, rounded; NaN counts as 0.
uint8_t colourByte(float x);

// w, x, y, z.
using Quat = std::array<float, 4>;

// R·(s·p) + t.
Vec3 applyTransform(const Transform& t, const Vec3& p);
// R·v, without scale or translation.
Vec3 rotate(const std::array<float, 9>& r, const Vec3& v);
// Rᵀ·v.
Vec3 rotateBack(const std::array<float, 9>& r, const Vec3& v);

// q / |q|, or the identity when |q| is below 1e-20.
Quat normalizeQuat(const Quat& q);
// The rotation matrix of a unit quaternion, rows one after another.
std::array<float, 9> quatToMatrix(const Quat& q);
// The unit quaternion of a rotation matrix.
Quat matrixToQuat(const std::array<float, 9>& m);
// Spherical-linear interpolation along the short arc, linear when the two are nearly equal; normalised.
Quat slerp(const Quat& a, const Quat& b, float u);

} // namespace vrn::render
