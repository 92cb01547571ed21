// The project's game core against the sample game: loaded through loadGameCore, its XML steps run through
// the engine's XML interface, published to Python, a new game made, saved and read back.
#include "assets/asset_resolver.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "nif/file.hpp"
#include "nif/kfm.hpp"
#include "nif/object.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"
#include "temp_folder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace vrn::test;

const fs::path sampleGame = VRN_SAMPLE_GAME;

class GameCore : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }
};

// The runner's standard output and error stream, in one text.
std::string runCore(const std::string& game, const std::string& mod, const std::string& script,
                    const std::string& size, unsigned seed)
{
    // Single quotes keep paths with spaces in one argument, so no argument may itself hold a
    // single quote. The final 2>&1 folds the error stream into the pipe, because the tests look
    // for error lines and step results in the same text.
    const std::string command = std::string("'") + VRN_GAMECORE_RUNNER + "' '" + game + "' '" + mod + "' '" +
                                script + "' '" + size + "' " + std::to_string(seed) + " 2>&1";
    std::string output;
    // A runner that cannot be started leaves the output empty, and its exit status is dropped.
    // Callers must therefore look for text they expect, not just for the absence of errors.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

// Answers the first line that begins with the prefix, without its newline, or an empty string when
// there is none. Callers compare with "" to tell whether the runner printed the line at all.
std::string lineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a runner started afterwards reads it. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

std::string narrowText(const std::wstring& text)
{
    // Each wide character is cut down to one char, which keeps plain ASCII but garbles the rest.
    // That is enough for a failure message; don't compare its result.
    return std::string(text.begin(), text.end());
}

std::string readFile(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, with no error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GameCore, EveryLoadingStepSucceedsOnTheSampleGame)
{
    const auto& steps = vrn::test::coreSession(sampleGame, std::nullopt).steps;
    // The count is checked first because a load that stopped early would leave a shorter list, and
    // the loop below would pass on the steps that did run.
    ASSERT_EQ(steps.size(), 11u);
    for (const auto& [name, ok] : steps)
        EXPECT_TRUE(ok) << name;
}

TEST_F(GameCore, TheNamesTheEngineLooksUpAreDefined)
{
    // An index of 0 is a valid record, so the test is for 0 or more; an unknown name answers -1,
    // as the check after the loop shows.
    for (const char* name : {"CURSOR_DEFAULT",
                             "GRAPHICOPTION_HEALTH_BARS",
                             "GRAPHICOPTION_FROZEN_ANIMATIONS",
                             "GRAPHICOPTION_EFFECTS_DISABLED",
                             "GRAPHICOPTION_FULLSCREEN",
                             "AI_DIPLOCOMMENT_REFUSE_TO_TALK",
                             "AI_DIPLOCOMMENT_TRADING",
                             "TERRAIN_HILL",
                             "TERRAIN_PEAK",
                             "UNIT_WARRIOR",
                             "TECH_BRONZE_WORKING",
                             "CIVILIZATION_AMERICA",
                             "WORLDSIZE_SMALL",
                             "WORLDSIZE_STANDARD",
                             "WORLDSIZE_DUEL",
                             "WORLDSIZE_LARGE",
                             "CLIMATE_TEMPERATE",
                             "SEALEVEL_MEDIUM",
                             "ERA_ANCIENT",
                             "GAMESPEED_NORMAL",
                             "HANDICAP_NOBLE",
                             "COLOR_RED",
                             "USER_DIPLOCOMMENT_EXIT",
                             "USER_DIPLOCOMMENT_COMPLETE_DEAL",
                             "PROJECT_SS_THRUSTERS",
                             "PROJECT_SS_CASING",
                             "MISSION_FOUND",
                             "ENTITY_EVENT_BATTLE",
                             "LANDSCAPE_DEFAULT",
                             "ART_DEF_TERRAIN_GRASS"})
        EXPECT_GE(typeOf(name), 0) << name;
    EXPECT_EQ(typeOf("TERRAIN_NOWHERE"), -1);
    // The engine's hard-coded numbers point at the right records.
    EXPECT_STREQ(globals().getMissionInfo(22).getType(), "MISSION_FOUND");
    EXPECT_STREQ(globals().getMissionInfo(37).getType(), "MISSION_BATTLE");
    EXPECT_STREQ(globals().getEntityEventInfo(22).getType(), "ENTITY_EVENT_GROUP_MOVE");
    EXPECT_STREQ(globals().getEntityEventInfo(44).getType(), "ENTITY_EVENT_BATTLE");

    EXPECT_EQ(globals().getDefineINT("START_YEAR"), -4000);
    // These defines stand for records, and the core answers them as the index of the named type,
    // so they are compared with typeOf and not with fixed numbers.
    EXPECT_EQ(globals().getDefineINT("BARBARIAN_CIVILIZATION"), typeOf("CIVILIZATION_BARBARIAN"));
    EXPECT_EQ(globals().getDefineINT("STANDARD_HANDICAP"), typeOf("HANDICAP_NOBLE"));
    EXPECT_EQ(globals().getDefineINT("AI_HANDICAP"), typeOf("HANDICAP_NOBLE"));
    EXPECT_GT(globals().getDefineFLOAT("IMPROVEMENT_SCALE"), 0.0f);
    // An undefined name reads as 0, so a caller cannot tell it from a define whose value is 0.
    EXPECT_EQ(globals().getDefineINT("NO_SUCH_DEFINE"), 0);
    // The 18 civilization seats are numbered 0 to 17 and the barbarians take the one after them,
    // 18, which makes 19 seats. A loop up to getMAX_CIV_PLAYERS therefore leaves the barbarians
    // out.
    EXPECT_EQ(globals().getMAX_PLAYERS(), 19);
    EXPECT_EQ(globals().getMAX_CIV_PLAYERS(), 18);
    EXPECT_EQ(globals().getBARBARIAN_PLAYER(), 18);
    EXPECT_GT(globals().getPLOT_SIZE(), 0.0f);
}

TEST_F(GameCore, InfoAndArtGettersAnswerTheSampleData)
{
    const GkCivilizationInfo& america = globals().getCivilizationInfo(typeOf("CIVILIZATION_AMERICA"));
    EXPECT_TRUE(america.isPlayable());
    EXPECT_TRUE(america.isLeaders(typeOf("LEADER_MARGARET_HALE")));
    EXPECT_FALSE(america.isLeaders(typeOf("LEADER_ASHA")));
    EXPECT_EQ(america.getDefaultPlayerColor(), typeOf("PLAYERCOLOR_BLUE"));
    EXPECT_FALSE(globals().getCivilizationInfo(typeOf("CIVILIZATION_BARBARIAN")).isAIPlayable());
    EXPECT_EQ(america.getDescription(), L"The American Realm");

    const GkColor red = globals().getColorInfo(typeOf("COLOR_RED")).getColor();
    // Comparing arrays checks the four channels in one step and prints them together when one is
    // off.
    EXPECT_EQ((std::array{red.r, red.g, red.b, red.a}), (std::array{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(globals().getPlayerColorInfo(typeOf("PLAYERCOLOR_BLUE")).getColorTypePrimary(),
              typeOf("COLOR_BLUE"));

    const GkTerrainInfo& grass = globals().getTerrainInfo(typeOf("TERRAIN_GRASS"));
    const GkArtInfoTerrain* grassArt = GkArtFileMgr::GetInstance().getTerrainArtInfo(grass.getArtDefineTag());
    ASSERT_NE(grassArt, nullptr);
    EXPECT_STREQ(grassArt->getBaseTexture(), "Art/Terrain/Textures/Grassland/GrasslandBlend.dds");
    EXPECT_EQ(grassArt->getBlendList(5), (GkBlendList{{6, 90}}));
    EXPECT_EQ(GkArtFileMgr::GetInstance().getTerrainArtInfo("ART_DEF_NOWHERE"), nullptr);

    const GkArtInfoFeature* forest = globals().getFeatureInfo(typeOf("FEATURE_FOREST")).getArtInfo();
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->getNumVarieties(), 2);
    ASSERT_EQ(forest->getVariety(0).size(), 16u); // the lone plot's piece and one per corner shape
    EXPECT_EQ(forest->getVariety(0)[1].key, 2);
    ASSERT_EQ(forest->getVariety(0)[1].models.size(), 1u);
    EXPECT_EQ(forest->getVariety(0)[1].models.front().first,
              "Art/Terrain/Features/SampleForest/ForestCorner2.nif");
    ASSERT_NE(globals().getBonusInfo(typeOf("BONUS_IRON")).getArtInfo(), nullptr);
    EXPECT_STREQ(globals().getImprovementInfo(typeOf("IMPROVEMENT_FARM")).getArtInfo()->getNIF(),
                 "Art/Structures/Improvements/Farm/Farm.nif");
    EXPECT_STREQ(globals().getLeaderHeadInfo(typeOf("LEADER_ASHA")).getArtInfo()->getKFM(),
                 "Art/Leaderheads/SampleLeader/SampleLeader.kfm");

    const GkEntityEventInfo& build = globals().getEntityEventInfo(typeOf("ENTITY_EVENT_BUILD"));
    ASSERT_EQ(build.getAnimationPathCount(), 5);
    EXPECT_EQ(build.getAnimationPathType(0), 29);
    // With five paths the valid positions are 0 to 4, so 5 is the first one past the end and has
    // to answer -1.
    EXPECT_EQ(build.getAnimationPathType(5), -1);
    EXPECT_EQ(globals().getBuildInfo(typeOf("BUILD_ROAD")).getEntityEvent(), typeOf("ENTITY_EVENT_BUILD"));
    EXPECT_EQ(globals().getMissionInfo(typeOf("MISSION_BATTLE")).getEntityEvent(),
              typeOf("ENTITY_EVENT_BATTLE"));
    EXPECT_EQ(globals().getEntityEventInfo(typeOf("ENTITY_EVENT_ATTACK")).getEffectType(0),
              typeOf("EFFECT_EXPLOSION_DIRT"));
    EXPECT_GE(globals().getActiveLandscapeID(), 0);
    EXPECT_FLOAT_EQ(globals().getLandscapeInfo(globals().getActiveLandscapeID()).getPeakScale(), 0.44f);
    EXPECT_FLOAT_EQ(globals().getLandscapeInfo(globals().getActiveLandscapeID()).getHillScale(), 0.13f);
    EXPECT_STREQ(globals().getRouteModelInfo(1).getConnectString(), "N S");
    EXPECT_EQ(globals().getRouteModelInfo(1).getRouteType(), typeOf("ROUTE_ROAD"));
    EXPECT_STREQ(globals().getRiverModelInfo(0).getDeltaString(), "DELTA_STRAIGHT");
    EXPECT_TRUE(globals().getGraphicOptionInfo(typeOf("GRAPHICOPTION_HEALTH_BARS")).getDefault());
    const GkActionInfo& fortify = globals().getActionInfo(typeOf("ACTION_FORTIFY"));
    EXPECT_EQ(fortify.getHotKeyVal(), 18); // F, as the game's key numbers count (A is 13)
    EXPECT_EQ(fortify.getMissionType(), typeOf("MISSION_FORTIFY"));
    EXPECT_EQ(globals().getInterfaceModeInfo(typeOf("INTERFACEMODE_GO_TO")).getCursorIndex(),
              typeOf("CURSOR_GOTO"));
    EXPECT_STREQ(globals().getArtStyleTypes(0), "ARTSTYLE_NORTHERN");
    // The game font: yields from 8483, commerce on the next row, the 23 special symbols told to the engine.
    GkGameTextMgr::GetInstance().assignFontIds(8483, 25);
    std::vector<std::vector<wchar_t>> rows;
    std::vector<int> rowValues;
    GkGameTextMgr::GetInstance().getFontSymbols(rows, rowValues);
    ASSERT_EQ(rows.size(), rowValues.size());
    ASSERT_GE(rows.size(), 2u);
    // assignFontIds gets the first symbol and the row length. The three yields take 8483 to 8485,
    // and the next row starts at 8483 + 25 = 8508 however few symbols the first row used.
    EXPECT_EQ(rows[0], (std::vector<wchar_t>{8483, 8484, 8485}));
    EXPECT_EQ(rows[1], (std::vector<wchar_t>{8508, 8509, 8510, 8511}));
    EXPECT_EQ(globals().getDLLIFaceNonInl()->getSymbolID(0), rows[4].at(0));
    EXPECT_EQ(rows.back().size(), static_cast<std::size_t>(globals().getNumBonusInfos()));
    // A stray index answers an empty record instead of reading past the table.
    EXPECT_STREQ(globals().getTerrainInfo(1000).getType(), "");
}

TEST_F(GameCore, SoundsAndMusicTheDataNamesHaveTheEnginesScriptNumbers)
{
    // Each number is the script's place in its own audio table, 2D, 3D or soundscape, as the prefix says.
    GkDLLUtilityIFaceBase& utility = *globals().getDLLIFaceNonInl();
    const GkCivilizationInfo& civ = globals().getCivilizationInfo(typeOf("CIVILIZATION_AMERICA"));
    EXPECT_EQ(civ.getSelectionSoundScriptId(), utility.getAudioTagIndex("AS2D_CIV_AMERICA_SELECT", 3));
    EXPECT_GE(civ.getSelectionSoundScriptId(), 0);
    EXPECT_GE(civ.getActionSoundScriptId(), 0);
    // A failed assert raises inside the script, and that makes runPython answer false. Index rules
    // differ between the getters: with two soundtracks, position 2 answers -1, but the leader's
    // war music for era 7 falls back to the entry for era 2, while era -1 answers -1.
    EXPECT_TRUE(vrn::python::runPython(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
ancient = gc.getEraInfo(gc.getInfoTypeForString("ERA_ANCIENT"))
assert ancient.getNumSoundtracks() == 2 and ancient.getSoundtracks(0) >= 0 and ancient.getSoundtracks(2) == -1
assert ancient.getSoundtracks(0) != ancient.getSoundtracks(1)
assert all(ancient.getCitySoundscapeSciptId(size) >= 0 for size in range(3))
leader = gc.getLeaderHeadInfo(gc.getInfoTypeForString("LEADER_MARGARET_HALE"))
for era in range(3):
    ids = (leader.getDiploPeaceIntroMusicScriptIds(era), leader.getDiploPeaceMusicScriptIds(era),
           leader.getDiploWarIntroMusicScriptIds(era), leader.getDiploWarMusicScriptIds(era))
    assert min(ids) >= 0, ids
# The war music changes with the era; a later era than the list keeps its last entry.
assert leader.getDiploWarMusicScriptIds(0) != leader.getDiploWarMusicScriptIds(2)
assert leader.getDiploWarMusicScriptIds(7) == leader.getDiploWarMusicScriptIds(2)
assert leader.getDiploPeaceMusicScriptIds(-1) == -1
)"));
}

TEST_F(GameCore, EveryUnitBuildingTechAndActionHasAButtonPictureOfItsOwn)
{
    const vrn::test::TempFolder folder;
    // runPython tells C++ only whether the script succeeded, so the script passes its list back
    // through a file, one "type button" pair to a line.
    const fs::path listed = folder.path() / "buttons.txt";
    // The getter names are built from the kind: 'Unit' gives getNumUnitInfos and getUnitInfo. A
    // kind added to the tuple must have both getters under that pattern. The with block closes the
    // file before C++ reads it.
    ASSERT_TRUE(
        vrn::python::runPython("import GkPythonExtensions as gk\n"
                               "gc = gk.GyGlobalContext()\n"
                               "kinds = ('Unit', 'Building', 'Tech', 'Action')\n"
                               "with open(r'" +
                               listed.string() +
                               "', 'w') as out:\n"
                               "    for kind in kinds:\n"
                               "        for i in range(getattr(gc, 'getNum%sInfos' % kind)()):\n"
                               "            info = getattr(gc, 'get%sInfo' % kind)(i)\n"
                               "            out.write('%s %s\\n' % (info.getType(), info.getButton()))\n"));
    const vrn::assets::AssetResolver resolver(sampleGame, std::nullopt);
    // The key is the picture's bytes, not its path, so two different files with the same content
    // count as a duplicate too.
    std::map<std::vector<uint8_t>, std::string> pictures;
    std::istringstream lines(readFile(listed));
    size_t count = 0;
    // The pairs are split at white space, so neither a type nor a path may hold a blank. If a
    // record had no button, the next record's type would be read as its path, and the lookup below
    // would fail on it.
    for (std::string type, button; lines >> type >> button; ++count) {
        const auto location = resolver.resolve(button);
        ASSERT_TRUE(location) << type << ": " << button;
        // On a duplicate, emplace adds nothing and points at the entry already there, so the
        // message can name the record that used the picture first.
        const auto [other, added] = pictures.emplace(resolver.read(*location), type);
        EXPECT_TRUE(added) << type << " looks like " << other->second;
    }
    // An empty or cut-off list would pass the loop without a single comparison; this floor rules
    // that out.
    EXPECT_GT(count, 100u);
}

TEST_F(GameCore, EveryArtPathTheMapViewReadsIsInTheSampleGame)
{
    const vrn::assets::AssetResolver resolver(sampleGame, std::nullopt);
    // The paths are gathered first and looked up in one loop at the end with EXPECT, so a single
    // run lists all the missing files.
    std::vector<std::string> paths;
    for (int t = 0; t < globals().getNumTerrainInfos(); ++t) {
        const GkArtInfoTerrain* art =
            GkArtFileMgr::GetInstance().getTerrainArtInfo(globals().getTerrainInfo(t).getArtDefineTag());
        ASSERT_NE(art, nullptr) << t;
        paths.insert(paths.end(), {art->getBaseTexture(), art->getGridTexture(), art->getDetailTexture()});
    }
    // Each feature has varieties, each variety pieces, and each piece a list of models paired with
    // their turns; only the model path matters here, and the same path may be listed more than
    // once.
    for (int f = 0; f < globals().getNumFeatureInfos(); ++f)
        for (int v = 0; v < globals().getFeatureInfo(f).getArtInfo()->getNumVarieties(); ++v)
            for (const GkFeatureArtPiece& piece : globals().getFeatureInfo(f).getArtInfo()->getVariety(v))
                for (const auto& [nif, turns] : piece.models)
                    paths.push_back(nif);
    for (int b = 0; b < globals().getNumBonusInfos(); ++b)
        paths.push_back(globals().getBonusInfo(b).getArtInfo()->getNIF());
    for (int i = 0; i < globals().getNumImprovementInfos(); ++i)
        paths.push_back(globals().getImprovementInfo(i).getArtInfo()->getNIF());
    for (int r = 0; r < globals().getNumRouteModelInfos(); ++r)
        paths.push_back(globals().getRouteModelInfo(r).getModelFile());
    for (int r = 0; r < globals().getNumRiverModelInfos(); ++r)
        paths.push_back(globals().getRiverModelInfo(r).getModelFile());
    for (int c = 0; c < globals().getNumCursorInfos(); ++c)
        paths.push_back(globals().getCursorInfo(c).getPath());
    for (int l = 0; l < globals().getNumLeaderHeadInfos(); ++l) {
        const GkArtInfoLeaderhead* art = globals().getLeaderHeadInfo(l).getArtInfo();
        paths.insert(paths.end(), {art->getNIF(), art->getKFM(), art->getBackgroundKFM()});
    }
    // The files the map view reads itself, and every model they name.
    for (const char* file : {"xml/misc/tarqattachableinfos.xml", "xml/misc/tarqeffectinfos.xml",
                             "xml/art/tarqartdefines_misc.xml", "xml/buildings/tarqcitylsystem.xml"}) {
        const auto location = resolver.resolve(file);
        ASSERT_TRUE(location.has_value()) << file;
        const std::vector<uint8_t> bytes = resolver.read(*location);
        const std::string text(bytes.begin(), bytes.end());
        // Two forms are picked out of the raw text. Group 1 is a full path from Art/ to .nif, made
        // of letters and slashes. Group 2 is a bare name between "generic:" and "::", which the
        // loop puts under the cities folder: generic:Hut.nif:: becomes
        // Art/Structures/Cities/Hut.nif. The regex and the text must both outlive the iterator,
        // which refers to them and does not copy them.
        const std::regex model(R"((Art/[A-Za-z/]+\.nif)|generic:([A-Za-z]+\.nif)::)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), model); it != std::sregex_iterator();
             ++it)
            paths.push_back((*it)[1].matched ? (*it)[1].str() : "Art/Structures/Cities/" + (*it)[2].str());
    }
    for (const std::string& path : paths)
        EXPECT_TRUE(resolver.resolve(path).has_value()) << path;
}

TEST_F(GameCore, TheLaunchPadHasAClipForEveryStateTheSpaceshipScreenShows)
{
    // The screen names the clips by number: a part's resting clip, then per instance (counted parts), kind
    // (chosen parts) or segment and kind (the casing) its pending, coming-on and on clips; the camera's.
    std::set<std::uint32_t> wanted = {1000, 1001, 3031, 3041, 1100, 1200, 1300, 1400, 1500, 1600};
    // For base 2000 and n = 1 the three clips are 2015 pending, 2020 coming on and 2021 on. The
    // resting clip is the base itself.
    for (const std::uint32_t base : {2000u, 3000u, 4000u, 5000u, 6000u, 7000u}) {
        wanted.insert(base);
        for (std::uint32_t n = 0; n < 3; ++n)
            wanted.insert({base + 10 * n + 5, base + 10 * n + 10, base + 10 * n + 11});
    }
    // The casing spaces its segments 100 apart and its kinds 10 apart. Segment 2 adds 8300 and
    // 300; with kind 1 it also adds 8315, 8320 and 8321.
    for (std::uint32_t segment = 0; segment < 5; ++segment) {
        wanted.insert({8100 + 100 * segment, 100 + 100 * segment});
        for (std::uint32_t kind = 0; kind < 3; ++kind)
            for (const std::uint32_t state : {5u, 10u, 11u})
                wanted.insert(8100 + 100 * segment + 10 * kind + state);
    }
    const vrn::assets::AssetResolver resolver(sampleGame, std::nullopt);
    // The check is an EXPECT because GoogleTest's ASSERT macros return without a value, which does
    // not compile in a lambda that returns bytes. A missing file is reported and then read as
    // empty.
    const auto read = [&](const std::string& path) {
        const auto location = resolver.resolve(path);
        EXPECT_TRUE(location.has_value()) << path;
        return location ? resolver.read(*location) : std::vector<std::uint8_t>{};
    };
    const std::string folder = "art/interface/screens/spaceship/";
    const std::vector<std::uint8_t> kfmBytes = read(folder + "launchpad.kfm");
    const vrn::nif::Kfm kfm = vrn::nif::parseKfm(kfmBytes.data(), kfmBytes.size());
    // Several sequences can name the same clip file, so the number of clips in it is kept and the
    // file is read and parsed just once.
    std::map<std::string, std::size_t> clipsPerFile;
    for (const auto& sequence : kfm.sequences) {
        // Ids the screen uses are struck off as they turn up, so what is left at the end is what
        // the file lacks. Erasing an id that was not wanted does nothing, so extra clips are
        // allowed.
        wanted.erase(sequence.id);
        if (clipsPerFile.count(sequence.kfFile) == 0) {
            const std::vector<std::uint8_t> kf = read(folder + sequence.kfFile);
            const vrn::nif::File file = vrn::nif::parseFile(kf.data(), kf.size());
            clipsPerFile[sequence.kfFile] = static_cast<std::size_t>(
                std::count_if(file.blocks.begin(), file.blocks.end(),
                              [](const auto& block) { return block->typeName == "NiControllerSequence"; }));
        }
        // The index counts from 0 within the clip file: a file with three clips allows 0, 1 and 2.
        EXPECT_LT(sequence.index, clipsPerFile[sequence.kfFile]) << sequence.id;
    }
    // The message is evaluated only when the check fails, and then the set has at least one
    // element. On success begin() is not dereferenced, which matters because the set is empty.
    EXPECT_TRUE(wanted.empty()) << wanted.size() << " clips missing, the first " << *wanted.begin();
    // The scene names its camera as the screen asks for it.
    const std::vector<std::uint8_t> nifBytes = read(folder + kfm.modelPath);
    const vrn::nif::File scene = vrn::nif::parseFile(nifBytes.data(), nifBytes.size());
    // Blocks of other kinds fail the cast and give null, so both the type name and the pointer are
    // checked before the name is read.
    EXPECT_TRUE(std::any_of(scene.blocks.begin(), scene.blocks.end(), [](const auto& block) {
        const auto* named = dynamic_cast<const vrn::nif::NiObjectNET*>(block.get());
        return block->typeName == "NiCamera" && named != nullptr && named->name == "Spacecraft Camera";
    }));
}

TEST_F(GameCore, ANewGameAnswersFromItsMapPlayersAndUnits)
{
    vrn::test::startNewGame({});
    GkMap& map = globals().getMap();
    const int width = map.getGridWidth(), height = map.getGridHeight();
    // The size is asserted because the loops and edge checks below build on it; a wrong map would
    // otherwise flood the log with failures.
    ASSERT_EQ(width, 64);
    ASSERT_EQ(map.numPlots(), width * height);
    for (int i = 0; i < map.numPlots(); ++i) {
        GkPlot* plot = map.plotByIndex(i);
        ASSERT_NE(plot, nullptr);
        ASSERT_TRUE(plot->getX() >= 0 && plot->getX() < width && plot->getY() >= 0 && plot->getY() < height);
        // Going from index to coordinates and back must give the same plot object, which shows
        // that the index order and the coordinate order agree.
        ASSERT_EQ(map.plot(plot->getX(), plot->getY()), plot);
        ASSERT_GE(plot->getTerrainType(), 0);
        const int terrain = plot->getTerrainType();
        ASSERT_EQ(plot->isWater(), terrain == typeOf("TERRAIN_COAST") || terrain == typeOf("TERRAIN_OCEAN"));
    }
    // Indices run from 0 to numPlots() - 1, so numPlots() is the first one past the end and
    // answers null.
    EXPECT_EQ(map.plotByIndex(map.numPlots()), nullptr);
    EXPECT_EQ(map.plot(-1, 0), map.plot(width - 1, 0)); // wraps east-west
    EXPECT_EQ(map.plot(0, -1), nullptr);

    GkGame& game = globals().getGame();
    EXPECT_EQ(game.getActivePlayer(), 0);
    EXPECT_EQ(game.getActiveTeam(), 0);
    EXPECT_EQ(game.getGameTurn(), 0);
    // The player count comes from the world size's record and not from a constant, so the loop
    // follows the data if the default changes.
    const int players = globals().getWorldInfo(typeOf("WORLDSIZE_SMALL")).getDefaultPlayers();
    for (int p = 0; p < players; ++p) {
        GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
        SCOPED_TRACE(p);
        ASSERT_TRUE(player.isAlive());
        EXPECT_EQ(player.isHuman(), p == 0);
        EXPECT_EQ(player.getTeam(), p);
        EXPECT_FALSE(player.getCivilizationShortDescription(0).empty());
        ASSERT_EQ(player.getNumUnits(), 3);
        // The integer is the cursor of the walk: firstUnit sets it and nextUnit moves it on until
        // it answers null. Each walk needs a cursor of its own.
        int iterator = 0;
        int seen = 0;
        for (GkUnit* unit = player.firstUnit(&iterator, false); unit != nullptr;
             unit = player.nextUnit(&iterator, false), ++seen) {
            EXPECT_EQ(unit->getOwner(), p);
            EXPECT_EQ(player.getUnit(unit->getID()), unit);
            GkPlot* plot = unit->plot();
            ASSERT_NE(plot, nullptr);
            EXPECT_FALSE(plot->isWater());
            EXPECT_TRUE(plot->isRevealed(p, false));
            EXPECT_TRUE(plot->isVisible(p, false));
            EXPECT_EQ(unit->getDomainType(), 2);
            EXPECT_NE(unit->m_entityHandle, 0u); // the engine made its entity
            EXPECT_EQ(unit->currHitPoints(), unit->maxHitPoints());
            ASSERT_NE(unit->getGroup(), nullptr);
            // Starting units are not stacked: each has a group to itself, and the group's head
            // node refers to the unit by its id record.
            EXPECT_EQ(unit->getGroup()->getNumUnits(), 1);
            EXPECT_EQ(unit->getGroup()->headUnitNode()->m_data, unit->getIDInfo());
            const GkArtInfoUnit* art = unit->getArtInfo(0, 0);
            ASSERT_NE(art, nullptr);
            EXPECT_STREQ(art->getNIF(), "Art/Units/Warrior/Warrior.nif");
            EXPECT_NE(unit->getArtInfo(0, typeOf("ERA_MEDIEVAL")), art); // an era of its own
            bool onItsPlot = false;
            for (int i = 0; i < plot->getNumUnits(); ++i)
                onItsPlot = onItsPlot || plot->getUnitByIndex(i) == unit;
            EXPECT_TRUE(onItsPlot);
        }
        // The walk must meet as many units as getNumUnits reports, so one that stopped early or
        // visited a unit twice is caught here.
        EXPECT_EQ(seen, 3);
    }
    std::wstring word;
    // The token is passed with its opening bracket but without the closing one. A known token
    // answers true and fills in the word; an unknown one answers false.
    EXPECT_TRUE(GkDllTranslator::replaceCt(L"[CT_CIV_SHORT", 0, word));
    EXPECT_EQ(word, L"America");
    EXPECT_FALSE(GkDllTranslator::replaceCt(L"[CT_NOTHING", 0, word));
    GkPlayer& barbarian = GkPlayerAI::getPlayerNonInl(globals().getBARBARIAN_PLAYER());
    EXPECT_TRUE(barbarian.isBarbarian());
    EXPECT_EQ(barbarian.getNumUnits(), 0);
    EXPECT_TRUE(atWar(barbarian.getTeam(), 0));
    // Seats count from 0, so the index equal to the player count is the first seat without a
    // player.
    EXPECT_FALSE(GkPlayerAI::getPlayerNonInl(players).isAlive());
}

TEST_F(GameCore, PlotGettersFollowWhatIsPlacedOnThem)
{
    vrn::test::startNewGame({});
    GkPlayer& player = GkPlayerAI::getPlayerNonInl(0);
    int iterator = 0;
    // The first unit's plot serves as the test ground, since a starting unit stands on revealed
    // land.
    GkPlot* start = player.firstUnit(&iterator, false)->plot();
    const int x = start->getX(), y = start->getY();
    // Checked before the barbarian warrior is placed, so the later true can come only from that
    // unit.
    EXPECT_FALSE(start->isVisibleEnemyUnit(0));
    const std::string plot = "import GkPythonExtensions as gk\n"
                             "gc = gk.GyGlobalContext()\n"
                             "plot = gk.GyMap().plot(" +
                             std::to_string(x) + ", " + std::to_string(y) + ")\n";
    // Whatever resource the start had gives way to iron, which adds production only.
    ASSERT_TRUE(vrn::python::runPython(plot + "plot.setBonusType(gc.getInfoTypeForString('BONUS_IRON'))\n"));
    // Read after the iron is in place and before the farm is, so that the rise of 1 below can be
    // put down to the farm alone.
    const int food = start->getYield(0);
    ASSERT_TRUE(vrn::python::runPython(
        plot + "plot.setImprovementType(gc.getInfoTypeForString('IMPROVEMENT_FARM'))\n"
               "plot.setRouteType(gc.getInfoTypeForString('ROUTE_ROAD'))\n"
               "gc.getPlayer(gc.getBARBARIAN_PLAYER()).initUnit("
               "gc.getInfoTypeForString('UNIT_WARRIOR'), plot.getX(), plot.getY())\n"));
    EXPECT_EQ(start->getImprovementType(), typeOf("IMPROVEMENT_FARM"));
    EXPECT_EQ(start->getRouteType(), typeOf("ROUTE_ROAD"));
    EXPECT_EQ(start->getYield(0), food + 1); // the farm's food; iron adds production only
    // Iron shows only to a team that knows smelting.
    EXPECT_EQ(start->getBonusType(-1), typeOf("BONUS_IRON"));
    // Asking for team -1 answers what is on the plot, while asking for a team answers what that
    // team can see. Team 0 lacks the tech here, so it gets -1 until TECH_SMELTING is set below.
    EXPECT_EQ(start->getBonusType(0), -1);
    ASSERT_TRUE(
        vrn::python::runPython("import GkPythonExtensions as gk\n"
                               "gc = gk.GyGlobalContext()\n"
                               "gc.getTeam(0).setHasTech(gc.getInfoTypeForString('TECH_SMELTING'), True)\n"));
    EXPECT_EQ(start->getBonusType(0), typeOf("BONUS_IRON"));
    EXPECT_TRUE(start->isVisibleEnemyUnit(0)); // the barbarians are at war with everyone
    EXPECT_FALSE(start->isVisibleEnemyUnit(globals().getBARBARIAN_PLAYER())) << "own units are no enemies";

    GkMap& map = globals().getMap();
    // World coordinates have their origin at the middle of the map. On a map 64 plots wide, x = 0
    // falls in column 32, and a y of minus two plot sizes lies two rows below the middle row.
    EXPECT_EQ(map.pointXToPlotX(0.0f), map.getGridWidth() / 2);
    EXPECT_EQ(map.pointYToPlotY(-globals().getPLOT_SIZE() * 2), map.getGridHeight() / 2 - 2);
    // Converting NaN or a float beyond the range of int to int is undefined in C++, so the getters
    // have to answer such input with a fixed value, the smallest int, and not with a converted
    // one.
    for (float far : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, -HUGE_VALF}) {
        EXPECT_EQ(map.pointXToPlotX(far), std::numeric_limits<int>::min()) << far;
        EXPECT_EQ(map.pointYToPlotY(far), std::numeric_limits<int>::min()) << far;
    }
    std::vector<GkColor> colors;
    std::vector<int> indicators;
    // The colours come back one for each plot in row order, so the plot at x, y is entry y * width
    // + x: with a width of 64, x = 5 and y = 2 is entry 133.
    player.getGlobeLayerColors(0, 0, colors, indicators);
    EXPECT_EQ(colors.size(), static_cast<std::size_t>(map.numPlots()));
    const int score = globals().getGame().getPlayerScore(0); // the tech counts
    EXPECT_GT(score, 0);
    ASSERT_TRUE(vrn::python::runPython("import GkPythonExtensions as gk\n"
                                       "gk.GyGlobalContext().getPlayer(0).initCity(" +
                                       std::to_string(x) + ", " + std::to_string(y) + ")\n"));
    // The score was taken after the tech had been given, so this rise comes from the city alone.
    EXPECT_GT(globals().getGame().getPlayerScore(0), score);
    player.getGlobeLayerColors(0, 0, colors, indicators);
    EXPECT_EQ(colors[static_cast<std::size_t>(y * map.getGridWidth() + x)].b, 1.0f); // America's blue
}

TEST_F(GameCore, CitiesPlacedFromPythonAnswerTheCityGetters)
{
    vrn::test::startNewGame({});
    GkPlayer& player = GkPlayerAI::getPlayerNonInl(0);
    int iterator = 0;
    GkUnit* settler = player.firstUnit(&iterator, false);
    ASSERT_NE(settler, nullptr);
    // The city is founded where the first unit stands, a land plot the player already sees. The
    // script's own assert checks the capital and its name from the Python side before C++ looks at
    // the same city.
    const std::string script = "import GkPythonExtensions as gk\n"
                               "gc = gk.GyGlobalContext()\n"
                               "city = gc.getPlayer(0).initCity(" +
                               std::to_string(settler->getX()) + ", " + std::to_string(settler->getY()) +
                               ")\n"
                               "city.setNumRealBuilding(gc.getInfoTypeForString('BUILDING_GRANARY'), 1)\n"
                               "city.setPopulation(5)\n"
                               "assert city.isCapital() and city.getName() == 'Port Hale'\n";
    ASSERT_TRUE(vrn::python::runPython(script));

    ASSERT_EQ(player.getNumCities(), 1);
    EXPECT_EQ(player.getTotalPopulation(), 5);
    GkCity* city = player.getCapitalCity();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(player.getCity(city->getID()), city);
    EXPECT_EQ(settler->plot()->getPlotCity(), city);
    EXPECT_EQ(settler->plot()->getOwner(), 0);
    EXPECT_EQ(city->getCitySizeType(), 1);
    std::list<int> buildings;
    int generic = 0;
    city->getVisibleBuildings(buildings, generic);
    // The script adds only the granary; the palace came with founding the capital. The list
    // compares in order, palace first.
    EXPECT_EQ(buildings, (std::list<int>{typeOf("BUILDING_PALACE"), typeOf("BUILDING_GRANARY")}));
    EXPECT_EQ(generic, 5);
    EXPECT_STREQ(city->getBuildingArtInfo(typeOf("BUILDING_PALACE"))->getLSystemName(), "LSYSTEM_2x2");
    EXPECT_EQ(city->getArtStyleType(), typeOf("ARTSTYLE_NORTHERN"));
    GkColor icon, text;
    city->getCityBillboardSizeIconColors(icon, text);
    EXPECT_EQ(icon.b, 1.0f); // blue, the civilization's colour
    std::vector<float> food;
    EXPECT_TRUE(city->getFoodBarPercentages(food));
    EXPECT_GE(food.size(), 2u);
    std::wstring name, size;
    GkGameTextMgr::GetInstance().buildCityBillboardCityNameString(name, city);
    GkGameTextMgr::GetInstance().buildCityBillboardCitySizeString(size, city, icon);
    EXPECT_EQ(name, L"Port Hale");
    EXPECT_EQ(size, L"5");
    GkWStringBuffer help;
    GkGameTextMgr::GetInstance().getPlotHelp(settler->plot(), nullptr, nullptr, false, help);
    EXPECT_NE(help.getText().find(L" food, "), std::wstring::npos) << narrowText(help.getText());
    // The billboard, food bar and building getters above have run by now and the flag is still up,
    // so reading the city does not lower it. It goes down when the caller has laid the city out
    // and says so.
    EXPECT_TRUE(city->isLayoutDirty());
    city->setLayoutDirty(false);
    EXPECT_FALSE(city->isLayoutDirty());
}

TEST_F(GameCore, PythonSeesTheCoresClassesAndTheFractalTakesItsRandom)
{
    vrn::test::startNewGame({});
    // A plot off the map or a player number without a seat comes back as an object whose isNone()
    // is true, not as Python's None, and calling anything else on such a player raises ValueError.
    // The saved script data is read back after preGameStart, as it would be when a game is loaded.
    // One turn after the start in 4000 BC the date is 3960 BC, so the first step is 40 years.
    EXPECT_TRUE(vrn::python::runPython(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
assert gc.getNumUnitInfos() == 25 and gc.getNumTechInfos() == 44 and gc.getNumCivilizationInfos() == 9
unit = gc.getUnitInfo(gc.getInfoTypeForString("UNIT_WARRIOR"))
assert unit.getDescription() == "Warrior" and unit.getCombat() == 2
assert unit.getArtInfo(0, 0, -1).getNIF() == "Art/Units/Warrior/Warrior.nif"
assert gc.getColorInfo(gc.getInfoTypeForString("COLOR_RED")).getColor().r == 1.0
assert gc.getInterfaceArtInfo("DIPLOMACY_NEW_BACKGROUND").getPath().endswith(".tga")
assert len(gk.PanelStyles.__members__) == 48 and len(gk.ButtonStyles.__members__) == 23
assert all(38 <= int(v) <= 54 for n, v in gk.WidgetTypes.__members__.items() if n.startswith("WIDGET_WB_"))
assert int(gk.DomainTypes.DOMAIN_SEA) == 0 and gk.POPUPSTATE_IMMEDIATE is not None
player = gc.getPlayer(0)
unit, it = player.firstUnit(False)
count = 0
while not unit.isNone():
    assert unit.getOwner() == 0 and not unit.plot().isWater()
    count += 1
    unit, it = player.nextUnit(it, False)
assert count == player.getNumUnits() == 3
assert gk.GyMap().plot(-1000, -1000).isNone()
nobody = gc.getPlayer(99)
assert nobody.isNone()
try:
    nobody.isAlive()
    raise AssertionError("a player that is none answered")
except ValueError:
    pass
assert gk.GyGameTextMgr().getDateStr(1, False, 0, -4000, gc.getInfoTypeForString("GAMESPEED_NORMAL")) == "3960 BC"
# The game's own data goes into a save and comes back.
import GkAppInterface
GkAppInterface.script_data["quests"] = [3, 1]
saved = GkAppInterface.onSave()
GkAppInterface.preGameStart()
GkAppInterface.onLoad((saved,))
assert GkAppInterface.script_data == {"quests": [3, 1]} and GkAppInterface.onSave() == saved
# The engine's fractal takes the core's generator from the shared type registry.
fractal = gk.GyFractal()
fractal.fracInit(16, 8, 2, gk.GkRandom(), 1, 7, 6)
heights = [fractal.getHeight(x, y) for y in range(8) for x in range(16)]
assert all(0 <= h <= 255 for h in heights) and len(set(heights)) > 4
)"));
}

// The rivers of the map as a player reads them: each runs between land plots, and each river system (the
// edges joined at their corners) reaches a corner that touches water. Answers the number of systems.
int checkRivers(GkMap& map)
{
    const int width = map.getGridWidth(), height = map.getGridHeight();
    // Rivers run along plot edges, so the nodes are plot corners, one more than the plots in both
    // directions. Corner e, n has the number n * columns + e: on a map 64 wide, corner 3, 2 is 2 *
    // 65 + 3 = 133.
    const int columns = width + 1;
    std::vector<int> parent(static_cast<size_t>(columns * (height + 1)));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    // Follows the parents up to the root of the corner's system and, on the way, points the
    // corners it passes at their grandparents, which keeps later walks short. A corner that is its
    // own parent is a root, as each one is at the start.
    auto find = [&](int c) {
        while (parent[size_t(c)] != c)
            c = parent[size_t(c)] = parent[size_t(parent[size_t(c)])];
        return c;
    };
    // Only x needs wrapping here: the edge checks ask for columns -1 and width, and adding width
    // before the remainder turns -1 into the last column. A position off the map gives a null plot
    // and counts as not water.
    auto water = [&](int x, int y) {
        const GkPlot* p = map.plot(map.isWrapX() ? (x + width) % width : x, y);
        return p != nullptr && p->isWater();
    };
    std::set<int> riverCorners;
    // Records both ends of one river edge and merges their systems by hanging one root under the
    // other.
    auto join = [&](int e0, int n0, int e1, int n1) {
        const int a = n0 * columns + e0, b = n1 * columns + e1;
        riverCorners.insert(a);
        riverCorners.insert(b);
        parent[size_t(find(a))] = find(b);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const GkPlot* plot = map.plot(x, y);
            // Rows count northwards, so y - 1 is the plot to the south, and the shared edge runs
            // from corner x, y to corner x + 1, y.
            if (plot->isNOfRiver()) { // along its south edge
                EXPECT_FALSE(plot->isWater() || water(x, y - 1)) << x << "," << y;
                join(x, y, x + 1, y);
            }
            // The east edge lies on corner column x + 1 and runs up from row y to y + 1.
            if (plot->isWOfRiver()) { // along its east edge
                EXPECT_FALSE(plot->isWater() || water(x + 1, y)) << x << "," << y;
                join(x + 1, y, x + 1, y + 1);
            }
        }
    }
    std::set<int> systems, reachingTheSea;
    // This has to be a second pass: a join can change the root of corners seen before, so roots
    // can be compared only once all edges are in.
    for (const int corner : riverCorners) {
        const int e = corner % columns, n = corner / columns;
        systems.insert(find(corner));
        // Four plots meet at corner e, n: the one with the same numbers, its west and south
        // neighbours, and the one to the south-west. Water on any of them means the river gets
        // there.
        if (water(e, n) || water(e - 1, n) || water(e, n - 1) || water(e - 1, n - 1))
            reachingTheSea.insert(find(corner));
    }
    // Both sets hold roots, and the second is a part of the first, so they are equal exactly when
    // no system is left without water.
    EXPECT_EQ(reachingTheSea, systems) << "a river that ends in open land";
    return int(systems.size());
}

TEST_F(GameCore, EachMapScriptBuildsEveryWorldSize)
{
    for (const char* script : {"Continents", "Archipelago"})
        for (const char* size : {"WORLDSIZE_DUEL", "WORLDSIZE_TINY", "WORLDSIZE_SMALL", "WORLDSIZE_STANDARD",
                                 "WORLDSIZE_LARGE", "WORLDSIZE_HUGE"}) {
            SCOPED_TRACE(std::string(script) + " " + size);
            // Only the game's creation is captured, and the capture must be ended before the next
            // round because GoogleTest allows one at a time for each stream.
            testing::internal::CaptureStderr();
            vrn::test::startNewGame({script, size, 7, 0});
            const std::string errors = testing::internal::GetCapturedStderr();
            // The core marks its own messages with this tag, so its absence means that neither the
            // map script nor the core complained, while other output is allowed.
            EXPECT_EQ(errors.find("[vrncore]"), std::string::npos) << errors;
            GkMap& map = globals().getMap();
            int land = 0, water = 0, bonuses = 0, hills = 0;
            for (int i = 0; i < map.numPlots(); ++i) {
                const GkPlot* plot = map.plotByIndex(i);
                (plot->isWater() ? water : land) += 1;
                hills += plot->isHills() ? 1 : 0;
                bonuses += plot->getBonusType(-1) >= 0 ? 1 : 0;
            }
            EXPECT_GT(land, map.numPlots() / 8);
            EXPECT_GT(water, map.numPlots() / 4);
            EXPECT_GT(hills, 0);
            EXPECT_GE(bonuses, 6);
            const int rivers = checkRivers(map);
            // The smallest map may end up without a river, so only the larger sizes must have one.
            // The rule that rivers reach water is still checked on it.
            if (std::string(size) != "WORLDSIZE_DUEL") {
                EXPECT_GT(rivers, 0);
            }
            int starts = 0;
            // Stopping at the civilization seats keeps the barbarians, who start without units,
            // out of the count.
            for (int p = 0; p < globals().getMAX_CIV_PLAYERS(); ++p) {
                GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
                if (!player.isAlive())
                    continue;
                int iterator = 0;
                GkUnit* first = player.firstUnit(&iterator, false);
                ASSERT_NE(first, nullptr) << p;
                EXPECT_FALSE(first->plot()->isWater());
                ++starts;
            }
            // Every player the world size asks for, as far as there are civilizations to play.
            EXPECT_EQ(starts, std::min(globals().getWorldInfo(typeOf(size)).getDefaultPlayers(), 8));
        }
}

TEST_F(GameCore, AMapScriptThatRaisesLeavesTheCoresOwnLandAndSaysWhy)
{
    const vrn::test::TempFolder mod;
    writeFile(mod.path() / "Assets" / "XML" / "Empty.xml", "<Empty/>\n");
    writeFile(mod.path() / "PublicMaps" / "Broken.py",
              "def generatePlotTypes():\n    raise ValueError('no land')\n");
    // The core in this process is already loaded without a mod, so a game with one runs in the
    // runner's own process.
    const std::string output =
        runCore(sampleGame.string(), mod.path().string(), "Broken", "WORLDSIZE_DUEL", 3);
    EXPECT_NE(output.find("ValueError: no land"), std::string::npos) << output;
    EXPECT_NE(output.find("[vrncore] GkMapGenerator: the map script Broken failed in generatePlotTypes"),
              std::string::npos)
        << output;
    // The runner still gets as far as its summary, so the failed script did not end the game, and
    // the next check shows that the map has some land.
    EXPECT_NE(lineStarting(output, "land "), "") << output;
    EXPECT_EQ(lineStarting(output, "land 0 "), "") << output;
}

TEST_F(GameCore, AMissingFileOrADanglingNameFailsItsStepWithOneLine)
{
    const vrn::test::TempFolder mod;
    std::string terrain = readFile(sampleGame / "Assets" / "XML" / "Terrain" / "TerrainInfos.xml");
    const std::string from = "<Terrain>TERRAIN_TUNDRA</Terrain>";
    // Only the first match is changed. Should the sample data stop naming TERRAIN_TUNDRA this way,
    // find gives npos and replace throws, so the test fails instead of running on an unchanged
    // file.
    terrain.replace(terrain.find(from), from.size(), "<Terrain>TERRAIN_NOWHERE</Terrain>");
    // The mod's file sits at the same relative path as the game's and is read in its place, so the
    // rest of the game's data stays as it is.
    writeFile(mod.path() / "Assets" / "XML" / "Terrain" / "TerrainInfos.xml", terrain);
    // A colour file without records makes every player colour name a colour that is not there.
    writeFile(mod.path() / "Assets" / "XML" / "Interface" / "ColorInfos.xml", "<ColorInfos/>\n");
    const std::string output =
        runCore(sampleGame.string(), mod.path().string(), "Continents", "WORLDSIZE_DUEL", 3);
    EXPECT_NE(output.find("[vrncore] LoadPreMenuGlobals: XML/Terrain/TerrainInfos.xml, FEATURE_FOREST: "
                          "TerrainBooleans names the unknown TerrainInfo TERRAIN_NOWHERE"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("names the unknown ColorInfo COLOR_RED"), std::string::npos) << output;
    EXPECT_NE(output.find("step SetGlobalTypes FAILED"), std::string::npos);
    EXPECT_NE(output.find("step LoadPreMenuGlobals FAILED"), std::string::npos);
    // Steps report separately, and a failed one does not stop those after it: this one and the one
    // below still have to succeed.
    EXPECT_NE(output.find("step LoadBasicInfos ok"), std::string::npos);
    EXPECT_NE(output.find("step LoadPostMenuGlobals ok"), std::string::npos);

    // A game folder without the event infos.
    const vrn::test::TempFolder game;
    // A mod can put a file in place of the game's but cannot take one away, so the missing file
    // needs a full copy of the game to be removed from.
    fs::copy(sampleGame, game.path(), fs::copy_options::recursive);
    fs::remove(game.path() / "Assets" / "XML" / "Events" / "EventInfos.xml");
    // The "-" stands in the mod's place and means that there is none.
    const std::string missing = runCore(game.path().string(), "-", "Continents", "WORLDSIZE_DUEL", 3);
    EXPECT_NE(missing.find("[vrncore] LoadPreMenuGlobals: cannot find XML/Events/EventInfos.xml"),
              std::string::npos)
        << missing;
    EXPECT_NE(missing.find("step LoadPreMenuGlobals FAILED"), std::string::npos);
    EXPECT_NE(lineStarting(missing, "land "), "") << missing;
}

TEST_F(GameCore, ASavedGameReadsBackToTheSameBytesAndChecksum)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_SMALL", 11, 3});
    // A city, a population and a route are added so that the save holds more than a fresh game
    // would. The route goes on the plot next to the second player's first unit.
    ASSERT_TRUE(vrn::python::runPython("import GkPythonExtensions as gk\n"
                                       "p = gk.GyGlobalContext().getPlayer(1)\n"
                                       "u, it = p.firstUnit(False)\n"
                                       "p.initCity(u.getX(), u.getY()).setPopulation(3)\n"
                                       "gk.GyMap().plot(u.getX() + 1, u.getY()).setRouteType(0)\n"));
    // The text holds a character outside ASCII, so a save that narrowed wide text would show up in
    // the comparison below.
    GkPlayerAI::getPlayerNonInl(0).addMessage(
        GkTalkingHeadMessage(0, 10, L"A message \u00e9", "AS2D_SOUND", 1, "icon.dds", 3, 4, 5, true, false));
    GkGame& game = globals().getGame();
    const std::uint32_t checksum = game.calculateSyncChecksum();
    // Each peer has its own active player; the checksum does not see it.
    game.setActivePlayer(1, false);
    EXPECT_EQ(game.calculateSyncChecksum(), checksum);
    game.setActivePlayer(0, false);

    const vrn::test::SavedGame saved = vrn::test::saveGame();
    // The load fills the same game object, so the reference taken before it stays good for the
    // checks that follow.
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(game.calculateSyncChecksum(), checksum);
    const vrn::test::SavedGame again = vrn::test::saveGame();
    // Saving the loaded game again and comparing bytes catches fields that are written but not
    // read back, even where the checksum leaves them out.
    EXPECT_EQ(again.setup, saved.setup);
    EXPECT_EQ(again.data, saved.data);
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(1).getNumCities(), 1);
    ASSERT_EQ(GkPlayerAI::getPlayerNonInl(0).getGameMessages().size(), 1u);
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(0).getGameMessages().front().getDescription(), L"A message \u00e9");
    EXPECT_EQ(globals().getInitCore().getCivShortDesc(0, 0), L"America");
    EXPECT_EQ(globals().getInitCore().m_syncRandSeed, 11);
    // For seed 11 this is 87122.
    EXPECT_EQ(globals().getInitCore().m_mapRandSeed, 11 * 7919 + 13);
}

// Late in a game on a large world every kind of state is there at once: captured and barbarian cities,
// wonders, projects, wars and deals. The save still reads back to the same bytes.
TEST_F(GameCore, ALateGameOnALargeWorldReadsBackToTheSameBytes)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_LARGE", 4, 0});
    vrn::test::beginPlay();
    // Autoplay is given more turns than the loop needs, so it does not run out before turn 250.
    vrn::test::startAutoPlay(300);
    GkGame& game = globals().getGame();
    // The loop ends early if someone wins, and the turn check after it then fails. A turn that
    // needs no updates means that the game is stuck, and the assertion stops the test instead of
    // looping for ever.
    while (game.getGameState() != GAMESTATE_OVER && game.getGameTurn() < 250)
        ASSERT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(game.getGameTurn(), 250);
    const std::uint32_t checksum = game.calculateSyncChecksum();
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(game.calculateSyncChecksum(), checksum);
    const vrn::test::SavedGame again = vrn::test::saveGame();
    EXPECT_EQ(again.setup, saved.setup);
    EXPECT_TRUE(again.data == saved.data);
}

