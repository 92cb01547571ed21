// Play by the keyboard, headless, with the game core on its worker and on the main thread: hot keys put
// the selected unit to sleep and fortify it, Shift+Enter ends the turn, Ctrl+S saves and the save loads
// and plays on; and in a window (under Xvfb: autosaves are a person's, without a time limit) the turn that
// begins is autosaved under the game's name into its rotating slot.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

fs::path startSave(const fs::path& folder)
{
    const fs::path start = folder / "start.TarqIronValeSave";
    EXPECT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder)).exitCode, 0);
    return start;
}

TEST(HotKeys, AHotKeyFortifiesShiftEnterEndsTheTurnAndCtrlSSavesAGameThatLoadsAndPlaysOn)
{
    TempFolder folder;
    const fs::path start = startSave(folder.path());
    for (const bool sameThread : {false, true}) {
        SCOPED_TRACE(sameThread ? "same thread" : "worker");
        const fs::path documents = folder.path() / (sameThread ? "same" : "worker");
        auto environment = headlessPlay(documents);
        if (sameThread)
            environment["VRN_SAME_THREAD"] = "1";
        // The warrior at 54,32 (fortified by the AI's turn) is put to sleep by S, picked again and fortified
        // by F; Ctrl+S saves; Shift+Enter ends the turn; Ctrl+Q leaves once the next turn is the player's
        // (the time given is only a safety net: the keys end the run).
        const RunResult played =
            runVrncore({"--play", "--load", start.string(), "--keys", "[54,32]s[54,32]f^s>^q",
                        "--view-seconds", "120", "--screenshot", (folder.path() / "keys.png").string(),
                        "--view-size", "320x200", "--own-interface"},
                       environment);
        ASSERT_EQ(played.exitCode, 0) << played.err;
        const std::string& out = played.out;
        EXPECT_NE(out.find("  selected unit 2 (type 3) at 54,32\n"), std::string::npos) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("  key 83: action [0-9]+ Sleep\n"))) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("  key 70: action [0-9]+ Fortify\n"))) << out;
        EXPECT_NE(out.find("  selected unit 3 (type 1) at 54,32\n", out.find("Fortify")), std::string::npos)
            << "the fortified warrior hands the selection on: " << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("  key 83\\+ctrl: action [0-9]+ Save game\n"))) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("  key 13\\+shift: action [0-9]+ End turn\n"))) << out;
        EXPECT_NE(out.find("  your turn 2: "), std::string::npos)
            << "the turn ended from the keyboard: " << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("  key 81\\+ctrl: action [0-9]+ Quit the game\n"))) << out;

        const fs::path named =
            documents / "My Games" / "Iron Vale" / "Saves" / "single" / "Jonas Reed 3960 BC.TarqIronValeSave";
        EXPECT_NE(out.find("  saved " + named.string() + "\n"), std::string::npos) << out;
        ASSERT_TRUE(fs::exists(named));
        // The save holds the fortified warrior's turn: it loads, and its turn ends by the keyboard again.
        const RunResult again = runVrncore(
            {"--play", "--load", named.string(), "--keys", ">^q", "--view-seconds", "120", "--screenshot",
             (folder.path() / "again.png").string(), "--view-size", "320x200", "--own-interface"},
            headlessPlay(documents));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << again.out;
        EXPECT_NE(again.out.find("  your turn 2: "), std::string::npos) << again.out;
    }
}

TEST(HotKeys, TheTurnThatBeginsIsAutosavedIntoItsRotatingSlotUnderTheGamesName)
{
    TempFolder folder;
    const fs::path start = startSave(folder.path());
    if (!fs::exists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    // Played in a window without a time limit, as a person plays: the turn ends by Shift+Enter, then the
    // game's menu (Esc) leaves through its fifth button and the question's first.
    auto environment = headlessPlay(folder.path());
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "mute";
    const RunResult played = runProgram("/usr/bin/timeout",
                                        {"120", "/usr/bin/xvfb-run", "-a", VRNCORE_EXE, "--play", "--load",
                                         start.string(), "--keys", ">^q", "--view-size", "320x200"},
                                        environment);
    ASSERT_EQ(played.exitCode, 0) << played.err << played.out;
    const fs::path autoFolder = folder.path() / "My Games" / "vantorel" / "Saves" / "auto";
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(played.out, saved, std::regex("  autosaved turn 2: (.*)\n"))) << played.out;
    const fs::path path = saved[1].str();
    EXPECT_EQ(path.parent_path(), autoFolder);
    // Named by the civilization and the map's seed, in slot 2 of ten (the turn's last digit).
    EXPECT_TRUE(std::regex_match(path.filename().string(),
                                 std::regex("AutoSave_[A-Za-z0-9_]+_[0-9A-F]{8}_2\\.TarqIronValeSave")))
        << path;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_NE(played.out.find(" Quit the game\n"), std::string::npos) << played.out;

    // The autosave loads and plays on.
    const RunResult again =
        runVrncore({"--play", "--load", path.string(), "--keys", ">^q", "--view-seconds", "120", "--screenshot",
                    (folder.path() / "again.png").string(), "--view-size", "320x200", "--own-interface"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("  your turn 2: "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("  your turn 3: "), std::string::npos) << again.out;
}

} // namespace
} // namespace vrn::test
