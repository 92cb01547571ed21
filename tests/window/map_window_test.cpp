// The map window on the CPU driver: headless frames and screenshots (pixels probed at known plots, the
// picture also left as "map_window.png" in the build folder to be looked at), the viewer's commands, the
// S command's file names, and a real window under a private X server that takes pushed key events.
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"
#include "temp_folder.hpp"
#include "virtual_display.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <cmath>
#include <fstream>

namespace vrn::render::test {
namespace {

constexpr int width = 480, height = 320;

// Draws into a picture without a display and probes single pixels by projecting map positions
// through the camera of the last frame.
class HeadlessMapWindow : public HeadlessWindowTest
{
protected:
    void SetUp() override { openWindow(width, height); }

    // The pixel over the middle of a plot, on the ground.
    std::array<int, 4> plotPixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return groundPixel(pixels, float(x) + 0.5f, float(y) + 0.5f);
    }

    // The pixel over a point of the ground given in plots.
    std::array<int, 4> groundPixel(const std::vector<uint8_t>& pixels, float x, float y)
    {
        const mapview::MapView::Impl& view = *state().mapView->impl;
        const float plotSize = view.snapshot.plotSize;
        const float wx = x * plotSize, wy = y * plotSize;
        // Takes the height of the ground at that very point. On a hill, a probe at height 0 would
        // land on a different pixel.
        const Vec3 p{wx, wy, view.groundHeight(wx, wy)};
        // The matrix the device drew with, so a frame must have been drawn with the present camera
        // before a probe. The point also has to be in view, since the result is not clamped here.
        const Matrix& m = state().device->mainViewProj;
        // The matrix is stored row by row and the point is a column with a fourth value of 1, so
        // the last entry of each row is added as it stands.
        std::array<float, 4> clip{};
        for (size_t c = 0; c < 4; ++c)
            clip[c] = p[0] * m[4 * c] + p[1] * m[4 * c + 1] + p[2] * m[4 * c + 2] + m[4 * c + 3];
        // After the division the view runs from -1 to 1. The middle, 0, lands on column 240 of
        // 480, and the next line flips y because picture rows count from the top.
        const int px = int((clip[0] / clip[3] + 1) / 2 * float(width));
        const int py = int((1 - clip[1] / clip[3]) / 2 * float(height));
        return pixel(pixels, width, px, py);
    }

    // Blue, green and red added up, 0 to 765, with alpha left out.
    static int brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }
};

TEST_F(HeadlessMapWindow, AFrameWithoutAMapClearsToTheWindowsColour)
{
    // No snapshot was given yet, and a frame must work all the same.
    state().frame(0.016f);
    EXPECT_TRUE(window->pollEvents());
    const std::vector<uint8_t> pixels = picture();
    // (0.05, 0.07, 0.1) as blue, green, red bytes.
    EXPECT_THAT(pixel(pixels, width, 0, 0), NearBgra(bgra(26, 18, 13, 255)));
    EXPECT_THAT(pixel(pixels, width, width / 2, height / 2), NearBgra(bgra(26, 18, 13, 255)));
    EXPECT_TRUE(window->terrainColors().empty());
}

