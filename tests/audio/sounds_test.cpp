/*
 * Exercises the event sounds of the service from request to mixed samples, without a sound device.
 * A test writes a small game, starts the service and queues sounds by play or request; step then
 * moves the manual clock and runs update, which takes the queue and starts voices, and frame mixes
 * one frame whose level shows what is playing. The clock drives the timing rules while mixing
 * alone carries a voice through its sound, so the tests control the two separately. Voice numbers
 * start at 1 in a new service.
 */
#include "sound_service.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <thread>

using namespace vrn::test;
using Position = Sounds::Position;

namespace {

// Both sounds hold the constant level 10000, so a mixed frame tells how many voices play and at
// what gain. Tone lasts 48000 frames; Short has 100 and runs out in one mixFrames call.
struct EventSounds : SoundService
{
    EventSounds()
    {
        writeSound("Sounds/Tone.wav", 10000);
        writeSound("Sounds/Short.wav", 10000, 100);
    }
};

} // namespace

TEST_F(EventSounds, ARequestPlaysAtItsScriptsGainAndPlacement)
{
    writeGame({scriptXml("AS2D_BEEP", "SND_TONE",
                         "<SoundType>GAME_INTERFACE</SoundType><iMinVolume>80</iMinVolume>")},
              {scriptXml("AS3D_NEAR", "SND_TONE"),
               scriptXml("AS3D_FAR", "SND_TONE",
                         "<iMinDistanceForMaxVolume>600</iMinDistanceForMaxVolume><iMaxCutoffDistance>1500</"
                         "iMaxCutoffDistance>")},
              {{"SND_TONE", "Sounds/Tone"}});
    // Equal-power panning with the boost capped at the plain gain. Pan 0.4 gives an angle of 63
    // degrees: the right side would be 0.891 * 1.4142 = 1.26 and is capped at 1, the left is 0.454
    // * 1.4142 = 0.64 of the gain.
    const auto side = [](float gain, float pan, bool right) {
        const float angle = (pan + 1.0f) * 0.25f * float(M_PI);
        return std::min(gain, (right ? std::sin(angle) : std::cos(angle)) * gain * 1.4142f) * 10000.0f;
    };
    // Pan is x / 10, limited to -0.8 for x = -20. Listener distance scales the gain by 9 /
    // distance, at most 1 and at least 0.35: 18 halves it, and 30 gives 0.35 instead of 0.3. For a
    // script with its own distances a position unit counts 180, so 1200 against a minimum of 600
    // halves the gain too.
    const struct
    {
        int kind;
        int index;
        std::optional<Position> position;
        float listenerDistance;
        float gain; // 0: not played
        float pan;
    } cases[] = {
        {0, 0, std::nullopt, 30.0f, 0.8f * 0.7f, 0.0f},        // unplaced: no distance rules
        {0, 0, Position{4.0f, 0.0f}, 9.0f, 0.8f * 0.7f, 0.4f}, // a 2D script with a position is placed too
        {1, 0, Position{4.0f, 0.0f}, 9.0f, 0.9f, 0.4f},
        {1, 0, Position{-20.0f, 0.0f}, 9.0f, 0.9f, -0.8f},
        {1, 0, Position{0.0f, 1.0f}, 18.0f, 0.9f * 0.5f, 0.0f},
        {1, 0, Position{0.0f, 1.0f}, 30.0f, 0.9f * 0.35f, 0.0f},
        {1, 0, Position{0.0f, 1.0f}, 5.0f, 0.9f, 0.0f},
        {1, 1, Position{0.0f, 1200.0f / 180.0f}, 9.0f, 0.9f * 0.5f, 0.0f},
        {1, 1, Position{0.0f, 10.0f}, 9.0f, 0.0f, 0.0f}, // d = 1800, beyond the cut-off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.index << " at " << c.listenerDistance);
        // A new service for each case, so neither an earlier voice nor the repeat limit affects
        // it.
        start();
        sounds->request(Sounds::Request{c.kind, c.index, c.position});
        step(1, {0.0f, 0.0f, c.listenerDistance});
        const auto [left, right] = frame();
        EXPECT_NEAR(left, side(c.gain, c.pan, false), 1.0f);
        EXPECT_NEAR(right, side(c.gain, c.pan, true), 1.0f);
    }

    // With the effects volume at 0 the gain falls below 0.01: nothing starts.
    start();
    Sounds::setVolumes(1, 1, 0, 1, 1, 1);
    sounds->request(Sounds::Request{1, 0, std::nullopt});
    step(1);
    EXPECT_FALSE(sounds->mixer()->isPlaying(1));
}

