/*
 * Evaluates animation keys at one time t: plain key groups, quaternion keys, three-angle
 * rotations, step keys, the renderer's linear keys and compressed B-splines. The key samplers
 * share a pattern: an empty list gives nothing or a fallback, times outside the keys hold the
 * first or last value, and only then does segmentStart pick the two keys around t. That order
 * matters, since segmentStart needs at least two keys. No state is kept between calls.
 */
#include "mapview/key_groups.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

using namespace vrn::nif;

// Componentwise arithmetic over the key value types.
float mul(float a, float k)
{
    return a * k;
}
render::Vec3 mul(const render::Vec3& a, float k)
{
    return {a[0] * k, a[1] * k, a[2] * k};
}
render::Vec3 toVec(const Vector3& a)
{
    return {a.x, a.y, a.z};
}
float toVec(float a)
{
    return a;
}
render::Vec3 add(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
float add(float a, float b)
{
    return a + b;
}
render::Vec3 sub(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float sub(float a, float b)
{
    return a - b;
}

// The segment around t: the last key whose time is at most t, and the next one.
template <class Keys> size_t segmentStart(const Keys& keys, float t)
{
    using Key = typename Keys::value_type;
    // Needs at least two keys, because the clamp's upper bound, size - 1, must not fall below 1.
    // With keys at times 0, 1 and 2 and t = 1.5, upper_bound stops at index 2 and the result is 1,
    // so the pair is keys 1 and 2.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.time; });
    // Keys out of time order (a damaged file) still give a segment inside the list.
    return std::clamp<size_t>(size_t(after - keys.begin()), 1, keys.size() - 1) - 1;
}

// The tangents of a TBC key from its neighbours' values: t, s2 and s3 are the key's three stored values in
// order.
template <class T> auto tbcTangents(const List<typename KeyGroup<T>::Key>& keys, size_t i)
{
    // A missing neighbour at either end is replaced by the key itself, so that side's difference
    // is zero. With all three shape values at 0 both tangents are the mean of the two differences:
    // values 0, 2, 6 give 2 and 4, and a tangent of 3 at the middle key.
    const auto p = toVec(keys[i].value);
    const auto previous = i > 0 ? toVec(keys[i - 1].value) : p;
    const auto next = i + 1 < keys.size() ? toVec(keys[i + 1].value) : p;
    const float t = keys[i].tension, s2 = keys[i].bias, s3 = keys[i].continuity;
    const auto forward = sub(next, p), backward = sub(p, previous);
    struct
    {
        decltype(p) incoming, outgoing;
    } tangents{add(mul(forward, (1 - t) * (1 + s2) * (1 - s3) / 2),
                   mul(backward, (1 - t) * (1 - s2) * (1 + s3) / 2)),
               add(mul(forward, (1 - t) * (1 - s2) * (1 - s3) / 2),
                   mul(backward, (1 - t) * (1 + s2) * (1 + s3) / 2))};
    return tangents;
}

// The negated comparison sends a NaN time to the first key as well. Two neighbours with the same
// time give u = 0 instead of a division by zero.
template <class T> auto sampleGroup(const KeyGroup<T>& group, float t) -> std::optional<decltype(toVec(T{}))>
{
    const auto& keys = group.keys;
    if (keys.empty())
        return std::nullopt;
    if (keys.size() == 1 || !(t > keys.front().time))
        return toVec(keys.front().value);
    if (t >= keys.back().time)
        return toVec(keys.back().value);
    const size_t i = segmentStart(keys, t);
    const auto& k0 = keys[i];
    const auto& k1 = keys[i + 1];
    const float u = k1.time > k0.time ? (t - k0.time) / (k1.time - k0.time) : 0;
    const auto a = toVec(k0.value), b = toVec(k1.value);
    switch (group.keyType) {
    case KeyGroup<T>::Constant:
        return a;
    case KeyGroup<T>::Quadratic:
    case KeyGroup<T>::Tbc: {
        // The stored tangents serve quadratic keys; for TBC keys both are replaced, by the start
        // key's outgoing and the end key's incoming tangent.
        auto ta = toVec(k0.forward), tb = toVec(k1.backward);
        if (group.keyType == KeyGroup<T>::Tbc) {
            ta = tbcTangents<T>(keys, i).outgoing;
            tb = tbcTangents<T>(keys, i + 1).incoming;
        }
        const float u2 = u * u, u3 = u2 * u;
        // Hermite blend: at u = 0.5 the values weigh 0.5 each and the tangents 0.125 and -0.125.
        // The tangents are applied as they are, without scaling by the time between the keys.
        return add(add(mul(a, 2 * u3 - 3 * u2 + 1), mul(b, 3 * u2 - 2 * u3)),
                   add(mul(ta, u3 - 2 * u2 + u), mul(tb, u3 - u2)));
    }
    default:
        return add(a, mul(sub(b, a), u));
    }
}

Quat quatOf(const Quaternion& q)
{
    return {q.w, q.x, q.y, q.z};
}

} // namespace

std::optional<float> sampleKeys(const KeyGroup<float>& group, float t)
{
    return sampleGroup(group, t);
}

std::optional<render::Vec3> sampleKeys(const KeyGroup<Vector3>& group, float t)
{
    return sampleGroup(group, t);
}

std::optional<Quat> sampleRotation(std::span<const NiTransformData::RotationKey> keys, uint32_t keyType,
                                   float t)
{
    if (keys.empty())
        return std::nullopt;
    if (keys.size() == 1 || !(t > keys.front().time))
        return quatOf(keys.front().value);
    if (t >= keys.back().time)
        return quatOf(keys.back().value);
    const size_t i = segmentStart(keys, t);
    const auto& k0 = keys[i];
    const auto& k1 = keys[i + 1];
    // Key types other than constant all go through slerp; tangents play no part in rotations.
    if (keyType == KeyGroup<float>::Constant)
        return quatOf(k0.value);
    const float u = k1.time > k0.time ? (t - k0.time) / (k1.time - k0.time) : 0;
    return slerp(quatOf(k0.value), quatOf(k1.value), u);
}

Quat sampleXyzRotation(const std::array<KeyGroup<float>, 3>& groups, float t)
{
    const float x = sampleKeys(groups[0], t).value_or(0);
    const float y = sampleKeys(groups[1], t).value_or(0);
    const float z = sampleKeys(groups[2], t).value_or(0);
    // Angles are in radians and are halved for the quaternion. A z angle of pi/2 alone gives about
    // {0.707, 0, 0, 0.707}, w first.
    const float cx = std::cos(x / 2), sx = std::sin(x / 2);
    const float cy = std::cos(y / 2), sy = std::sin(y / 2);
    const float cz = std::cos(z / 2), sz = std::sin(z / 2);
    // qz · qy first, then · qx.
    const Quat zy{cz * cy, -sz * sy, cz * sy, sz * cy};
    const Quat q{zy[0] * cx - zy[1] * sx, zy[0] * sx + zy[1] * cx, zy[2] * cx + zy[3] * sx,
                 zy[3] * cx - zy[2] * sx};
    return normalizeQuat(q);
}

std::optional<bool> sampleStep(const KeyGroup<uint8_t>& group, float t)
{
    const auto& keys = group.keys;
    if (keys.empty())
        return std::nullopt;
    if (!(t >= keys.front().time))
        return keys.front().value != 0;
    if (keys.size() == 1 || t >= keys.back().time)
        return keys.back().value != 0;
    return keys[segmentStart(keys, t)].value != 0;
}

namespace {

// The blend is passed in because a colour has to be mixed channel by channel. A single key needs
// no special case: one of the two time tests returns it before segmentStart is reached.
template <class Key, class T, class Lerp>
T linearOver(const std::vector<Key>& keys, float t, const T& fallback, Lerp lerp)
{
    if (keys.empty())
        return fallback;
    if (!(t > keys.front().time))
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    const size_t i = segmentStart(keys, t);
    const float t0 = keys[i].time, t1 = keys[i + 1].time;
    return lerp(keys[i].value, keys[i + 1].value, t1 > t0 ? (t - t0) / (t1 - t0) : 0);
}

} // namespace

float linearKeys(const std::vector<render::Scene::Key<float>>& keys, float t, float fallback)
{
    return linearOver(keys, t, fallback, [](float a, float b, float u) { return a + (b - a) * u; });
}

render::Scene::Colour linearKeys(const std::vector<render::Scene::Key<render::Scene::Colour>>& keys, float t,
                                 const render::Scene::Colour& fallback)
{
    return linearOver(keys, t, fallback,
                      [](const render::Scene::Colour& a, const render::Scene::Colour& b, float u) {
                          render::Scene::Colour c;
                          for (size_t i = 0; i < c.size(); ++i)
                              c[i] = a[i] + (b[i] - a[i]) * u;
                          return c;
                      });
}

bool sampleSpline(const SplineComponent& c, size_t stride, float start, float stop, float t, float* out)
{
    constexpr uint32_t noHandle = 0xFFFF;
    if (c.data == nullptr || c.basis == nullptr || c.offset == noHandle)
        return false;
    const uint64_t n = c.basis->controlPointCount;
    const auto& points = c.data->compactControlPoints;
    // Done in 64 bits so a large offset or count from the file cannot wrap round and slip past the
    // size test.
    if (uint64_t(c.offset) + n * stride > points.size())
        return false;
    // Control points are stored as scaled integers: with bias 2 and multiplier 4, a raw 32767
    // decodes to 6 and a raw 0 to 2.
    auto point = [&](uint64_t j, size_t k) {
        return c.bias + c.multiplier * float(points[size_t(c.offset + j * stride + k)]) / 32767.0f;
    };
    if (n == 0) {
        std::fill(out, out + stride, 0.0f);
        return true;
    }
    if (n < 4) {
        for (size_t k = 0; k < stride; ++k)
            out[k] = point(0, k);
        return true;
    }
    const float u = stop > start ? std::clamp((t - start) / (stop - start), 0.0f, 1.0f) : 0.0f;
    const float last = float(n - 3);
    const float s = last * u;
    // The span is capped at n - 4 so that four points exist from it on. With n = 6 and u = 0.5, s
    // is 1.5 and span 1, so points 1 to 4 are blended; at u = 1, s is 3 but span stays 2, using
    // points 2 to 5.
    const uint64_t span = std::min<uint64_t>(n - 4, uint64_t(std::max(0.0f, std::floor(s))));
    // Clamping repeats the end knots, which makes the curve start at the first point and end at
    // the last. The index is signed because i + 1 - j can go below 0.
    auto knot = [last](int64_t k) { return std::clamp(float(k), 0.0f, last); };
    // Cox–de Boor: the four cubic basis weights of points span .. span + 3.
    float weights[4] = {1, 0, 0, 0}, left[4] = {}, right[4] = {};
    const int64_t i = int64_t(span);
    for (int j = 1; j <= 3; ++j) {
        left[j] = s - knot(i + 1 - j);
        right[j] = knot(i + j) - s;
        float saved = 0;
        for (int r = 0; r < j; ++r) {
            const float denominator = right[r + 1] + left[j - r];
            const float temp = denominator != 0 ? weights[r] / denominator : 0;
            weights[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        weights[j] = saved;
    }
    for (size_t k = 0; k < stride; ++k) {
        float v = 0;
        for (int r = 0; r < 4; ++r)
            v += weights[r] * point(span + uint64_t(r), k);
        out[k] = v;
    }
    return true;
}

} // namespace vrn::mapview
