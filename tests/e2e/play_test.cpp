// Interactive play driven by a --keys script, headless on the CPU driver, with the game core on its worker
// and on the main thread: the script selects a unit and sends it off, play ends once the script is spent
// and the game waits for the player (the time given is only a safety net), the screenshot is taken after
// it, and the game's turn stays the player's; the game's screens show over the map and its popups are
// answered through the dialog.
#include "png_file.hpp"
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

TEST(Play, AScriptedSessionSelectsAUnitSendsItOffAndEndsWhenItsScriptIsSpentWithAScreenshot)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    for (const bool sameThread : {false, true}) {
        auto environment = headlessPlay(folder.path() / (sameThread ? "same" : "worker"));
        if (sameThread)
            environment["VRN_SAME_THREAD"] = "1";
        const fs::path shot = folder.path() / (sameThread ? "same.png" : "worker.png");
        const RunResult result =
            runVrncore({"--play", "--load", start.string(), "--keys", "[54,32](55,33)", "--view-seconds", "120",
                        "--screenshot", shot.string(), "--view-size", "320x200", "--own-interface"},
                       environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 2 (type 3) at 54,32\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 3 (type 1) at 54,32\n", out.find("  selected unit 2")),
                  std::string::npos)
            << "the moved unit hands the selection on: " << out;
        std::smatch seconds;
        ASSERT_TRUE(std::regex_search(out, seconds, std::regex(R"(  map view: [0-9]+ frames in ([0-9.]+)s)")))
            << out;
        EXPECT_LT(std::stod(seconds[1]), 120.0) << "the spent script ends play: " << out;
        EXPECT_NE(out.find("  saved " + shot.string() + "\n"), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(out.find("your turn 2"), std::string::npos) << out;
    }
}

TEST(Play, SavingWithCtrlSShowsGameSavedOverTheMapWithTheScreensAndWithTheHostsOwnInterface)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    constexpr uint32_t width = 1024, height = 640;
    for (const bool ownInterface : {false, true}) {
        SCOPED_TRACE(ownInterface ? "the host's own interface" : "the game's screens");
        const fs::path shot = folder.path() / (ownInterface ? "own.png" : "screens.png");
        std::vector<std::string> arguments{
            "--play", "--load",       start.string(), "--keys",      "^s",      "--view-seconds",
            "8",      "--screenshot", shot.string(),  "--view-size", "1024x640"};
        if (ownInterface)
            arguments.push_back("--own-interface");
        const RunResult result = runVrncore(arguments, headlessPlay(folder.path() / shot.stem()));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        ASSERT_NE(result.out.find("  saved "), std::string::npos) << result.out;

        // "Game saved: Jonas Reed 3960 BC" lasts ten seconds: the message's pale line, centred, is the first
        // under the panels (70) or under the screens' top bar (74).
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> pixels = readPngBgra(shot, w, h);
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        const uint32_t top = ownInterface ? 70 : 74;
        int pale = 0;
        uint32_t left = width, right = 0;
        for (uint32_t y = top; y < top + 20; ++y)
            for (uint32_t x = width / 2 - 160; x < width / 2 + 160; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
                if (p[2] > 215 && p[1] > 215 && p[0] > 200 && std::abs(int(p[2]) - int(p[1])) < 12) {
                    ++pale;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_GT(pale, 60) << "the message's text";
        EXPECT_GT(right - left, 150u) << "a whole line of it";
        EXPECT_NEAR(double(left + right) / 2, width / 2.0, 12) << "centred";
        if (ownInterface) {
            // The status box's second line, the hint of what the mouse and keys do.
            int hint = 0;
            for (uint32_t y = 34; y < 48; ++y)
                for (uint32_t x = 20; x < 300; ++x)
                    if (const uint8_t* p = &pixels[(size_t(y) * width + x) * 4]; p[0] > 200 && p[1] > 190)
                        ++hint;
            EXPECT_GT(hint, 60) << "the play hint under the status";
        }
    }
}

TEST(Play, ARightClickOnAnUnexploredPlotKeepsTheSelection)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // The warrior at 54,32 is picked and sent to 41,32, far in the unexplored west: no order goes out, so the
    // selection does not move on to the next unit (the game's notice of why is a test of the core's).
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--look", "54,32", "--keys", "[54,32](41,32)",
                    "--view-seconds", "8", "--screenshot", (folder.path() / "unexplored.png").string(),
                    "--view-size", "640x400", "--own-interface"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const size_t picked = result.out.find("  selected unit 2 (type 3) at 54,32\n");
    ASSERT_NE(picked, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("  selected unit ", picked + 1), std::string::npos)
        << "the warrior stays selected: " << result.out;
}