TEST_F(GameCore, AScenarioMapTakesItsSizeFromTheInitDataAndRefusesAnImpossibleOne)
{
    // The map is set up directly from the init data, without a new game, so nothing but these four
    // fields decides its shape.
    GkMap& map = globals().getMap();
    GkMapInitData data;
    data.gridWidth = 30;
    data.gridHeight = 20;
    data.wrapX = false;
    data.wrapY = true;
    map.init(&data);
    EXPECT_EQ(map.getGridWidth(), 30);
    EXPECT_EQ(map.getGridHeight(), 20);
    EXPECT_EQ(map.numPlots(), 600);
    EXPECT_FALSE(map.isWrapX());
    // Wrapping is set for each axis on its own. With y wrapped over 20 rows, row -1 is row 19; x
    // is not wrapped, so column -1 is off the map.
    EXPECT_EQ(map.plot(0, -1), map.plot(0, 19));
    EXPECT_EQ(map.plot(-1, 0), nullptr);
    for (const int width : {0, -5, 100000}) {
        data.gridWidth = width;
        testing::internal::CaptureStderr();
        map.init(&data);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("[vrncore] GkMap::init: a scenario map of"), std::string::npos) << errors;
        // The first round follows the 600-plot map, so a refused size must also clear the plots
        // that were there and not just leave them.
        EXPECT_EQ(map.numPlots(), 0);
        EXPECT_EQ(map.plotByIndex(0), nullptr);
    }
}

