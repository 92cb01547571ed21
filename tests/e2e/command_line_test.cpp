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
        {{"--bogus"}, "unknown option"},
        {{"--turns"}, "missing value for an option"},
        {{"--view-size", "1280"}, "--view-size takes WxH"},
        {{"--plot-help", "3"}, "--plot-help takes X,Y"},
        {{"--look", "10"}, "--look takes X,Y[,distance]"},
        {{"--turns", "many"}, "invalid stoi argument"},
        {{"--turns", "99999999999"}, "stoi argument out of range"},
        {{"--seed", "x"}, "invalid stoul argument"},
        {{"--seed", "4294967296"}, "stoul argument out of range"},
        {{"--view-seconds", "soon"}, "invalid stod argument"},
        {{"--view-seconds", "1e999"}, "stod argument out of range"},
        {{"--host", "70000"}, "--host takes a port from 1 to 65535"},
    };
    for (const auto& testCase : cases) {
        const RunResult run = runVrncore(testCase.arguments, sampleGame);
        EXPECT_EQ(run.exitCode, 1) << testCase.message;
        EXPECT_EQ(run.err, "vrncore: " + testCase.message + "\n");
    }
}

TEST(CommandLine, WithoutAGameFolderTellsHowToGiveOne)
{
    const RunResult run = runVrncore({"--turns", "1"}, {{"VRN_TARQ_DIR", ""}, {"HOME", "/nonexistent"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vrncore: Iron Vale not found: pass --tarq <folder with Assets, Graywatch, Iron Vale> "
                       "or set VRN_TARQ_DIR\n");
}

TEST(CommandLine, AWindowWithoutADisplaySaysSoInOneLine)
{
    std::map<std::string, std::string> environment = sampleGame;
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
    ASSERT_GE(run.err.size(), report.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - report.size()), report);
}

} // namespace
} // namespace vrn::test
