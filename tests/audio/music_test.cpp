/*
 * Runs the sound service through music, talk music, movie sound and soundscapes and tells from
 * single mixed frames what is heard. Two clocks are moved separately: step() advances the service
 * by milliseconds, which drives pauses, fades and delays, while frame() and mixFrames() use up
 * samples. A track therefore ends only when its samples are mixed, and the service reacts in the
 * next step. Sounds have constant, distinct levels, so a frame's value names the sound and its
 * gain. The last test reads the soundscape tables from a fake source.
 */
#include "audio/soundscape_tables.hpp"
#include "sound_service.hpp"

#include <cmath>

using namespace vrn::test;

namespace {

// A centred track is heard as its sample value x centre x this weight; playing() divides by both
// to get the value back.
constexpr float musicWeight = 0.45f;
constexpr size_t trackFrames = 4800;

struct Music : SoundService
{
    // The files have to be written before start(). The scripts' order matters, as setTalkMusic
    // takes their indexes: the intro is 3 and the talk track 4. The levels lie 1000 apart, so
    // rounding cannot confuse two tracks.
    Music()
    {
        writeSound("Music/T1.wav", 1000, trackFrames);
        writeSound("Music/T2.wav", 2000, trackFrames);
        writeSound("Music/T3.wav", 3000, trackFrames);
        writeSound("Music/Intro.wav", 4000, trackFrames);
        writeSound("Music/Talk.wav", 5000, trackFrames);
        writeGame({scriptXml("AS2D_T1", "SND_T1"), scriptXml("AS2D_T2", "SND_T2"),
                   scriptXml("AS2D_T3", "SND_T3"), scriptXml("AS2D_INTRO", "SND_INTRO"),
                   scriptXml("AS2D_TALK", "SND_TALK")},
                  {},
                  {{"SND_T1", "Music/T1"},
                   {"SND_T2", "Music/T2"},
                   {"SND_T3", "Music/T3"},
                   {"SND_INTRO", "Music/Intro"},
                   {"SND_TALK", "Music/Talk"}},
                  {},
                  "<E><Type>ERA_A</Type><iSoundtrackSpace>500</iSoundtrackSpace>"
                  "<bFirstSoundtrackFirst>1</bFirstSoundtrackFirst>"
                  "<EraInfoSoundtracks><T>AS2D_T1</T><T>AS2D_T2</T></EraInfoSoundtracks></E>"
                  "<E><Type>ERA_B</Type><iSoundtrackSpace>-5</iSoundtrackSpace>"
                  "<EraInfoSoundtracks><T>AS2D_T3</T></EraInfoSoundtracks></E>"
                  "<E><Type>ERA_SAME</Type><EraInfoSoundtracks><T>AS2D_T1</T><T>AS2D_T1</T></"
                  "EraInfoSoundtracks></E>");
        start();
    }

    // Which track level sounds now (the track's constant sample value), 0 for none.
    int playing() { return static_cast<int>(std::lround(frame().first / (centre * musicWeight))); }

    // A full track length is enough wherever the track stands, as earlier calls of playing() have
    // each used up a frame.
    void endTrack() { mixFrames(trackFrames); }
};

} // namespace

TEST_F(Music, EraSoundtracksTakeTurnsWithTheirPause)
{
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 1000); // the first track first
    endTrack();
    // This step notices the end and starts the pause, so the waits below count from here: 7980 ms
    // is still short of 8000, and 20 more reach it.
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 0);
    step(7980, {}, "ERA_A"); // (500 + 300) x 10 ms after the end
    EXPECT_EQ(playing(), 0);
    step(20, {}, "ERA_A");
    EXPECT_EQ(playing(), 2000); // never the last one again
    endTrack();
    step(16, {}, "ERA_A");
    step(8000, {}, "ERA_A");
    EXPECT_EQ(playing(), 1000);

    // An era with a negative space pauses 3 s.
    endTrack();
    // The pause belongs to the era of the step that notices the end. The track was played in
    // ERA_A, but the wait is the 3 s of ERA_B and not 8 s.
    step(16, {}, "ERA_B");
    step(2990, {}, "ERA_B");
    EXPECT_EQ(playing(), 0);
    step(20, {}, "ERA_B");
    EXPECT_EQ(playing(), 3000);
    endTrack();
    step(16, {}, "ERA_B");
    step(3000, {}, "ERA_B");
    EXPECT_EQ(playing(), 3000); // its one track again
}

