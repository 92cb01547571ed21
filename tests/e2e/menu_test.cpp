// The main menu of the vrncore executable over the sample game, headless and driven by --keys: it lists
// the game's leaders, map scripts, sizes and saves; a new game starts with exactly the chosen settings as
// the game core then holds them; a save is loaded, and a damaged one is refused back into the menu; hosting
// and joining reach the multiplayer set-up; a time limit ends a menu nobody answers; the options survive a
// restart through profile.ini; and a start without arguments is the menu.
#include "free_port.hpp"
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A text with the plot's two coordinates in its two "%d".
std::string fmt(const char* format, std::pair<int, int> plot)
{
    char text[128];
    std::snprintf(text, sizeof text, format, plot.first, plot.second);
    return text;
}

// Ends the process whose command line holds the text (the program that a run started again, naming the
// test's own folder) once it has appeared, and waits for it to go, so that none outlives the test.
void endProcessNaming(const std::string& text)
{
    bool seen = false;
    for (int round = 0; round < 200; ++round) {
        bool found = false;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (line.find(text) == std::string::npos)
                continue;
            found = seen = true;
            ::kill(pid_t(std::stol(name)), SIGTERM);
        }
        // A process just started may not show its own command line yet: it is looked for a while.
        if (!found && (seen || round >= 100))
            return;
        std::this_thread::sleep_for(50ms);
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Menu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(saves);
        fs::create_directories(folder.path() / "home");
    }

    std::map<std::string, std::string> environment(std::map<std::string, std::string> more = {}) const
    {
        std::map<std::string, std::string> env{
            {"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
            {"XDG_DOCUMENTS_DIR", documents.string()},
            {"HOME", (folder.path() / "home").string()},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"},
            {"VRN_SOUND", "0"}};
        for (auto& [key, value] : more)
            env[key] = value;
        return env;
    }

    // The menu headless, driven by the script, until it is spent and shown (`seconds` is a safety net).
    RunResult menu(const std::string& keys, double seconds, std::vector<std::string> more = {},
                   std::map<std::string, std::string> env = {})
    {
        std::vector<std::string> arguments{"--menu",
                                           "--keys",
                                           keys,
                                           "--view-seconds",
                                           std::to_string(seconds),
                                           "--screenshot",
                                           (folder.path() / "menu.png").string(),
                                           "--view-size",
                                           "1024x768"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runVrncore(arguments, environment(std::move(env)));
    }

    // The display list the menu showed last, for a script.
    std::string dumpAfter(const std::string& keys)
    {
        const fs::path dump = folder.path() / "menu.dump";
        const RunResult result = menu(keys, 120, {}, {{"VRN_UI_DUMP", dump.string()}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("\nmenu: closed\n"), std::string::npos) << result.out;
        return readFile(dump);
    }

    // The texts of the display list's items of that name and kind, in order.
    static std::vector<std::string> texts(const std::string& dump, const std::string& name,
                                          const std::string& kind)
    {
        std::vector<std::string> found;
        const std::regex line("31000\t" + name + "\t" + kind + "\t[^\n]*\ttext=([^\t]*)\t");
        for (auto it = std::sregex_iterator(dump.begin(), dump.end(), line); it != std::sregex_iterator();
             ++it)
            found.push_back((*it)[1]);
        return found;
    }

    void writeSave(const std::string& name)
    {
        const RunResult made = runVrncore({"--save", (saves / name).string(), "--seed", "3"}, environment());
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // What the game core answers about the game in play, and what the sample game's first infos are.
    fs::path checkScript()
    {
        const fs::path script = folder.path() / "check.py";
        std::ofstream(script) << R"(import sys, vrnmenu
import GkPythonExtensions as gk
gc, game, m = gk.GyGlobalContext(), gk.GyGame(), gk.GyMap()
player = gc.getPlayer(game.getActivePlayer())
leader = vrnmenu._leaders()[2]
sys.__stdout__.write('menu offered %s %s %s %s %s %s %s %s\n' % (gc.getWorldInfo(0).getType(),
    gc.getClimateInfo(0).getType(), gc.getSeaLevelInfo(0).getType(), gc.getGameSpeedInfo(0).getType(),
    gc.getEraInfo(1).getType(), gc.getHandicapInfo(0).getType(),
    gc.getLeaderHeadInfo(leader[2]).getType(), gc.getCivilizationInfo(leader[3]).getType()))
sys.__stdout__.write('game holds %s %s %s %s %s %s %s %s\n' % (gc.getWorldInfo(m.getWorldSize()).getType(),
    gc.getClimateInfo(m.getClimate()).getType(), gc.getSeaLevelInfo(m.getSeaLevel()).getType(),
    gc.getGameSpeedInfo(game.getGameSpeedType()).getType(), gc.getEraInfo(game.getStartEra()).getType(),
    gc.getHandicapInfo(game.getHandicapType()).getType(), gc.getLeaderHeadInfo(player.getLeaderType()).getType(),
    gc.getCivilizationInfo(player.getCivilizationType()).getType()))
)";
        return script;
    }

    TempFolder folder;
    fs::path documents = folder.path() / "Documents";
    fs::path saves = documents / "My Games" / "Iron Vale" / "Saves" / "single";
};

TEST_F(Menu, EveryPageCanBeOpenedFromTheCommandLine)
{
    const fs::path dump = folder.path() / "menu.dump";
    const std::pair<const char*, const char*> pages[] = {{"main", "MenuNew"},
                                                         {"new", "MenuLaunch"},
                                                         {"load", "MenuLoadPanel"},
                                                         {"multi", "MenuMultiPanel"},
                                                         {"mods", "MenuModsPanel"}};
    for (const auto& [page, panel] : pages) {
        const RunResult result = menu("", 0.5, {"--menu-page", page}, {{"VRN_UI_DUMP", dump.string()}});
        ASSERT_EQ(result.exitCode, 0) << page << ": " << result.err;
        EXPECT_NE(readFile(dump).find(std::string("31000\t") + panel + "\t"), std::string::npos) << page;
    }
}

TEST_F(Menu, ListsTheSampleGamesLeadersMapScriptsSizesAndSaves)
{
    writeSave("first.TarqIronValeSave");
    const std::vector<std::string> leaders =
        texts(dumpAfter("{MenuNew}{MenuLeader}"), "MenuLeader", "option");
    EXPECT_EQ(leaders, (std::vector<std::string>{
                           "Random", "Asha (Keshar)", "Brandt Osk (Halvast)", "Eirik Stav (Valdor)",
                           "Ilka Dorn (Corvania)", "Jonas Reed (America)", "Maren Sel (Halvast)",
                           "Margaret Hale (America)", "Odara (Suruna)", "Ottmar (Ossmark)",
                           "Pell Arun (Idrel)", "Ranvir (Keshar)", "Sigrun (Valdor)", "Tawen (Suruna)",
                           "Tomas Vell (Corvania)", "Vesna Kar (Idrel)", "Wilhelma (Ossmark)"}));
    EXPECT_EQ(texts(dumpAfter("{MenuNew}{MenuMap}"), "MenuMap", "option"),
              (std::vector<std::string>{"Archipelago", "Continents"}));
    const std::vector<std::string> sizes = texts(dumpAfter("{MenuNew}{MenuSize}"), "MenuSize", "option");
    EXPECT_GE(sizes.size(), 3u);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), "Standard"), sizes.end());
    const std::string load = dumpAfter("{MenuLoad}");
    EXPECT_EQ(texts(load, "MenuSaves", "cell").at(0), "first");
    EXPECT_EQ(texts(load, "MenuSaves", "cell").at(1), "single");
}

