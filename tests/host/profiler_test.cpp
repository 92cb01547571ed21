#include "host/profiler.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using vrn::host::Profiler;

// The steady clock, counting the profiler's pauses: its sampling thread asks for one sample after each,
// so the work under test runs until the samples it needs were asked for, however busy the machine is.
class SampleCountingClock final : public vrn::platform::Clock
{
public:
    std::chrono::nanoseconds now() const override { return vrn::platform::steadyClock().now(); }
    void sleepFor(std::chrono::nanoseconds duration) override
    {
        vrn::platform::steadyClock().sleepFor(duration);
        pauses_.fetch_add(1);
    }
    // True once `samples` samples were asked for since the call that made `start`, or after a long
    // safety net, so a sampler that never runs fails the test instead of hanging it.
    bool asked(std::int64_t samples, std::int64_t start, std::chrono::steady_clock::time_point giveUp) const
    {
        return pauses_.load() - start > samples || std::chrono::steady_clock::now() > giveUp;
    }
    std::int64_t pauses() const { return pauses_.load(); }

private:
    std::atomic<std::int64_t> pauses_{0};
};

// Runs until `clock` has asked for `samples` samples.
struct SampleGoal
{
    const SampleCountingClock& clock;
    std::int64_t samples;
    std::int64_t start = clock.pauses();
    std::chrono::steady_clock::time_point giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(120);

    bool reached() const { return clock.asked(samples, start, giveUp); }
};

// Named from the test's own symbol table: nothing exports it.
extern "C" __attribute__((noinline)) std::uint64_t vrnProfilerTestBusy(int depth, const SampleGoal* goal)
{
    if (depth > 0) {
        const std::uint64_t below = vrnProfilerTestBusy(depth - 1, goal);
        asm volatile("" ::: "memory"); // keeps the call from becoming a jump
        return below + 1;
    }
    volatile std::uint64_t spins = 0;
    while (!goal->reached())
        spins = spins + 1;
    return spins;
}

// Loads, calls into and unloads libraries and throws, over and over: the sampling signal then often lands
// inside the loader or the exception unwinder, half-way through their own work.
__attribute__((noinline)) void churnLibrariesAndExceptions(const SampleGoal& goal)
{
    const char* libraries[] = {VRN_TESTCORE_ALL, VRN_TESTCORE_LACKING};
    for (std::size_t round = 0; !goal.reached(); ++round) {
        if (void* library = dlopen(libraries[round % std::size(libraries)], RTLD_NOW | RTLD_LOCAL)) {
            using Stub = void* (*)();
            if (auto stub = reinterpret_cast<Stub>(dlsym(library, "_ZN9GkGlobals11getInstanceEv")))
                stub();
            dlclose(library);
        }
        try {
            throw std::runtime_error("unwound");
        } catch (const std::runtime_error&) {
        }
    }
}

