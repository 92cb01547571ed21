/*
 * Runs the program with given arguments and environment variables and checks its exit code and
 * error output. Wrong arguments, an absent game folder and an absent display must each end the run
 * with code 1 and a single line of explanation. The last test plays a turn on the sample game and
 * expects success.
 */
#include "run_vrncore.hpp"

#include <gtest/gtest.h>

namespace vrn::test {
namespace {

// A documents folder without a mod list, so the mod list of whoever runs the tests plays no part.
const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

TEST(CommandLine, WrongArgumentsEndTheRunWithTheReason)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus: unknown option (the options are listed in the README)"},
        {{"--turns"}, "--turns: missing value"},
        {{"--turns", "abc"}, "--turns \"abc\": expected a whole number of turns, 0 or more"},
        {{"--turns", "-5"}, "--turns \"-5\": expected a whole number of turns, 0 or more"},
        {{"--view-size", "0x0"}, "--view-size \"0x0\": expected WxH, each from 1 to 16384 pixels"},
        {{"--players", "40"}, "--players \"40\": expected a whole number of players from 2 to 18"},
        {{"--plot-help", "3"}, "--plot-help \"3\": expected X,Y, two whole numbers"},
        {{"--look", "10"},
         "--look \"10\": expected X,Y or X,Y,distance, whole numbers and a distance above 0"},
        {{"--seed", "x"}, "--seed \"x\": expected a whole number from 0 to 4294967295"},
        {{"--view-seconds", "soon"}, "--view-seconds \"soon\": expected a number of seconds, 0 or more"},
        {{"--host", "70000"}, "--host \"70000\": expected a port from 1 to 65535"},
    };
    // The sample game is given each time, so the argument alone can be the cause of the failure.
    // The whole error output is compared, and a second line would fail the case.
    for (const auto& testCase : cases) {
        const RunResult run = runVrncore(testCase.arguments, sampleGame);
        EXPECT_EQ(run.exitCode, 1) << testCase.message;
        EXPECT_EQ(run.err, "vrncore: " + testCase.message + "\n");
    }
}

TEST(CommandLine, WithoutAGameFolderTellsHowToGiveOne)
{
    // A HOME that does not exist keeps the home folder of whoever runs the tests out of the
    // search.
    const RunResult run = runVrncore({"--turns", "1"}, {{"VRN_TARQ_DIR", ""}, {"HOME", "/nonexistent"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vrncore: Iron Vale not found: pass --tarq <folder with Assets, Graywatch, Iron Vale> "
                       "or set VRN_TARQ_DIR\n");
}

TEST(CommandLine, AWindowWithoutADisplaySaysSoInOneLine)
{
    std::map<std::string, std::string> environment = sampleGame;
    // Overriding these variables makes the run fail alike on a desktop and on a machine without a
    // screen. insert never replaces a key, which is enough because sampleGame has none of the
    // three.
    environment.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    for (const char* mode : {"--menu", "--play", "--view"}) {
        const RunResult run = runVrncore({mode}, environment);
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_EQ(run.err, "vrncore: no display: set DISPLAY, or add --screenshot for a headless picture\n")
            << mode;
    }
}

TEST(CommandLine, ARunOnTheSampleGameEndsWithTheReportOfUnimplementedMethods)
{
    const RunResult run = runVrncore({"--turns", "1"}, sampleGame);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string report = "[vrncore] no unimplemented interface methods were called\n";
    // Must hold before the subtraction below: the sizes are unsigned, so a shorter output would
    // wrap to a huge position and substr would throw.
    ASSERT_GE(run.err.size(), report.size()) << run.err;
    // Only the end is compared, since a run may print other lines before the report.
    EXPECT_EQ(run.err.substr(run.err.size() - report.size()), report);
}

} // namespace
} // namespace vrn::test