TEST_F(EventSounds, AScriptIsNotStartedAgainWithin80Ms)
{
    writeGame({scriptXml("AS2D_BEEP", "SND_TONE")}, {}, {{"SND_TONE", "Sounds/Tone"}});
    start();
    const float one = centre * 0.9f * 10000.0f;
    sounds->play("AS2D_BEEP", std::nullopt);
    sounds->play("AS2D_BEEP", std::nullopt);
    step(1);
    EXPECT_NEAR(frame().first, one, 1.0f);
    sounds->play("AS2D_BEEP", std::nullopt);
    // The sound started at 1 ms, so this is 79 ms later and refused. The refusal does not restart
    // the wait: one more millisecond makes 80 and the next request plays.
    step(79);
    EXPECT_NEAR(frame().first, one, 1.0f);
    sounds->play("AS2D_BEEP", std::nullopt);
    step(1);
    EXPECT_NEAR(frame().first, 2 * one, 1.0f);
}

TEST_F(EventSounds, AtMost24EventVoicesPlayUntilAFinishedOneIsSwept)
{
    writeGame({scriptXml("AS2D_BEEP", "SND_SHORT")}, {}, {{"SND_SHORT", "Sounds/Short"}});
    start();
    const float one = centre * 0.9f * 10000.0f;
    // No frame is mixed in this loop, so even the 100-frame sounds stay unfinished and pile up;
    // the 25th request finds 24 voices and is dropped.
    for (int i = 0; i < 25; ++i) {
        sounds->play("AS2D_BEEP", std::nullopt);
        step(80);
    }
    EXPECT_NEAR(frame().first, 24 * one, 1.0f);
    sounds->play("AS2D_BEEP", std::nullopt);
    step(80);
    EXPECT_FALSE(sounds->mixer()->isPlaying(25));
    mixFrames(200);
    step(80); // sweeps the finished voices
    sounds->play("AS2D_BEEP", std::nullopt);
    step(80);
    EXPECT_NEAR(frame().first, one, 1.0f);
}

TEST_F(EventSounds, ChanceMusicAndMissingFilesStartNothing)
{
    writeGame({scriptXml("AS2D_NEVER", "SND_TONE", "<iNotPlayPercent>100</iNotPlayPercent>"),
               scriptXml("AS2D_MUSIC", "SND_TONE", "<SoundType>GAME_MUSIC</SoundType>"),
               scriptXml("AS2D_NOFILE", "SND_NONE"), scriptXml("AS2D_GONE", "SND_GONE")},
              {}, {{"SND_TONE", "Sounds/Tone"}, {"SND_GONE", "Sounds/Gone"}});
    start();
    testing::internal::CaptureStderr();
    // Rounds 100 ms apart get past the repeat limit and show that a missing file is reported once
    // per script. SND_NONE has no define and SND_GONE has one without a file; the other names
    // print nothing.
    for (int i = 0; i < 3; ++i) {
        for (const char* name : {"AS2D_NEVER", "AS2D_MUSIC", "AS2D_NOFILE", "AS2D_GONE", "AS2D_UNKNOWN", ""})
            sounds->play(name, std::nullopt);
        step(100);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vrncore] no sound file for AS2D_NOFILE (SND_NONE)\n"
                                                      "[vrncore] no sound file for AS2D_GONE (SND_GONE)\n");
    EXPECT_EQ(frame().first, 0.0f);
    EXPECT_FALSE(sounds->mixer()->isPlaying(1));
}