TEST_F(HeadlessMapWindow, TheMapIsFramedOnceAndItsPlotsShowTheirTerrainBordersAndFog)
{
    mapview::MapSnapshot s = island();
    // With -1, -1 there is no plot to look at and the whole map is framed. Its middle is 12, 8 on
    // a map of 24 by 16 plots.
    window->update(s, -1, -1);
    ASSERT_TRUE(state().framed);
    const Camera framed = state().camera;
    EXPECT_FLOAT_EQ(framed.target[0], 12 * s.plotSize);
    EXPECT_FLOAT_EQ(framed.target[1], 8 * s.plotSize);
    // Later snapshots never move the camera.
    window->update(s, 3, 3);
    // The second update names plot 3, 3 and must still leave the distance as it was, or each new
    // turn would take the view away from the player.
    EXPECT_EQ(state().camera.distance, framed.distance);

    state().mapView->fogOfWar = 1;
    // The map alone: an empty display list item stands in for the screens, so the host's panels stay away.
    state().interface->setUiItems({ui::UiItem{}});
    const std::vector<uint8_t> pixels = picture();
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "map_window.png", pixels, width, height);
    const auto grass = plotPixel(pixels, 5, 9);
    const auto desert = plotPixel(pixels, 16, 9);
    const auto ocean = plotPixel(pixels, 1, 2);
    // The bytes are blue, green, red. The margins compare channels with each other, so lighting
    // and texture may vary without breaking the check.
    EXPECT_GT(grass[1], grass[2] + 25) << "grass is green";
    EXPECT_GT(grass[1], grass[0] + 25);
    EXPECT_GT(desert[2], desert[0] + 40) << "the desert is sand";
    EXPECT_GT(ocean[0], ocean[2] + 40) << "the sea is blue";
    // Plot (15, 6) is seen, (19, 6) was seen before and lies under the fog, (22, 7) was never seen.
    const auto seen = plotPixel(pixels, 15, 6);
    const auto fogged = plotPixel(pixels, 19, 6);
    const auto unseen = plotPixel(pixels, 22, 7);
    EXPECT_LT(brightness(fogged), brightness(seen) * 3 / 4);
    EXPECT_GT(brightness(fogged), 0);
    // Exactly black, unlike the fogged plot, which must be darker than three quarters of the seen
    // one and still show something.
    EXPECT_EQ(brightness(unseen), 0);
    // The red player's border runs along the west edge of its grassland, a thin line at this distance.
    int reddest = -255;
    // Steps of a hundredth of a plot across the edge at x = 3. The line is so thin that coarser
    // steps could miss it, so the reddest sample is kept.
    for (float x = 2.9f; x < 3.2f; x += 0.01f) {
        const auto p = groundPixel(pixels, x, 5.5f);
        reddest = std::max(reddest, p[2] - p[1]);
    }
    const auto inside = plotPixel(pixels, 4, 5);
    EXPECT_GT(inside[1], inside[2] + 25) << "green";
    // Both sides are red minus green. It is below -25 on the grass inside, so the border need not
    // be pure red, only 30 redder than that.
    EXPECT_GT(reddest, inside[2] - inside[1] + 30) << "tinted red";
    const auto terrainColours = window->terrainColors();
    ASSERT_EQ(terrainColours.size(), s.terrainArt.size());
    EXPECT_GT(terrainColours[Grass] >> 8 & 255, terrainColours[Grass] & 255) << "red in the lowest byte";
    window->lookAt(11, 7, 14);
    // The plot given to lookAt() is taken at its middle, which turns 11, 7 into 11.5, 7.5.
    EXPECT_EQ(window->describeCamera(), "camera at 11.5,7.5 (height 1), 14.0 plots away, pitch 0.91");
}

TEST_F(HeadlessMapWindow, ScreenshotsAreWrittenAsPngsAndTheSCommandNeverReplacesOne)
{
    vrn::test::TempFolder folder;
    window->update(island(), 5, 5);
    state().saveScreenshot(folder.path() / "map.png");
    std::ifstream png(folder.path() / "map.png", std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file starts with one byte that is no letter, followed by these three.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    EXPECT_EQ(window::screenshotName(2024, 1, 2, 3, 4, 5, 1), "vantorel-20240102-030405.png");
    // The first name of a second has no number. A further one in the same second gets its count
    // added, starting at 2.
    EXPECT_EQ(window::screenshotName(2024, 1, 2, 3, 4, 5, 2), "vantorel-20240102-030405-2.png");
    state().screenshotFolder = folder.path() / "shots";
    std::filesystem::create_directories(state().screenshotFolder);
    // The three presses can fall within one second and ask for the same name. Three files
    // afterwards show that none was written over.
    for (int i = 0; i < 3; ++i)
        state().onKey('S', {});
    size_t shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(state().screenshotFolder)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("vantorel-")) << entry.path();
        EXPECT_EQ(entry.path().extension(), ".png");
        ++shots;
    }
    EXPECT_EQ(shots, 3u);

    // A folder that cannot take the file: one line, no file, and the window goes on.
    state().screenshotFolder = folder.path() / "missing";
    // Started just before the key, so the captured text begins with this command's own message.
    testing::internal::CaptureStderr();
    state().onKey('S', {});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("[vrncore] screenshot ")) << err;
    // The command must not create the folder it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(state().screenshotFolder));
    EXPECT_TRUE(window->pollEvents());
    state().frame(0.016f);
}

