#pragma once
// The host's sound service. Any thread may ask for a sound, a talk music or a soundscape: the asks only
// queue under a lock. Once a frame the main thread's `update` applies the master volume, takes the asks,
// runs the soundscapes and the music and starts the queued sounds through the mixer, which plays on SDL's
// audio thread. Silent until `open`.
#include "assets/asset_resolver.hpp"
#include "audio/audio_tables.hpp"
#include "audio/mixer.hpp"
#include "audio/pcm.hpp"
#include "audio/sound_requests.hpp"
#include "platform/clock.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrn::audio {

using SoundPcm = std::shared_ptr<const audio::Pcm>;
// Runs one decode off the main thread and answers its future.
using SoundDecodeRunner = std::function<std::future<SoundPcm>(std::function<SoundPcm()>)>;

// Where the sound service's time, chance and decoding work come from; tests replace them.
struct SoundSeams
{
    platform::Clock* clock = nullptr; // null: the steady clock
    std::optional<uint32_t> seed;     // none: from std::random_device
    SoundDecodeRunner decode;         // empty: std::async on a thread of its own
    bool pulledOutput = false;        // `open` makes an output that the owner pulls from the mixer
};

class Sounds final : public SoundRequests
{
public:
    static constexpr size_t maxQueuedRequests = 256;

    struct Request
    {
        int32_t kind = 0; // 0: table 0 (2D scripts); 1: table 1 (3D scripts)
        int32_t index = -1;
        std::optional<Position> position; // plot units
    };

    // The camera: the point it looks at and its distance, in plot units.
    struct Listener
    {
        float x = 0.0f;
        float y = 0.0f;
        float distance = 9.0f;
    };

    using PcmPtr = SoundPcm;
    using DecodeRunner = SoundDecodeRunner;
    using Seams = SoundSeams;

    struct Impl;

    Sounds(const assets::AssetResolver& resolver, AudioTables& tables, Seams seams = {});
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // The volumes, process-wide, each clamped to [0, 1] (a NaN to 0): master, music, effects, speech,
    // ambience, interface. All 1 at start.
    static void setVolumes(float master, float music, float effects, float speech, float ambience,
                           float interface);
    static float masterVolume();
    // Music for category 1, speech 2, ambience 3, interface 4, effects for any other.
    static float categoryVolume(int32_t category);

    // Opens the output once; later calls change nothing. Without audio or a device the output still counts
    // as open and plays nothing.
    void open(bool muted);
    bool isOpen() const { return outputOpen_.load(); }

    // The per-frame step, on the main thread. `eraType` is the Type of the active player's current era,
    // empty when there is none.
    void update(const Listener& listener, const std::string& eraType);

    // Any thread. Dropped before `open`, for a negative index, while suppressed, or beyond 256 queued.
    void request(bool threeD, int32_t script, std::optional<Position> position) override;
    void request(const Request& request);
    // The queued requests, oldest first; the queue is left empty. `update` takes them this way.
    std::vector<Request> takeRequests();
    // A name of the 2D table plays without a position, one of the 3D table at the position.
    void play(const std::string& script, std::optional<Position> position) override;
    // Any thread; the latest call before an `update` wins.
    void setTalkMusic(int32_t intro, int32_t music);
    void setSoundscape(int32_t id);

    // Main thread. The movie's sound plays at the music volume and holds the music silent meanwhile.
    audio::Mixer::Handle playMovieSound(PcmPtr pcm);
    void stopMovieSound(audio::Mixer::Handle handle);

    // The mixer, null before `open`.
    audio::Mixer* mixer();

private:
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> outputOpen_{false};
};

} // namespace vrn::audio
