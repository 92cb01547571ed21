#pragma once
// The core's one kind of random generator. The game draws everything that must agree between peers from
// its synchronised generator, and the map from its own, each seeded from the game setup; the map scripts
// get the map's generator as a GkRandom object.
#include <cstdint>

class GkRandom
{
public:
    GkRandom() = default;
    explicit GkRandom(std::uint64_t seed) { reseed(seed); }

    void reseed(std::uint64_t seed);
    // A number in 0 .. range - 1; 0 when the range is below 1.
    int get(int range);
    std::uint64_t state() const { return state_; }
    void setState(std::uint64_t state) { state_ = state; }

private:
    std::uint64_t next();

    std::uint64_t state_ = 0;
};