// Without beginPlay() the plain keys are the window's commands, and no Ctrl is needed.
TEST_F(HeadlessMapWindow, TheViewersKeysRunTheAiAskForATurnSwitchLayersFrameTheMapAndQuit)
{
    window->update(island(), -1, -1);
    const float wholeMap = state().camera.distance;
    // Moves away from the full view first, so that Home has something to bring back.
    window->lookAt(3, 3, 5);
    mapview::MapView& view = *state().mapView;
    // Each row holds a key, the layer byte it switches and the value after one press. The grid and
    // the fog start off and become 1, the others start on and become 0.
    const struct
    {
        uint32_t key;
        uint8_t* layer;
        uint8_t after;
    } layers[] = {{'G', &view.grid, 1},         {'B', &view.borders, 0},  {'F', &view.features, 0},
                  {'I', &view.improvements, 0}, {'C', &view.cities, 0},   {'U', &view.units, 0},
                  {'L', &view.labels, 0},       {'V', &view.fogOfWar, 1}, {'P', &view.unitFlags, 0}};
    for (const auto& layer : layers) {
        state().onKey(layer.key, {});
        EXPECT_EQ(*layer.layer, layer.after) << char(layer.key);
    }
    state().onKey(' ', {});
    EXPECT_TRUE(state().aiRunning);
    state().onKey('N', {});
    EXPECT_TRUE(state().nextTurnRequested);
    // The Home key, which has to give exactly the distance of the first framing.
    state().onKey(0x24, {});
    EXPECT_EQ(state().camera.distance, wholeMap);
    EXPECT_TRUE(window->pollEvents());
    // Escape takes effect through the poll: pollEvents() was true just before and must be false
    // now, which ends the caller's loop.
    state().onKey(0x1B, {});
    EXPECT_FALSE(window->pollEvents());
}

TEST_F(HeadlessMapWindow, TheScreensListIsPaintedOverTheMapAndAClickIsAPressAndAReleaseOnOneItem)
{
    window::WindowInterface& ui = *state().interface;
    std::vector<ui::UiItem> items(2);
    items[0].kind = ui::UiItemKind::Panel;
    items[0].style = "PANEL_STYLE_MAIN";
    items[0].x0 = 40;
    items[0].y0 = 40;
    items[0].x1 = 240;
    items[0].y1 = 200;
    // The panel is left without takesClicks, while the button lying on it sets it. Both are hit by
    // the clicks below, and only the button may answer.
    items[0].opaque = true;
    items[1].kind = ui::UiItemKind::Button;
    items[1].style = "BUTTON_STYLE_STANDARD";
    items[1].text = "Go";
    items[1].x0 = 60;
    items[1].y0 = 60;
    items[1].x1 = 220;
    items[1].y1 = 100;
    items[1].takesClicks = true;
    // Taken before the list is set, as the picture the painted one is compared with.
    const std::vector<uint8_t> empty = picture();
    ui.setUiItems(items);
    const std::vector<uint8_t> painted = picture();
    // Both points show the same colour without the list, so the differences checked next can only
    // come from the two items.
    EXPECT_EQ(pixel(empty, width, 140, 170), pixel(empty, width, 400, 300)) << "nothing there before";
    EXPECT_NE(pixel(painted, width, 140, 170), pixel(empty, width, 140, 170)) << "the panel";
    // 140, 80 is inside the button and 140, 170 is on the panel below it. Equal colours would mean
    // that the later item was not painted over the earlier one.
    EXPECT_NE(pixel(painted, width, 140, 80), pixel(painted, width, 140, 170)) << "the button on it";
    EXPECT_EQ(pixel(painted, width, 400, 300), pixel(empty, width, 400, 300)) << "the rest of the map";
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "map_window_screens.png", painted, width, height);

    // The window's mouse reaches the list through the layer's input: a click on the button is queued for
    // the screens, a press on it released off it is none, and the panel under it takes no click.
    window->click(100, 80);
    window->click(140, 170);
    state().onMouseMove(100, 80);
    state().onMouseButton(true, true, 100, 80, {});
    // Row 150 is below the button's end at 100 and 70 pixels from the press, but still on the
    // panel.
    state().onMouseButton(false, false, 100, 150, {});
    const std::vector<window::MapWindow::UiClick> clicks = window->takeUiClicks();
    ASSERT_EQ(clicks.size(), 1u);
    // The index is the item's place in the list given to setUiItems().
    EXPECT_EQ(clicks[0].index, 1);
    EXPECT_FALSE(clicks[0].right);
    EXPECT_TRUE(window->takePlotClicks().empty()) << "the screens hid the map under the clicks";
}

