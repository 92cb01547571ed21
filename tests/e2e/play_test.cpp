// Interactive play driven by a --keys script, headless on the CPU driver, with the game core on its worker
// and on the main thread: the script selects a unit and sends it off, the time given ends play, the
// screenshot is taken after it, and the game's turn stays the player's; the game's screens show over the
// map and its popups are answered through the dialog.
#include "run_vrncore.hpp"
#include "png_file.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

TEST(Play, AScriptedSessionSelectsAUnitSendsItOffAndEndsWithItsTimeAndAScreenshot)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode, 0);
    for (const bool sameThread : {false, true}) {
        auto environment = headlessPlay(folder.path() / (sameThread ? "same" : "worker"));
        if (sameThread)
            environment["VRN_SAME_THREAD"] = "1";
        const fs::path shot = folder.path() / (sameThread ? "same.png" : "worker.png");
        const RunResult result =
            runVrncore({"--play", "--load", start.string(), "--keys", "[54,32](55,33)", "--view-seconds", "3",
                        "--screenshot", shot.string(), "--view-size", "320x200", "--own-interface"},
                       environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 2 (type 3) at 54,32\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 3 (type 1) at 54,32\n", out.find("  selected unit 2")),
                  std::string::npos)
            << "the moved unit hands the selection on: " << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(  map view: [0-9]+ frames in 3\.[0-9]s)"))) << out;
        EXPECT_NE(out.find("  saved " + shot.string() + "\n"), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(out.find("your turn 2"), std::string::npos) << out;
    }
}

TEST(Play, TheGamesMenuSavesQuickSavesAndLeavesAndBothSavesLoadAndPlayOn)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode, 0);
    // The menu's first button saves under the leader's name and the year, the third quick-saves, the fifth
    // asks to leave and the question's first button leaves, long before the time is up.
    const RunResult played =
        runVrncore({"--play", "--load", start.string(), "--keys", "~#0~#2~#4#0", "--view-seconds", "30",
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
    EXPECT_LT(std::stod(seconds[1]), 25.0) << "leaving ends play";

    for (const fs::path& save : {named, quick}) {
        const RunResult again =
            runVrncore({"--play", "--load", save.string(), "--keys", "[54,32](55,33)", "--view-seconds", "3",
                        "--screenshot", (folder.path() / "again.png").string(), "--view-size", "320x200",
                        "--own-interface"},
                       headlessPlay(folder.path()));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << again.out;
        EXPECT_NE(again.out.find("  selected unit 2 (type 3) at 54,32\n"), std::string::npos) << again.out;
    }
}

TEST(Play, TheGamesScreensShowOverTheMapAndItsMenuPopupIsAnsweredThroughTheDialog)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode, 0);
    // Esc opens the game's menu; its third button quick-saves. A second Esc leaves the menu up for the
    // picture.
    const fs::path shot = folder.path() / "screens.png";
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--keys", "~#2~", "--view-seconds", "3",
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
