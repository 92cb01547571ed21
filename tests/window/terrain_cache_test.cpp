// The cached ground: a plot that changes what the ground shows draws the regions round it anew and the
// picture follows; a change the frame draws itself (an owner) draws no region; only the regions in sight
// are drawn, and only as finely as the camera's distance asks. Each picture from the cache is checked
// against the same view with every pixel blending the tiles itself.
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace vrn::render::test {
namespace {

constexpr int width = 320, height = 180;

class TerrainCacheOnWindow : public HeadlessWindowTest
{
protected:
    void open()
    {
        openWindow(width, height);
        window->update(snapshot, -1, -1);
        state().mapView->frozenAnimations = 1;
        state().mapView->fogOfWar = 1;
        terrain().cache.eager = true;
    }

    mapview::TerrainRenderer& terrain() { return state().mapView->impl->terrain; }

    std::vector<uint8_t> mapPicture(bool cached)
    {
        terrain().cached = cached;
        std::vector<uint8_t> pixels = mapAlone();
        terrain().cached = true;
        terrain().cache.eager = true;
        return pixels;
    }

    // The mean colour of the 5x5 pixels round point (x + fx, y + fy) of plot (x, y) on the ground.
    std::array<double, 3> plotColour(const std::vector<uint8_t>& pixels, int x, int y, float fx = 0.5f,
                                     float fy = 0.5f)
    {
        const float P = snapshot.plotSize;
        const float wx = (float(x) + fx) * P, wy = (float(y) + fy) * P;
        const auto spot = pictureSpot(state().device->mainViewProj,
                                      {wx, wy, state().mapView->impl->groundHeight(wx, wy)}, width, height);
        EXPECT_TRUE(spot.has_value()) << "plot " << x << "," << y << " is in the picture";
        std::array<double, 3> sum{};
        if (!spot)
            return sum;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const auto p = pixel(pixels, width, std::clamp((*spot)[0] + dx, 0, width - 1),
                                     std::clamp((*spot)[1] + dy, 0, height - 1));
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += p[c] / 25.0;
            }
        return sum;
    }

    static double largestStep(const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    }

    mapview::MapSnapshot snapshot = island();
};

TEST_F(TerrainCacheOnWindow, APlotThatChangesWhatTheGroundShowsIsDrawnAnewWhereItShows)
{
    open();
    window->lookAt(11, 8, 10);
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_cache_island.png", mapPicture(true), width,
             height);
    auto plot = [&](int x, int y) -> mapview::MapSnapshot::Plot& {
        return snapshot.plots[size_t(y * snapshot.width + x)];
    };
    const struct
    {
        const char* name;
        int x, y;
        float fx; // where in the plot the change shows
        std::function<void()> change;
        bool drawsRegions;
    } changes[] = {
        {"grassland turned desert", 5, 8, 0.5f, [&] { plot(5, 8).terrain = Desert; }, true},
        {"hills raised", 13, 6, 0.5f, [&] { plot(13, 6).hills = true; }, true},
        {"ice laid", 9, 11, 0.5f, [&] { plot(9, 11).feature = 1; }, true},
        {"land out of sight", 15, 9, 0.5f, [&] { plot(15, 9).visible = false; }, true},
        {"land never seen", 12, 7, 0.5f, [&] { plot(12, 7).visible = plot(12, 7).revealed = false; }, true},
        {"land seen again", 12, 7, 0.5f, [&] { plot(12, 7).visible = plot(12, 7).revealed = true; }, true},
        {"a plot changes hands", 8, 5, 0.03f, [&] { plot(8, 5).owner = 1; }, false},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const std::vector<uint8_t> before = mapPicture(true);
        change.change();
        window->update(snapshot, -1, -1);
        const uint64_t drawnBefore = terrain().cache.regionLevelsDrawn;
        const std::vector<uint8_t> cached = mapPicture(true);
        const uint64_t drawn = terrain().cache.regionLevelsDrawn - drawnBefore;
        const std::vector<uint8_t> blended = mapPicture(false);
        const auto was = plotColour(before, change.x, change.y, change.fx);
        const auto now = plotColour(cached, change.x, change.y, change.fx);
        EXPECT_GT(largestStep(was, now), 12) << "the plot looks as before";
        EXPECT_LT(largestStep(now, plotColour(blended, change.x, change.y, change.fx)), 6)
            << "the cached ground is not the ground blended anew";
        if (change.drawsRegions) {
            // The regions round one plot, each at the levels it was drawn at: never the whole map again.
            EXPECT_GT(drawn, 0u);
            EXPECT_LE(drawn, 4u * terrain().cache.levels);
        } else {
            EXPECT_EQ(drawn, 0u) << "borders are drawn by the frame";
        }
    }
    EXPECT_EQ(state().device->validationMessages(), 0u);
}

