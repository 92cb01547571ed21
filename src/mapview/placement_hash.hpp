#pragma once
// The one integer hash behind every random-looking choice of the map view (terrain bumps, feature and
// river picks, city layouts, formations, animation phases): the same inputs give the same picture each
// time it is built.
#include <cstdint>

namespace vrn::mapview {

constexpr uint32_t mix32(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

constexpr uint32_t hash2(uint32_t x, uint32_t y, uint32_t salt)
{
    return mix32(mix32(y + salt * 0x632BE5ABu) ^ (x * 0x9E3779B1u));
}

// A value in [0, 1).
constexpr float unit(uint32_t h)
{
    return float(h >> 8) * (1.0f / 16777216.0f);
}

constexpr float smootherstep(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

} // namespace vrn::mapview