TEST_F(EventSounds, FileCandidatesComeFromTheFirstExtensionThatHasAny)
{
    writeSound("Sounds/A.wav", 1000, 10);
    writeSound("Sounds/A-000.wav", 2000, 10);
    writeSound("Sounds/B-000.wav", 3000, 10);
    writeSound("Sounds/B-001.wav", 4000, 10);
    writeSound("Sounds/B-003.wav", 5000, 10);
    writeSound("Sounds/D.wav.wav", 7000, 10);
    writeSound("Sounds/D.wav", 8000, 10);
    writeSound("Sounds/E.wav", 9000, 10);
    std::ifstream mp3(std::filesystem::path(VRN_SAMPLE_GAME) / "Assets/Sounds/Ambience/Bird.mp3",
                      std::ios::binary);
    folder.write("Assets/Sounds/C.mp3", std::vector<uint8_t>(std::istreambuf_iterator<char>(mp3), {}));
    // A plain A.wav wins over A-000. B's numbered files count up to the first gap, so B-003 is no
    // candidate. D.wav.wav beats D.wav because an extension is added before the name is tried as
    // it stands, which is what E falls back to.
    writeGame({scriptXml("A", "SND_A"), scriptXml("B", "SND_B"), scriptXml("C", "SND_C"),
               scriptXml("D", "SND_D"), scriptXml("E", "SND_E")},
              {},
              {{"SND_A", "Sounds/A"},
               {"SND_B", "Sounds/B"},
               {"SND_C", "Sounds/C"},
               {"SND_D", "Sounds/D.wav"},
               {"SND_E", "Sounds/E.wav"}});
    // Each voice is alone when its first frame is mixed; the script's level picks out the file.
    start();
    std::map<std::string, std::set<int>> heard;
    for (int i = 0; i < 40; ++i) {
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            sounds->play(name, std::nullopt);
            step(80);
            float level = 0.0f;
            // A decoded MP3 may open with silence, so up to 200 frames are mixed until it sounds.
            for (int j = 0; j < 200 && level == 0.0f; ++j)
                level = frame().first;
            heard[name].insert(static_cast<int>(std::lround(level / (centre * 0.9f))));
            // Runs the voice out; step(0) then sweeps it without moving the clock.
            mixFrames(50000);
            step(0);
        }
    }
    EXPECT_EQ(heard["A"], (std::set<int>{1000}));
    EXPECT_EQ(heard["B"], (std::set<int>{3000, 4000}));
    EXPECT_EQ(heard["D"], (std::set<int>{7000}));
    EXPECT_EQ(heard["E"], (std::set<int>{9000}));
    EXPECT_EQ(heard["C"].size(), 1u);
    EXPECT_NE(*heard["C"].begin(), 0);
}

TEST_F(EventSounds, DecodesRunOffTheFrameAndRequestsWaitForThemAtMostTwoSeconds)
{
    writeSound("Sounds/Other.wav", 20000);
    writeGame({scriptXml("AS2D_BEEP", "SND_TONE"), scriptXml("AS2D_OTHER", "SND_OTHER")}, {},
              {{"SND_TONE", "Sounds/Tone"}, {"SND_OTHER", "Sounds/Other"}});
    HeldDecodes decodes;
    start(decodes.runner());
    const float one = centre * 0.9f * 10000.0f;
    sounds->play("AS2D_BEEP", std::nullopt);
    step(1);
    // The decode is handed to the runner during update, and the request is parked until its future
    // is ready.
    ASSERT_EQ(decodes.tasks.size(), 1u);
    step(500);
    EXPECT_EQ(frame().first, 0.0f);
    decodes.finish(0);
    step(16);
    EXPECT_NEAR(frame().first, one, 1.0f);

    sounds->play("AS2D_OTHER", std::nullopt);
    step(16);
    ASSERT_EQ(decodes.tasks.size(), 2u);
    step(2000);
    decodes.finish(1);
    step(1); // parked 2.001 s ago: dropped, though its sound is ready now
    EXPECT_NEAR(frame().first, one, 1.0f);
    // The late decode was kept though its request was dropped, so this one starts at once. Other
    // is at 20000, twice the tone that is still playing.
    sounds->play("AS2D_OTHER", std::nullopt);
    step(16);
    EXPECT_NEAR(frame().first, one + 2 * one, 1.0f);
    EXPECT_EQ(decodes.tasks.size(), 2u); // decoded once
}

