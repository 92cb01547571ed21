#pragma once
// The software mixer: any number of voices, each a shared decoded clip with its own gains, pitch and
// looping, mixed into interleaved stereo float frames at 48 kHz whenever SDL's audio thread asks. The main
// thread starts, changes and stops voices; the audio thread only marks voices finished, and the main
// thread erases them once a frame, so clips are released on the main thread.
#include "audio/pcm.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vrn::audio {

class Mixer
{
public:
    // Names a voice; counted from 1 and never reused in a run. 0 is no voice.
    using Handle = uint64_t;

    static constexpr int outputRate = 48000;
    static constexpr int outputChannels = 2;

    enum class OutputResult
    {
        opened,
        noAudio,  // SDL's audio subsystem did not start
        noDevice, // no playback device could be opened
    };

    struct Impl;
    struct Voice;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts SDL's audio subsystem and opens the default playback device (float 32, 48 kHz, stereo) with
    // the mixer as its callback, then starts it. On failure `error` holds SDL's reason and nothing of SDL
    // stays open.
    OutputResult openOutput(std::string& error);
    // An output that the owner pulls itself with `mix`, with no device behind it (tests, benchmarks).
    void openPulledOutput();
    bool hasOutput() const;

    // The gain of the whole output, applied in the audio callback (SDL2's device has none of its own).
    void setOutputGain(float gain);

    // 0 without an output, for a null or empty clip, 0 or more than 2 channels, or a sample rate of 0.
    Handle play(std::shared_ptr<const Pcm> pcm, float volume, float pan, float pitch, bool loop);
    void setVolumePan(Handle handle, float volume, float pan);
    void stop(Handle handle);
    // Whether the voice exists, finished or not.
    bool isPlaying(Handle handle) const;
    // The only place where finished voices leave the mixer.
    void eraseFinished();

    // Fills `frames` interleaved stereo frames; the sum is not clamped and the output gain is not applied.
    void mix(float* out, size_t frames);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vrn::audio
