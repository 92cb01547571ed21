// The view mode on hostile input, as a player would meet it: a game folder whose art is damaged (a model
// that is no NIF, a model cut short, a texture a model names that is gone, a terrain without its textures)
// and a scenario that places items outside its map. Each problem is one line, the run goes on and the
// screenshot still shows a drawn map.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <set>
#include <sstream>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

constexpr int width = 480, height = 320;

std::map<std::string, std::string> cpuDriver(const fs::path& game)
{
    return {{"VRN_TARQ_DIR", game.string()},
            {"XDG_DOCUMENTS_DIR", "/nonexistent"},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"},
            {"VRN_GPU_DEBUG", "1"}};
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The share of the picture's pixels that the frame drew over its clear colour; -1 when the file is no
// PNG of the asked size.
double drawnShare(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return -1;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || image.width != width ||
        image.height != height)
        return -1;
    size_t drawn = 0;
    for (size_t at = 0; at < pixels.size(); at += 4) {
        // (0.05, 0.07, 0.1) as bytes.
        const bool clear = std::abs(pixels[at] - 13) <= 2 && std::abs(pixels[at + 1] - 18) <= 2 &&
                           std::abs(pixels[at + 2] - 26) <= 2;
        drawn += clear ? 0 : 1;
    }
    return double(drawn) / double(width * height);
}

TEST(HostileMap, DamagedArtGivesOneLineEachAndTheMapIsStillDrawn)
{
    TempFolder folder;
    const fs::path game = folder.path() / "game";
    fs::copy(VRN_SAMPLE_GAME, game, fs::copy_options::recursive);
    const fs::path art = game / "Assets" / "Art";
    folder.write("game/Assets/Art/Units/Warrior/Warrior.nif", "this is no model at all");
    // A model cut short after its header: what was read is drawn, and the line says it is incomplete.
    const fs::path corner = art / "Terrain/Features/SampleForest/ForestCorner8.nif";
    std::ifstream whole(corner, std::ios::binary);
    std::string head(400, '\0');
    whole.read(head.data(), std::streamsize(head.size()));
    whole.close();
    folder.write("game/Assets/Art/Terrain/Features/SampleForest/ForestCorner8.nif", head);
    fs::remove(art / "Terrain/Features/SampleForest/SampleForest.dds");
    fs::remove(art / "Terrain/Textures/Grassland/GrasslandBlend.dds");
    fs::remove(art / "Terrain/Textures/Grassland/GrasslandDetail.dds");

    const fs::path png = folder.path() / "map.png";
    const RunResult result = runVrncore({"--turns", "3", "--screenshot", png.string(), "--view-size",
                                         std::to_string(width) + "x" + std::to_string(height)},
                                        cpuDriver(game));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* problem :
         {"terrain texture Art/Terrain/Textures/Grassland/GrasslandBlend.dds: not found",
          "Art/Terrain/Features/SampleForest/SampleForest.nif: texture SampleForest.dds",
          "Art/Units/Warrior/Warrior.nif: ",
          "Art/Terrain/Features/SampleForest/ForestCorner8.nif: partial file: "}) {
        EXPECT_EQ(occurrences(result.err, std::string("[vrncore] map view: ") + problem), 1u) << result.err;
        EXPECT_EQ(occurrences(result.out, std::string("\n  map view: ") + problem), 1u) << result.out;
    }
    // The forest's corner pieces share its texture: each model that misses it says so once.
    std::set<std::string> textureLines;
    size_t textureLineCount = 0;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(": texture SampleForest.dds") != std::string::npos) {
            textureLines.insert(line);
            ++textureLineCount;
        }
    }
    EXPECT_EQ(textureLines.size(), textureLineCount) << "a model's problem repeated\n" << result.err;
    EXPECT_EQ(occurrences(result.err, "[vrncore] "), textureLineCount + 4)
        << "the problems and the closing line\n"
        << result.err;
    EXPECT_EQ(result.err.find("validation"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("  saved " + png.string() + "\n"), std::string::npos) << result.out;
    EXPECT_GT(drawnShare(png), 0.5);
}

TEST(HostileMap, AScenarioWithItemsOutsideItsMapGivesOneLineAndADrawnMap)
{
    TempFolder folder;
    std::ifstream in(fs::path(VRN_SAMPLE_GAME) / "PublicMaps" / "Twin Isles.TarqIronValeWBSave",
                     std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // East of the map, west of it, north of it, and far beyond: the map neither wraps nor clamps.
    text += "\n[City]\nOwner=1\nX=40\nY=5\n"
            "\n[Unit]\nOwner=0\nType=UNIT_WARRIOR\nX=-3\nY=2\n"
            "\n[Plot]\nX=7\nY=10\nRoute=ROUTE_ROAD\n"
            "\n[Unit]\nOwner=1\nType=UNIT_WARRIOR\nX=2147483647\nY=-2147483648\n"
            "\n[City]\nOwner=0\nX=99999999999999999999\nY=1\n";
    const fs::path scenario = folder.write("outside.TarqIronValeWBSave", text);

    const fs::path png = folder.path() / "map.png";
    const RunResult result =
        runVrncore({"--map", scenario.string(), "--turns", "1", "--screenshot", png.string(), "--view-size",
                    std::to_string(width) + "x" + std::to_string(height)},
                   cpuDriver(VRN_SAMPLE_GAME));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "GkWBInterface: 5 items of the scenario lie outside its 16x10 map and are left out: "
              "the city at 40,5, the city at 99999999999999999999,1, the unit at -3,2 and 2 more\n"
              "[vrncore] no unimplemented interface methods were called\n");
    // The items on the map are all there.
    EXPECT_NE(result.out.find("\nmap view: 16x10 plots of 60, "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" unit stacks, 2 cities, "), std::string::npos) << result.out;
    EXPECT_GT(drawnShare(png), 0.5);
}

} // namespace
} // namespace vrn::test