// Gives each test a private X server and leaves it to the test to build the window, so its whole
// life, including its end, can be checked.
class WindowOnDisplay : public GpuTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        // Has to happen before any window is built, because SDL picks its display and driver when
        // the video part starts.
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        useCpuDriver();
    }

    // Pushes a key-down without modifiers and with no release after it. The window acts on the
    // press alone, at its next pollEvents().
    static void press(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    vrn::test::VirtualDisplay display_;
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
};

TEST_F(WindowOnDisplay, TheWindowPresentsFramesTakesPushedKeysAndClosesCleanly)
{
    {
        // The inner braces end the window's life before the last check, which looks at what its
        // destructor did.
        window::MapWindow window(resolver, 320, 200, false);
        window::MapWindow::Impl& state = window.state();
        ASSERT_NE(state.window, nullptr);
        window.update(island(), -1, -1);
        // Kept from the first framing, to be compared after lookAt() and Home.
        const float wholeMap = state.camera.distance;
        state.status = "turn 3";
        state.updateTitle();
        EXPECT_TRUE(std::string(SDL_GetWindowTitle(state.window))
                        .starts_with("vantorel  -  turn 3  -  paused (Space: run, N: next turn)"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(window.pollEvents());
            state.frame(0.016f);
        }
        // At least one submit for each of the three frames.
        EXPECT_EQ(state.device->counters().submits >= 3, true);
        press(SDLK_SPACE);
        press(SDLK_n);
        press(SDLK_g);
        EXPECT_TRUE(window.pollEvents());
        EXPECT_TRUE(state.aiRunning);
        EXPECT_TRUE(state.nextTurnRequested);
        EXPECT_EQ(state.mapView->grid, 1);
        // The pointer of the private display may rest over a plot, which the title then names.
        EXPECT_TRUE(std::string(SDL_GetWindowTitle(state.window))
                        .starts_with("vantorel  -  turn 3  -  AI playing (Space: pause)"));
        state.frame(0.016f);
        // Leaves the full view before the poll handles Home. The keys were not yet pushed, so the
        // order of the two is certain.
        window.lookAt(3, 3, 5);
        press(SDLK_HOME);
        press(SDLK_v);
        press(SDLK_b);
        EXPECT_TRUE(window.pollEvents());
        EXPECT_EQ(state.camera.distance, wholeMap) << "Home framed the whole map";
        EXPECT_EQ(state.mapView->fogOfWar, 1);
        EXPECT_EQ(state.mapView->borders, 0);
        state.frame(0.016f);
        press(SDLK_ESCAPE);
        EXPECT_FALSE(window.pollEvents());
        // Asked while the window still exists, since the device goes away with it.
        EXPECT_EQ(state.device->validationMessages(), 0u);
    }
    // SDL returns the parts that are still running, so 0 means that the video part was closed
    // along with the window.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the window shut the video subsystem down";
}

} // namespace
} // namespace vrn::render::test
