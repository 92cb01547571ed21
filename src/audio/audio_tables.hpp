#pragma once
// The game's audio definitions: the 2D, 3D and soundscape scripts, the sound defines (a sound id to its
// file), the soundscape of each terrain, feature and improvement type, and each era's soundtracks. Read
// from the audio XML on the first look-up, from whichever thread asks first; read-only afterwards.
#include "assets/asset_resolver.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrn::assets {
class XmlNode;
} // namespace vrn::assets

namespace vrn::audio {

class AudioTables
{
public:
    // The game core's script types.
    static constexpr int32_t table2d = 3;
    static constexpr int32_t table3d = 4;
    static constexpr int32_t soundscapeTable = 5;

    struct Script
    {
        std::string scriptId;
        std::string soundId;
        int32_t category = 0; // 1 music, 2 speech, 3 ambience, 4 interface, 0 anything else
        int32_t minVolume = 100;
        int32_t maxVolume = 100;
        int32_t pitchDown = 0;
        int32_t pitchUp = 0;
        bool looping = false;
        int32_t notPlayPercent = 0;
        int32_t fullVolumeDistance = 0;
        int32_t cutoffDistance = 0;
        int32_t minDelay = 0;
        int32_t maxDelay = 0;
        int32_t minListenerDistance = 0;
        int32_t maxListenerDistance = 0;
    };

    struct SoundscapeElement
    {
        int32_t kind = 0;   // 0: a 2D script, 1: a 3D script
        int32_t index = -1; // in that kind's table; -1 when the name is not there
    };

    struct Soundscape
    {
        std::string scriptId;
        int32_t minVolume = 100;
        int32_t maxVolume = 100;
        std::vector<SoundscapeElement> elements;
    };

    struct EraSoundtracks
    {
        std::vector<std::string> tracks; // 2D ScriptIDs
        int32_t soundtrackSpace = 0;
        bool firstSoundtrackFirst = false;
    };

    explicit AudioTables(const assets::AssetResolver& resolver) : resolver_(resolver) {}
    AudioTables(const AudioTables&) = delete;
    AudioTables& operator=(const AudioTables&) = delete;

    // Every look-up loads the tables first. A load that throws (an asset that cannot be read) leaves them
    // unloaded, so the next look-up tries again; the exception reaches the caller.

    // By the game core's script type (3, 4, 5; -1: the first of the three tables that has it); -1 when the
    // name is absent or the type is another value.
    int32_t scriptIndex(const std::string& name, int32_t type) const;
    // In table 0 (2D), 1 (3D) or 2 (soundscapes); -1 when absent.
    int32_t findScript(int32_t table, const std::string& name) const;
    // Table 0 or 1 only; null for any other table or an index out of range.
    const Script* script(int32_t table, int32_t index) const;
    const Soundscape* soundscape(int32_t index) const;
    std::string soundFile(const std::string& soundId) const;
    std::string soundscapeScriptFor(const std::string& type) const;
    const EraSoundtracks* eraSoundtracks(const std::string& eraType) const;

private:
    void ensureLoaded() const;
    void load();
    std::unique_ptr<assets::XmlNode> readXml(std::string_view path) const;
    void readScripts(const assets::XmlNode& document, size_t table);
    void readDefines(const assets::XmlNode& document);
    void readTypeSoundscapes(const assets::XmlNode& document);
    void readEras(const assets::XmlNode& document);

    const assets::AssetResolver& resolver_;
    // A flag and a mutex rather than std::call_once: a load that throws must leave the guard usable for
    // the next attempt, which call_once does not reliably do.
    mutable std::mutex loadMutex_;
    mutable std::atomic<bool> loaded_{false};

    std::unordered_map<std::string, int32_t> scriptNames_[3];
    std::vector<Script> scripts_[2];
    std::vector<Soundscape> soundscapes_;
    std::unordered_map<std::string, std::string> soundFiles_;
    std::unordered_map<std::string, EraSoundtracks> eraSoundtracks_;
    std::unordered_map<std::string, std::string> typeSoundscapes_;
};

} // namespace vrn::audio