TEST_F(GameCore, TurnsPassOnceTheAIPlaysTheHumansTurn)
{
    vrn::test::startNewGame({});
    GkGame& game = globals().getGame();
    // The human's turn is opened by hand, and from then on update() cannot move the game on until
    // the turn ends.
    GkPlayerAI::getPlayerNonInl(0).setTurnActive(true, true);
    for (int i = 0; i < 10; ++i)
        game.update();
    EXPECT_EQ(game.getGameTurn(), 0); // the human still has the turn
    ASSERT_TRUE(
        vrn::python::runPython("import GkPythonExtensions\nGkPythonExtensions.GyGame().setAIAutoPlay(3)\n"));
    // The limit of 100 updates turns a game that does not advance into a failed check below rather
    // than an endless loop.
    for (int i = 0; i < 100 && game.getGameTurn() < 3; ++i)
        game.update();
    EXPECT_EQ(game.getGameTurn(), 3);
    // These further updates show that play stops after the third turn and does not merely pause
    // there.
    for (int i = 0; i < 10; ++i)
        game.update();
    EXPECT_EQ(game.getGameTurn(), 3); // the human has it back
    EXPECT_TRUE(GkPlayerAI::getPlayerNonInl(0).isTurnActive());
}

TEST_F(GameCore, DamagedGameDataIsRefusedWithAClearErrorAndLosesNothing)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    const std::uint32_t checksum = globals().getGame().calculateSyncChecksum();
    // A load counts as refused if it answers false or throws a runtime_error whose text begins
    // with the given prefix. Another text is reported but still counts as refused; another type of
    // exception leaves the lambda and fails the test.
    auto refused = [](const vrn::test::SavedGame& damaged) {
        try {
            return !vrn::test::loadGame(damaged);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("damaged game data: ", 0), 0u) << error.what();
            return true;
        }
    };
    const std::size_t size = saved.data.size();
    // The cuts fall in different places: nothing at all, inside the first word, inside the 70-byte
    // game block (40), just into the map block (100), then deeper down to a single missing byte.
    // The save has to be longer than 200 bytes, or size - 200 would wrap round.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{100}, size / 3,
                                  size / 2, size - 200, size - 1}) {
        vrn::test::SavedGame damaged = saved;
        damaged.data.resize(cut);
        EXPECT_TRUE(refused(damaged)) << "cut at " << cut;
    }
    // Counts that would size huge allocations: the plot block's length, and a map side.
    // The game block, with no deals or proposals, ends with the autoplay fields and the hand-back flag.
    const std::size_t mapStart = 8 + 6 * 4 + 1 + 16 + 8 + 4 + 8 + 1;
    // One 32-bit value to write over the saved data and the byte offset where it goes.
    struct Patch
    {
        std::size_t offset;
        std::uint32_t value;
    };
    // The map block starts at byte 70, so the patches land at 96 and 78. 0x7FFFFFFF is the largest
    // signed 32-bit number; 0xFFFFFFF0 lies so near the top of the unsigned range that adding a
    // small size to it in 32 bits would wrap.
    for (const Patch patch : {Patch{mapStart + 26, 0x7FFFFFFFu}, Patch{mapStart + 8, 100000u},
                              Patch{mapStart + 26, 0xFFFFFFF0u}}) {
        vrn::test::SavedGame damaged = saved;
        // The saved data keeps its numbers low byte first: 100000 is 0x000186A0 and is written as
        // A0 86 01 00.
        for (int i = 0; i < 4; ++i)
            damaged.data[patch.offset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(patch.value >> (8 * i));
        EXPECT_TRUE(refused(damaged)) << patch.offset;
    }
    vrn::test::SavedGame wrongSetup = saved;
    // Only the setup part is spoiled; the game data stays whole, so the refusal has to come from
    // the setup.
    wrongSetup.setup[0] ^= 0xFF;
    EXPECT_TRUE(refused(wrongSetup));
    // The good save still reads, to the same game.
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(globals().getGame().calculateSyncChecksum(), checksum);
}