TEST(Play, TheYieldResourceAndUnitIconOverlaysEachComeWithTheirKey)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // The camera over the capital; the keys' overlays are compared with the same view without them.
    auto shoot = [&](const std::string& name, const std::string& keys) {
        const fs::path shot = folder.path() / (name + ".png");
        const RunResult result = runVrncore({"--play", "--load", start.string(), "--look", "54,32", "--keys",
                                             keys, "--view-seconds", "8", "--screenshot", shot.string(),
                                             "--view-size", "1024x640", "--own-interface"},
                                            headlessPlay(folder.path() / name));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        uint32_t w = 0, h = 0;
        return std::make_pair(result.out, readPngBgra(shot, w, h));
    };
    const auto [plainOut, plain] = shoot("plain", "");
    ASSERT_FALSE(plain.empty());
    struct Case
    {
        const char* name;
        const char* keys;
        const char* logged;
        // The colour of the overlay's own pixels (blue, green, red).
        std::function<bool(const uint8_t*)> colour;
    };
    const Case cases[] = {
        {"yields", "^y", "  key 89\\+ctrl: action [0-9]+ Show the plots' yields\n",
         // The sample font's food, production and commerce discs, orange.
         [](const uint8_t* p) { return p[2] > 160 && p[1] > 60 && p[1] < 140 && p[0] < 90; }},
        {"resources", "^r", "  key 82\\+ctrl: action [0-9]+ Show the resources\n",
         // The wheat's button, yellow.
         [](const uint8_t* p) { return p[2] > 190 && p[1] > 150 && p[0] < 90; }},
        {"unit icons", "@u", "  key 85\\+alt: action [0-9]+ Show the units as icons\n",
         // The worker's and warrior's icon on the player's blue.
         [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [out, shot] = shoot(c.name, c.keys);
        ASSERT_EQ(shot.size(), plain.size());
        EXPECT_TRUE(std::regex_search(out, std::regex(c.logged))) << out;
        int added = 0;
        for (size_t i = 0; i < shot.size(); i += 4)
            added += c.colour(&shot[i]) && !c.colour(&plain[i]);
        EXPECT_GT(added, 150) << "the overlay's own colour where the plain map has none";
    }
}

TEST(Play, TheGamesMenuSavesQuickSavesAndLeavesAndBothSavesLoadAndPlayOn)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // The menu's first button saves under the leader's name and the year, the third quick-saves, the fifth
    // asks to leave and the question's first button leaves for the main menu, long before the time is up:
    // the program starts again with the menu, headless and timed as this run was, and this run ends as it
    // ends.
    const RunResult played =
        runVrncore({"--play", "--load", start.string(), "--keys", "~#0~#2~#4#0", "--view-seconds", "120",
                    "--screenshot", (folder.path() / "left.png").string(), "--view-size", "320x200"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const fs::path single = folder.path() / "My Games" / "Iron Vale" / "Saves" / "single";
    const fs::path named = single / "Jonas Reed 3960 BC.TarqIronValeSave";
    const fs::path quick = single / "quick" / "QuickSave.TarqIronValeSave";
    for (const fs::path& save : {named, quick}) {
        EXPECT_NE(played.out.find("  saved " + save.string() + "\n"), std::string::npos) << played.out;
        EXPECT_TRUE(fs::exists(save)) << save;
    }
    EXPECT_NE(played.out.find("  popup \"Leave the game for the main menu?\": Yes\n"), std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("\" \"--menu\" \"--view-seconds\" \"120\" \"--screenshot\""), std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("\nmenu: closed\n"), std::string::npos) << "the menu ran: " << played.out;
    std::smatch seconds;
    ASSERT_TRUE(
        std::regex_search(played.out, seconds, std::regex(R"(  map view: [0-9]+ frames in ([0-9.]+)s)")));
    EXPECT_LT(std::stod(seconds[1]), 120.0) << "leaving ends play";

    for (const fs::path& save : {named, quick}) {
        const RunResult again =
            runVrncore({"--play", "--load", save.string(), "--keys", "[54,32](55,33)", "--view-seconds", "120",
                        "--screenshot", (folder.path() / "again.png").string(), "--view-size", "320x200",
                        "--own-interface"},
                       headlessPlay(folder.path()));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << again.out;
        EXPECT_NE(again.out.find("  selected unit 2 (type 3) at 54,32\n"), std::string::npos) << again.out;
    }
}

TEST(Play, LoadingAsksBeforeReplacingTheGameAndTheGameStartedAgainKeepsTheTerminal)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // Quick save; quick load, answered no; load a game, answered no; quick load, answered yes.
    const RunResult played =
        runVrncore({"--play", "--load", start.string(), "--keys", "~#2~#3#1~#1#1~#3#0", "--view-seconds",
                    "20", "--screenshot", (folder.path() / "loaded.png").string(), "--view-size", "320x200"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string& out = played.out;
    const std::string quickQuestion =
        "  popup \"Load the quick save? The game in play is lost unless it was saved.\": ";
    const size_t kept = out.find(quickQuestion + "No\n");
    ASSERT_NE(kept, std::string::npos) << out;
    EXPECT_NE(
        out.find("  popup \"Load another game? The game in play is lost unless it was saved.\": No\n", kept),
        std::string::npos)
        << out;
    const size_t yes = out.find(quickQuestion + "Yes\n", kept);
    ASSERT_NE(yes, std::string::npos) << out;
    EXPECT_EQ(out.find("starting again"), out.find("starting again", yes)) << "only the answer yes loads";

    // The quick save is loaded by the program started again, headless and timed as this run, whose lines
    // come before this run's end: it waited.
    const fs::path quick = folder.path() / "My Games" / "Iron Vale" / "Saves" / "single" / "quick" /
                           "QuickSave.TarqIronValeSave";
    const size_t again = out.find("\nstarting again: ");
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_NE(out.find("\"--play\" \"--load\" \"" + quick.string() + "\" \"--view-seconds\" \"20\"", again),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nload: QuickSave.TarqIronValeSave\n", again), std::string::npos) << out;
    EXPECT_NE(out.find("  your turn 1: ", again), std::string::npos) << "the loaded game plays: " << out;
}

TEST(Play, TheGamesScreensShowOverTheMapAndItsMenuPopupIsAnsweredThroughTheDialog)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // Esc opens the game's menu; its third button quick-saves. A second Esc leaves the menu up for the
    // picture.
    const fs::path shot = folder.path() / "screens.png";
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--keys", "~#2~", "--view-seconds", "120",
                    "--screenshot", shot.string(), "--view-size", "640x480"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("the game's interface did not start"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  popup \"Main menu\": Quick save\n"), std::string::npos) << result.out;
    const fs::path quickSave = folder.path() / "My Games" / "Iron Vale" / "Saves" / "single" / "quick" /
                               "QuickSave.TarqIronValeSave";
    EXPECT_NE(result.out.find("  saved " + quickSave.string() + "\n"), std::string::npos) << result.out;
    EXPECT_TRUE(fs::exists(quickSave));

    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = vrn::test::readPngBgra(shot, width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    // The main interface's wooden frame lies over the map's top and bottom rows; the dark dialog shows
    // right of the middle.
    auto at = [&](uint32_t x, uint32_t y) {
        const size_t i = (size_t(y) * width + x) * 4;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{320u, 470u}}) {
        const auto [b, g, r] = at(x, y);
        EXPECT_GT(r, b + 20) << "the interface's brown at " << x << "," << y;
    }
}

} // namespace
} // namespace vrn::test
