#pragma once
// Reading animation keys at a time: key groups of every key type, rotations, step keys and the
// compressed B-spline channels.
#include "mapview/pose_math.hpp"
#include "nif/interpolator.hpp"
#include "render/scene.hpp"

#include <optional>
#include <span>

namespace vrn::mapview {

// Linear, quadratic (Hermite with stored tangents), TBC (Hermite with tangents from tension and the two
// shape values) and constant keys; nothing for an empty group.
std::optional<float> sampleKeys(const nif::KeyGroup<float>& group, float t);
std::optional<render::Vec3> sampleKeys(const nif::KeyGroup<nif::Vector3>& group, float t);

// Rotation keys: spherical-linear between neighbours, constant keys held.
std::optional<Quat> sampleRotation(std::span<const nif::NiTransformData::RotationKey> keys, uint32_t keyType,
                                   float t);
// The rotation qz · qy · qx of three angle groups; a group without value gives 0.
Quat sampleXyzRotation(const std::array<nif::KeyGroup<float>, 3>& groups, float t);
// The value of the last key at or before t (the first key before it); nothing for an empty group.
std::optional<bool> sampleStep(const nif::KeyGroup<uint8_t>& group, float t);

// Linear between neighbouring keys, held at both ends; `fallback` for no keys.
float linearKeys(const std::vector<render::Scene::Key<float>>& keys, float t, float fallback);
render::Scene::Colour linearKeys(const std::vector<render::Scene::Key<render::Scene::Colour>>& keys, float t,
                                 const render::Scene::Colour& fallback);

// One component of a compressed B-spline interpolator: `stride` values (3 for points, 4 for rotations,
// 1 for floats) at the time t of the interpolator's own range. False when the component has no value.
struct SplineComponent
{
    const nif::NiBSplineData* data = nullptr;
    const nif::NiBSplineBasisData* basis = nullptr;
    uint32_t offset = 0xFFFF;
    float bias = 0;
    float multiplier = 0;
};
bool sampleSpline(const SplineComponent& c, size_t stride, float start, float stop, float t, float* out);

} // namespace vrn::mapview
