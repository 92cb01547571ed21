/*
 * Takes sound wishes from callers, stores them behind a lock or in atomics, and acts on them once
 * per update. The request, talk music and soundscape calls only leave a note, which update takes
 * out and passes to the ambience, music and request steps; movie sounds go straight to the mixer.
 * Until open has run, these calls do nothing. The volumes are shared by the whole process rather
 * than kept per instance.
 */
#include "audio/sounds_impl.hpp"
#include "logs/play_log.hpp"
#include "platform/warn.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vrn::audio {
namespace {

// A wished soundscape must stay unchanged for longer than this before it is switched to.
constexpr Nanoseconds soundscapeSettleTime{800'000'000};

// User volumes from 0 to 1, atomic one by one: a reader may see some new and some old values while
// setVolumes runs.
struct Volumes
{
    std::atomic<float> master{1.0f};
    std::atomic<float> music{1.0f};
    std::atomic<float> effects{1.0f};
    std::atomic<float> speech{1.0f};
    std::atomic<float> ambience{1.0f};
    std::atomic<float> interface {
        1.0f
    };
};

// Built on first use, which the language makes thread-safe, so the volumes can be set before any
// Sounds exists.
Volumes& volumes()
{
    static Volumes values;
    return values;
}

// A NaN gain would fill the output with full-scale noise: it is stored as silence.
float clampVolume(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// The async policy forces a separate thread; the default one could put the decoding off until
// someone waits for it. Destroying the last reference to such a future waits for its task.
std::future<Sounds::PcmPtr> runAsync(std::function<Sounds::PcmPtr()> task)
{
    return std::async(std::launch::async, std::move(task));
}

// A given seed makes the random choices repeatable.
uint32_t seedFrom(const std::optional<uint32_t>& seed)
{
    if (seed)
        return *seed;
    std::random_device device;
    return device();
}

} // namespace

// Fixed mixing weight of a script category, separate from the user's volume in categoryVolume;
// unknown categories share the default weight.
float categoryFactor(int32_t category)
{
    switch (category) {
    case 1:
        return 0.45f;
    case 2:
        return 1.0f;
    case 3:
        return 0.5f;
    case 4:
        return 0.7f;
    default:
        return 0.9f;
    }
}

bool playLog()
{
    return vrn::logs::playLogEnabled();
}

// Each seam left empty falls back to the real thing: the steady clock, decoding on its own thread
// and a random seed.
Sounds::Impl::Impl(const assets::AssetResolver& resolver, AudioTables& tables, Seams seams)
    : resolver(resolver), tables(tables), clock(seams.clock ? *seams.clock : platform::steadyClock()),
      decode(seams.decode ? std::move(seams.decode) : DecodeRunner(runAsync)),
      pulledOutput(seams.pulledOutput), random(seedFrom(seams.seed))
{}

Sounds::Impl::~Impl() = default;

Sounds::Sounds(const assets::AssetResolver& resolver, AudioTables& tables, Seams seams)
    : impl_(std::make_unique<Impl>(resolver, tables, std::move(seams)))
{}

Sounds::~Sounds() = default;

void Sounds::setVolumes(float master, float music, float effects, float speech, float ambience,
                        float interface)
{
    Volumes& v = volumes();
    v.master.store(clampVolume(master));
    v.music.store(clampVolume(music));
    v.effects.store(clampVolume(effects));
    v.speech.store(clampVolume(speech));
    v.ambience.store(clampVolume(ambience));
    v.interface.store(clampVolume(interface));
}

float Sounds::masterVolume()
{
    return volumes().master.load();
}

float Sounds::categoryVolume(int32_t category)
{
    const Volumes& v = volumes();
    switch (category) {
    case 1:
        return v.music.load();
    case 2:
        return v.speech.load();
    case 3:
        return v.ambience.load();
    case 4:
        return v.interface.load();
    default:
        return v.effects.load();
    }
}

// Does nothing when already open. A missing device only prints a warning: the service still counts
// as open, and update and playMovieSound check hasOutput for themselves.
void Sounds::open(bool muted)
{
    if (outputOpen_.load())
        return;
    Impl& impl = *impl_;
    auto mixer = std::make_unique<audio::Mixer>();
    if (impl.pulledOutput) {
        mixer->openPulledOutput();
    } else {
        std::string error;
        switch (mixer->openOutput(error)) {
        case audio::Mixer::OutputResult::opened:
            break;
        case audio::Mixer::OutputResult::noAudio:
            vrn::platform::warn("no sound: {}", error);
            break;
        case audio::Mixer::OutputResult::noDevice:
            vrn::platform::warn("no sound: no audio output device ({})", error);
            break;
        }
    }
    impl.mixer = std::move(mixer);
    impl.muted = muted;
    if (impl.mixer->hasOutput())
        impl.mixer->setOutputGain(muted ? 0.0f : 1.0f);
    // Sets the starting point for the first update's time step, so it does not include the time
    // before opening.
    impl.lastUpdate = impl.clock.now();
    // Comes last, because the other methods take this flag as proof that the mixer exists.
    outputOpen_.exchange(true);
}

// One step of the whole service. The time step is measured once and shared by the ambience and the
// music, and a new talk wish is applied before musicStep so that its fade begins in the same
// frame.
void Sounds::update(const Listener& listener, const std::string& eraType)
{
    if (!outputOpen_.load() || !impl_->mixer->hasOutput())
        return;
    Impl& impl = *impl_;

    const float gain = impl.muted ? 0.0f : masterVolume();
    // Touches the output gain only when it changes, or when either value is NaN and so cannot be
    // compared.
    if (gain != impl.appliedGain || std::isnan(gain) || std::isnan(impl.appliedGain)) {
        impl.appliedGain = gain;
        impl.mixer->setOutputGain(std::max(gain, 0.0f));
    }

    const Nanoseconds now = impl.clock.now();
    const float dt = std::chrono::duration<float>(now - impl.lastUpdate).count();
    impl.lastUpdate = now;

    // Taken out before anything starts, so other threads may ask again meanwhile.
    const std::vector<Request> taken = takeRequests();
    std::optional<std::pair<int32_t, int32_t>> talk;
    std::optional<int32_t> wanted;
    {
        std::lock_guard lock(impl.mutex);
        // Emptying the wish tells no news apart from a repeated value; of several wishes since the
        // last update only the latest is seen.
        talk = std::exchange(impl.talkWish, std::nullopt);
        wanted = std::exchange(impl.wantedSoundscape, std::nullopt);
    }

    if (wanted && *wanted != impl.candidateSoundscape) {
        impl.candidateSoundscape = *wanted;
        // Each change restarts the wait: a new wish 0.5 s after the last one needs more than
        // another 0.8 s of its own. Returning to the current soundscape in time means no switch at
        // all.
        impl.candidateSince = now;
    }
    if (impl.candidateSoundscape != impl.currentSoundscape.id &&
        now - impl.candidateSince > soundscapeSettleTime)
        impl.switchSoundscape(impl.candidateSoundscape, now);
    impl.ambienceStep(listener, now, dt);

    impl.mixer->eraseFinished();

    if (talk)
        impl.applyTalkWish(talk->first, talk->second, now);
    impl.musicStep(eraType, now, dt);
    // Older pending requests get their turn before those taken in this frame.
    impl.retryPending(listener, now);
    for (const Request& request : taken)
        impl.startRequest(request, listener, now);
}

void Sounds::request(bool threeD, int32_t script, std::optional<Position> position)
{
    request(Request{threeD ? 1 : 0, script, position});
}

// Once maxQueuedRequests are waiting, further ones are dropped silently, which bounds the queue if
// updates stop.
void Sounds::request(const Request& request)
{
    if (!outputOpen_.load() || request.index < 0 || suppress.load() != 0)
        return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->requests.size() < maxQueuedRequests)
        impl_->requests.push_back(request);
}

