// A key keeps the modifiers it was pressed with however late the frame takes it: in a real window under the
// test's own X server, Ctrl+S is pressed and Ctrl let go while the program is stopped, so the frame that
// finally reads the keys finds nothing held any more. Ctrl+S still saves; S alone would put the unit to
// sleep.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"
#include "virtual_display.hpp"
#include "x_input.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(KeyModifiers, CtrlLetGoBeforeTheFrameTakesTheKeyStillMakesCtrlSSaveTheGame)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode,
              0);
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";

    auto environment = headlessPlay(folder.path());
    environment["DISPLAY"] = display.name();
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "mute";
    // The keys come from the X server; the time given is a safety net: Ctrl+Q ends the run.
    RunningVrncore run({"--play", "--load", start.string(), "--view-seconds", "240", "--view-size", "320x200",
                        "--own-interface"},
                       environment);
    XInput input(display.name());
    ASSERT_TRUE(input.connected());
    for (int i = 0; i < 6000 && !input.findWindow(); ++i)
        std::this_thread::sleep_for(milliseconds(20));
    ASSERT_TRUE(input.findWindow()) << "no window shown: " << run.out();
    // Focus the window now, with a key the game ignores, so that the focus change is long taken when the
    // chord comes.
    input.press("Shift_L", true);
    input.press("Shift_L", false);
    // The turn begins with a unit of the player's selected, which S alone would put to sleep.
    ASSERT_TRUE(run.waitForOutput("  selected unit ", seconds(120))) << run.out();

    run.pause();
    input.press("Control_L", true);
    input.press("s", true);
    input.press("s", false);
    input.press("Control_L", false);
    run.resume();
    ASSERT_TRUE(run.waitForOutput("  saved ", seconds(120))) << run.out();

    input.press("Control_L", true);
    input.press("q", true);
    input.press("q", false);
    input.press("Control_L", false);
    const RunResult result = run.finish(seconds(120));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_TRUE(std::regex_search(out, std::regex("  key 83\\+ctrl: action [0-9]+ Save game\n"))) << out;
    EXPECT_EQ(out.find("  key 83: "), std::string::npos) << "S reached the game without Ctrl: " << out;
    EXPECT_FALSE(std::regex_search(out, std::regex("action [0-9]+ Sleep\n")))
        << "the unit went to sleep: " << out;
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(out, saved, std::regex("  saved (.*)\n"))) << out;
    EXPECT_TRUE(fs::exists(saved[1].str()));
}

} // namespace
} // namespace vrn::test
