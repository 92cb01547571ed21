// What follows play, headless on the CPU driver with the sample game: the sounds of a move, the soundscape
// of the place the camera looks at, the cursor, a click on the host's action bar, and a slowed AI turn
// during which frames keep coming while the script's input waits for the player's turn, and the world
// builder taking the clicks.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

class PlayFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headlessPlay(folder.path())).exitCode, 0);
    }

    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
};

TEST_F(PlayFeedback, AMoveIsHeardTheGrasslandSoundsTheCursorIsSetAndTheActionBarActs)
{
    auto environment = headlessPlay(folder.path());
    // A device that plays nothing: the sound service runs as it would with speakers.
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "1";
    // The camera rests over grassland (55,30) away from the city; the warrior the game selects first is
    // sent to (55,33) at once, so its march has time to be heard; keys without an action give its move
    // time to begin (the moving warrior takes the selection back when it does); then the worker on (54,32)
    // is selected and the action bar's middle button is clicked.
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--look", "55,30", "--keys", "(55,33)zzzz[54,32]<650,684>",
                    "--view-seconds", "120", "--screenshot", (folder.path() / "shot.png").string(),
                    "--view-size", "1280x720", "--own-interface"},
                   environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    // The sample game gives a soundscape to 4 of its 9 terrains and to one feature and one improvement,
    // and each era names a soundscape for each size of city.
    EXPECT_NE(out.find("  soundscapes: 4 of 9 terrains, 1 of 4 features, 1 of 5 improvements, the first era's "
                       "cities ASSS_ANCIENT_CITY_SMALL ASSS_ANCIENT_CITY_MEDIUM ASSS_ANCIENT_CITY_LARGE\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(  cursor 0: \S*Art/Interface/Cursors/Default\.cur\n)")))
        << out;
    EXPECT_NE(out.find("  soundscape: ASSS_GRASSLAND\n"), std::string::npos) << out;
    const size_t button = out.find("  action button ");
    ASSERT_NE(button, std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out.substr(button), std::regex(R"(^  action button [0-9]+: action [0-9]+ \S)")))
        << out;
    EXPECT_NE(out.find("  selected unit 3 (type 1) at 55,33", button), std::string::npos)
        << "the worker's order hands the selection on to the warrior that moved: " << out;
    EXPECT_NE(out.find("  sound request: AS3D_MARCH at 55.5,33.5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  sound: AS3D_MARCH (on the map)\n"), std::string::npos) << out;
}

TEST_F(PlayFeedback, FramesKeepComingWhileASlowAiTurnRunsAndTheScriptWaitsForThePlayersTurn)
{
    // The player's own turn is played by the AI once, each AI turn slowed by a second.
    const fs::path handOver =
        folder.write("autoplay.py", "import GkPythonExtensions\n"
                                    "GkPythonExtensions.GyGlobalContext().getGame().setAIAutoPlay(1)\n");
    auto environment = headlessPlay(folder.path());
    environment["VRN_CORE_AI_DELAY_MS"] = "1000";
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--exec-first", handOver.string(), "--keys", "[54,32]",
                    "--view-seconds", "120", "--screenshot", (folder.path() / "shot.png").string(),
                    "--view-size", "320x200", "--own-interface"},
                   environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    const size_t nextTurn = out.find("  your turn 2: ");
    ASSERT_NE(nextTurn, std::string::npos) << out;
    EXPECT_EQ(out.find("  selected unit "), out.find("  selected unit ", nextTurn))
        << "the click waited for the player's turn: " << out;
    std::smatch busy;
    ASSERT_TRUE(std::regex_search(
        out, busy, std::regex(R"(  frames while the game core worked: ([0-9]+), at most ([0-9]+) in one job)")))
        << out;
    EXPECT_GE(std::stoi(busy[2]), 2) << "a second of AI turn is drawn in more than one frame: " << out;
}

TEST_F(PlayFeedback, InTheWorldBuilderTheClicksGoToItsScreenAndItsFailureIsOneLineAndPlayGoesOn)
{
    // The builder's left click records the plot the screen sees under the pointer, then fails.
    const fs::path seen = folder.path() / "seen.txt";
    const fs::path builder = folder.write(
        "builder.py", "import vrnhost, GkScreensInterface\n"
                      "vrnhost.ui_set_world_builder(True)\n"
                      "def failingClick(args):\n"
                      "    plot = GkScreensInterface.worldBuilderScreen.plotOf(args[0])\n"
                      "    open(r'" + seen.string() + "', 'w').write('%d,%d' % (plot.getX(), plot.getY()))\n"
                      "    raise RuntimeError('the brush broke')\n"
                      "GkScreensInterface.leftMouseDown = failingClick\n");
    const RunResult result =
        runVrncore({"--play", "--load", start.string(), "--exec-first", builder.string(), "--keys", "[54,32]",
                    "--view-seconds", "120", "--screenshot", (folder.path() / "shot.png").string(),
                    "--view-size", "320x200", "--own-interface"},
                   headlessPlay(folder.path()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(folder.read("seen.txt"), "54,32")
        << "the world builder is handed its screen and reads the clicked plot";
    const std::string failure = "[vrncore] world builder: ";
    const size_t at = result.err.find(failure);
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the brush broke", at), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("  selected unit 2 "), std::string::npos) << "the click never reaches the selection";
    EXPECT_NE(result.out.find("  map view: "), std::string::npos) << result.out;
}

} // namespace
} // namespace vrn::test