TEST_F(TerrainCacheOnWindow, RegionsAreDrawnWhileTheCameraMovesAndTheOthersBlendTheirTiles)
{
    open();
    mapview::TerrainCache& cache = terrain().cache;
    cache.eager = false;
    auto frame = [&] { return mapAlone(); };
    auto count = [&](mapview::TerrainCache::RegionState s) {
        return std::count(cache.states.begin(), cache.states.end(), s);
    };
    // A still picture (a screenshot's) blends every tile itself.
    window->lookAt(11, 8, 10);
    frame();
    frame();
    EXPECT_EQ(cache.regionLevelsDrawn, 0u);
    EXPECT_EQ(count(mapview::TerrainCache::Cached), 0);
    EXPECT_GT(count(mapview::TerrainCache::Blended), 0);

    // Panning draws a few regions a frame (here one: the window is small) until all in sight read them.
    bool mixed = false;
    for (int step = 0; step < 40 && count(mapview::TerrainCache::Blended) > 0; ++step) {
        state().camera.target[0] += 0.02f * snapshot.plotSize;
        const uint64_t before = cache.regionLevelsDrawn;
        const std::vector<uint8_t> moving = frame();
        EXPECT_LE(cache.regionLevelsDrawn - before, cache.levels);
        if (count(mapview::TerrainCache::Cached) > 0 && count(mapview::TerrainCache::Blended) > 0 && !mixed) {
            // Regions of both kinds make one whole picture.
            mixed = true;
            const std::vector<uint8_t> blended = mapPicture(false);
            cache.eager = false;
            size_t over = 0;
            for (size_t i = 0; i < moving.size(); i += 4)
                over += std::max({std::abs(moving[i] - blended[i]), std::abs(moving[i + 1] - blended[i + 1]),
                                  std::abs(moving[i + 2] - blended[i + 2])}) > 24
                            ? 1
                            : 0;
            EXPECT_LT(over, moving.size() / 4 / 100);
            writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_cache_mixed.png", moving, width, height);
        }
    }
    EXPECT_TRUE(mixed);
    EXPECT_EQ(count(mapview::TerrainCache::Blended), 0) << "the regions in sight were never all drawn";
    EXPECT_EQ(state().device->validationMessages(), 0u);
}

TEST_F(TerrainCacheOnWindow, OnlyTheRegionsInSightAreDrawnAndNoFinerThanTheyShow)
{
    // A wide sea with an island in its middle.
    snapshot.width = 64;
    snapshot.height = 48;
    snapshot.plots.assign(size_t(snapshot.width * snapshot.height), {});
    for (int y = 0; y < snapshot.height; ++y)
        for (int x = 0; x < snapshot.width; ++x) {
            mapview::MapSnapshot::Plot& p = snapshot.plots[size_t(y * snapshot.width + x)];
            const bool land = std::abs(x - 32) < 6 && std::abs(y - 24) < 4;
            p.terrain = land ? Grass : Ocean;
            p.water = !land;
            p.revealed = p.visible = true;
        }
    open();
    const mapview::TerrainCache& cache = terrain().cache;
    auto finest = [&](int rx, int ry) { return int(cache.finest()[size_t(ry * cache.regionsX + rx)]); };

    window->lookAt(32, 24, 3);
    const std::vector<uint8_t> close = mapPicture(true);
    ASSERT_EQ(cache.regionsX, 8);
    ASSERT_EQ(cache.regionsY, 6);
    EXPECT_EQ(finest(4, 3), 0) << "the region under the camera, at its first level";
    EXPECT_EQ(finest(0, 0), int(cache.levels)) << "a corner far out of sight";
    EXPECT_EQ(finest(7, 5), int(cache.levels));
    const uint64_t closeDrawn = cache.regionLevelsDrawn;
    const std::vector<uint8_t> drawnClose = cache.finest();
    EXPECT_LT(closeDrawn, uint64_t(cache.levels) * 48 / 2);

    // The whole map from far away: every region drawn, those the close view left out not at the first level.
    state().showWholeMap();
    const std::vector<uint8_t> far = mapPicture(true);
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_cache_far.png", far, width, height);
    for (int ry = 0; ry < cache.regionsY; ++ry)
        for (int rx = 0; rx < cache.regionsX; ++rx) {
            EXPECT_LT(finest(rx, ry), int(cache.levels)) << rx << "," << ry;
            if (drawnClose[size_t(ry * cache.regionsX + rx)] == cache.levels) {
                EXPECT_GT(finest(rx, ry), 0) << rx << "," << ry;
            }
        }
    const std::vector<uint8_t> blended = mapPicture(false);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 24}, {5, 5}, {60, 44}, {29, 22}})
        EXPECT_LT(largestStep(plotColour(far, x, y), plotColour(blended, x, y)), 6) << x << "," << y;

    // Back close: nothing new is drawn where the regions are drawn finely enough already.
    window->lookAt(32, 24, 3);
    const uint64_t before = cache.regionLevelsDrawn;
    EXPECT_TRUE(mapPicture(true) == close);
    EXPECT_EQ(cache.regionLevelsDrawn, before);
    EXPECT_EQ(state().device->validationMessages(), 0u);
}

} // namespace
} // namespace vrn::render::test
