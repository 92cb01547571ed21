// The main menu of the vrncore executable over the sample game, headless and driven by --keys: it lists
// the game's leaders, map scripts, sizes and saves; a new game starts with exactly the chosen settings as
// the game core then holds them; a save is loaded, and a damaged one is refused back into the menu; hosting
// and joining reach the multiplayer set-up; a time limit ends a menu nobody answers; the options survive a
// restart through profile.ini; and a start without arguments is the menu.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

    // The menu headless for at most `seconds`, driven by the script.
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
        const RunResult result = menu(keys, 1.5, {}, {{"VRN_UI_DUMP", dump.string()}});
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
sys.__stdout__.write('menu offered %s %s %s %s %s %s\n' % (gc.getWorldInfo(0).getType(),
    gc.getClimateInfo(0).getType(), gc.getSeaLevelInfo(0).getType(), gc.getGameSpeedInfo(0).getType(),
    gc.getLeaderHeadInfo(leader[2]).getType(), gc.getCivilizationInfo(leader[3]).getType()))
sys.__stdout__.write('game holds %s %s %s %s %s %s\n' % (gc.getWorldInfo(m.getWorldSize()).getType(),
    gc.getClimateInfo(m.getClimate()).getType(), gc.getSeaLevelInfo(m.getSeaLevel()).getType(),
    gc.getGameSpeedInfo(game.getGameSpeedType()).getType(), gc.getLeaderHeadInfo(player.getLeaderType()).getType(),
    gc.getCivilizationInfo(player.getCivilizationType()).getType()))
)";
        return script;
    }

    TempFolder folder;
    fs::path documents = folder.path() / "Documents";
    fs::path saves = documents / "My Games" / "Iron Vale" / "Saves" / "single";
};

TEST_F(Menu, ListsTheSampleGamesLeadersMapScriptsSizesAndSaves)
{
    writeSave("first.TarqIronValeSave");
    const std::vector<std::string> leaders =
        texts(dumpAfter("{MenuNew}{MenuLeader}"), "MenuLeader", "option");
    EXPECT_EQ(leaders,
              (std::vector<std::string>{"Random", "Asha (Keshar)", "Eirik Stav (Valdor)",
                                        "Jonas Reed (America)", "Margaret Hale (America)", "Ottmar (Ossmark)",
                                        "Ranvir (Keshar)", "Sigrun (Valdor)", "Wilhelma (Ossmark)"}));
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
    const RunResult result = menu("{MenuNew}{MenuLeader}{MenuLeader/3}{MenuSize}{MenuSize/0}{MenuClimate}"
                                  "{MenuClimate/0}{MenuSea}{MenuSea/0}{MenuSpeed}{MenuSpeed/0}{MenuLaunch}",
                                  10, {"--exec-first", checkScript().string()});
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
    const RunResult loaded = menu("{MenuLoad}{MenuLoadGo}", 10);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\nload: first.TarqIronValeSave\n  load game"), std::string::npos)
        << loaded.out;

    // The newest save is listed first: a damaged one is refused with the reader's message, shown in the
    // menu, which then waits again until its time is up.
    std::ofstream(saves / "broken.TarqIronValeSave") << "not a save";
    const RunResult refused = menu("{MenuLoad}{MenuLoadGo}", 2);
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_TRUE(std::regex_search(refused.out, std::regex("\nmenu: [^\n]+\n[^]*\nmenu: closed\n")))
        << refused.out;
    EXPECT_EQ(refused.out.find("\nload: "), std::string::npos) << refused.out;
}

TEST_F(Menu, HostingANewGameSavesItAndStartsTheProgramAgainToHostIt)
{
    const RunResult result = menu("{MenuMulti}{MenuHostNew}{MenuLaunch}", 10);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nnew game: "), std::string::npos) << result.out;
    EXPECT_TRUE(
        fs::exists(documents / "My Games" / "vantorel" / "Saves" / "multi" / "host-start.TarqIronValeSave"));
    for (const char* argument :
         {"\"--play\"", "\"--host\" \"2056\"", "\"--humans\" \"2\"", "host-start.TarqIronValeSave"})
        EXPECT_NE(result.out.find(argument), std::string::npos) << argument << "\n" << result.out;
}

TEST_F(Menu, JoiningFromTheMenuReachesTheHostsGame)
{
    writeSave("first.TarqIronValeSave");
    RunningVrncore host({"--load", (saves / "first.TarqIronValeSave").string(), "--host", "2056", "--humans",
                         "2", "--turns", "1"},
                        environment());
    if (!host.waitForOutput("multiplayer: hosting on port 2056", 60s)) {
        const RunResult ended = host.finish(1s);
        if (ended.err.find("cannot listen") != std::string::npos)
            GTEST_SKIP() << "port 2056 is taken";
        FAIL() << ended.out << ended.err;
    }
    RunningVrncore joiner({"--menu", "--keys", "{MenuMulti}{MenuJoin}", "--view-seconds", "5", "--screenshot",
                           (folder.path() / "joined.png").string(), "--view-size", "320x240"},
                          environment());
    EXPECT_TRUE(joiner.waitForOutput("  multiplayer: seat 1, 2 humans, the game ", 60s)) << joiner.out();
    EXPECT_NE(joiner.out().find("\nmultiplayer: joining 127.0.0.1:2056\n"), std::string::npos)
        << joiner.out();
    joiner.kill();
    host.kill();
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

    // Without arguments the program goes for the menu's window; without a display it cannot open one.
    const RunResult bare = runVrncore({}, environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_NE(bare.out.find("  engine init (pathfinders, Init event) ok"), std::string::npos) << bare.out;
    EXPECT_NE(bare.err.find("vrncore: cannot create the map window: "), std::string::npos) << bare.err;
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
