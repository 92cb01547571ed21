// Interactive play driven by a --keys script, headless on the CPU driver, with the game core on its worker
// and on the main thread: the script selects a unit and sends it off, the time given ends play, the
// screenshot is taken after it, and the game's turn stays the player's.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> headless(const fs::path& documents)
{
    return {{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
            {"XDG_DOCUMENTS_DIR", documents.string()},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"},
            {"VRN_PLAY_LOG", "1"}};
}

TEST(Play, AScriptedSessionSelectsAUnitSendsItOffAndEndsWithItsTimeAndAScreenshot)
{
    TempFolder folder;
    const fs::path start = folder.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, headless(folder.path())).exitCode, 0);
    for (const bool sameThread : {false, true}) {
        auto environment = headless(folder.path() / (sameThread ? "same" : "worker"));
        if (sameThread)
            environment["VRN_SAME_THREAD"] = "1";
        const fs::path shot = folder.path() / (sameThread ? "same.png" : "worker.png");
        const RunResult result =
            runVrncore({"--play", "--load", start.string(), "--keys", "[22,8](23,9)", "--view-seconds", "3",
                        "--screenshot", shot.string(), "--view-size", "320x200"},
                       environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("  your turn 1: 1 cities, 2 units\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 2 (type 3) at 22,8\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  selected unit 3 (type 1) at 22,8\n", out.find("  selected unit 2")),
                  std::string::npos)
            << "the moved unit hands the selection on: " << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(  map view: [0-9]+ frames in 3\.[0-9]s)"))) << out;
        EXPECT_NE(out.find("  saved " + shot.string() + "\n"), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(out.find("your turn 2"), std::string::npos) << out;
    }
}

} // namespace
} // namespace vrn::test