TEST_F(Music, AnEraWhoseTracksAllEqualTheLastStillPlays)
{
    // Both entries of this era name the same track. Leaving out the last one played would leave
    // nothing to choose, so the track has to be allowed again.
    step(16, {}, "ERA_SAME");
    EXPECT_EQ(playing(), 1000);
    endTrack();
    step(16, {}, "ERA_SAME");
    step(3000, {}, "ERA_SAME");
    EXPECT_EQ(playing(), 1000);
}

TEST_F(Music, TalkMusicPlaysItsIntroOnceThenLoopsAndFadesOutWhenWithdrawn)
{
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 1000);
    sounds->setTalkMusic(3, 4);
    step(400, {}, "ERA_A"); // the soundtrack fades over 0.8 s
    // After 0.4 s of the 0.8 s fade the old track is at half its level, and the talk intro is not
    // yet heard.
    EXPECT_NEAR(frame().first, centre * musicWeight * 1000 * (1.0f - 0.4f / 0.8f), 1.0f);
    step(400, {}, "ERA_A");
    EXPECT_EQ(playing(), 4000); // faded out, and the intro starts in the same frame
    endTrack();
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 5000);
    // Three lengths without a gap: a track that did not loop would be silent by now.
    mixFrames(3 * trackFrames); // the talk track loops
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 5000);
    sounds->setTalkMusic(3, 4); // the same wish again changes nothing
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 5000);

    sounds->setTalkMusic(-1, -1);
    step(16, {}, "ERA_A");
    step(400, {}, "ERA_A");
    // The step that takes the wish already counts for the fade: 16 + 400 = 416 ms. The 1 s until
    // the soundtracks return starts only at the end of that step, so it is over after 400 + 400 +
    // 190 + 10 ms.
    EXPECT_NEAR(frame().first, centre * musicWeight * 5000 * (1.0f - 0.416f / 0.8f), 1.0f);
    step(400, {}, "ERA_A");
    EXPECT_EQ(playing(), 0);
    step(190, {}, "ERA_A"); // the soundtracks resume 1 s after the wish was taken, at the earliest
    EXPECT_EQ(playing(), 0);
    step(10, {}, "ERA_A");
    // Asks only that some soundtrack plays, not which one.
    EXPECT_NE(playing(), 0);
}

TEST_F(Music, ATalkWishWithoutIntroLoopsAtOnceAndNoneChangesNothingWithoutOne)
{
    sounds->setTalkMusic(-1, -1);
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 1000); // no talk pair: no pause was set
    // Lets the soundtrack run out first, so the talk track has nothing to wait for and starts in
    // the next step.
    mixFrames(trackFrames);
    sounds->setTalkMusic(-1, 4);
    step(16, {}, "");
    EXPECT_EQ(playing(), 5000);
}

TEST_F(Music, AMovieSoundHoldsTheMusicSilent)
{
    step(16, {}, "ERA_A");
    EXPECT_EQ(playing(), 1000);
    const auto movie =
        std::make_shared<const vrn::audio::Pcm>(vrn::audio::Pcm{std::vector<int16_t>(48000, 6000), 48000, 1});
    const auto handle = sounds->playMovieSound(movie);
    ASSERT_NE(handle, 0u);
    step(16, {}, "ERA_A");
    // Only the movie is heard, and without the music weight. Any music left in the mix would raise
    // the value above centre x 6000.
    EXPECT_NEAR(frame().first, centre * 6000, 1.0f);
    sounds->stopMovieSound(handle);
    step(16, {}, "ERA_A");
    // The music is back at its full level in the first step after the stop, with neither a fade
    // nor a pause.
    EXPECT_EQ(playing(), 1000);
}

