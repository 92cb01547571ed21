/*
 * Plays clips by adding them, resampled and panned, into a stereo float buffer. play turns a clip
 * into a voice with a fixed step and a gain matrix and puts it in a map; the SDL callback, or a
 * caller of mix, walks that map and advances each unfinished voice. One mutex guards the map and
 * the voices in it, while the output gain is an atomic beside it. An output must be opened before
 * play accepts anything, and finished voices stay in the map until eraseFinished or stop removes
 * them.
 */
#include "audio/mixer.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace vrn::audio {
namespace {

constexpr float minPitch = 0.25f;
constexpr float maxPitch = 4.0f;
// Not quite the square root of two: the centre of a mono pan gives each side 0.99999 of the volume.
constexpr float panScale = 1.4142f;
constexpr float sampleScale = 1.0f / 32768.0f;
constexpr Uint16 deviceFrames = 1024;
// Two channels of four bytes: the callback divides SDL's byte count by 8 to get frames.
constexpr int bytesPerFrame = Mixer::outputChannels * static_cast<int>(sizeof(float));

} // namespace

struct Mixer::Voice
{
    // Shared ownership keeps the samples alive while the audio thread reads them, even if the
    // caller drops its own reference.
    std::shared_ptr<const Pcm> pcm;
    // Counted in source frames, with a fraction between two of them.
    double position = 0.0;
    // Source frames to advance for each output frame.
    double step = 1.0;
    bool loop = false;
    bool finished = false;
    float gain[2][2] = {}; // [output channel][source channel]
};

struct Mixer::Impl
{
    SDL_AudioDeviceID device = 0;
    bool pulled = false;
    std::atomic<float> outputGain{1.0f};
    std::mutex mutex;
    std::unordered_map<Handle, Voice> voices; // playing, or finished and not yet erased
    Handle nextHandle = 1;

    static void callback(void* user, Uint8* stream, int length);
};

namespace {

// Needs voice.pcm set, as the channel count picks the law. Mono follows a quarter circle, capped
// at the volume: pan 0.5 gives an angle of 67.5 degrees, so left is 0.54 of the volume and right,
// at 1.31, is cut to 1. Stereo only turns down the side panned away from, without moving sound
// across: pan 0.5 gives left 0.5 and right 1.
void panGains(Mixer::Voice& voice, float volume, float pan)
{
    const float p = std::clamp(pan, -1.0f, 1.0f);
    if (voice.pcm->channels == 1) {
        const float angle = (p + 1.0f) * 0.25f * std::numbers::pi_v<float>;
        voice.gain[0][0] = std::min(volume, std::cos(angle) * volume * panScale);
        voice.gain[1][0] = std::min(volume, std::sin(angle) * volume * panScale);
        voice.gain[0][1] = voice.gain[1][1] = 0.0f;
    } else {
        voice.gain[0][0] = std::min(1.0f - p, 1.0f) * volume;
        voice.gain[1][1] = std::min(p + 1.0f, 1.0f) * volume;
        voice.gain[0][1] = voice.gain[1][0] = 0.0f;
    }
}

// The channel count is a template argument so the inner loop unrolls: this runs for every voice and
// output frame on the audio thread.
template <size_t channels> void mixVoice(Mixer::Voice& voice, float* out, size_t frames)
{
    const int16_t* samples = voice.pcm->samples.data();
    const size_t count = voice.pcm->samples.size() / channels;
    const double end = static_cast<double>(count);
    for (size_t j = 0; j < frames; ++j) {
        // Tested before reading, so a voice that ends exactly with the buffer is marked finished
        // only in the next mix.
        if (voice.position >= end) {
            if (!voice.loop) {
                voice.finished = true;
                return;
            }
            // A remainder rather than one subtraction, because a step can be longer than the whole
            // clip. The fraction survives: 101.5 in a clip of 100 frames becomes 1.5.
            voice.position = std::fmod(voice.position, end);
        }
        const size_t i0 = static_cast<size_t>(voice.position);
        size_t i1 = i0 + 1;
        // The last frame blends into the first when looping, which avoids a jump at the seam;
        // otherwise it is held, which keeps the read inside the clip.
        if (i1 >= count)
            i1 = voice.loop ? 0 : i0;
        // Position 10.25 mixes 0.75 of frame 10 with 0.25 of frame 11.
        const float f = static_cast<float>(voice.position - static_cast<double>(i0));
        for (size_t k = 0; k < channels; ++k) {
            const float s =
                (samples[i0 * channels + k] * (1.0f - f) + samples[i1 * channels + k] * f) * sampleScale;
            // Added to what other voices wrote, so the buffer must be zeroed before the first
            // voice.
            out[2 * j] += s * voice.gain[0][k];
            out[2 * j + 1] += s * voice.gain[1][k];
        }
        voice.position += voice.step;
    }
}

// The audio thread holds the lock for the whole mix.
void mixVoices(Mixer::Impl& impl, float* out, size_t frames)
{
    std::lock_guard lock(impl.mutex);
    for (auto& [handle, voice] : impl.voices) {
        if (voice.finished)
            continue;
        if (voice.pcm->channels == 1)
            mixVoice<1>(voice, out, frames);
        else
            mixVoice<2>(voice, out, frames);
    }
}

} // namespace

