// Play in a real window under the test's own X server: keys and clicks made in the X server reach the
// window while a slowed AI turn runs on the game core's worker; the window keeps drawing, and the input
// waits for the job's end, where the session takes it (a key only in the player's own turn).
#include "run_vrncore.hpp"
#include "temp_folder.hpp"
#include "virtual_display.hpp"
#include "x_input.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(PlayWindowInput, ClicksAndKeysMadeDuringASlowAiTurnWaitForItsEndWhileFramesKeepComing)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode, 0);
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";

    // The player's first turn is played by the AI, and every AI turn is slowed by three seconds.
    const fs::path handOver = folder.path() / "autoplay.py";
    {
        std::ofstream script(handOver);
        script << "import GkPythonExtensions\n"
                  "GkPythonExtensions.GyGlobalContext().getGame().setAIAutoPlay(1)\n";
    }
    auto environment = headlessPlay(folder.path());
    environment["DISPLAY"] = display.name();
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "mute";
    environment["VRN_CORE_AI_DELAY_MS"] = "3000";
    RunningVrncore run({"--play", "--load", start.string(), "--exec-first", handOver.string(),
                        "--view-seconds", "300", "--view-size", "320x200"},
                       environment);
    ASSERT_TRUE(run.waitForOutput("  the map at the start", seconds(120))) << run.out();
    XInput input(display.name());
    ASSERT_TRUE(input.connected());
    for (int i = 0; i < 500 && !input.findWindow(); ++i)
        std::this_thread::sleep_for(milliseconds(20));
    ASSERT_TRUE(input.findWindow()) << "no window shown";
    // The loop's first step shows that the other players move in the title and hands their turn to the
    // worker; the input is sent inside that turn, which the slowing keeps going for seconds.
    const auto giveUp = std::chrono::steady_clock::now() + seconds(120);
    while (input.title().find("the other civilizations move") == std::string::npos &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(milliseconds(20));
    ASSERT_NE(input.title().find("the other civilizations move"), std::string::npos) << input.title();
    ASSERT_EQ(run.out().find("  your turn 2: "), std::string::npos) << "the slowed AI turn is over already";
    input.click(112, 80); // on the game interface's score table, left of the minimap drawn over it
    input.key("z");
    // In the player's turn a key is taken at once.
    ASSERT_TRUE(run.waitForOutput("  your turn 2: ", seconds(120))) << run.out();
    input.key("x");
    // Once the key is taken the window is closed, which ends play; the time given is only a safety net.
    ASSERT_TRUE(run.waitForOutput("  key 88: ", seconds(120))) << run.out();
    input.close();

    const RunResult result = run.finish(seconds(180));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    const size_t nextTurn = out.find("  your turn 2: ");
    ASSERT_NE(nextTurn, std::string::npos) << out;
    // The click waited for the worker's job and then reached the game's interface; a key pressed while the
    // other players move is dropped when it is taken, one pressed in the player's turn goes to the game.
    EXPECT_NE(out.find("  mouse on 0/ScoreTable/"), std::string::npos) << out;
    EXPECT_EQ(out.find("  key 90"), std::string::npos)
        << "the key pressed during the AI turn is dropped: " << out;
    const size_t key = out.find("  key 88: ");
    ASSERT_NE(key, std::string::npos) << "the key of the player's turn was taken: " << out;
    EXPECT_GT(key, nextTurn) << out;
    std::smatch busy;
    ASSERT_TRUE(std::regex_search(
        out, busy,
        std::regex(R"(  frames while the game core worked: ([0-9]+), at most ([0-9]+) in one job)")))
        << out;
    EXPECT_GE(std::stoi(busy[2]), 2) << "the slowed AI turn is drawn in more than one frame: " << out;
    EXPECT_NE(out.find("  input to its frame: "), std::string::npos) << out;
}

} // namespace
} // namespace vrn::test