namespace {

struct Soundscapes : SoundService
{
    // The soundscapes' order gives the ids used below: 0 wind, 1 surf, 2 chirp, 3 near, 4 beyond.
    // The chirp soundscape also names AS2D_WIND as a 3D script; the 3D table has no such script,
    // so that element must stay silent. For the last two only the minimum distance of 900 is
    // given, which fixes the distance at 900 between the cut-offs 901 and 899.
    Soundscapes()
    {
        writeSound("Sounds/Wind.wav", 1000);
        writeSound("Sounds/Surf.wav", 2000);
        writeSound("Sounds/Chirp.wav", 3000, 100);
        writeGame(
            {scriptXml("AS2D_WIND", "SND_WIND", "<SoundType>GAME_AMBIENCE</SoundType><bLooping>1</bLooping>"),
             scriptXml("AS2D_SURF", "SND_SURF", "<SoundType>GAME_AMBIENCE</SoundType><bLooping>1</bLooping>"),
             scriptXml("AS2D_CHIRP", "SND_CHIRP",
                       "<SoundType>GAME_AMBIENCE</SoundType><iMinTimeDelay>200</iMinTimeDelay>"
                       "<iMaxTimeDelay>900</iMaxTimeDelay>")},
            {scriptXml(
                 "AS3D_NEAR", "SND_CHIRP",
                 "<iMinTimeDelay>2000</iMinTimeDelay><iMinDistanceFromListener>900</iMinDistanceFromListener>"
                 "<iMaxCutoffDistance>901</iMaxCutoffDistance>"),
             scriptXml(
                 "AS3D_BEYOND", "SND_CHIRP",
                 "<iMinTimeDelay>2000</iMinTimeDelay><iMinDistanceFromListener>900</iMinDistanceFromListener>"
                 "<iMaxCutoffDistance>899</iMaxCutoffDistance>")},
            {{"SND_WIND", "Sounds/Wind"}, {"SND_SURF", "Sounds/Surf"}, {"SND_CHIRP", "Sounds/Chirp"}},
            {soundscapeXml("ASSS_WIND", {{"2D", "AS2D_WIND"}}),
             soundscapeXml("ASSS_SURF", {{"2D", "AS2D_SURF"}}),
             soundscapeXml("ASSS_CHIRP", {{"2D", "AS2D_CHIRP"}, {"3D", "AS2D_WIND"}}),
             soundscapeXml("ASSS_NEAR", {{"3D", "AS3D_NEAR"}}),
             soundscapeXml("ASSS_BEYOND", {{"3D", "AS3D_BEYOND"}})});
        start();
    }

    // A loop plays at the ambience weight times its soundscape's level.
    float loopLevel(float sample, float level) { return centre * 0.5f * sample * level; }
};

} // namespace

TEST_F(Soundscapes, ASoundscapeTakesOverOnlyOnceItsWishHeldFor08Seconds)
{
    // The wish changes every 500 ms and so never holds long enough; nothing may start.
    for (int i = 0; i < 6; ++i) {
        sounds->setSoundscape(i % 2);
        step(500);
        EXPECT_EQ(frame().first, 0.0f);
    }
    // The last round already wished for 1, and asking again does not restart its time. Exactly 800
    // ms are not enough, but 810 are, and the 10 ms step that switches already counts for the
    // fade: 0.01 / 1.5.
    sounds->setSoundscape(1);
    step(800);
    EXPECT_EQ(frame().first, 0.0f);
    step(10);
    EXPECT_NEAR(frame().first, loopLevel(2000, 0.01f / 1.5f), 0.5f);
    step(1500);
    EXPECT_NEAR(frame().first, loopLevel(2000, 1.0f), 0.5f);

    // -1 held long enough retires it: it fades out over 1.5 s and is gone. A wish is timed from the
    // update that takes it.
    sounds->setSoundscape(-1);
    step(16);
    step(800);
    EXPECT_NEAR(frame().first, loopLevel(2000, 1.0f), 0.5f);
    step(1);
    EXPECT_NEAR(frame().first, loopLevel(2000, 1.0f - 0.001f / 1.5f), 0.5f);
    step(1000);
    EXPECT_NEAR(frame().first, loopLevel(2000, 1.0f - 1.001f / 1.5f), 0.5f);
    step(500);
    EXPECT_EQ(frame().first, 0.0f);
    // Silence alone could be a voice at volume 0. The first handle being gone shows that the loop
    // was really stopped.
    EXPECT_FALSE(sounds->mixer()->isPlaying(1));
}

TEST_F(Soundscapes, TheOldAndNewSoundscapesCrossFadeOver15Seconds)
{
    sounds->setSoundscape(0);
    step(16);
    step(801);
    step(1500);
    EXPECT_NEAR(frame().first, loopLevel(1000, 1.0f), 0.5f);
    sounds->setSoundscape(1);
    step(16);
    // Both fades move by the whole step: 0.801 / 1.5 = 0.534, so the wind is at 0.466 and the surf
    // at 0.534. The two shares add up to 1 throughout.
    step(801); // the switch
    const float fade = 0.801f / 1.5f;
    EXPECT_NEAR(frame().first, loopLevel(1000, 1.0f - fade) + loopLevel(2000, fade), 0.5f);
    step(300);
    const float later = fade + 0.3f / 1.5f;
    EXPECT_NEAR(frame().first, loopLevel(1000, 1.0f - later) + loopLevel(2000, later), 0.5f);
    step(1200);
    EXPECT_NEAR(frame().first, loopLevel(2000, 1.0f), 0.5f);
    EXPECT_FALSE(sounds->mixer()->isPlaying(1)); // the wind loop is stopped
}