// The checksum stands for the whole state: a byte of a game's data changed anywhere in the game, the map,
// the teams or the players (and read back as a game the rules allow) changes it. Left out on purpose are
// what each peer keeps for itself: the game block's last fields (its active player, autoplay and the
// hand-back) and the players' logs and what waits for their people, which this game's players have none of.
TEST_F(GameCore, AByteChangedAnywhereInTheStateChangesTheChecksum)
{
    // The smallest world with two players keeps the save short, which matters because each byte
    // tried below costs a full load.
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 7, 2});
    vrn::test::beginPlay();
    vrn::test::startAutoPlay(25);
    for (int turn = 0; turn < 25; ++turn)
        ASSERT_GT(vrn::test::playTurn(), 0);
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    const std::uint32_t checksum = globals().getGame().calculateSyncChecksum();
    // Finds where a block begins by searching for its tag, low byte first: 0x504D4B47 is looked
    // for as 47 4B 4D 50. It answers the first match, or the data's size if there is none.
    const auto tagAt = [&](std::uint32_t tag) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                                       static_cast<std::uint8_t>(tag >> 16),
                                       static_cast<std::uint8_t>(tag >> 24)};
        return static_cast<std::size_t>(std::search(saved.data.begin(), saved.data.end(), bytes, bytes + 4) -
                                        saved.data.begin());
    };
    const std::size_t map = tagAt(0x504D4B47), teams = tagAt(0x4D544B47), players = tagAt(0x4C504B47),
                      statistics = tagAt(0x5453474B);
    // The blocks must come in this order. A tag that was not found answers the data's size, and
    // one matched by chance inside an earlier block would usually break the order, so the walk
    // below does not start from a wrong place.
    ASSERT_LT(map, teams);
    ASSERT_LT(teams, players);
    ASSERT_LT(players, statistics);
    // A stretch of the saved data to test, from begin up to but not including end, trying one byte
    // in each step.
    struct Block
    {
        std::string name;
        std::size_t begin, end, step;
    };
    // The game block stops nine bytes before the map, at the fields each peer keeps for itself. It
    // is short enough to try each byte; the map is tried at each thirteenth and the teams at each
    // third, since each try means a copy, a load and often a save.
    std::vector<Block> blocks = {
        {"game", 0, map - 9, 1}, {"map", map, teams, 13}, {"teams", teams, players, 3}};
    // Each player's own fields, units and cities: what comes before its log.
    const auto word = [&](std::size_t at) {
        // Reads four bytes, low byte first. The top byte is widened before its shift, since moving
        // a value of 128 or more by 24 places would not fit a signed int. at() throws past the
        // end, so a layout that no longer matches fails the test.
        return static_cast<std::size_t>(saved.data.at(at) | saved.data.at(at + 1) << 8 |
                                        saved.data.at(at + 2) << 16 |
                                        static_cast<std::size_t>(saved.data.at(at + 3)) << 24);
    };
    // From here the code walks the saved layout of a player by hand. The fixed sizes below have to
    // be changed together with the core's writer, or the walk drifts off and ends in the wrong
    // place.
    std::size_t block = players;
    for (int p = 0; p < globals().getMAX_PLAYERS(); ++p) {
        // Behind 76 bytes of fixed fields comes the number of units, then 19 four-byte fields for
        // each. Three units move the position by 4 + 3 * 76 = 232 bytes.
        std::size_t at = block + 76;
        at += 4 + 19 * 4 * word(at);
        const std::size_t cities = word(at);
        at += 4;
        // City records vary in length, so each is stepped through: word(at) reads a length before
        // the same statement moves past it. A nine-byte name, for example, takes 4 + 9 = 13 bytes.
        // The last part is a count followed by 13 bytes for each entry.
        for (std::size_t c = 0; c < cities; ++c) {
            at += 4;
            at += 4 + word(at);     // the name
            at += 7 * 4;            // plot, population, food, production, culture, founding turn
            at += 4 + word(at) + 4; // the buildings, the worked plots
            at += 4 + 13 * word(at);
        }
        blocks.push_back({"player " + std::to_string(p), block, at, 3});
        // The same bytes as the player tag above, in the order they are stored. Searching for them
        // skips the log without having to know its layout. After the last player nothing is found
        // and the position becomes the data's size.
        const std::uint8_t tag[4] = {0x47, 0x4B, 0x50, 0x4C};
        block = static_cast<std::size_t>(std::search(saved.data.begin() + static_cast<std::ptrdiff_t>(at),
                                                     saved.data.end(), tag, tag + 4) -
                                         saved.data.begin());
    }
    ASSERT_EQ(block, saved.data.size()) << "the last player block is not the last";
    for (const auto& [name, begin, end, step] : blocks) {
        int changed = 0;
        for (std::size_t at = begin; at < end; at += step) {
            vrn::test::SavedGame damaged = saved;
            // Flipping the lowest bit gives a different value for any byte, while it stays close
            // enough to the old one that many fields remain within their rules.
            damaged.data[at] ^= 1;
            try {
                if (!vrn::test::loadGame(damaged))
                    continue;
            } catch (const std::runtime_error&) {
                continue; // refused: nothing to compare
            }
            // Only a byte the game keeps as it was read changes the state.
            if (vrn::test::saveGame().data != damaged.data)
                continue;
            // Counts the bytes that were really compared. If a whole block were refused or
            // normalized on reading, nothing would have been tested, and the check after the loop
            // fails.
            ++changed;
            EXPECT_NE(globals().getGame().calculateSyncChecksum(), checksum)
                << name << " block, byte " << at - begin;
        }
        EXPECT_GT(changed, 0) << name;
    }
    // The loop leaves the core with whatever it loaded last, so the good save is put back and must
    // give the first checksum again.
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(globals().getGame().calculateSyncChecksum(), checksum);
}

