// The game's overlays over the map as the play loop hands them to the window, headless on the CPU driver:
// each switch on alone shows its marks where they belong (the yields on their plot, a resource's button
// above its plot, a stack's icon on its owner's colour) and nothing of the others; the grid and the bare map
// switch the map view only when they change.
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"

#include <filesystem>

namespace vrn::render::test {
namespace {

class GameOverlaysTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        mapview::MapSnapshot s = island();
        auto plot = [&s](int x, int y) -> mapview::MapSnapshot::Plot& {
            return s.plots[size_t(y * s.width + x)];
        };
        plot(yieldsAt[0], yieldsAt[1]).yields = {3, 0, 0};
        s.bonusButtons = {"Art/Interface/Buttons/Bonuses/Fish.dds"};
        plot(bonusAt[0], bonusAt[1]).bonus = 0;
        mapview::MapSnapshot::UnitStack stack;
        stack.x = stackAt[0];
        stack.y = stackAt[1];
        stack.owner = stack.visualOwner = 0;
        stack.button = "Art/Interface/Buttons/Units/Warrior.dds";
        s.unitStacks.push_back(stack);
        window->update(s, 8, 7);
        window->lookAt(8, 7, 8);
        ASSERT_TRUE(state().interface->loadTheme(resolver));
        window->beginPlay();
        // A plain symbol stands in for the game font's picture: the yield colour is what is probed.
        window->setYieldSymbols({"#", "#", "#"});
    }

    // Where a point of a plot (in plots, lifted in world units) lands on the picture the last frame drew.
    std::array<int, 2> spot(float px, float py, float lift)
    {
        const mapview::MapView::Impl& map = *state().mapView->impl;
        const float size = map.snapshot.plotSize;
        const auto at =
            pictureSpot(state().device->mainViewProj,
                        {px * size, py * size, map.groundHeight(px * size, py * size) + lift}, width, height);
        EXPECT_TRUE(at);
        return at.value_or(std::array<int, 2>{0, 0});
    }

    // Pixels within `radius` of the spot that pass the test.
    int countNear(const std::vector<uint8_t>& pixels, std::array<int, 2> at, int radius,
                  const std::function<bool(std::array<int, 4>)>& test)
    {
        int count = 0;
        for (int y = std::max(0, at[1] - radius); y <= std::min(height - 1, at[1] + radius); ++y)
            for (int x = std::max(0, at[0] - radius); x <= std::min(width - 1, at[0] + radius); ++x)
                count += test(pixel(pixels, width, x, y));
        return count;
    }

    static bool foodGreen(std::array<int, 4> p) { return p[1] > 180 && p[2] < 170 && p[0] < 130; }
    static bool fishBlue(std::array<int, 4> p) { return p[0] > 150 && p[0] > p[2] + 60; }
    static bool ownerRed(std::array<int, 4> p) { return p[2] > 180 && p[1] < 60 && p[0] < 60; }

    static constexpr int width = 800;
    static constexpr int height = 500;
    static constexpr std::array<int, 2> yieldsAt{7, 6};
    static constexpr std::array<int, 2> bonusAt{10, 7};
    static constexpr std::array<int, 2> stackAt{8, 8};
};

TEST_F(GameOverlaysTest, EachSwitchShowsItsOwnMarksWhereTheyBelong)
{
    const float plotSize = state().mapView->impl->snapshot.plotSize;
    picture();
    const auto yields = spot(float(yieldsAt[0]) + 0.5f, float(yieldsAt[1]) + 0.5f, 0);
    // A resource's button sits 18 size units above its plot's centre; a stack's icon half a plot up.
    auto bonus = spot(float(bonusAt[0]) + 0.5f, float(bonusAt[1]) + 0.5f, 0);
    const auto stack = spot(float(stackAt[0]) + 0.5f, float(stackAt[1]) + 0.5f, plotSize * 0.5f);

    struct Case
    {
        const char* name;
        window::MapWindow::GameOverlays overlays;
        bool yields, resources, unitIcons;
    };
    const Case cases[] = {
        {"nothing on", {}, false, false, false},
        {"yields", {true, false, false, false, false}, true, false, false},
        {"resources", {false, true, false, false, false}, false, true, false},
        {"unit icons", {false, false, true, false, false}, false, false, true},
    };
    const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "window_interface";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setGameOverlays(c.overlays);
        state().saveScreenshot(folder / (std::string("overlays_") + c.name + ".png"));
        const std::vector<uint8_t> pixels = picture();
        const float s = std::clamp(12 * plotSize / state().camera.distance, 0.6f, 1.4f);
        const std::array<int, 2> button{bonus[0], bonus[1] - int(18 * s)};
        EXPECT_EQ(countNear(pixels, yields, 12, foodGreen) > 8, c.yields) << "three food symbols";
        EXPECT_EQ(countNear(pixels, button, 8, fishBlue) > 60, c.resources) << "the fish's button";
        EXPECT_EQ(countNear(pixels, stack, int(12 * s) + 2, ownerRed) > 150, c.unitIcons)
            << "the icon's backdrop in the owner's red, more of it than the unit's flag";
    }
}

TEST_F(GameOverlaysTest, TheGridAndTheBareMapSwitchTheMapViewOnlyWhenTheyChange)
{
    mapview::MapView& view = *state().mapView;
    window->setGameOverlays({false, false, false, false, true});
    EXPECT_TRUE(view.grid);
    // The window's own key switched the grid off: the same switches again leave it so.
    view.grid = false;
    window->setGameOverlays({false, false, false, false, true});
    EXPECT_FALSE(view.grid);
    window->setGameOverlays({false, false, false, true, true});
    EXPECT_FALSE(view.units);
    EXPECT_FALSE(view.improvements);
    window->setGameOverlays({false, false, false, false, true});
    EXPECT_TRUE(view.units);
    EXPECT_TRUE(view.improvements);
}

} // namespace
} // namespace vrn::render::test
