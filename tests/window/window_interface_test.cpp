// The window's 2D layer over the sample island, headless on the CPU driver: the action bar's layout and the
// minimap's place, marks and the go-to path at their projected plots (by what the painter was given),
// nothing of it in the globe view, and a picture of the host's own interface probed where its panels are.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "pinned_fonts.hpp"
#include "render/png_writer.hpp"
#include "window/map_window.hpp"

#include <filesystem>

namespace vrn::render::test {
namespace {

TEST(ActionBar, RowsHoldWhatTheWidthFitsAndEachRowIsCentred)
{
    const auto wide = window::actionBarLayout(21, 1600, 900);
    ASSERT_EQ(wide.size(), 21u);
    EXPECT_EQ(wide[0][1], wide[19][1]) << "20 buttons a row";
    EXPECT_EQ(wide[20][1], 900 - 56) << "the last row ends 16 pixels above the bottom";
    EXPECT_EQ(wide[0][1], 900 - 100);
    EXPECT_FLOAT_EQ((wide[20][0] + wide[20][2]) / 2, 800) << "the lone button is centred";
    const auto narrow = window::actionBarLayout(3, 720, 600);
    EXPECT_EQ(narrow[0][0], narrow[2][0]) << "one button a row";
    EXPECT_EQ(window::actionButtonAt(narrow, narrow[1][0] + 1, narrow[1][1] + 1), 1);
    EXPECT_EQ(window::actionButtonAt(narrow, narrow[1][2], narrow[1][1] + 1), -1)
        << "right edges are outside";
}

TEST(Minimap, KeepsTheMapsProportionsAndAnEmptyMapHasNoPlace)
{
    const auto wide = window::minimapPlace(0, 0, 240, 240, 60, 20);
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, (window::PanelRect{0, 160, 240, 240})) << "a wide map keeps its height";
    EXPECT_EQ(*window::minimapPlace(0, 0, 240, 240, 10, 20), (window::PanelRect{120, 0, 240, 240}));
    EXPECT_FALSE(window::minimapPlace(0, 0, 240, 240, 0, 20));
    EXPECT_FALSE(window::minimapPlace(10, 0, 10, 240, 5, 5));
}

class WindowInterfaceTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 5, 5);
        ui().loadTheme(resolver);
    }

    window::WindowInterface& ui() { return *window->state().interface; }

    window::MapProjection projection()
    {
        const mapview::MapView::Impl& map = *window->state().mapView->impl;
        window::MapProjection p;
        const Camera& c = window->state().camera;
        const Vec3 eye = c.eye();
        const Matrix view =
            lookAt(eye, {eye[0] - c.target[0], eye[1] - c.target[1], eye[2] - c.target[2]}, {0, 0, 1});
        p.viewProj = multiply(view, perspective(c.fovY, float(width) / float(height),
                                                std::max(0.01f * c.distance, 0.01f), 20 * c.distance + 1000));
        p.width = float(width);
        p.height = float(height);
        p.target = c.target;
        p.distance = c.distance;
        p.map = &map.snapshot;
        p.groundHeight = [&map](float x, float y) { return map.groundHeight(x, y); };
        return p;
    }

    // The overlay vertices the painter holds, as drawn since the frame began.
    static bool anyVertexNear(ui::Painter& painter, const ui::Point& at, float within)
    {
        for (const auto& v : painter.vertices())
            if (std::abs(v.pos[0] - at.x) <= within && std::abs(v.pos[1] - at.y) <= within)
                return true;
        return false;
    }

    uint64_t overlayVertices(bool globeView)
    {
        GpuDevice& device = *window->state().device;
        device.trace.clear();
        device.tracing = true;
        window->state().globeView = globeView;
        window->state().render();
        device.tracing = false;
        uint64_t count = 0;
        for (const auto& entry : device.trace)
            if (entry.kind == GpuDevice::TraceEntry::Kind::Overlay)
                count += entry.count;
        return count;
    }

    static constexpr int width = 1024;
    static constexpr int height = 640;
};

TEST_F(WindowInterfaceTest, MarksLabelsAndThePathAreDrawnAtTheirProjectedPlots)
{
    ui::Painter& painter = ui().painter;
    const window::MapProjection view = projection();
    const std::vector<window::PlotMark> marks = {{4, 4, 1, 1, 0, 0, 1, false, true},
                                                 {6, 5, 2, 0, 1, 0, 1, true, false},
                                                 {7, 5, 2, 0, 1, 0, 1, true, false}};
    const std::vector<window::PlotLabel> labels = {{5, 6, "Sign", 1, 0.95f, 0.75f}};
    const std::vector<window::PathStep> path = {{3, 3, 0}, {4, 3, 1}, {5, 3, 1}, {6, 3, 2}};
    auto corner = [&](float x, float y) { return *view.projectPlot(x, y, 2); };

    painter.beginFrame();
    drawPlotMarks(painter, view, marks, labels);
    // The fill's corners, the shared side of the two outlined plots left out, the label's box.
    EXPECT_TRUE(anyVertexNear(painter, corner(4, 4), 2));
    EXPECT_TRUE(anyVertexNear(painter, corner(5, 5), 2));
    EXPECT_TRUE(anyVertexNear(painter, corner(8, 6), 3));
    EXPECT_TRUE(anyVertexNear(painter, *view.projectPlot(5.5f, 6.5f, view.map->plotSize * 0.4f), 30));
    const size_t marked = painter.vertices().size();
    drawPath(painter, view, path, true);
    const size_t reachable = painter.vertices().size() - marked;
    for (const window::PathStep& step : path)
        EXPECT_TRUE(anyVertexNear(painter, corner(float(step.x) + 0.5f, float(step.y) + 0.5f), 3)) << step.x;
    drawPath(painter, view, path, false);
    const size_t unreachable = painter.vertices().size() - marked - reachable;
    EXPECT_GT(unreachable, 0u) << "the turn markers stay";
    EXPECT_LT(unreachable, reachable) << "without lines or numbers";
    painter.endFrame();
}