TEST_F(GameCore, TheSameSetupAndSeedGiveTheSameGameInAnotherProcess)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_STANDARD", 42, 0});
    // Eight hexadecimal digits and the closing zero take nine characters, so the buffer has room
    // to spare.
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", globals().getGame().calculateSyncChecksum());
    // This process and two separate runs of the runner make the same game, so a result that
    // depended on addresses, hash order or leftover state would differ between them.
    const std::string first =
        lineStarting(runCore(sampleGame.string(), "-", "Continents", "WORLDSIZE_STANDARD", 42), "land ");
    const std::string second =
        lineStarting(runCore(sampleGame.string(), "-", "Continents", "WORLDSIZE_STANDARD", 42), "land ");
    // Has to be an assertion: for an empty line, size() - 8 would wrap round and substr would
    // throw.
    ASSERT_NE(first, "");
    EXPECT_EQ(first, second);
    // The runner's line ends with the checksum in the same eight-digit form, which ties the other
    // processes to the game made here.
    EXPECT_EQ(first.substr(first.size() - 8), expected);
    // A neighbouring seed must give another line; otherwise a runner that ignored the seed would
    // pass the checks above.
    const std::string other =
        lineStarting(runCore(sampleGame.string(), "-", "Continents", "WORLDSIZE_STANDARD", 43), "land ");
    EXPECT_NE(other, first);
}

} // namespace
