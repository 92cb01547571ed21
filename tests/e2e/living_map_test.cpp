// The living map as a player sees it: after sixty turns of AI play a screenshot shows forests, rivers and
// routes, improvements, cities with their buildings, unit figures and city banners; art that is missing
// or damaged costs one line each and the rest of the map is drawn; and the viewer in a real window hands
// the sound keys of the units' clips to the sound service.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"
#include "text_count.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> cpuDriver(const fs::path& game)
{
    return {{"VRN_TARQ_DIR", game.string()},
            {"XDG_DOCUMENTS_DIR", "/nonexistent"},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"}};
}

struct Shown
{
    int features = -1, pieces = -1, cityPieces = -1, figures = -1, banners = -1;
};

// What the screenshot run says its picture shows.
Shown shown(const std::string& out)
{
    std::smatch m;
    Shown s;
    if (std::regex_search(
            out, m,
            std::regex(R"(\n  it shows ([0-9]+) features, ([0-9]+) river, route and improvement )"
                       R"(pieces, ([0-9]+) city pieces, ([0-9]+) unit figures and ([0-9]+) city )"
                       R"(banners\n)"))) {
        s = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    }
    return s;
}

TEST(LivingMap, AfterSixtyTurnsTheScreenshotShowsFeaturesRoutesCitiesUnitsAndBanners)
{
    TempFolder folder;
    const fs::path png = folder.path() / "map.png";
    const RunResult result =
        runVrncore({"--turns", "60", "--screenshot", png.string(), "--view-size", "640x400"},
                   cpuDriver(VRN_SAMPLE_GAME));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Shown s = shown(result.out);
    EXPECT_GT(s.features, 0) << result.out;
    EXPECT_GT(s.pieces, 0) << result.out;
    EXPECT_GT(s.cityPieces, 0) << result.out;
    EXPECT_GT(s.figures, 0) << result.out;
    EXPECT_GT(s.banners, 0) << result.out;
    EXPECT_TRUE(fs::exists(png));
    EXPECT_EQ(result.err.find("map view:"), std::string::npos) << "the sample's art is whole: " << result.err;
}

TEST(LivingMap, ArtThatIsMissingOrDamagedIsOneLineEachAndTheRestIsDrawn)
{
    TempFolder folder;
    const fs::path game = folder.path() / "game";
    fs::copy(VRN_SAMPLE_GAME, game, fs::copy_options::recursive);
    const fs::path art = game / "Assets" / "Art";
    // Every capital has a palace; the forests grow all over the map.
    ASSERT_TRUE(fs::remove(art / "Structures/Buildings/Palace/Palace.nif"));
    std::ofstream(art / "Terrain/Features/SampleForest/SampleForest.nif", std::ios::binary | std::ios::trunc)
        << "Gamebryo File Format, Version 20.0.0.5\nnot a model";
    const fs::path png = folder.path() / "map.png";
    const RunResult result =
        runVrncore({"--turns", "3", "--screenshot", png.string(), "--view-size", "320x200"}, cpuDriver(game));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(
        count(result.err, "[vrncore] map view: Art/Structures/Buildings/Palace/Palace.nif: not found\n"), 1u)
        << result.err;
    EXPECT_EQ(count(result.err, "[vrncore] map view: Art/Terrain/Features/SampleForest/SampleForest.nif: "),
              1u)
        << result.err;
    EXPECT_EQ(count(result.err, "[vrncore] map view: "), 2u) << result.err;
    const Shown s = shown(result.out);
    EXPECT_GT(s.figures, 0) << result.out;
    EXPECT_GT(s.banners, 0) << result.out;
    EXPECT_TRUE(fs::exists(png));
}

TEST(LivingMap, TheViewerHandsTheSoundKeysOfTheUnitsClipsToTheSoundService)
{
    if (!fs::exists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    std::map<std::string, std::string> environment = cpuDriver(VRN_SAMPLE_GAME);
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "mute";
    environment["VRN_PLAY_LOG"] = "1";
    const RunResult result = runProgram("/usr/bin/xvfb-run",
                                        {"-a", VRNCORE_EXE, "--view", "--seed", "5", "--turns", "30",
                                         "--view-seconds", "120", "--view-size", "320x200"},
                                        environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\n    30 "), std::string::npos)
        << "the viewer played its turns: " << result.out;
    // Units walked, fought and fell near the capital the viewer looks at, and their clips' keys asked for
    // the sounds they name. (An AI game: the seed is one whose units act near the capital within these
    // turns; a change of the rules may call for another.)
    EXPECT_TRUE(
        std::regex_search(result.out, std::regex(R"(\n  sound request: AS3D_[A-Z_]+ at [0-9.]+,[0-9.]+\n)")))
        << result.out;
    EXPECT_EQ(result.err.find("validation"), std::string::npos) << result.err;
}

} // namespace
} // namespace vrn::test
