#pragma once
// A whole decoded clip: every sound, music track and movie sound track plays from one of these, shared
// read-only between the cache, the mixer's voices and the movie player.
#include <cstdint>
#include <vector>

namespace vrn::audio {

struct Pcm
{
    std::vector<int16_t> samples; // interleaved, channel 0 first; a whole number of frames
    int32_t sampleRate = 0;       // frames a second, as the source declares it
    uint16_t channels = 0;        // 1 or 2
};

} // namespace vrn::audio
