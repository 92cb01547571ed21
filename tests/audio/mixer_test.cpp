/*
 * Plays short generated clips through a Mixer and compares the mixed stereo frames with computed
 * values. No sound device takes part: openPulledOutput makes play() work, and the tests then pull
 * frames with mix() themselves, so the result depends only on how many frames were asked for.
 * Ramps show which source position is heard, and constant clips show the gain. Voices run on from
 * one pull to the next, so checks that follow each other on one mixer see successive frames.
 */
#include "audio/mixer.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

using vrn::audio::Mixer;
using vrn::audio::Pcm;

namespace {

std::shared_ptr<const Pcm> clip(std::vector<int16_t> samples, int32_t rate = Mixer::outputRate,
                                uint16_t channels = 1)
{
    return std::make_shared<const Pcm>(Pcm{std::move(samples), rate, channels});
}

// Each sample equals its own index, so at full gain the output reads directly as the source
// position. This holds up to 32768 frames, where int16_t runs out.
std::shared_ptr<const Pcm> ramp(size_t frames, int32_t rate = Mixer::outputRate)
{
    std::vector<int16_t> samples(frames);
    std::iota(samples.begin(), samples.end(), int16_t{0});
    return clip(std::move(samples), rate);
}

// Left and right of every mixed frame, in source sample units (×32768).
std::vector<std::pair<float, float>> mixFrames(Mixer& mixer, size_t frames)
{
    // The odd start value shows that mix() overwrites the buffer, silence included. If it added to
    // it or skipped silent frames, 123 would show in the results.
    std::vector<float> out(2 * frames, 123.0f);
    mixer.mix(out.data(), frames);
    std::vector<std::pair<float, float>> result;
    for (size_t i = 0; i < frames; ++i)
        result.emplace_back(out[2 * i] * 32768.0f, out[2 * i + 1] * 32768.0f);
    return result;
}

struct Mixing : testing::Test
{
    // GoogleTest builds a new fixture for each test, so handles start from 1 again in every one.
    Mixing() { mixer.openPulledOutput(); }
    Mixer mixer;
};

} // namespace

TEST(MixerOutput, NothingPlaysWithoutAnOutput)
{
    Mixer mixer;
    EXPECT_FALSE(mixer.hasOutput());
    // Handle 0 means that nothing was started.
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, 0.0f, 1.0f, false), 0u);
}

TEST_F(Mixing, InvalidClipsStartNothingAndHandlesAreNeverReused)
{
    EXPECT_EQ(mixer.play(nullptr, 1.0f, 0.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.play(clip({}), 1.0f, 0.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.play(clip({1, 2, 3}, 48000, 3), 1.0f, 0.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.play(clip({1, 2}, 48000, 0), 1.0f, 0.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.play(clip({1, 2}, 0), 1.0f, 0.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.play(clip({1}, 48000, 2), 1.0f, 0.0f, 1.0f, true), 0u); // no whole frame
    // The six refused clips used up no handles, so the first voice that starts gets 1.
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, 0.0f, 1.0f, false), 1u);
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, 0.0f, 1.0f, false), 2u);
    mixer.stop(2);
    EXPECT_FALSE(mixer.isPlaying(2));
    // Handle 2 is free again but not given out a second time, so an old handle cannot come to
    // control a newer voice.
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, 0.0f, 1.0f, false), 3u);
    mixer.stop(77); // names nothing
    mixer.setVolumePan(77, 1.0f, 0.0f);
    EXPECT_TRUE(mixer.isPlaying(1));
}