TEST_F(Menu, ANewGameStartsWithExactlyTheChosenSettings)
{
    const RunResult result =
        menu("{MenuNew}{MenuLeader}{MenuLeader/3}{MenuSize}{MenuSize/0}{MenuClimate}"
             "{MenuClimate/0}{MenuSea}{MenuSea/0}{MenuSpeed}{MenuSpeed/0}{MenuEra}{MenuEra/1}"
             "{MenuHandicap}{MenuHandicap/0}{MenuLaunch}z",
             120, {"--exec-first", checkScript().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nnew game: Continents, "), std::string::npos) << result.out;
    std::smatch offered, holds;
    ASSERT_TRUE(std::regex_search(result.out, offered, std::regex("menu offered ([^\n]*)\n"))) << result.out;
    ASSERT_TRUE(std::regex_search(result.out, holds, std::regex("game holds ([^\n]*)\n"))) << result.out;
    EXPECT_EQ(holds[1].str(), offered[1].str());
    EXPECT_EQ(result.out.find("menu: closed"), std::string::npos);
}

TEST_F(Menu, ASaveIsLoadedAndADamagedOneIsRefusedBackIntoTheMenu)
{
    writeSave("first.TarqIronValeSave");
    // The script's rest after the menu's clicks is play's: a key without an action, and play ends.
    const RunResult loaded = menu("{MenuLoad}{MenuLoadGo}z", 120);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\nload: first.TarqIronValeSave\n  load game"), std::string::npos)
        << loaded.out;

    // The newest save is listed first: a damaged one is refused with the reader's message, shown in the
    // menu, which then ends: the script is spent and nobody answers.
    std::ofstream(saves / "broken.TarqIronValeSave") << "not a save";
    const RunResult refused = menu("{MenuLoad}{MenuLoadGo}", 120);
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_TRUE(std::regex_search(refused.out, std::regex("\nmenu: [^\n]+\n[^]*\nmenu: closed\n")))
        << refused.out;
    EXPECT_EQ(refused.out.find("\nload: "), std::string::npos) << refused.out;
}

TEST_F(Menu, HostingANewGameSavesItAndStartsTheProgramAgainToHostIt)
{
    const std::string port = std::to_string(freePort());
    RunningVrncore run({"--menu", "--keys", "{MenuMulti}{MenuHostNew}{MenuLaunch}", "--view-seconds", "10",
                        "--screenshot", (folder.path() / "menu.png").string(), "--view-size", "1024x768"},
                       environment({{"VRN_MP_PORT", port}}));
    ASSERT_TRUE(run.waitForOutput("\nstarting again: ", 120s)) << run.out();
    ASSERT_TRUE(run.waitForOutput("TarqIronValeSave\"", 10s)) << run.out();
    const std::string out = run.out();
    EXPECT_NE(out.find("\nnew game: "), std::string::npos) << out;
    EXPECT_TRUE(
        fs::exists(documents / "My Games" / "vantorel" / "Saves" / "multi" / "host-start.TarqIronValeSave"));
    for (const std::string& argument :
         {std::string("\"--play\""), "\"--host\" \"" + port + "\"", std::string("\"--humans\" \"2\""),
          std::string("host-start.TarqIronValeSave")})
        EXPECT_NE(out.find(argument), std::string::npos) << argument << "\n" << out;
    // The program started again hosts the game and waits for the others; this run waits for it, keeping
    // the terminal, and ends as it ends.
    endProcessNaming((documents / "My Games" / "vantorel" / "Saves" / "multi").string());
    const RunResult ended = run.finish(60s);
    EXPECT_EQ(ended.exitCode, 128 + SIGTERM) << ended.err;
}

// Both players come through the menu's Multiplayer page, then play three turns by hand in the game's own
// interface and leave; the time given is only a safety net, the keys end the runs.
TEST_F(Menu, HostingASavedGameAndJoiningItFromTheMenuPlaysTheirTurnsTogether)
{
    writeSave("first.TarqIronValeSave");
    // Both ends take the port from the same setting: the joiner's menu offers the address with it.
    const std::string port = std::to_string(freePort());
    RunningVrncore host({"--menu", "--keys", "{MenuMulti}{MenuHostLoad}{MenuLoadGo}>>>^q", "--view-seconds",
                         "150", "--screenshot", (folder.path() / "host.png").string(), "--view-size",
                         "640x480"},
                        environment({{"VRN_MP_PORT", port}}));
    if (!host.waitForOutput("multiplayer: hosting on port " + port + " for 2 humans", 60s)) {
        const RunResult ended = host.finish(1s);
        FAIL() << ended.out << ended.err;
    }
    RunningVrncore joiner({"--menu", "--keys", "{MenuMulti}{MenuJoin}>>>^q", "--view-seconds", "150",
                           "--screenshot", (folder.path() / "joined.png").string(), "--view-size", "640x480"},
                          environment({{"VRN_MP_PORT", port}}));
    const RunResult hosted = host.finish(240s);
    const RunResult joined = joiner.finish(240s);
    const std::string both = hosted.out + "\n-- the joiner:\n" + joined.out;
    ASSERT_EQ(hosted.exitCode, 0) << both << hosted.err;
    ASSERT_EQ(joined.exitCode, 0) << both << joined.err;
    EXPECT_NE(hosted.out.find("\nload: first.TarqIronValeSave\n"), std::string::npos) << both;
    EXPECT_NE(joined.out.find("\nmultiplayer: joining 127.0.0.1:" + port + "\n"), std::string::npos) << both;
    EXPECT_TRUE(std::regex_search(
        joined.out, std::regex("  multiplayer: seat [0-9]+, 2 humans, the game [0-9]+ bytes\n")))
        << both;
    for (const std::string& out : {hosted.out, joined.out}) {
        for (const char* turn : {"  your turn 1: ", "  your turn 2: ", "  your turn 3: "})
            EXPECT_NE(out.find(turn), std::string::npos) << turn << "\n" << both;
        EXPECT_TRUE(std::regex_search(out, std::regex("\n  multiplayer[^\n]*, turn 3\n"))) << both;
    }
    EXPECT_TRUE(std::regex_search(
        hosted.out, std::regex("  multiplayer host, [01] other players?, [1-9][0-9]* checks in sync")))
        << both;
    EXPECT_EQ(both.find("out of sync"), std::string::npos) << both;
}

TEST_F(Menu, ATimeLimitEndsAMenuNobodyAnswersAndAStartWithoutArgumentsIsTheMenu)
{
    const auto start = std::chrono::steady_clock::now();
    const RunResult timed = menu("", 1);
    ASSERT_EQ(timed.exitCode, 0) << timed.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_NE(timed.out.find("  saved " + (folder.path() / "menu.png").string() + "\n\nmenu: closed\n"),
              std::string::npos)
        << timed.out;
    EXPECT_TRUE(fs::exists(folder.path() / "menu.png"));
    EXPECT_EQ(timed.err.find("unimplemented interface methods"), std::string::npos)
        << "an early end reports nothing";

    // Without arguments the program goes for the menu's window; without a display it says so at once.
    const RunResult bare =
        runVrncore({}, environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}));
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_EQ(bare.err, "vrncore: no display: set DISPLAY, or add --screenshot for a headless picture\n");
}

