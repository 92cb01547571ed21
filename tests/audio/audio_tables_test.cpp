/*
 * Writes small XML files into a temporary folder, opens an AssetResolver on it and checks what
 * AudioTables makes of them. The tables read their files at the first query, not in the
 * constructor, so a test has to write its files before that query. Messages about missing or
 * broken files come out during the same call, which is why stderr is captured around it. Later
 * queries on the same object answer from what was loaded.
 */
#include "audio/audio_tables.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <thread>

using vrn::audio::AudioTables;

namespace {

struct Tables : testing::Test
{
    // The body must not bring its own XML declaration, because one is put in front of it here and
    // XML allows it only at the very start.
    void writeXml(const std::string& relative, const std::string& body)
    {
        folder.write("Assets/" + relative, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }

    // As a fixture member it outlives the resolver and the tables, which are locals of each test
    // and work on this path.
    vrn::test::TempFolder folder;
};

} // namespace

TEST_F(Tables, ScriptsKeepFilePositionsDefaultsAndFirstNames)
{
    // A record's index is its position in the file, whatever its tag is called. The record without
    // a ScriptID still takes position 1, so AS2D_TWO under Other is 2, the second AS2D_ONE is 3,
    // BOTH is 4 and the last is 5.
    writeXml("XML/Audio/Audio2DScripts.xml", R"(<S>
        <A><ScriptID>AS2D_ONE</ScriptID><SoundID>SND_ONE</SoundID><SoundType>GAME_MUSIC</SoundType>
           <iMinVolume>40</iMinVolume><bLooping>1</bLooping></A>
        <A><SoundID>NO_NAME</SoundID></A>
        <Other><ScriptID>AS2D_TWO</ScriptID><SoundType>GAME_SFX</SoundType><bLooping>yes</bLooping>
           <iMinVolume>  -12x</iMinVolume><iMaxVolume></iMaxVolume><iMinTimeDelay>200</iMinTimeDelay></Other>
        <A><ScriptID>AS2D_ONE</ScriptID><SoundType>GAME_SPEECH</SoundType></A>
        <A><ScriptID>BOTH</ScriptID><SoundType>GAME_AMBIENCE</SoundType></A>
        <A><ScriptID>&#x263A;&#xE9;</ScriptID><SoundType>GAME_INTERFACE</SoundType></A>
    </S>)");
    writeXml("XML/Audio/Audio3DScripts.xml", R"(<S>
        <A><ScriptID>AS3D_X</ScriptID><iMinDistanceFromListener>300</iMinDistanceFromListener></A>
        <A><ScriptID>BOTH</ScriptID></A></S>)");
    // Of the five children only those tagged SoundscapeElement count, so four elements remain. The
    // kind is 2D only for the exact text "2D"; the lower-case "2d" and a missing ScriptType both
    // select the 3D table.
    writeXml("XML/Audio/AudioSoundscapeScripts.xml", R"(<S>
        <A><ScriptID>ASSS_ONE</ScriptID><iMaxVolume>90</iMaxVolume>
          <SoundscapeElement><ScriptType>2D</ScriptType><ScriptID>AS2D_TWO</ScriptID></SoundscapeElement>
          <SoundscapeElement><ScriptType>2d</ScriptType><ScriptID>AS3D_X</ScriptID></SoundscapeElement>
          <Element><ScriptType>2D</ScriptType><ScriptID>AS2D_TWO</ScriptID></Element>
          <SoundscapeElement><ScriptID>BOTH</ScriptID></SoundscapeElement>
          <SoundscapeElement><ScriptType>3D</ScriptType><ScriptID>MISSING</ScriptID></SoundscapeElement>
        </A></S>)");
    const vrn::assets::AssetResolver resolver(folder.path());
    const AudioTables tables(resolver);

    testing::internal::CaptureStderr(); // the files this test does not write are reported missing
    EXPECT_EQ(tables.findScript(0, "AS2D_ONE"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tables.findScript(0, "AS2D_TWO"), 2);
    // Record 1 has no name, yet an empty name must not find it.
    EXPECT_EQ(tables.findScript(0, ""), -1);
    // Table -1 searches the tables in turn. BOTH is at 4 in the 2D table and at 1 in the 3D one,
    // so 4 shows that 2D is asked first.
    EXPECT_EQ(tables.scriptIndex("BOTH", -1), 4);
    EXPECT_EQ(tables.scriptIndex("BOTH", AudioTables::table3d), 1);
    EXPECT_EQ(tables.scriptIndex("ASSS_ONE", -1), 0);
    EXPECT_EQ(tables.scriptIndex("AS2D_ONE", 7), -1);
    // Characters are cut to their low byte: U+263A becomes 0x3A and U+00E9 becomes 0xE9. A caller
    // therefore looks names up by single bytes, not by UTF-8.
    EXPECT_EQ(tables.scriptIndex("\x3A\xE9", AudioTables::table2d), 5);

    const AudioTables::Script* one = tables.script(0, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->category, 1);
    EXPECT_EQ(one->minVolume, 40);
    // A maximum that is absent or empty takes the value of its minimum, here 40. With neither
    // given, as in record 1, the maximum is 100.
    EXPECT_EQ(one->maxVolume, 40);
    EXPECT_TRUE(one->looping);
    // The duplicate AS2D_ONE is out of reach by name, but its row is still there by index, so the
    // indexes behind it do not shift.
    EXPECT_EQ(tables.script(0, 3)->category, 2);
    const AudioTables::Script* two = tables.script(0, 2);
    EXPECT_EQ(two->category, 0);
    // The text "yes" does not count as true, while "1" does.
    EXPECT_FALSE(two->looping);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -12x" gives -12.
    EXPECT_EQ(two->minVolume, -12);
    EXPECT_EQ(two->maxVolume, -12);
    EXPECT_EQ(two->minDelay, 200);
    EXPECT_EQ(two->maxDelay, 200);
    EXPECT_EQ(tables.script(0, 4)->category, 3);
    EXPECT_EQ(tables.script(0, 5)->category, 4);
    EXPECT_EQ(tables.script(0, 1)->maxVolume, 100);
    // Distances follow the same rule as volumes and delays: only the minimum of 300 is given, and
    // the maximum takes it over.
    EXPECT_EQ(tables.script(1, 0)->maxListenerDistance, 300);
    EXPECT_EQ(tables.script(2, 0), nullptr);
    EXPECT_EQ(tables.script(0, -1), nullptr);
    // Rows 0 to 5 exist, so 6 is the first index past the end. Bad indexes give null, and callers
    // have to test for it.
    EXPECT_EQ(tables.script(0, 6), nullptr);

    const AudioTables::Soundscape* scape = tables.soundscape(0);
    ASSERT_NE(scape, nullptr);
    // The minimum stays at its default of 100 although the maximum is 90; the pair is not put in
    // order.
    EXPECT_EQ(scape->minVolume, 100);
    EXPECT_EQ(scape->maxVolume, 90);
    ASSERT_EQ(scape->elements.size(), 4u);
    EXPECT_EQ(scape->elements[0].kind, 0);
    EXPECT_EQ(scape->elements[0].index, 2);
    EXPECT_EQ(scape->elements[1].kind, 1);
    EXPECT_EQ(scape->elements[1].index, 0);
    EXPECT_EQ(scape->elements[2].kind, 1);
    EXPECT_EQ(scape->elements[2].index, 1);
    // An element whose script is unknown keeps its place with index -1, so users of the list must
    // check the index before they look up a script.
    EXPECT_EQ(scape->elements[3].index, -1);
    EXPECT_EQ(tables.soundscape(1), nullptr);
}

TEST_F(Tables, DefinesTypeSoundscapesAndErasTakeTheirFirstRecord)
{
    // The same SoundID twice with different files: the first must win.
    writeXml("XML/Audio/AudioDefines.xml", R"(<D><SoundDatas>
        <X><SoundID>SND_A</SoundID><Filename>Sounds/A</Filename></X>
        <X><SoundID>SND_A</SoundID><Filename>Sounds/B</Filename></X></SoundDatas></D>)");
    writeXml("XML/Terrain/TarqTerrainInfos.xml", R"(<R><TerrainInfos>
        <I><Type>TERRAIN_GRASS</Type><WorldSoundscapeAudioScript>ASSS_GRASS</WorldSoundscapeAudioScript></I>
        <I><Type>TERRAIN_ICE</Type><WorldSoundscapeAudioScript></WorldSoundscapeAudioScript></I></TerrainInfos></R>)");
    // Repeats a type of the terrain file with another script. The answer below stays ASSS_GRASS,
    // so a later file does not replace a type that is already known.
    writeXml("XML/Terrain/TarqFeatureInfos.xml", R"(<R><F><I><Type>TERRAIN_GRASS</Type>
        <WorldSoundscapeAudioScript>OTHER</WorldSoundscapeAudioScript></I></F></R>)");
    // The second ERA_A has no tracks, so if it replaced the first, the checks of the track list
    // and the space would fail.
    writeXml("XML/GameInfo/TarqEraInfos.xml", R"(<R><EraInfos>
        <E><Type>ERA_A</Type><iSoundtrackSpace>500</iSoundtrackSpace><bFirstSoundtrackFirst>1</bFirstSoundtrackFirst>
           <EraInfoSoundtracks><T>AS2D_A1</T><T>AS2D_A2</T></EraInfoSoundtracks></E>
        <E><Type>ERA_B</Type></E>
        <E><Type>ERA_A</Type></E></EraInfos></R>)");
    const vrn::assets::AssetResolver resolver(folder.path());
    const AudioTables tables(resolver);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tables.soundFile("SND_A"), "Sounds/A");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("[vrncore] audio XML not found: xml/audio/audio2dscripts.xml\n"),
              std::string::npos);
    // Searches again from one character past the first hit, so a second report of the same file
    // would be found. The check before it matters: without a first hit, npos + 1 wraps to 0.
    EXPECT_EQ(messages.find("audio2dscripts", messages.find("audio2dscripts") + 1), std::string::npos);
    // A missing file leaves its table empty and does not throw.
    EXPECT_EQ(tables.findScript(0, "anything"), -1);
    EXPECT_EQ(tables.soundFile("SND_B"), "");
    EXPECT_EQ(tables.soundscapeScriptFor("TERRAIN_GRASS"), "ASSS_GRASS");
    EXPECT_EQ(tables.soundscapeScriptFor("TERRAIN_ICE"), "");
    const AudioTables::EraSoundtracks* a = tables.eraSoundtracks("ERA_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tracks, (std::vector<std::string>{"AS2D_A1", "AS2D_A2"}));
    EXPECT_EQ(a->soundtrackSpace, 500);
    EXPECT_TRUE(a->firstSoundtrackFirst);
    // An era without soundtracks still has a row with an empty list; only an unknown era gives
    // null.
    ASSERT_NE(tables.eraSoundtracks("ERA_B"), nullptr);
    EXPECT_TRUE(tables.eraSoundtracks("ERA_B")->tracks.empty());
    EXPECT_EQ(tables.eraSoundtracks("ERA_C"), nullptr);
}

TEST_F(Tables, AFileThatDoesNotParseIsSkippedAndTheRestLoads)
{
    // The A element is never closed, so this file is not well-formed. The 2D file beside it is,
    // and must load in spite of it.
    writeXml("XML/Audio/Audio3DScripts.xml", "<S><A><ScriptID>AS3D_X</ScriptID></S>");
    writeXml("XML/Audio/Audio2DScripts.xml", "<S><A><ScriptID>AS2D_X</ScriptID></A></S>");
    const vrn::assets::AssetResolver resolver(folder.path());
    const AudioTables tables(resolver);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tables.findScript(1, "AS3D_X"), -1);
    EXPECT_EQ(tables.findScript(0, "AS2D_X"), 0);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("[vrncore] xml parse error in "), std::string::npos);
    // Checked apart from the start of the message, because the folder's changing path stands
    // between the two.
    EXPECT_NE(messages.find("Audio3DScripts.xml: "), std::string::npos);
}

