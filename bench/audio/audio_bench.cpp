// Goal: mixing 24 voices takes under 1% of one core in real time ("core_share" below 0.01).
#include "audio/mixer.hpp"
#include "audio/sound_decoding.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using vrn::audio::Mixer;
using vrn::audio::Pcm;

namespace {

// Frames per call of mix; the output buffer holds two floats for each frame.
constexpr size_t callbackFrames = 1024;

// The fixed seed gives the same samples on every run, so timings stay comparable. The length is
// cut to whole frames before it is multiplied by the channels, so each frame is complete: 44100 Hz
// for 3 s in stereo gives 132300 frames and 264600 samples.
std::shared_ptr<const Pcm> noise(int32_t rate, uint16_t channels, double seconds, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-20000, 20000);
    Pcm pcm{{}, rate, channels};
    pcm.samples.resize(static_cast<size_t>(rate * seconds) * channels);
    for (int16_t& s : pcm.samples)
        s = static_cast<int16_t>(sample(random));
    return std::make_shared<const Pcm>(std::move(pcm));
}

// 24 looping voices of the kinds the game plays: mono effects at 22 kHz with a little pitch, stereo
// ambience and music at 44.1 and 48 kHz.
void mixTwentyFourVoices(benchmark::State& state)
{
    Mixer mixer;
    mixer.openPulledOutput();
    const std::shared_ptr<const Pcm> clips[] = {noise(22050, 1, 2.0, 1), noise(44100, 2, 3.0, 2),
                                                noise(48000, 2, 4.0, 3)};
    // The clips, the third argument (-0.8 to 0.8) and the fourth (0.991 to 1.009) repeat with
    // periods 3, 5 and 7, so each clip gets 8 voices and no two voices share all three settings.
    for (int i = 0; i < 24; ++i)
        mixer.play(clips[i % 3], 0.5f, (i % 5 - 2) * 0.4f, 1.0f + (i % 7 - 3) * 0.003f, true);
    std::vector<float> out(2 * callbackFrames);
    for (auto _ : state) {
        mixer.mix(out.data(), callbackFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound produced by all iterations together.
    const double outputSeconds = double(state.iterations()) * callbackFrames / Mixer::outputRate;
    // The inverted rate is time spent divided by seconds of sound: 0.1 s of work for 20 s of sound
    // gives 0.005.
    state.counters["core_share"] =
        benchmark::Counter(outputSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * callbackFrames));
}
BENCHMARK(mixTwentyFourVoices);

// A file that can't be opened gives an empty vector, which decode passes on to the MP3 decoder.
std::vector<uint8_t> sampleFile(const char* relative)
{
    std::ifstream in(std::filesystem::path(VRN_SAMPLE_GAME) / relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void decode(benchmark::State& state, const char* relative)
{
    const std::vector<uint8_t> bytes = sampleFile(relative);
    size_t frames = 0;
    for (auto _ : state) {
        std::string error;
        // The size test comes first so that bytes[0] is never read from an empty file.
        const auto pcm = bytes.size() >= 4 && bytes[0] == 'R' ? vrn::audio::decodeWave(bytes, &error)
                                                              : vrn::audio::decodeMp3(bytes, &error);
        if (!pcm) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Samples are counted over all channels, so this division gives frames. Each pass decodes
        // the same bytes, so the last count stands for every iteration in the totals below.
        frames = pcm->samples.size() / pcm->channels;
        benchmark::DoNotOptimize(pcm->samples.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
}
BENCHMARK_CAPTURE(decode, pcm16_stereo, "Assets/Sounds/Interface/Alert.wav");
BENCHMARK_CAPTURE(decode, pcm8, "Assets/Sounds/Units/March.wav");
BENCHMARK_CAPTURE(decode, ms_adpcm, "Assets/Sounds/Ambience/Surf.wav");
BENCHMARK_CAPTURE(decode, ima_adpcm_stereo, "Assets/Sounds/Ambience/Wind.wav");
BENCHMARK_CAPTURE(decode, mp3, "Assets/Music/Stone1.mp3");

} // namespace

BENCHMARK_MAIN();