std::vector<Sounds::Request> Sounds::takeRequests()
{
    std::lock_guard lock(impl_->mutex);
    // Swaps in an empty list, so the lock is held only briefly and each request is handed out
    // once.
    return std::exchange(impl_->requests, {});
}

void Sounds::play(const std::string& script, std::optional<Position> position)
{
    if (!outputOpen_.load() || script.empty())
        return;
    // Table 0 is searched first and table 1 only if the name is not there. A hit in table 0
    // discards the position; an unknown name is ignored.
    const int32_t index = impl_->tables.findScript(0, script);
    const int32_t index3d = index >= 0 ? -1 : impl_->tables.findScript(1, script);
    if (index >= 0)
        request(Request{0, index, std::nullopt});
    else if (index3d >= 0)
        request(Request{1, index3d, position});
    else
        return;
    if (playLog()) {
        if (index3d >= 0 && position)
            std::printf("  sound request: %s at %.1f,%.1f\n", script.c_str(), double(position->x),
                        double(position->y));
        else
            std::printf("  sound request: %s\n", script.c_str());
    }
}

// Overwrites a wish not yet taken; two negative values end the talk music.
void Sounds::setTalkMusic(int32_t intro, int32_t music)
{
    if (!outputOpen_.load())
        return;
    std::lock_guard lock(impl_->mutex);
    impl_->talkWish = std::pair(intro, music);
}

void Sounds::setSoundscape(int32_t id)
{
    if (!outputOpen_.load())
        return;
    std::lock_guard lock(impl_->mutex);
    impl_->wantedSoundscape = id;
}

// Returns 0 when nothing was started. The music volume is read once here, and musicStep holds the
// music silent while the remembered voice plays.
audio::Mixer::Handle Sounds::playMovieSound(PcmPtr pcm)
{
    if (!outputOpen_.load() || !impl_->mixer->hasOutput() || !pcm)
        return 0;
    const audio::Mixer::Handle handle =
        impl_->mixer->play(std::move(pcm), categoryVolume(1), 0.0f, 1.0f, false);
    impl_->movieVoice = handle;
    return handle;
}

void Sounds::stopMovieSound(audio::Mixer::Handle handle)
{
    if (!outputOpen_.load() || handle == 0)
        return;
    impl_->mixer->stop(handle);
    // Stopping an older movie's sound must not release the music while a newer one is playing.
    if (impl_->movieVoice == handle)
        impl_->movieVoice = 0;
}

// The mixer stays owned by this object; callers only borrow it.
audio::Mixer* Sounds::mixer()
{
    return impl_->mixer.get();
}

} // namespace vrn::audio
