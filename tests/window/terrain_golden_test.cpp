// The map's ground against pictures kept in the tree: a table of fixed views of the island map with the
// sample game's art (close, at the first zoom, far, a coast, hills and a peak, borders with the grid and
// the fog, decals), each drawn headless and compared with its PNG in tests/window/golden. A change of how
// the ground is drawn may move a pixel by a rounding or a filter step, never change what a view shows.
//
// Run with VRN_UPDATE_GOLDEN=1 to write the pictures anew after a deliberate change of the drawing (and
// look at each before committing it); with VRN_GOLDEN_PRINT=1 each view's difference is printed. A failed
// comparison leaves the picture drawn and a map of the differing pixels in the build folder.
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "png_file.hpp"
#include "render/png_writer.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vrn::render::test {
namespace {

constexpr int width = 320, height = 180;

// A pixel differs when a channel is more than `channelTolerance` off; at most `differingShare` of a view's
// pixels may differ, and the mean channel difference stays under `meanTolerance`. The CPU driver draws
// the same picture to the byte run after run; the margins leave room for a different but equivalent way
// of filtering the same textures: the cached ground filters its texels once more, which at the closest
// view (a plot twice as many pixels as the picture's texels) moves the mean by 1.4 and no pixel by more
// than 16 of a channel.
constexpr int channelTolerance = 24;
constexpr double differingShare = 0.01;
constexpr double meanTolerance = 2.0;

struct Difference
{
    double differingShare = 0; // of the pixels
    double meanChannel = 0;    // over every colour channel of every pixel
    int largest = 0;
};

Difference compare(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& golden,
                   std::vector<uint8_t>& map)
{
    Difference d;
    map.assign(drawn.size(), 0);
    size_t differing = 0;
    uint64_t sum = 0;
    for (size_t i = 0; i + 3 < drawn.size(); i += 4) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int step = std::abs(int(drawn[i + c]) - int(golden[i + c]));
            largest = std::max(largest, step);
            sum += uint64_t(step);
        }
        d.largest = std::max(d.largest, largest);
        const bool differs = largest > channelTolerance;
        differing += differs ? 1 : 0;
        map[i + 2] = uint8_t(differs ? 255 : std::min(255, largest * 8)); // red where over, grey scale else
        map[i + 1] = map[i] = uint8_t(differs ? 0 : std::min(255, largest * 8));
        map[i + 3] = 255;
    }
    const size_t pixels = drawn.size() / 4;
    d.differingShare = double(differing) / double(pixels);
    d.meanChannel = double(sum) / double(pixels * 3);
    return d;
}

class TerrainGolden : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(snapshot, -1, -1);
        state().mapView->frozenAnimations = 1;
    }

    // Compares a view's picture with its kept one.
    void check(const std::string& name, const std::string& file, const std::vector<uint8_t>& drawn);

    // The map alone, without the interface over it (whose minimap would cover most of a small picture):
    // from the cached ground, every region the view needs drawn at once, or blending the tiles per pixel.
    std::vector<uint8_t> mapPicture(bool cached)
    {
        mapview::TerrainRenderer& terrain = state().mapView->impl->terrain;
        terrain.cached = cached;
        terrain.cache.eager = cached;
        std::vector<uint8_t> pixels = mapAlone();
        terrain.cached = true;
        terrain.cache.eager = false;
        return pixels;
    }

    mapview::MapSnapshot snapshot = island();
};

TEST_F(TerrainGolden, EveryFixedViewDrawsAsItsPicture)
{
    // The closest view gives a plot about as many pixels as the first zoom does in a full-size window.
    const FixedView views[] = {
        {"closest", 10, 8, 2, 0, 0, 1, 1},
        {"first_zoom", 12, 8, 9, 0, 0, 1, 1},
        {"far", 12, 8, 26, 0, 0, 1, 1},
        {"coast", 3, 11, 5, 0.6f, 0, 1, 1},
        {"hills_peak", 11, 9, 4, -0.7f, 0, 0, 0},
        {"borders_grid_fog", 17, 6, 7, -0.3f, 1, 1, 1},
        {"marsh_ice_snow", 9, 11, 6, 0.9f, 1, 0, 1},
    };
    const bool update = std::getenv("VRN_UPDATE_GOLDEN") != nullptr;
    const std::filesystem::path folder = VRN_GOLDEN_DIR;
    for (const FixedView& view : views) {
        SCOPED_TRACE(view.name);
        showView(view);
        const std::string file = std::string("terrain_") + view.name + ".png";
        if (update) {
            writePng(folder / file, mapPicture(false), width, height);
            continue;
        }
        for (const bool cached : {true, false}) {
            SCOPED_TRACE(cached ? "from the cached ground" : "blending the tiles per pixel");
            check(view.name, file, mapPicture(cached));
        }
    }
    EXPECT_FALSE(update) << "the pictures were written anew: look at them, then run without "
                            "VRN_UPDATE_GOLDEN";
}

void TerrainGolden::check(const std::string& name, const std::string& file, const std::vector<uint8_t>& drawn)
{
    const std::filesystem::path folder = VRN_GOLDEN_DIR;
    uint32_t goldenWidth = 0, goldenHeight = 0;
    const std::vector<uint8_t> golden = vrn::test::readPngBgra(folder / file, goldenWidth, goldenHeight);
    ASSERT_EQ(goldenWidth, uint32_t(width)) << "no picture " << (folder / file);
    ASSERT_EQ(goldenHeight, uint32_t(height));
    std::vector<uint8_t> map;
    const Difference d = compare(drawn, golden, map);
    if (std::getenv("VRN_GOLDEN_PRINT"))
        std::printf("%s: %.4f%% over, mean %.3f, largest %d\n", name.c_str(), d.differingShare * 100,
                    d.meanChannel, d.largest);
    const bool within = d.differingShare <= differingShare && d.meanChannel <= meanTolerance;
    if (!within) {
        const std::filesystem::path out = std::filesystem::path(VRN_BUILD_DIR);
        writePng(out / ("drawn_" + file), drawn, width, height);
        writePng(out / ("difference_" + file), map, width, height);
    }
    EXPECT_TRUE(within) << d.differingShare * 100 << "% of the pixels differ by more than "
                        << channelTolerance << " (at most " << differingShare * 100
                        << "%); the mean channel difference is " << d.meanChannel << " (at most "
                        << meanTolerance << "); the largest " << d.largest;
    // Each view shows ground, not the empty background.
    size_t dark = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        dark += drawn[i] + drawn[i + 1] + drawn[i + 2] < 24 ? 1 : 0;
    EXPECT_LT(dark, drawn.size() / 4 / 2);
}

} // namespace
} // namespace vrn::render::test
