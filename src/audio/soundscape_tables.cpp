/*
 * Resolves, ahead of play, which soundscape belongs to each terrain, feature, improvement and city
 * size. A type's name is looked up in the audio tables for a script name, and that name for its
 * index in table 2; city ids come from the source ready to use.
 */
#include "audio/soundscape_tables.hpp"

#include "platform/warn.hpp"

#include <exception>

namespace vrn::audio {
namespace {

constexpr int32_t citySizes = 3;

void readKind(const AudioTables& tables, SoundscapeInfoSource& source, SoundscapeInfoSource::Kind kind,
              std::vector<int32_t>& ids)
{
    const int32_t count = source.infoCount(kind);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = tables.soundscapeScriptFor(source.infoType(kind, i));
        // A type without a script still pushes -1, since ids is read by type index and a skipped
        // entry would shift the later ones.
        ids.push_back(name.empty() ? -1 : tables.findScript(2, name));
    }
}

} // namespace

SoundscapeTables readSoundscapeTables(const AudioTables& tables, SoundscapeInfoSource& source)
{
    using Kind = SoundscapeInfoSource::Kind;
    SoundscapeTables result;
    try {
        readKind(tables, source, Kind::terrain, result.terrain);
        readKind(tables, source, Kind::feature, result.feature);
        readKind(tables, source, Kind::improvement, result.improvement);
        const int32_t eras = source.eraCount();
        for (int32_t era = 0; era < eras; ++era) {
            std::vector<int32_t> ids;
            for (int32_t size = 0; size < citySizes; ++size)
                ids.push_back(source.citySoundscape(era, size));
            result.cityByEra.push_back(std::move(ids));
        }
    } catch (const std::exception& e) {
        vrn::platform::warn("soundscape tables: {}", e.what());
    }
    return result;
}

} // namespace vrn::audio