TEST_F(Mixing, StepFollowsRateAndClampedPitchWithLinearInterpolation)
{
    // The step is rate / 48000 times the pitch, with the pitch held between 0.25 and 4. For
    // example 44100 / 48000 x 1.5 = 1.378125, while a pitch of 10 gives only 4.
    const struct
    {
        int32_t rate;
        float pitch;
        double step;
    } cases[] = {{22050, 1.0f, 0.459375},
                 {48000, 1.0f, 1.0},
                 {48000, 10.0f, 4.0},
                 {48000, 0.1f, 0.25},
                 {44100, 1.5f, 1.378125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Mixer m;
        m.openPulledOutput();
        // Full volume at the far left: the left channel gets the sample itself.
        m.play(ramp(1000, c.rate), 1.0f, -1.0f, c.pitch, false);
        const auto frames = mixFrames(m, 5);
        for (size_t j = 0; j < frames.size(); ++j) {
            // On the ramp, value and position are the same, so frame j must read j x step. At
            // 22050 Hz frame 1 lies at 0.459375, between samples 0 and 1, which works only with
            // interpolation.
            EXPECT_NEAR(frames[j].first, j * c.step, 1e-3);
            EXPECT_NEAR(frames[j].second, 0.0f, 1e-3);
        }
    }
}

TEST_F(Mixing, MonoPansByAngleAndStereoOnlyLowersTheFarSide)
{
    const auto dc = clip(std::vector<int16_t>(100, 10000));
    const auto stereo = clip({10000, 20000, 10000, 20000}, 48000, 2);
    const struct
    {
        std::shared_ptr<const Pcm> pcm;
        // For mono, pan p becomes the angle (p + 1) x 45 degrees. The gains are its cosine and
        // sine times 1.4142, each capped at 1. Pan 0.4 gives 63 degrees: left 0.454 x 1.4142 =
        // 0.642, right 1.26 capped to 1. Pan -3 is first held to -1. For stereo, pan 0.5 halves
        // the left side and leaves the right as it is.
        float volume, pan, left, right;
    } cases[] = {
        {dc, 0.5f, 0.0f, 0.5f * 0.99999f * 10000, 0.5f * 0.99999f * 10000},
        {dc, 1.0f, 1.0f, 0.0f, 10000.0f},
        {dc, 1.0f, -3.0f, 10000.0f, 0.0f},
        {dc, 0.8f, 0.4f, 0.8f * std::cos(0.35f * float(M_PI)) * 1.4142f * 10000,
         0.8f * 10000}, // the louder side is capped at the volume
        {stereo, 1.0f, 0.5f, 5000.0f, 20000.0f},
        {stereo, 0.5f, -1.0f, 5000.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        // A new mixer for each case, since the voices of earlier cases would be added to the
        // frame.
        Mixer m;
        m.openPulledOutput();
        m.play(c.pcm, c.volume, c.pan, 1.0f, false);
        const auto frame = mixFrames(m, 1)[0];
        EXPECT_NEAR(frame.first, c.left, 0.5f);
        EXPECT_NEAR(frame.second, c.right, 0.5f);
    }
}

TEST_F(Mixing, AVoiceEndsAfterItsLastFrameAndStaysUntilErased)
{
    const Mixer::Handle handle = mixer.play(ramp(100), 1.0f, -1.0f, 1.0f, false);
    const auto frames = mixFrames(mixer, 102);
    EXPECT_FLOAT_EQ(frames[99].first, 99.0f); // the last frame interpolates with itself
    EXPECT_FLOAT_EQ(frames[100].first, 0.0f);
    // Running out of samples does not end the handle. isPlaying changes only after eraseFinished,
    // so a caller that waits for the end has to call that first.
    EXPECT_TRUE(mixer.isPlaying(handle));
    mixer.eraseFinished();
    EXPECT_FALSE(mixer.isPlaying(handle));
}

TEST_F(Mixing, ALoopInterpolatesIntoItsStartAndWraps)
{
    // 24 kHz: two output frames to a source frame, so position 99.5 falls between the last frame and the
    // first.
    std::vector<int16_t> samples(100, 0);
    // Frame 198 is at position 99 and gives 1000, frame 199 at 99.5 gives the mean of 1000 and
    // 3000, frame 200 is back at 0, and frame 201 at 0.5 gives the mean of 3000 and 0.
    samples[99] = 1000;
    samples[0] = 3000;
    const Mixer::Handle handle = mixer.play(clip(samples, 24000), 1.0f, -1.0f, 1.0f, true);
    const auto frames = mixFrames(mixer, 204);
    EXPECT_FLOAT_EQ(frames[198].first, 1000.0f);
    EXPECT_FLOAT_EQ(frames[199].first, 2000.0f);
    EXPECT_FLOAT_EQ(frames[200].first, 3000.0f);
    EXPECT_FLOAT_EQ(frames[201].first, 1500.0f);
    // A loop never counts as finished, so this leaves it playing.
    mixer.eraseFinished();
    EXPECT_TRUE(mixer.isPlaying(handle));
}

TEST_F(Mixing, VoicesAddUpAndAZeroVolumeSilencesWithoutStopping)
{
    const auto dc = clip(std::vector<int16_t>(100, 10000));
    const Mixer::Handle a = mixer.play(dc, 1.0f, -1.0f, 1.0f, false);
    mixer.play(dc, 1.0f, -1.0f, 1.0f, false);
    mixer.play(dc, 1.0f, -1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0].first, 30000.0f); // not clamped
    mixer.setVolumePan(a, 0.0f, 0.0f);
    // The new volume applies in full from the next mixed frame, leaving the two other voices at
    // 10000 each. The silent voice keeps its handle and can be made louder again.
    EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0].first, 20000.0f);
    EXPECT_TRUE(mixer.isPlaying(a));
}