TEST_F(Soundscapes, RepeatsComeAfterTheirDelayAndThreeDimensionalOnesAroundTheListener)
{
    sounds->setSoundscape(2);
    step(16);
    step(801); // the switch: the chirp is due 1500 ms later (both delays are raised to 1500)
    step(1499, {10.0f, 20.0f, 9.0f});
    EXPECT_EQ(frame().first, 0.0f);
    step(1, {10.0f, 20.0f, 9.0f});
    EXPECT_NEAR(frame().first, centre * 0.5f * 3000, 1.0f);
    // 200 frames are more than the chirp's 100, so what is heard later must be a new one.
    mixFrames(200);
    // The next delay runs from the start of the last chirp. If it began only when a step found the
    // chirp ended, this step would be its beginning and the next one could not play.
    step(1499, {10.0f, 20.0f, 9.0f});
    EXPECT_EQ(frame().first, 0.0f);
    step(1, {10.0f, 20.0f, 9.0f});
    EXPECT_NEAR(frame().first, centre * 0.5f * 3000, 1.0f);

    // Placed 900 units (5 plots) away: inside a cut-off of 901, beyond one of 899.
    for (const auto& [id, plays] : {std::pair(3, true), std::pair(4, false)}) {
        SCOPED_TRACE(id);
        start();
        sounds->setSoundscape(id);
        step(16);
        step(801);
        bool heard = false;
        // Each step of 2000 ms is as long as the delay, which gives the script several chances to
        // play.
        for (int i = 0; i < 8; ++i) {
            step(2000, {10.0f, 20.0f, 9.0f});
            const auto [left, right] = frame();
            // Either side counts, because a sound placed to one side of the listener may leave the
            // other silent.
            heard = heard || left != 0.0f || right != 0.0f;
            mixFrames(200);
        }
        EXPECT_EQ(heard, plays);
    }
}

namespace {

struct Infos : vrn::audio::SoundscapeInfoSource
{
    int32_t infoCount(Kind kind) override { return kind == Kind::feature ? 0 : 2; }
    std::string infoType(Kind kind, int32_t index) override
    {
        return (kind == Kind::terrain ? "TERRAIN_" : "IMPROVEMENT_") + std::to_string(index);
    }
    int32_t eraCount() override { return 3; }
    // Fails in the middle of the second era, after sizes 0 and 1 were answered, to show what
    // becomes of a row that is half read.
    int32_t citySoundscape(int32_t era, int32_t size) override
    {
        if (era == 1 && size == 2)
            throw std::runtime_error("the era's info is gone");
        return era * 10 + size;
    }
};

} // namespace

TEST(SoundscapeTables, TypesMapToTheirSoundscapesAndAFailureKeepsWhatWasRead)
{
    vrn::test::TempFolder folder;
    folder.write("Assets/XML/Audio/AudioSoundscapeScripts.xml",
                 "<R><E><ScriptID>ASSS_A</ScriptID></E><E><ScriptID>ASSS_B</ScriptID></E></R>");
    folder.write(
        "Assets/XML/Terrain/TarqTerrainInfos.xml",
        "<R><L><I><Type>TERRAIN_1</Type><WorldSoundscapeAudioScript>ASSS_B</WorldSoundscapeAudioScript></I>"
        "</L></R>");
    folder.write(
        "Assets/XML/Terrain/TarqImprovementInfos.xml",
        "<R><L><I><Type>IMPROVEMENT_0</Type><WorldSoundscapeAudioScript>ASSS_X</WorldSoundscapeAudioScript>"
        "</I></L></R>");
    const vrn::assets::AssetResolver resolver(folder.path());
    const vrn::audio::AudioTables tables(resolver);
    Infos infos;
    // Starts before the call because the tables load inside it, and their messages about absent
    // files belong to the capture too.
    testing::internal::CaptureStderr();
    const auto result = vrn::audio::readSoundscapeTables(tables, infos);
    const std::string messages = testing::internal::GetCapturedStderr();
    // TERRAIN_0 has no record and gives -1; TERRAIN_1 names ASSS_B, which is soundscape 1. For the
    // improvements, an unknown script name and a missing record both give -1.
    EXPECT_EQ(result.terrain, (std::vector<int32_t>{-1, 1}));
    EXPECT_TRUE(result.feature.empty());
    EXPECT_EQ(result.improvement, (std::vector<int32_t>{-1, -1}));
    // Only era 0 is complete. The values 10 and 11 of era 1 are dropped with their row, and era 2
    // is not read after the failure.
    EXPECT_EQ(result.cityByEra, (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
    // The exception ends as a message and does not reach the caller, who still gets the tables
    // read before it.
    EXPECT_NE(messages.find("[vrncore] soundscape tables: the era's info is gone\n"), std::string::npos);
}