TEST_F(Tables, ALoadThatThrowsLeavesTheGuardUsableFromAnyThread)
{
    writeXml("XML/Audio/Audio2DScripts.xml", "<S><A><ScriptID>AS2D_X</ScriptID></A></S>");
    const vrn::assets::AssetResolver resolver(folder.path());
    const AudioTables tables(resolver);
    // The resolver keeps its answer; the file vanishes before it is read.
    ASSERT_TRUE(resolver.resolve("xml/audio/audio2dscripts.xml"));
    const auto file = folder.path() / "Assets/XML/Audio/Audio2DScripts.xml";
    std::filesystem::rename(file, folder.path() / "moved.xml");
    testing::internal::CaptureStderr();
    // The failed load must neither count as done nor keep its lock. Otherwise the threads below
    // would get -1 from empty tables or wait forever.
    EXPECT_THROW(tables.findScript(0, "AS2D_X"), std::runtime_error);
    std::filesystem::rename(folder.path() / "moved.xml", file);
    std::vector<std::thread> threads;
    // Atomic because the four threads add to it at once; each adds 1 if it got index 0.
    std::atomic<int> found{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { found += tables.findScript(0, "AS2D_X") == 0; });
    for (auto& thread : threads)
        thread.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(found.load(), 4);
}