TEST_F(Menu, OptionsSurviveARestartThroughTheProfileAndAForeignProfileGivesTheDefaults)
{
    const fs::path set = folder.path() / "set.py", show = folder.path() / "show.py";
    std::ofstream(set) << "import GkPythonExtensions as gk\np = gk.GyUserProfile()\np.setMusicVolume(7)\n"
                          "p.setGraphicOption(2, True)\np.writeToFile('')\n";
    std::ofstream(show)
        << "import sys, GkPythonExtensions as gk\np = gk.GyUserProfile()\n"
           "sys.__stdout__.write('music %d, option %s\\n' % (p.getMusicVolume(), p.getGraphicOption(2)))\n";
    ASSERT_EQ(runVrncore({"--exec", set.string()}, environment()).exitCode, 0);
    const fs::path profile = documents / "My Games" / "vantorel" / "profile.ini";
    EXPECT_NE(readFile(profile).find("volume.Music=7\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(profile.string() + ".tmp"));
    const RunResult again = runVrncore({"--exec", show.string()}, environment());
    EXPECT_NE(again.out.find("music 7, option True\n"), std::string::npos) << again.out;

    std::ofstream(profile, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0binary", 16);
    const RunResult foreign = runVrncore({"--exec", show.string()}, environment());
    EXPECT_NE(foreign.out.find("music 20, option "), std::string::npos) << foreign.out;
    const std::regex warning(
        "\\[vrncore\\] [^\n]*profile.ini is no profile of this game: the default options are used\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(foreign.err.begin(), foreign.err.end(), warning),
                            std::sregex_iterator()),
              1)
        << foreign.err;
}

} // namespace
} // namespace vrn::test