void Mixer::Impl::callback(void* user, Uint8* stream, int length)
{
    auto& impl = *static_cast<Impl*>(user);
    // SDL2 hands over the buffer uninitialised; a request shorter than a frame still gets silence.
    std::memset(stream, 0, static_cast<size_t>(std::max(length, 0)));
    const size_t frames = static_cast<size_t>(std::max(length, 0) / bytesPerFrame);
    if (frames < 1)
        return;
    auto* out = reinterpret_cast<float*>(stream);
    mixVoices(impl, out, frames);
    // Relaxed order is enough, since no other data is published through this value.
    const float gain = impl.outputGain.load(std::memory_order_relaxed);
    if (gain != 1.0f) {
        for (size_t i = 0; i < 2 * frames; ++i)
            out[i] *= gain;
    }
}

Mixer::Mixer() : impl_(std::make_unique<Impl>())
{}

Mixer::~Mixer()
{
    // Closing the device ends the callbacks, which hold a raw pointer to Impl, so it must come
    // before impl_ is destroyed. A pulled output has no device and leaves SDL alone.
    if (impl_->device != 0) {
        SDL_CloseAudioDevice(impl_->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Mixer::OutputResult Mixer::openOutput(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return OutputResult::noAudio;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = outputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = outputChannels;
    wanted.samples = deviceFrames;
    wanted.callback = &Impl::callback;
    wanted.userdata = impl_.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes, so the callback always sees this form.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        // Copied before the subsystem is shut down, as later SDL calls may replace the message.
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return OutputResult::noDevice;
    }
    impl_->device = device;
    // SDL opens devices paused; without this the callback would not run.
    SDL_PauseAudioDevice(device, 0);
    return OutputResult::opened;
}

void Mixer::openPulledOutput()
{
    impl_->pulled = true;
}

bool Mixer::hasOutput() const
{
    return impl_->device != 0 || impl_->pulled;
}

void Mixer::setOutputGain(float gain)
{
    impl_->outputGain.store(gain, std::memory_order_relaxed);
}

Mixer::Handle Mixer::play(std::shared_ptr<const Pcm> pcm, float volume, float pan, float pitch, bool loop)
{
    // A clip needs one whole frame: a looping voice wraps by its length.
    if (!hasOutput() || !pcm || pcm->channels == 0 || pcm->channels > 2 || pcm->sampleRate <= 0 ||
        pcm->samples.size() < pcm->channels)
        return 0;
    Voice voice;
    // A 44100 Hz clip at pitch 1 steps 44100 / 48000 = 0.91875 source frames. This reads `pcm`, so
    // it must precede the move below, while panGains needs the moved pointer in the voice.
    voice.step =
        static_cast<double>(pcm->sampleRate) * std::clamp(pitch, minPitch, maxPitch) / double{outputRate};
    voice.loop = loop;
    voice.pcm = std::move(pcm);
    panGains(voice, volume, pan);
    // Locked only for the insertion, to keep the audio thread's wait short.
    std::lock_guard lock(impl_->mutex);
    const Handle handle = impl_->nextHandle++;
    impl_->voices.emplace(handle, std::move(voice));
    return handle;
}

void Mixer::setVolumePan(Handle handle, float volume, float pan)
{
    // A handle whose voice is already gone is ignored.
    std::lock_guard lock(impl_->mutex);
    if (const auto found = impl_->voices.find(handle); found != impl_->voices.end())
        panGains(found->second, volume, pan);
}

void Mixer::stop(Handle handle)
{
    std::lock_guard lock(impl_->mutex);
    if (const auto found = impl_->voices.find(handle); found != impl_->voices.end())
        impl_->voices.erase(found);
}

bool Mixer::isPlaying(Handle handle) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->voices.contains(handle);
}

void Mixer::eraseFinished()
{
    std::lock_guard lock(impl_->mutex);
    std::erase_if(impl_->voices, [](const auto& entry) { return entry.second.finished; });
}

void Mixer::mix(float* out, size_t frames)
{
    // `out` must have room for 2 * frames floats.
    std::fill_n(out, 2 * frames, 0.0f);
    mixVoices(*impl_, out, frames);
}

} // namespace vrn::audio
