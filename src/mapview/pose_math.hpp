#pragma once
// The quaternion, transform and colour arithmetic that scene building, animation and particles share.
#include "render/camera.hpp"

#include <array>
#include <cstdint>

namespace vrn::mapview {

// A colour channel clamped to 0..1 as a byte, rounded; NaN counts as 0.
uint8_t colourByte(float x);

// w, x, y, z.
using Quat = std::array<float, 4>;

// R·(s·p) + t.
render::Vec3 applyTransform(const render::Transform& t, const render::Vec3& p);
// R·v, without scale or translation.
render::Vec3 rotate(const std::array<float, 9>& r, const render::Vec3& v);
// Rᵀ·v.
render::Vec3 rotateBack(const std::array<float, 9>& r, const render::Vec3& v);

// q / |q|, or the identity when |q| is below 1e-20.
Quat normalizeQuat(const Quat& q);
// The rotation matrix of a unit quaternion, rows one after another.
std::array<float, 9> quatToMatrix(const Quat& q);
// The unit quaternion of a rotation matrix.
Quat matrixToQuat(const std::array<float, 9>& m);
// Spherical-linear interpolation along the short arc, linear when the two are nearly equal; normalised.
Quat slerp(const Quat& a, const Quat& b, float u);

} // namespace vrn::mapview
