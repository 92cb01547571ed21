#pragma once
// The soundscape wanted for each terrain, feature and improvement type and each era's city sizes, read
// once when the play loop opens the sound output. The game core's infos are reached through a source
// that the game session provides (the game's Python classes in the real game).
#include "audio/audio_tables.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vrn::audio {

struct SoundscapeTables
{
    std::vector<int32_t> terrain;                // by terrain type: soundscape index in table 2, -1 for none
    std::vector<int32_t> feature;                // by feature type
    std::vector<int32_t> improvement;            // by improvement type
    std::vector<std::vector<int32_t>> cityByEra; // by era: the city soundscapes of city sizes 0, 1 and 2
};

// The game core's infos as the soundscapes need them. A failure throws and ends the reading.
class SoundscapeInfoSource
{
public:
    enum class Kind
    {
        terrain,
        feature,
        improvement,
    };

    virtual int32_t infoCount(Kind kind) = 0;
    virtual std::string infoType(Kind kind, int32_t index) = 0;
    virtual int32_t eraCount() = 0;
    virtual int32_t citySoundscape(int32_t era, int32_t citySize) = 0;

protected:
    ~SoundscapeInfoSource() = default;
};

// A failure of the source is printed as one "[vrncore] " line and ends the reading; what was read stays
// (an era is kept only with all three of its ids).
SoundscapeTables readSoundscapeTables(const AudioTables& tables, SoundscapeInfoSource& source);

} // namespace vrn::audio
