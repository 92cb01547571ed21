#include "run_vrncore.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

// The crashing children must not leave core files behind; the limit is inherited.
class CrashReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rlimit noCores = {0, 0};
        getrlimit(RLIMIT_CORE, &saved);
        noCores.rlim_max = saved.rlim_max;
        setrlimit(RLIMIT_CORE, &noCores);
        folder = fs::temp_directory_path() / ("vrn_crash_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        setrlimit(RLIMIT_CORE, &saved);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string script(const std::string& text) const
    {
        const fs::path path = folder / "crash.py";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    rlimit saved = {};
    fs::path folder;
};

// The report: the lines from the exception line on (the one before it is the blank line it begins with).
std::vector<std::string> reportLines(const std::string& err)
{
    const size_t start = err.find("\n[vrncore] crash: ");
    if (start == std::string::npos)
        return {};
    std::vector<std::string> lines;
    std::istringstream in(err.substr(start + 1));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Frame lines numbered from 0, each "module+address", "module!symbol+0xdisplacement" or
// "module!symbol  file:line"; returns them.
std::vector<std::string> checkFrames(const std::vector<std::string>& lines)
{
    const std::regex frame(R"(  #([0-9]+) +[^ !]+?(\+0x[0-9a-f]+|!.+(\+0x[0-9a-f]+|  [^ ]+:[1-9][0-9]*)))");
    std::vector<std::string> frames(lines.begin() + 1, lines.end());
    EXPECT_GE(frames.size(), 1u);
    EXPECT_LE(frames.size(), 40u);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(frames[i], match, frame)) << frames[i];
        if (!match.empty()) {
            EXPECT_EQ(match[1].str(), std::to_string(i)) << frames[i];
        }
        const std::string number = std::to_string(i);
        EXPECT_EQ(frames[i].substr(0, 6), "  #" + number + std::string(3 - number.size(), ' ')) << frames[i];
    }
    return frames;
}

TEST_F(CrashReport, AWriteToAddressZeroReportsTheAccessAndTheStackAndEndsBySegmentationFault)
{
    const RunResult run = runVrncore(
        {"--exec", script("import ctypes\nctypes.memset(0, 0, 1)\nprint('survived')\n")}, sampleGame);
    EXPECT_EQ(run.signal, SIGSEGV) << run.err;
    EXPECT_EQ(run.out.find("survived"), std::string::npos);

    const std::vector<std::string> lines = reportLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[vrncore\] crash: exception 0xC0000005 at 0x[0-9a-f]+ )"
                                              R"(\(writing \(nil\)\))")))
        << lines[0];
    const std::vector<std::string> frames = checkFrames(lines);
    // The fault is in the C library's memset, reached from Python on the host's own stack.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].rfind("  #0  libc.so", 0), 0u) << frames[0];
    // The walk goes on through libraries loaded after start-up (the foreign-call module), through Python
    // and into the engine, whose own functions are named although it exports none of them.
    bool throughPython = false, engineNamed = false;
    for (const std::string& line : frames) {
        throughPython = throughPython || line.find(" libpython3") != std::string::npos;
        engineNamed = engineNamed || line.find(" vrncore!vrn::") != std::string::npos;
    }
    EXPECT_TRUE(throughPython) << run.err;
    EXPECT_TRUE(engineNamed) << run.err;
}

TEST_F(CrashReport, AnAbortIsNoAccessViolationAndEndsByItsOwnSignal)
{
    const RunResult run = runVrncore({"--exec", script("import os\nos.abort()\n")}, sampleGame);
    EXPECT_EQ(run.signal, SIGABRT) << run.err;
    const std::vector<std::string> lines = reportLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[vrncore\] crash: exception 0x40000015 at 0x[0-9a-f]+)")))
        << lines[0];
    checkFrames(lines);
}

TEST_F(CrashReport, AStackOverflowIsReportedFromTheAlternateStack)
{
    for (const char* mode : {"overflow", "thread-overflow"}) {
        const RunResult run = runProgram(VRN_CRASH_HELPER, {mode});
        EXPECT_EQ(run.signal, SIGSEGV) << mode << run.err;
        const std::vector<std::string> lines = reportLines(run.err);
        ASSERT_FALSE(lines.empty()) << mode << run.err;
        EXPECT_TRUE(std::regex_match(lines[0],
                                     std::regex(R"(\[vrncore\] crash: exception 0xC00000FD at 0x[0-9a-f]+)")))
            << lines[0];
        // The overflowed stack is deep: the report stops at 40 frames, all in the recursion, named with
        // their source lines.
        const std::vector<std::string> frames = checkFrames(lines);
        EXPECT_EQ(frames.size(), 40u) << mode;
        for (const std::string& line : frames)
            EXPECT_TRUE(std::regex_match(line.substr(6),
                                         std::regex(R"(crash_helper!\(anonymous namespace\))"
                                                    R"(::descend\(int\)  .*crash_helper\.cpp:[0-9]+)")))
                << line;
    }
}

