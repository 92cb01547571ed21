#pragma once
// The sound service's state. Everything but the request queue and the wishes (guarded by `mutex`) is
// touched only on the main thread, inside `Sounds::update` and the movie-sound calls.
#include "audio/sounds.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace vrn::audio {

using Nanoseconds = std::chrono::nanoseconds;

struct PendingSound
{
    Sounds::Request request;
    std::string file;
    Nanoseconds queued{0};
};

struct QueuedMusic
{
    std::string file;
    std::string scriptId;
    float volume = 0.0f;
    bool loop = false;
    bool soundtrack = false;
    bool intro = false;
};

struct SoundscapeLoop
{
    std::string file;
    float volume = 0.0f;
    audio::Mixer::Handle handle = 0;
};

struct SoundscapeRepeat
{
    Sounds::Request request;
    Nanoseconds due{0};
};

struct SoundscapeState
{
    int32_t id = -1;
    std::vector<SoundscapeLoop> loops;
    std::vector<SoundscapeRepeat> repeats;
    float level = 0.0f;
};

// The fixed weight of a script category wherever a script's volume is computed.
float categoryFactor(int32_t category);
// Whether the play log is on (logs/play_log.hpp).
bool playLog();

struct Sounds::Impl
{
    Impl(const assets::AssetResolver& resolver, AudioTables& tables, Seams seams);
    ~Impl();

    // Event sounds.
    float randomBetween(int32_t a, int32_t b);
    std::string chooseFile(const AudioTables::Script& script);
    // Empty while decoding; null for a file that is missing, unreadable or undecodable.
    std::optional<PcmPtr> sound(const std::string& name);
    void startRequest(const Request& request, const Listener& listener, Nanoseconds now);
    void retryPending(const Listener& listener, Nanoseconds now);
    void startVoice(const Request& request, const AudioTables::Script& script, const PcmPtr& pcm,
                    const Listener& listener);

    // Music and soundscapes.
    void switchSoundscape(int32_t id, Nanoseconds now);
    void ambienceStep(const Listener& listener, Nanoseconds now, float dt);
    void applyTalkWish(int32_t intro, int32_t music, Nanoseconds now);
    void musicStep(const std::string& eraType, Nanoseconds now, float dt);
    void chooseNextMusic(const std::string& eraType, Nanoseconds now);
    bool queueMusic(int32_t index, bool loop, bool soundtrack, bool intro);
    Nanoseconds repeatDelay(const AudioTables::Script& script);

    const assets::AssetResolver& resolver;
    AudioTables& tables;
    platform::Clock& clock;
    DecodeRunner decode;
    bool pulledOutput;

    std::mutex mutex;
    std::vector<Request> requests;
    std::optional<std::pair<int32_t, int32_t>> talkWish;
    std::optional<int32_t> wantedSoundscape;

    bool muted = false;
    float appliedGain = -1.0f;
    std::unique_ptr<audio::Mixer> mixer;
    std::mt19937 random;

    // Declared after the mixer so they go first: a decode still running is waited for before the clips
    // and the mixer are released.
    std::unordered_map<std::string, PcmPtr> pcmCache;
    std::unordered_map<std::string, std::future<PcmPtr>> pendingDecodes;
    std::unordered_set<std::string> warnedScripts;
    std::vector<PendingSound> pendingSounds;
    std::vector<audio::Mixer::Handle> eventVoices;
    std::map<std::pair<int32_t, int32_t>, Nanoseconds> lastStarts;
    std::unordered_map<std::string, std::vector<std::string>> fileCandidates;

    audio::Mixer::Handle musicVoice = 0;
    audio::Mixer::Handle movieVoice = 0;
    bool trackIsSoundtrack = false;
    bool trackIsIntro = false;
    bool fading = false;
    float trackVolume = 0.0f;
    float fadeLevel = 1.0f;
    std::optional<QueuedMusic> queuedTrack;
    std::optional<std::pair<int32_t, int32_t>> talkPair;
    bool introPlayed = false;
    Nanoseconds nextMusicTime{0};
    std::string lastTrack;
    Nanoseconds lastUpdate{0};

    SoundscapeState currentSoundscape;
    std::vector<SoundscapeState> retiringSoundscapes;
    int32_t candidateSoundscape = -1;
    Nanoseconds candidateSince{0};
};

} // namespace vrn::audio