TEST_F(EventSounds, AnUnreadableOrUndecodableSoundIsDroppedWithOneLine)
{
    folder.write("Assets/Sounds/Text.wav", "not a sound at all");
    writeGame({scriptXml("AS2D_GONE", "SND_TONE"), scriptXml("AS2D_TEXT", "SND_TEXT")}, {},
              {{"SND_TONE", "Sounds/Tone"}, {"SND_TEXT", "Sounds/Text"}});
    start();
    // The resolver keeps the file's location; the file vanishes before its bytes are read.
    ASSERT_TRUE(resolver->resolve("Sounds/Tone.wav"));
    std::filesystem::remove(folder.path() / "Assets/Sounds/Tone.wav");
    testing::internal::CaptureStderr();
    // Three rounds but two lines: a sound that failed is remembered and not reported again.
    for (int i = 0; i < 3; ++i) {
        sounds->play("AS2D_GONE", std::nullopt);
        sounds->play("AS2D_TEXT", std::nullopt);
        step(100);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("[vrncore] sound Sounds/Tone.wav: "), 0u) << messages;
    EXPECT_NE(messages.find("\n[vrncore] sound Sounds/Text.wav: not an MP3\n"), std::string::npos)
        << messages;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2);
    EXPECT_FALSE(sounds->mixer()->isPlaying(1));
}

TEST_F(EventSounds, PlayFindsTheTwoDimensionalScriptFirstAndQueuesAtMost256)
{
    writeGame({scriptXml("BOTH", "SND_TONE")},
              {scriptXml("AS3D_X", "SND_TONE"), scriptXml("BOTH", "SND_TONE")},
              {{"SND_TONE", "Sounds/Tone"}});
    start();
    // play looks up 2D names first, and a 2D match loses its position. request takes kind and
    // index as given, but an index of -1 is refused.
    sounds->play("BOTH", Position{3.0f, 4.0f});
    sounds->play("AS3D_X", Position{3.0f, 4.0f});
    sounds->request(Sounds::Request{0, -1, std::nullopt});
    const auto taken = sounds->takeRequests();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, 0);
    EXPECT_FALSE(taken[0].position);
    EXPECT_EQ(taken[1].kind, 1);
    EXPECT_EQ(taken[1].index, 0);
    ASSERT_TRUE(taken[1].position);
    EXPECT_EQ(taken[1].position->x, 3.0f);

    // One request more than the queue holds: the surplus is dropped, and taking the queue makes
    // room again.
    for (int i = 0; i < 257; ++i)
        sounds->request(Sounds::Request{0, 0, std::nullopt});
    EXPECT_EQ(sounds->takeRequests().size(), 256u);
    sounds->request(Sounds::Request{0, 0, std::nullopt});
    EXPECT_EQ(sounds->takeRequests().size(), 1u);
}

TEST_F(EventSounds, NothingIsQueuedBeforeOpen)
{
    writeGame({scriptXml("AS2D_BEEP", "SND_TONE")}, {}, {{"SND_TONE", "Sounds/Tone"}});
    resolver = std::make_unique<vrn::assets::AssetResolver>(folder.path());
    tables = std::make_unique<vrn::audio::AudioTables>(*resolver);
    // Built by hand because start() would also open it. Calls made before open are ignored, not
    // saved up: the queue is still empty once open has run.
    Sounds closed(*resolver, *tables, vrn::audio::SoundSeams{&clock, 1u, inlineDecodes(), true});
    closed.play("AS2D_BEEP", std::nullopt);
    closed.request(Sounds::Request{0, 0, std::nullopt});
    closed.setTalkMusic(-1, 0);
    closed.update({}, "");
    EXPECT_EQ(closed.mixer(), nullptr);
    closed.open(false);
    EXPECT_TRUE(closed.takeRequests().empty());
}
