// A frame whose terrain would come out as the last frame's copies that picture back instead of drawing it
// again. On a table of fixed views of the sample game's art the copied picture is the one drawn anew, to
// the pixel (the tolerance is zero: the same draws made the copy); a change of the camera, of the plots
// the ground shows, of a switch or of the window's size draws anew.
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"

#include <filesystem>
#include <string>

namespace vrn::render::test {
namespace {

constexpr int width = 480, height = 320;

class TerrainReuse : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(snapshot, -1, -1);
        state().mapView->frozenAnimations = 1;
    }

    mapview::TerrainRenderer& terrain() { return state().mapView->impl->terrain; }

    // The picture with its terrain drawn, whatever the last frame drew.
    std::vector<uint8_t> drawnAnew()
    {
        terrain().reuse = false;
        std::vector<uint8_t> pixels = picture();
        terrain().reuse = true;
        return pixels;
    }

    // The picture, and whether its terrain was the last frame's.
    std::pair<std::vector<uint8_t>, bool> drawn()
    {
        const uint64_t before = terrain().reusedFrames;
        std::vector<uint8_t> pixels = picture();
        return {std::move(pixels), terrain().reusedFrames != before};
    }

    mapview::MapSnapshot snapshot = island();
};

TEST_F(TerrainReuse, TheCopiedTerrainIsTheTerrainDrawnAnewInEveryView)
{
    const FixedView views[] = {
        {"the island from the south", 12, 8, 14, 0, 0, 1, 1},
        {"close over the hills, grid on", 10, 8, 4, 0, 1, 1, 0},
        {"the snow and ice, turned", 14, 12, 6, 0.8f, 0, 0, 1},
        {"the owners' borders, far", 5, 6, 24, -0.5f, 0, 1, 1},
    };
    for (const FixedView& view : views) {
        SCOPED_TRACE(view.name);
        showView(view);
        const std::vector<uint8_t> anew = drawnAnew();
        const auto [first, firstReused] = drawn();
        const auto [second, secondReused] = drawn();
        EXPECT_FALSE(firstReused) << "the view changed";
        EXPECT_TRUE(secondReused);
        EXPECT_TRUE(first == anew);
        EXPECT_TRUE(second == anew) << "the copy differs from the terrain drawn anew";
        const std::string file = "terrain_reuse_" + std::to_string(&view - views) + ".png";
        writePng(std::filesystem::path(VRN_BUILD_DIR) / file, second, width, height);
    }
}

TEST_F(TerrainReuse, ChangesOfWhatTheGroundShowsDrawItAnew)
{
    window->lookAt(12, 8, 14);
    drawn();
    ASSERT_TRUE(drawn().second);

    // An update that changes no plot keeps the copy.
    window->update(snapshot, -1, -1);
    EXPECT_TRUE(drawn().second);

    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a plot changes hands", [&] { snapshot.plots[size_t(6 * snapshot.width + 10)].owner = 1; }},
        {"land is revealed", [&] { snapshot.plots[size_t(7 * snapshot.width + 21)].revealed = true; }},
        {"a plot is iced", [&] { snapshot.plots[size_t(11 * snapshot.width + 9)].feature = 1; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.change();
        window->update(snapshot, -1, -1);
        const auto [changed, reused] = drawn();
        EXPECT_FALSE(reused);
        EXPECT_TRUE(changed == drawnAnew());
        EXPECT_TRUE(drawn().second) << "and the new terrain is kept";
    }

    state().camera.target[0] += 10;
    EXPECT_FALSE(drawn().second) << "the camera moved";
    state().mapView->grid = 1;
    EXPECT_FALSE(drawn().second) << "the grid was switched on";
    state().device->resize(400, 300);
    EXPECT_FALSE(drawn().second) << "the window's size changed";
    EXPECT_TRUE(drawn().second);
    EXPECT_EQ(state().device->validationMessages(), 0u);
}

} // namespace
} // namespace vrn::render::test
