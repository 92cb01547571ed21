// The sound service over SDL's own audio drivers: "disk" writes the mixed stream to a file, "dummy" plays
// nowhere, and a driver name SDL does not know fails.
#include "sound_service.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

using namespace vrn::test;

namespace {

struct SdlOutput : SoundService
{
    SdlOutput()
    {
        // Thirty seconds of tone at playback speed, so the voice outlasts the polling waits of up
        // to 10 s.
        writeSound("Sounds/Tone.wav", 10000, 48000 * 30);
        writeGame({scriptXml("AS2D_BEEP", "SND_TONE")}, {}, {{"SND_TONE", "Sounds/Tone"}});
        output = folder.path() / "output.raw";
    }
    ~SdlOutput() override
    {
        // Closes the output before the variables it was opened with are removed.
        sounds.reset();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    // SDL takes the driver and file from the environment when audio starts, so both are set before
    // open. Unlike start() of the base, this leaves the last seam at its default, and SDL rather
    // than the test pulls the mix.
    void openWith(const char* driver, bool muted, const std::filesystem::path& file)
    {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        resolver = std::make_unique<vrn::assets::AssetResolver>(folder.path());
        tables = std::make_unique<vrn::audio::AudioTables>(*resolver);
        sounds =
            std::make_unique<Sounds>(*resolver, *tables, vrn::audio::SoundSeams{&clock, 3u, inlineDecodes()});
        sounds->open(muted);
    }

    // The stereo float frames written so far from frame `from` on.
    std::vector<std::pair<float, float>> written(size_t from)
    {
        std::ifstream in(output, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::pair<float, float>> frames;
        // A frame is two 4-byte floats. The file may be read while SDL is still writing it, so an
        // incomplete frame at the end is left for a later call; a start beyond the end gives an
        // empty result.
        for (size_t i = from * 8; i + 8 <= bytes.size(); i += 8) {
            float pair[2];
            std::memcpy(pair, bytes.data() + i, 8);
            frames.emplace_back(pair[0], pair[1]);
        }
        return frames;
    }

    // Waits (at most 10 s) for a frame from `from` on that is not silent; returns its index, or none.
    std::optional<size_t> firstSound(size_t from)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const auto frames = written(from);
            for (size_t i = 0; i < frames.size(); ++i) {
                if (frames[i].first != 0.0f)
                    return from + i;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    size_t framesWritten() { return written(0).size(); }

    std::filesystem::path output;
};

} // namespace

TEST_F(SdlOutput, TheDiskDriverReceivesTheMixAtTheMasterGain)
{
    openWith("disk", false, output);
    sounds->play("AS2D_BEEP", std::nullopt);
    step(16);
    // A centred voice at the script gain of 0.9: 0.99999 * 0.9 * 10000 / 32768, about 0.275 on
    // either side.
    const float level = centre * 0.9f * 10000.0f / 32768.0f;
    const auto start = firstSound(0);
    ASSERT_TRUE(start);
    const auto frame = written(*start)[0];
    EXPECT_NEAR(frame.first, level, 1e-4f);
    EXPECT_NEAR(frame.second, level, 1e-4f);

    Sounds::setVolumes(0.5f, 1, 1, 1, 1, 1);
    step(16);
    const size_t after = framesWritten() + 2048; // past what SDL may already hold
    std::optional<float> halved;
    // Polls in real time, since the disk driver is fed by SDL; the manual clock has no part in it.
    for (int attempt = 0; attempt < 1000 && !halved; ++attempt) {
        if (const auto frames = written(after); !frames.empty())
            halved = frames[0].first;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(halved);
    EXPECT_NEAR(*halved, level / 2, 1e-4f);
}

TEST_F(SdlOutput, AMutedOutputStaysSilentWhateverTheMasterVolume)
{
    openWith("disk", true, output);
    Sounds::setVolumes(1, 1, 1, 1, 1, 1);
    sounds->play("AS2D_BEEP", std::nullopt);
    step(16);
    ASSERT_TRUE(sounds->mixer()->isPlaying(1));
    const size_t after = framesWritten() + 4096;
    // Waits until frames beyond the starting point exist; otherwise the loop below could pass over
    // an empty list without checking anything.
    while (framesWritten() < after + 2048)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const auto& frame : written(after))
        ASSERT_EQ(frame.first, 0.0f);
    // Muting silences the output without stopping the voice, which goes on through its sound.
    EXPECT_TRUE(sounds->mixer()->isPlaying(1));
}

TEST_F(SdlOutput, WithoutAudioTheGameRunsSilentWithOneLine)
{
    const struct
    {
        const char* driver;
        std::filesystem::path file;
        const char* message; // the start of the one line; empty: none
    } cases[] = {
        {"no-such-driver", output, "[vrncore] no sound: "},
        {"disk", folder.path() / "missing/output.raw", "[vrncore] no sound: no audio output device ("},
        {"dummy", output, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        testing::internal::CaptureStderr();
        openWith(c.driver, false, c.file);
        const std::string messages = testing::internal::GetCapturedStderr();
        // The service counts as open even when the device failed, so callers need no special case;
        // the loss shows in the printed line.
        EXPECT_TRUE(sounds->isOpen());
        // The dummy driver is a working output, so it prints nothing and its voice starts.
        if (*c.message == '\0') {
            EXPECT_EQ(messages, "");
            sounds->play("AS2D_BEEP", std::nullopt);
            step(16);
            EXPECT_TRUE(sounds->mixer()->isPlaying(1));
            continue;
        }
        EXPECT_EQ(messages.find(c.message), 0u) << messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1);
        // The requests are accepted but never taken, and nothing plays.
        sounds->play("AS2D_BEEP", std::nullopt);
        step(16);
        EXPECT_FALSE(sounds->mixer()->isPlaying(1));
        // Without an output, update leaves the queue alone, so the request is still there to be
        // taken afterwards.
        EXPECT_EQ(sounds->takeRequests().size(), 1u);
    }
}