TEST_F(WindowInterfaceTest, NothingOfTheMapsMarksIsDrawnInTheGlobeView)
{
    ui().setUiItems({ui::UiItem{}}); // one empty panel: no host panels either way
    const uint64_t bare = overlayVertices(false);
    ui().marks = {{4, 4, 1, 1, 0, 0, 1, false, true}};
    ui().path = {{3, 3, 0}, {4, 3, 1}};
    ui().pathMode = true;
    EXPECT_GT(overlayVertices(false), bare);
    EXPECT_EQ(overlayVertices(true), bare);
}

TEST_F(WindowInterfaceTest, TheHostsOwnInterfaceShowsStatusPlayersMinimapSelectionAndActions)
{
    mapview::MapSnapshot s = island();
    s.players.resize(3);
    s.players[0] = {{0.9f, 0.2f, 0.15f}, {1, 1, 1}, true, "Ana", "Vantor Kingdom", 120, 3, false};
    s.players[1] = {{0.2f, 0.45f, 0.95f}, {1, 1, 1}, true, "Bo", "Iron Clans", 240, 5, false};
    s.players[2] = {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, true, "", "Barbarians", 999, 2, true};
    window->update(s, 5, 5);
    window::WindowInterface& u = ui();
    // What play hands the window: the status, the selection, the action buttons and their help; the mode
    // line is play's.
    window->beginPlay();
    state().status = "Turn 12: Vantor Kingdom";
    window->setSelectionText("Warrior\nStrength 2, moves 1");
    std::vector<window::ActionButton> buttons;
    for (const char* icon :
         {"Art/Interface/Buttons/Units/Warrior.dds", "Art/Interface/Buttons/Units/Scout.dds",
          "Art/Interface/Buttons/Leaders/SampleLeader.dds", "", ""})
        buttons.push_back({icon, std::string(icon).find("Scout") == std::string::npos});
    window->setActionButtons(buttons);
    window->setActionHelp([](int index) {
        return index == 1
                   ? "<b>Fortify</b>: the unit digs in and heals, and its defence grows each turn it waits."
                   : "";
    });
    const auto bar = window::actionBarLayout(buttons.size(), width, height);
    state().render(); // the bar is laid out
    state().onMouseMove(int(bar[1][0]) + 10, int(bar[1][1]) + 10);
    const auto path = std::filesystem::path(VRN_BUILD_DIR) / "window_interface" / "host_interface.png";
    std::filesystem::create_directories(path.parent_path());
    window->state().saveScreenshot(path);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = window->state().device->readPixels(w, h);
    ASSERT_EQ(w, width);

    // The status box's dark glass at its left edge, the minimap's frame and picture, its view outline.
    const auto status = pixel(pixels, w, 12, 50);
    EXPECT_LT(status[2], 60);
    // Its two lines: the status in warm yellow, the play hint in pale blue under it.
    int warm = 0, hint = 0;
    for (int y = 13; y < 48; ++y)
        for (int x = 20; x < 300; ++x) {
            const auto p = pixel(pixels, w, x, y);
            warm += y < 30 && p[2] > 200 && p[1] > 180 && p[0] < 170;
            hint += y >= 34 && p[0] > 200 && p[1] > 190 && p[2] > 180;
        }
    EXPECT_GT(warm, 40);
    EXPECT_GT(hint, 40);
    ASSERT_TRUE(u.minimapRect);
    const auto [mx0, my0, mx1, my1] = *u.minimapRect;
    EXPECT_GE(mx0, width - 252.0f);
    EXPECT_LE(my1, height - 12.0f);
    EXPECT_EQ(u.actionRects.size(), 5u);
    // The hovered button's frame is the warm highlight; the tooltip sits above the whole bar.
    const auto frame = pixel(pixels, w, int(bar[1][0]) - 2, int(bar[1][1]) + 20);
    EXPECT_GT(frame[2], 200);
    EXPECT_GT(frame[1], 180);
    const auto tooltip = pixel(pixels, w, int(bar[1][0]) - 150, int(bar[0][1]) - 20);
    EXPECT_LT(tooltip[0], 40);
}

} // namespace
} // namespace vrn::render::test
