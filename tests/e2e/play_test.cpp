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
            runVrncore({"--play", "--load", start.string(), "--keys", "[22,8](23,9)", "--view-seconds", "120",
                        "--screenshot", shot.string(), "--view-size", "320x200", "--own-interface"},
                       environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 2 (type 3) at 22,8\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 3 (type 1) at 22,8\n", out.find("  selected unit 2")),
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
            "6",      "--screenshot", shot.string(),  "--view-size", "1024x640"};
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

TEST(Play, TheGamesMenuSavesQuickSavesAndLeavesAndBothSavesLoadAndPlayOn)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    // The menu's first button saves under the leader's name and the year, the third quick-saves, the fifth
    // asks to leave and the question's first button leaves, long before the time is up.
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
    EXPECT_NE(played.out.find("  popup \"Leave the game?\": Yes\n"), std::string::npos) << played.out;
    std::smatch seconds;
    ASSERT_TRUE(
        std::regex_search(played.out, seconds, std::regex(R"(  map view: [0-9]+ frames in ([0-9.]+)s)")));
    EXPECT_LT(std::stod(seconds[1]), 120.0) << "leaving ends play";

    for (const fs::path& save : {named, quick}) {
        const RunResult again =
            runVrncore({"--play", "--load", save.string(), "--keys", "[22,8](23,9)", "--view-seconds", "120",
                        "--screenshot", (folder.path() / "again.png").string(), "--view-size", "320x200",
                        "--own-interface"},
                       headlessPlay(folder.path()));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << again.out;
        EXPECT_NE(again.out.find("  selected unit 2 (type 3) at 22,8\n"), std::string::npos) << again.out;
    }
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
