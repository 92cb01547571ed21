#include "gamecore/core/game/random.hpp"

void GkRandom::reseed(std::uint64_t seed)
{
    state_ = seed;
}

std::uint64_t GkRandom::next()
{
    // splitmix64: one 64-bit word of state, which is all a save needs to carry.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int GkRandom::get(int range)
{
    if (range < 1)
        return 0;
    // The high half scaled to the range: no modulo bias worth speaking of, and no division.
    const std::uint64_t high = next() >> 32;
    return static_cast<int>((high * static_cast<std::uint64_t>(range)) >> 32);
}
