/*
 * Starts the program against the sample game and checks what it prints while loading, and how it
 * ends when something it needs is missing. Each test passes its arguments to runVrncore and reads
 * the exit code, standard output and error output from the result. The point a run reached shows
 * in its output: a refusal before the asset layers leaves standard output empty, a failure in the
 * first loading step leaves just the heading, and a finished run closes its error output with the
 * report on interface methods. Scripts and broken inputs live in a Scratch folder that is removed
 * with the test.
 */
#include "run_vrncore.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

// An option can override this: the test of a folder without the expansion passes --tarq and
// expects that folder in the message.
const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

// The last line of a run that got to its end; tests of failing runs check that it is absent.
const std::string noUnimplemented = "[vrncore] no unimplemented interface methods were called\n";

// A closing newline adds no element, but an empty line does: "a\n\n" gives "a" and "".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The sizes are compared first, since a tail longer than the text would wrap the subtraction.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A scratch folder for what a run reads besides the sample game.
struct Scratch
{
    Scratch()
    {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the folders within one process apart. A folder left by an earlier process with the same
        // id is removed before use.
        static int counter = 0;
        root = fs::temp_directory_path() /
               ("vrn_startup_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch()
    {
        // The form with an error code does not throw; an exception leaving a destructor would end
        // the whole test program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path write(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a run reads it.
        std::ofstream(root / name, std::ios::binary) << text;
        return root / name;
    }
    fs::path root;
};

TEST(Startup, LoadsTheSampleGameStepByStepAndEndsWithTheReport)
{
    const RunResult run = runVrncore({"--join", "127.0.0.1"}, sampleGame);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::vector<std::string> out = lines(run.out);
    ASSERT_GE(out.size(), 18u) << run.out;
    const std::string gameCore = (fs::path(VRNCORE_EXE).parent_path() / "GkGameCoreDLL-x64.dll").string();
    EXPECT_EQ(out[0], "vrncore: x64 host, 3 asset layers, game core " + gameCore);

    const char* steps[] = {"Python 3 + DLLPublishToPython",
                           "GkGlobals::init",
                           "LoadPlayerOptions",
                           "LoadGraphicOptions",
                           "SetGlobalDefines",
                           "SetGlobalTypes",
                           "LoadBasicInfos",
                           "LoadGlobalText",
                           "SetGlobalArtDefines",
                           "LoadPreMenuGlobals",
                           "SetPostGlobalsGlobalDefines",
                           "SetupGlobalLandscapeInfo",
                           "LoadPostMenuGlobals"};
    size_t line = 1;
    for (const char* step : steps) {
        std::string name = step;
        // Padded before the special characters are escaped, so that the added backslashes do not
        // count towards the column's width. In the replacement, $& stands for the character found:
        // "+" becomes "\+".
        name.resize(34, ' ');
        const std::regex format("  " + std::regex_replace(name, std::regex(R"([+:()])"), R"(\$&)") +
                                R"( (ok    |FAILED) {0,6}[0-9]+\.[0-9] ms)");
        ASSERT_LT(line, out.size());
        EXPECT_TRUE(std::regex_match(out[line], format)) << out[line];
        ++line;
        // True just after the first step, whose line is followed by the number of indexed scripts.
        if (line == 2) {
            EXPECT_TRUE(std::regex_match(out[line], std::regex(R"(  \([0-9]+ game scripts indexed\))")))
                << out[line];
            ++line;
        }
    }
    // With line at 15 the checks below read up to index 18, so 19 lines are needed, one more than
    // asserted above.
    ASSERT_LT(line + 3, out.size());
    EXPECT_EQ(out[line], "");
    EXPECT_TRUE(std::regex_match(
        out[line + 1], std::regex(R"(loaded (the XML \(the game core's own parser\)|[0-9]+ XML files) )"
                                  R"(and [0-9]+ text entries in [0-9]+\.[0-9]{2}s)")))
        << out[line + 1];
    EXPECT_EQ(out[line + 2], "");
    EXPECT_EQ(out[line + 3], "through GkPythonExtensions:");
    EXPECT_TRUE(endsWith(run.out, "\n\n")) << run.out;
    EXPECT_TRUE(endsWith(run.err, noUnimplemented)) << run.err;
}

TEST(Startup, ExecFileRunsAfterTheStatisticsAndBeforeTheReport)
{
    Scratch scratch;
    const fs::path script = scratch.write("hello.py", "import sys\nsys.__stdout__.write('exec ran\\n')\n");
    const RunResult run = runVrncore({"--exec", script.string()}, sampleGame);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The script's line comes directly before the empty line that ends standard output, so it ran
    // after everything else printed there.
    EXPECT_TRUE(endsWith(run.out, "exec ran\n\n")) << run.out;
    EXPECT_TRUE(endsWith(run.err, noUnimplemented)) << run.err;
}

TEST(Startup, AnUnreadableExecFileEndsTheRunWithoutTheReport)
{
    const RunResult run = runVrncore({"--exec", "/nonexistent/script.py"}, sampleGame);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find("[vrncore] no unimplemented"), std::string::npos) << run.err;
    EXPECT_TRUE(endsWith(run.err, "\n") && run.err.rfind("vrncore: ") != std::string::npos) << run.err;
    // The search starts at the last "vrncore: ", so the path must stand in the final message and
    // not merely in some earlier one.
    EXPECT_NE(run.err.substr(run.err.rfind("vrncore: ")).find("/nonexistent/script.py"), std::string::npos)
        << run.err;
}

TEST(Startup, AModAddsItsAssetLayerAndOnlyAnAbsoluteOneNamesItsFolderToPython)
{
    Scratch scratch;
    // Looks the module up in sys.modules instead of importing it, so a run that never made it
    // prints None and does not fail.
    const fs::path script =
        scratch.write("mod.py", "import sys\nm = sys.modules.get('GkModFolder')\n"
                                "sys.__stdout__.write('mod folder: %s\\n' % (m.modFolder if m else None))\n");
    const fs::path absolute = fs::path(VRN_SAMPLE_GAME) / "Iron Vale" / "Mods" / "Harbor Lights";
    struct Case
    {
        std::string mod;
        std::string modFolder;
    };
    // The relative mod is given with either kind of slash, with and without one at the end. The
    // absolute one has a closing slash that must be gone from the folder Python sees.
    const Case cases[] = {{"Mods/Harbor Lights", "None"},
                          {"Mods\\Harbor Lights\\", "None"},
                          {absolute.string() + "/", absolute.string()}};
    for (const Case& testCase : cases) {
        const RunResult run =
            runVrncore({"--mod", testCase.mod, "--join", "127.0.0.1", "--exec", script.string()}, sampleGame);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A search backwards from position 0 can match just at the start. The mod makes four
        // layers out of the usual three.
        EXPECT_EQ(run.out.rfind("vrncore: x64 host, 4 asset layers, game core ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\nmod folder: " + testCase.modFolder + "\n"), std::string::npos) << run.out;
    }
}

TEST(Startup, AnExceptionInALoadingStepEndsTheRunWithoutItsLineOrTheReport)
{
    const RunResult run =
        runVrncore({"--python-home", "/nonexistent/python", "--join", "127.0.0.1"}, sampleGame);
    EXPECT_EQ(run.exitCode, 1);
    // The heading alone: the step that failed must not have printed its own line.
    EXPECT_EQ(lines(run.out).size(), 1u) << run.out;
    EXPECT_EQ(run.out.rfind("vrncore: x64 host, ", 0), 0u) << run.out;
    EXPECT_NE(run.err.find("vrncore: Python failed to start"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("unimplemented"), std::string::npos) << run.err;
}

TEST(Startup, AModWithoutAssetsFolderIsRefusedBeforeAnyLayer)
{
    const std::string expansion = (fs::path(VRN_SAMPLE_GAME) / "Iron Vale").string();
    const RunResult run = runVrncore({"--mod", "Mods\\Nowhere"}, sampleGame);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The relative name is resolved inside the expansion's folder, and its backslash appears as a
    // slash.
    EXPECT_EQ(run.err, "vrncore: the mod is not there: " + expansion +
                           "/Mods/Nowhere (no Assets folder); pass --mod <its folder>\n");
}

TEST(Startup, AGameFolderWithoutTheExpansionCannotBeEntered)
{
    Scratch scratch;
    // The base game's Assets folder is made, so that the expansion is what is missing.
    fs::create_directories(scratch.root / "Assets");
    const RunResult run = runVrncore({"--tarq", scratch.root.string(), "--turns", "1"}, sampleGame);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vrncore: cannot enter " + (scratch.root / "Iron Vale").string() + "\n");
}

TEST(Startup, ASaveThatCannotBeReadEndsTheRunBeforeAnyLayer)
{
    Scratch scratch;
    // The cut save holds three bytes. Its length is passed explicitly because the last byte is
    // zero, where a plain string literal would end.
    const struct
    {
        fs::path save;
        std::string message;
    } cases[] = {
        {scratch.write("cut.TarqIronValeSave", std::string("\x2e\x01\x00", 3)), "save file truncated"},
        {scratch.root / "missing.TarqIronValeSave",
         "cannot open " + (scratch.root / "missing.TarqIronValeSave").string()}};
    for (const auto& testCase : cases) {
        const RunResult run = runVrncore({"--load", testCase.save.string()}, sampleGame);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vrncore: " + testCase.message + "\n");
    }
}

} // namespace
} // namespace vrn::test