namespace vrn::test {
namespace {

// The player in the world builder, through its palettes as the host routes their clicks: terrain on a
// water plot, hills, a road, a forest, the second player's territory, a warrior and a city with a granary on
// land; then the world is saved as a scenario.
constexpr const char* worldBuilderScript = R"(import os, sys
import vrnwb, vrnscreens, GkScreensInterface
import GkPythonExtensions as gk
out = sys.__stdout__
gc, m = gk.GyGlobalContext(), gk.GyMap()
vrnscreens.setResolution(1024, 768)
gk.GyInterface().setWorldBuilder(True)
def shown():
    return {item[0][1] for item in vrnscreens.display()}
def click(name):
    base = name.rstrip('0123456789')
    vrnwb.handleInput((0, 0, 0, int(name[len(base):] or 0), 1, base.encode(), False, False, False, 0, 0, 0, -1, -1,
                       False))
def put(x, y):
    GkScreensInterface.leftMouseDown((m.plot(x, y), False, False, False))
plots = [m.plot(x, y) for y in range(2, m.getGridHeight() - 2) for x in range(2, m.getGridWidth() - 2)]
water = next(p for p in plots if p.isWater())
land = [p for p in plots if not p.isWater() and not p.isCity() and p.getNumUnits() == 0]
hills, road, unit, city = land[0], land[1], land[2], land[-1]
forestType = gc.getInfoTypeForString('FEATURE_FOREST')
grows = [gc.getInfoTypeForString(t) for t in ('TERRAIN_GRASS', 'TERRAIN_PLAINS', 'TERRAIN_TUNDRA')]
bare = [p for p in land[3:-1] if p.getBonusType(-1) < 0 and p.getImprovementType() < 0 and p.getRouteType() < 0]
forest = next(p for p in bare if p.getTerrainType() in grows and p.getFeatureType() < 0 and not p.isHills())
territory = next(p for p in reversed(land[3:-1]) if p.getOwner() < 0 and p is not forest)
vrnwb.widgetClicked(gk.WidgetTypes.WIDGET_WB_NORMAL_MAP_TAB_MODE_BUTTON, -1, -1)
click('VRNWBTab2')
assert 'VRNWBPalette' in shown()
terrains = gc.getNumTerrainInfos()
varieties = sum(max(1, gc.getFeatureInfo(i).getNumVarieties()) for i in range(gc.getNumFeatureInfos()))
click('VRNWBItem%d' % gc.getInfoTypeForString('TERRAIN_GRASS'))
put(water.getX(), water.getY())
click('VRNWBItem%d' % (terrains + 1))
put(hills.getX(), hills.getY())
click('VRNWBItem%d' % (terrains + 4 + varieties + gc.getInfoTypeForString('ROUTE_ROAD')))
put(road.getX(), road.getY())
before = sum(max(1, gc.getFeatureInfo(i).getNumVarieties()) for i in range(forestType))
click('VRNWBItem%d' % (terrains + 4 + before + 1))
put(forest.getX(), forest.getY())
click('VRNWBTab3')
players = [i for i in range(gc.getMAX_CIV_PLAYERS()) if not gc.getPlayer(i).isNone() and gc.getPlayer(i).isEverAlive()]
click('VRNWBItem%d' % players.index(1))
put(territory.getX(), territory.getY())
vrnwb.widgetClicked(gk.WidgetTypes.WIDGET_WB_NORMAL_PLAYER_TAB_MODE_BUTTON, -1, -1)
click('VRNWBTab0')
click('VRNWBItem%d' % gc.getInfoTypeForString('UNIT_WARRIOR'))
put(unit.getX(), unit.getY())
click('VRNWBTab1')
click('VRNWBItem%d' % gc.getInfoTypeForString('BUILDING_GRANARY'))
put(city.getX(), city.getY())
vrnwb.widgetClicked(gk.WidgetTypes.WIDGET_WB_SAVE_BUTTON, -1, -1)
folder = os.path.join(os.environ['XDG_DOCUMENTS_DIR'], 'My Games', 'Iron Vale', 'Saves', 'WorldBuilder')
for p, name in ((water, 'grass'), (hills, 'hills'), (road, 'road'), (unit, 'warrior'), (city, 'city'),
                (forest, 'forest'), (territory, 'territory')):
    out.write('%s at %d,%d\n' % (name, p.getX(), p.getY()))
out.write('scenario %s\n' % os.path.join(folder, os.listdir(folder)[0]))
)";

TEST_F(Menu, TheWorldBuildersPalettesPlaceTerrainFeaturesTerritoryUnitsAndCitiesAndItsScenarioStartsAndPlays)
{
    const fs::path script = folder.path() / "world_builder.py";
    std::ofstream(script) << worldBuilderScript;
    const RunResult built = runVrncore(
        {"--size", "DUEL", "--seed", "4", "--turns", "1", "--exec-first", script.string()}, environment());
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(built.out, found, std::regex("\nscenario ([^\n]+)\n")))
        << built.out << built.err;
    const fs::path scenario = found[1].str();
    const std::string text = readFile(scenario);
    auto at = [&](const std::string& what) {
        std::smatch plot;
        EXPECT_TRUE(std::regex_search(built.out, plot, std::regex(what + " at ([0-9]+),([0-9]+)\n"))) << what;
        return std::pair<int, int>{std::stoi(plot[1]), std::stoi(plot[2])};
    };
    // The map's rows list the northernmost first.
    std::vector<std::string> rows;
    const std::regex row("Row=([^\n]*)\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1]);
    ASSERT_FALSE(rows.empty()) << text;
    auto letter = [&](std::pair<int, int> plot) {
        return rows[rows.size() - 1 - size_t(plot.second)][size_t(plot.first)];
    };
    EXPECT_EQ(letter(at("grass")), 'g') << text;
    EXPECT_EQ(letter(at("hills")), 'h') << text;
    const auto road = at("road"), unit = at("warrior"), city = at("city");
    EXPECT_NE(text.find(fmt("[Plot]\nX=%d\nY=%d\nRoute=ROUTE_ROAD\n", road)), std::string::npos) << text;
    EXPECT_NE(text.find(fmt("Type=UNIT_WARRIOR\nX=%d\nY=%d\n", unit)), std::string::npos) << text;
    EXPECT_NE(text.find(fmt("X=%d\nY=%d\n", city)), std::string::npos) << text;

    const auto forest = at("forest"), territory = at("territory");
    EXPECT_NE(text.find(fmt("X=%d\nY=%d\nFeature=FEATURE_FOREST\nVariety=1\n", forest)), std::string::npos)
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(fmt("\\[Plot\\]\nX=%d\nY=%d\n[^[]*Owner=1\n", territory))))
        << text;
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(fmt("\\[City\\]\nOwner=0\nX=%d\nY=%d\nPopulation=[0-9]+\nBuildings=[^\n]*BUILDING_GRANARY",
                       city))))
        << text;

    // The scenario starts with what the builder placed, in the era and at the difficulty it was made with.
    const fs::path check = folder.path() / "check_scenario.py";
    std::ofstream(check)
        << "import sys, GkPythonExtensions as gk\n"
           "gc, game, m = gk.GyGlobalContext(), gk.GyGame(), gk.GyMap()\n"
        << fmt("f = m.plot(%d, %d)\n", forest) << fmt("t = m.plot(%d, %d)\n", territory)
        << fmt("c = m.plot(%d, %d).getPlotCity()\n", city)
        << "sys.__stdout__.write('holds %s/%d %d %d %s %s\\n' % (\n"
           "    gc.getFeatureInfo(f.getFeatureType()).getType(), f.getFeatureVariety(), t.getOwner(),\n"
           "    c.getNumRealBuilding(gc.getInfoTypeForString('BUILDING_GRANARY')),\n"
           "    gc.getEraInfo(game.getStartEra()).getType(),\n"
           "    gc.getHandicapInfo(gc.getPlayer(0).getHandicapType()).getType()))\n";
    std::smatch era, handicap;
    ASSERT_TRUE(std::regex_search(text, era, std::regex("\nEra=([A-Z_]+)\n"))) << text;
    ASSERT_TRUE(std::regex_search(text, handicap, std::regex("\nHandicap=([A-Z_]+)\n"))) << text;
    const RunResult played = runVrncore(
        {"--map", scenario.string(), "--turns", "3", "--exec-first", check.string()}, environment());
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("holds FEATURE_FOREST/1 1 1 " + era[1].str() + " " + handicap[1].str() + "\n"),
              std::string::npos)
        << played.out << played.err;
    EXPECT_NE(played.out.find("\nAI autoplay, 3 turns:\n"), std::string::npos) << played.out;
    EXPECT_EQ(played.err.find("GkWBInterface"), std::string::npos) << played.err;

    // A scenario edited by hand with a feature where it does not grow and land of a player not in the game:
    // both are left out with one line, and the scenario plays.
    const fs::path edited = folder.path() / "edited.TarqIronValeWBSave";
    std::ofstream(edited) << text << fmt("\n[Plot]\nX=%d\nY=%d\nFeature=FEATURE_ICE\n", forest)
                          << fmt("\n[Plot]\nX=%d\nY=%d\nOwner=42\n", territory);
    const RunResult refused = runVrncore({"--map", edited.string(), "--turns", "1"}, environment());
    ASSERT_EQ(refused.exitCode, 0) << refused.out << refused.err;
    EXPECT_NE(
        refused.err.find(fmt("GkWBInterface: 2 items of the scenario are refused by the game and left out: "
                             "the feature at %d,%d, ",
                             forest) +
                         fmt("the territory at %d,%d\n", territory)),
        std::string::npos)
        << refused.err;
}

} // namespace
} // namespace vrn::test