TEST_F(CrashReport, ACrashOnAnotherThreadWalksThatThreadsStack)
{
    const RunResult run = runProgram(VRN_CRASH_HELPER, {"thread-write"});
    EXPECT_EQ(run.signal, SIGSEGV) << run.err;
    const std::vector<std::string> lines = reportLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[vrncore\] crash: exception 0xC0000005 at 0x[0-9a-f]+ )"
                                              R"(\(writing \(nil\)\))")))
        << lines[0];
    // The thread's stack begins in the thread library, not in main.
    const std::vector<std::string> frames = checkFrames(lines);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].rfind("  #0  crash_helper!(anonymous namespace)::writeNowhere()  ", 0), 0u)
        << frames[0];
    EXPECT_EQ(run.err.find("__libc_start_main"), std::string::npos) << run.err;
}

TEST_F(CrashReport, AnIntegerDivisionByZeroIsReportedWithItsCode)
{
    const RunResult run = runProgram(VRN_CRASH_HELPER, {"divide"});
    EXPECT_EQ(run.signal, SIGFPE) << run.err;
    const std::vector<std::string> lines = reportLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[vrncore\] crash: exception 0xC0000094 at 0x[0-9a-f]+)")))
        << lines[0];
    const std::vector<std::string> frames = checkFrames(lines);
    EXPECT_EQ(frames[0].rfind("  #0  crash_helper!main  ", 0), 0u) << frames[0];
}

// The build writes the helper's code index beside it, so a crash right at start-up is named without reading
// the debug information. A copy of the program elsewhere reads that instead, and an index of another build
// beside it is not used: each names the helper's frames alike, with their source lines.
TEST_F(CrashReport, ACrashAtStartUpIsNamedAlikeFromTheIndexTheDebugInformationOrBesideAStaleIndex)
{
    ASSERT_TRUE(fs::exists(std::string(VRN_CRASH_HELPER) + ".codeindex"));
    const auto helperFrames = [](const std::string& program) {
        const RunResult run = runProgram(program, {"divide"});
        EXPECT_EQ(run.signal, SIGFPE) << run.err;
        std::vector<std::string> named;
        for (const std::string& line : checkFrames(reportLines(run.err)))
            if (line.find(" crash_helper!") != std::string::npos)
                named.push_back(line);
        return named;
    };
    const std::vector<std::string> indexed = helperFrames(VRN_CRASH_HELPER);
    ASSERT_FALSE(indexed.empty());
    EXPECT_TRUE(
        std::regex_match(indexed[0], std::regex(R"(  #0  crash_helper!main  .*crash_helper\.cpp:[0-9]+)")))
        << indexed[0];

    const fs::path copy = folder / "crash_helper";
    fs::copy_file(VRN_CRASH_HELPER, copy);
    EXPECT_EQ(helperFrames(copy.string()), indexed) << "read from the debug information";
    fs::copy_file(std::string(VRNCORE_EXE) + ".codeindex", copy.string() + ".codeindex");
    EXPECT_EQ(helperFrames(copy.string()), indexed) << "beside the index of another build";
}

TEST_F(CrashReport, ACallThroughAnEmptySlotStartsAtTheCaller)
{
    const RunResult run = runProgram(VRN_CRASH_HELPER, {"null-call"});
    EXPECT_EQ(run.signal, SIGSEGV) << run.err;
    const std::vector<std::string> lines = reportLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_EQ(lines[0], "[vrncore] crash: exception 0xC0000005 at (nil) (reading (nil))");
    const std::vector<std::string> frames = checkFrames(lines);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(
        std::regex_match(frames[0], std::regex(R"(  #0  crash_helper!\(anonymous namespace\))"
                                               R"(::callThroughEmptySlot\(\)  .*crash_helper\.cpp:[0-9]+)")))
        << run.err;
}

// The report must end, complete, whatever state the crash left the process in: a corrupted heap that other
// threads keep using, or the loader's lock held by another thread.
TEST_F(CrashReport, AReportNeedsNeitherTheHeapNorTheLoader)
{
    const struct
    {
        const char* mode;
        int signal;
    } cases[] = {{"double-free", SIGABRT}, {"loader-busy", SIGSEGV}};
    for (const auto& c : cases) {
        const RunResult run = runProgram(VRN_CRASH_HELPER, {c.mode});
        EXPECT_EQ(run.signal, c.signal) << c.mode << run.err;
        const std::vector<std::string> lines = reportLines(run.err);
        ASSERT_FALSE(lines.empty()) << c.mode << run.err;
        const std::vector<std::string> frames = checkFrames(lines);
        bool reachedMain = false;
        for (const std::string& line : frames)
            reachedMain = reachedMain || line.find(" crash_helper!main  ") != std::string::npos;
        EXPECT_TRUE(reachedMain) << c.mode << run.err;
    }
}

TEST_F(CrashReport, AReportThatStallsStillEndsTheProcessByTheCrashesSignal)
{
    const RunResult run = runProgram(VRN_CRASH_HELPER, {"stalled"});
    EXPECT_EQ(run.signal, SIGSEGV) << run.err;
}

} // namespace
} // namespace vrn::test