namespace {

// Addresses stand for made-up functions: the lookup answers from this table.
const std::map<std::uint64_t, Profiler::Symbolizer::Lookup> knownCode = {
    {0x10, {"game.exe", "main"}},
    {0x20, {"game.exe", "runTurn"}},
    {0x30, {"ai.dll", "think"}},
    {0x31, {"ai.dll", "think"}},
    {0x40, {"ai.dll", "score"}},
    {0x50, {"core.dll", ""}},
    {0x60, {"?", ""}},
};

Profiler::Symbolizer fakeSymbols(int* lookups = nullptr)
{
    return Profiler::Symbolizer([lookups](std::uint64_t address) {
        if (lookups)
            ++*lookups;
        auto found = knownCode.find(address);
        return found != knownCode.end() ? found->second : Profiler::Symbolizer::Lookup{"?", ""};
    });
}

Profiler::Samples samplesOf(const std::vector<std::vector<std::uint64_t>>& stacks)
{
    Profiler::Samples samples;
    for (const auto& stack : stacks)
        samples.add(stack);
    return samples;
}

std::string reportOf(const Profiler::Samples& samples)
{
    auto symbols = fakeSymbols();
    std::ostringstream out;
    Profiler::writeReport(samples, symbols, out);
    return out.str();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProfilerSymbolizer, NamesModuleAndSymbolOncePerAddress)
{
    int lookups = 0;
    auto symbols = fakeSymbols(&lookups);
    const struct
    {
        std::uint64_t address;
        const char* fullName;
        const char* module;
    } cases[] = {
        {0x20, "game.exe!runTurn", "game.exe"},
        {0x50, "core.dll!core.dll+?", "core.dll"}, // no symbol: the module stands in
        {0x60, "?!?+?", "?"},                      // in no module at all
        {0x20, "game.exe!runTurn", "game.exe"},
    };
    for (const auto& c : cases) {
        const auto& record = symbols.name(c.address);
        EXPECT_EQ(record.fullName, c.fullName);
        EXPECT_EQ(record.module, c.module);
    }
    EXPECT_EQ(lookups, 3);
}

TEST(ProfilerReport, NoSamplesIsOneLine)
{
    EXPECT_EQ(reportOf(Profiler::Samples()), "profile: no samples\n");
}

TEST(ProfilerReport, TablesCountSelfModuleAndInclusiveTime)
{
    // Innermost frame first. think recurses (two addresses of it) in the second sample.
    const auto samples = samplesOf({
        {0x40, 0x30, 0x20, 0x10},
        {0x31, 0x30, 0x20, 0x10},
        {0x50, 0x20, 0x10},
        {0x40, 0x30, 0x20, 0x10},
    });
    EXPECT_EQ(reportOf(samples), "\nself time by module (4 samples):\n"
                                 "   75.00%  ai.dll\n"
                                 "   25.00%  core.dll\n"
                                 "\nself time (4 samples):\n"
                                 "   50.00%  ai.dll!score\n"
                                 "   25.00%  core.dll!core.dll+?\n"
                                 "   25.00%  ai.dll!think\n"
                                 "\ninclusive time (4 samples):\n"
                                 "  100.00%  game.exe!runTurn\n"
                                 "  100.00%  game.exe!main\n"
                                 "   75.00%  ai.dll!think\n"
                                 "   50.00%  ai.dll!score\n"
                                 "   25.00%  core.dll!core.dll+?\n");
}

TEST(ProfilerReport, TablesStopAtTheirRowLimits)
{
    // 41 functions in 41 modules, one sample each: 12 module rows, 40 function rows per table.
    std::map<std::uint64_t, Profiler::Symbolizer::Lookup> code;
    Profiler::Samples samples;
    for (std::uint64_t i = 0; i < 41; ++i) {
        code[i] = {fmt::format("m{:02}", i), fmt::format("f{:02}", i)};
        samples.add({i});
    }
    Profiler::Symbolizer symbols([&](std::uint64_t address) { return code.at(address); });
    std::ostringstream out;
    Profiler::writeReport(samples, symbols, out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u * 2 + 12 + 40 + 40);
    // Equal counts list the names in descending byte order.
    EXPECT_EQ(lines[2], "    2.44%  m40");
    EXPECT_EQ(lines[13], "    2.44%  m29");
    EXPECT_EQ(lines[16], "    2.44%  m40!f40");
    EXPECT_EQ(lines[55], "    2.44%  m01!f01");
}

TEST(ProfilerFoldedStacks, OneLinePerDistinctStackOutermostFirst)
{
    const struct
    {
        const char* what;
        std::vector<std::vector<std::uint64_t>> stacks;
        const char* folded;
    } cases[] = {
        {"none", {}, ""},
        {"same stack twice",
         {{0x40, 0x30, 0x10}, {0x40, 0x30, 0x10}},
         "game.exe!main;ai.dll!think;ai.dll!score 2\n"},
        {"sorted by text",
         {{0x50, 0x20, 0x10}, {0x40, 0x20, 0x10}, {0x10}},
         "game.exe!main 1\n"
         "game.exe!main;game.exe!runTurn;ai.dll!score 1\n"
         "game.exe!main;game.exe!runTurn;core.dll!core.dll+? 1\n"},
        {"recursion kept", {{0x31, 0x30}}, "ai.dll!think;ai.dll!think 1\n"},
    };
    for (const auto& c : cases) {
        auto symbols = fakeSymbols();
        EXPECT_EQ(Profiler::foldedStacks(samplesOf(c.stacks), symbols), c.folded) << c.what;
    }
}

class ProfilerFile : public ::testing::Test
{
protected:
    ProfilerFile() : folder(fs::temp_directory_path() / ("vrn_profiler_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
    }
    ~ProfilerFile() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ProfilerFile, ReplacesTheOldFileAndLeavesNoTemporary)
{
    const fs::path path = folder / "profile.folded";
    std::ofstream(path) << "old contents that are longer than the new ones\n";
    Profiler profiler;
    EXPECT_TRUE(profiler.writeFoldedStacks(path));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ProfilerFile, FailedWriteIsReportedAndLosesNothing)
{
    // A folder in the way: the rename fails and the folder and its contents stay.
    const fs::path blocked = folder / "profile.folded";
    fs::create_directories(blocked / "inside");
    Profiler profiler;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profiler.writeFoldedStacks(blocked));
    EXPECT_FALSE(profiler.writeFoldedStacks(folder / "missing" / "profile.folded"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("[vrncore] cannot write the profile " + blocked.string()), std::string::npos);
    EXPECT_NE(errors.find("missing"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ProfilerRun, FindsTheBusyFunctionInTheFoldedStacks)
{
    SampleCountingClock clock;
    Profiler profiler(clock);
    profiler.start();
    profiler.start(); // already running: ignored
    EXPECT_TRUE(profiler.running());
    // Deeper than the kept frames, so the stacks are cut to the innermost ones.
    constexpr int depth = 200;
    const SampleGoal goal{clock, 100};
    vrnProfilerTestBusy(depth, &goal);
    profiler.stop();
    profiler.stop();
    EXPECT_FALSE(profiler.running());

    const auto& samples = profiler.samples();
    ASSERT_GT(samples.count(), 10u);
    std::size_t deepest = 0;
    for (std::size_t k = 0; k < samples.count(); ++k)
        deepest = std::max<std::size_t>(deepest, samples.starts[k + 1] - samples.starts[k]);
    EXPECT_EQ(deepest, 128u);

    Profiler::Symbolizer symbols;
    const std::string folded = Profiler::foldedStacks(samples, symbols);
    EXPECT_NE(folded.find("!vrnProfilerTestBusy;"), std::string::npos) << folded.substr(0, 2000);

    std::ostringstream report;
    profiler.report(report);
    EXPECT_NE(report.str().find("\ninclusive time ("), std::string::npos);
    // However deep it recursed, the function counts once per sample, so at most every sample.
    const auto at = report.str().find("!vrnProfilerTestBusy\n");
    ASSERT_NE(at, std::string::npos) << report.str();
    const auto lineStart = report.str().rfind('\n', at) + 1;
    EXPECT_LE(std::stod(report.str().substr(lineStart, at - lineStart)), 100.0);
}

TEST(ProfilerRun, SamplingSurvivesCodeThatThrowsAndLoadsLibraries)
{
    SampleCountingClock clock;
    constexpr int runs = 40;
    for (int run = 0; run < runs; ++run) {
        Profiler profiler(clock);
        profiler.start();
        churnLibrariesAndExceptions(SampleGoal{clock, 20});
        profiler.stop();
        ASSERT_GT(profiler.samples().count(), 0u) << "run " << run;
    }
    Profiler profiler(clock);
    profiler.start();
    churnLibrariesAndExceptions(SampleGoal{clock, 100});
    profiler.stop();
    Profiler::Symbolizer symbols;
    const std::string folded = Profiler::foldedStacks(profiler.samples(), symbols);
    EXPECT_NE(folded.find("!churnLibrariesAndExceptions("), std::string::npos) << folded.substr(0, 2000);
}

TEST(ProfilerRun, AStartAfterAStopDiscardsTheOldSamples)
{
    SampleCountingClock clock;
    Profiler profiler(clock);
    profiler.start();
    const SampleGoal goal{clock, 20};
    vrnProfilerTestBusy(0, &goal);
    profiler.stop();
    ASSERT_GT(profiler.samples().count(), 0u);
    profiler.start();
    profiler.stop();
    // A stop right after the start may or may not have caught a sample; it never keeps the old ones.
    EXPECT_LT(profiler.samples().count(), 5u);
}

TEST(ProfilerRun, OnlyOneProfilerSamplesAtATime)
{
    Profiler first;
    first.start();
    Profiler second;
    testing::internal::CaptureStderr();
    second.start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vrncore] another profiler is already sampling\n");
    EXPECT_FALSE(second.running());
    first.stop();
    // The first one's end frees the way for the next.
    second.start();
    EXPECT_TRUE(second.running());
    second.stop();
}

} // namespace
