// The view mode as a player runs it: a headless screenshot of the map on the CPU driver with the
// validation layers on, a screenshot that cannot be written, and the plain viewer in a real window under
// xvfb-run, where the AI plays while the map is redrawn.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> cpuDriver()
{
    return {{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
            {"XDG_DOCUMENTS_DIR", "/nonexistent"},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"},
            {"VRN_GPU_DEBUG", "1"}};
}

bool isPng(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in && std::string(signature + 1, 3) == "PNG";
}

TEST(MapView, AScreenshotRunPlaysItsTurnsFirstAndLeavesAPngOfTheMapBeforeTheSave)
{
    TempFolder folder;
    const fs::path png = folder.path() / "map.png";
    const fs::path save = folder.path() / "game.TarqIronValeSave";
    const RunResult result =
        runVrncore({"--turns", "3", "--screenshot", png.string(), "--save", save.string(), "--view-size",
                    "320x200", "--keys", "Vs", "--plot-help", "3,3"},
                   cpuDriver());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nAI autoplay, 3 turns:\n"), std::string::npos) << result.out;
    EXPECT_TRUE(std::regex_search(result.out,
                                  std::regex(R"(\nmap view: 64x40 plots of 60, [0-9]+ unit stacks, [0-9]+ )"
                                             R"(cities, [0-9]+ models \(read [0-9]+ ms, built [0-9]+ )"
                                             R"(ms\), looking at [0-9]+,[0-9]+\n)")))
        << result.out;
    EXPECT_NE(result.out.find("\nplot 3,3:\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  saved " + png.string() + "\n"), std::string::npos) << result.out;
    EXPECT_LT(result.out.find("  saved " + png.string()), result.out.find("save game")) << result.out;
    EXPECT_TRUE(isPng(png));
    EXPECT_TRUE(fs::exists(save));
    // No validation message, no problem of the map view, and "s" in the keys took no screenshot.
    EXPECT_EQ(result.err, "[vrncore] no unimplemented interface methods were called\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST(MapView, ANewGameOfTheAskedSizeAndItsLoadedSaveAreShownWhereTheyAreAskedToLook)
{
    TempFolder folder;
    const fs::path save = folder.path() / "tiny.TarqIronValeSave";
    const fs::path fresh = folder.path() / "fresh.png", loaded = folder.path() / "loaded.png";
    const RunResult made = runVrncore({"--size", "TINY", "--turns", "2", "--screenshot", fresh.string(),
                                       "--save", save.string(), "--view-size", "320x200"},
                                      cpuDriver());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("\nmap view: 52x32 plots of 60, "), std::string::npos) << made.out;
    EXPECT_TRUE(isPng(fresh));

    const RunResult shown = runVrncore({"--load", save.string(), "--screenshot", loaded.string(), "--look",
                                        "10,12,6", "--view-size", "320x200"},
                                       cpuDriver());
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(
        std::regex_search(shown.out, std::regex(R"(\nmap view: 52x32 plots of 60, .*, looking at 10,12\n)")))
        << shown.out;
    EXPECT_NE(shown.out.find("  saved " + loaded.string() + "\n"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.err, "[vrncore] no unimplemented interface methods were called\n");
    EXPECT_TRUE(isPng(loaded));
}

TEST(MapView, AScreenshotThatCannotBeWrittenIsOneLineAndTheGameIsStillSaved)
{
    TempFolder folder;
    const fs::path png = folder.path() / "missing" / "map.png";
    const fs::path save = folder.path() / "game.TarqIronValeSave";
    const RunResult result = runVrncore(
        {"--turns", "1", "--screenshot", png.string(), "--save", save.string(), "--view-size", "160x100"},
        cpuDriver());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("[vrncore] screenshot " + png.string() + " not saved: cannot write " +
                              png.string() + ": the folder " + png.parent_path().string() +
                              " does not exist\n"),
              std::string::npos)
        << "the path asked for and why, never a temporary file's name: " << result.err;
    EXPECT_FALSE(fs::exists(png));
    EXPECT_TRUE(fs::exists(save));
}

TEST(MapView, ThePlainViewerPlaysItsTurnsInAWindowWhileTheMapIsRedrawn)
{
    if (!fs::exists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    std::map<std::string, std::string> environment = cpuDriver();
    environment["SDL_VIDEODRIVER"] = "x11";
    const RunResult result = runProgram(
        "/usr/bin/xvfb-run",
        {"-a", VRNCORE_EXE, "--view", "--turns", "20", "--view-seconds", "120", "--view-size", "320x200"},
        environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(
        result.out, frames,
        std::regex(R"(\n  map view: ([0-9]+) frames in ([0-9.]+)s \([0-9]+ per second\)\n)")))
        << result.out;
    // Redrawn while the turns were played, and ended once they were shown, long before the time given as a
    // safety net; how fast the CPU driver draws is the benchmark's business, not this test's.
    EXPECT_GE(std::stol(frames[1]), 2);
    EXPECT_LT(std::stod(frames[2]), 120.0);
    // The viewer, not the autoplay stage, played the turns: no autoplay heading, and the summary of 20.
    EXPECT_EQ(result.out.find("AI autoplay"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n    20 "), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("validation"), std::string::npos) << result.err;
}

} // namespace
} // namespace vrn::test
