// What the play loop hands the window, headless on the CPU driver over the sample island: the action bar
// and its help (never asked of a busy game core), the marks, signs, path and selection text drawn in play
// mode (the picture is left as "play_panels.png" in the build folder to be looked at), the cursor read
// through the resolver and stepped through its animation, and the cursor a real window shows.
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"
#include "virtual_display.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>

namespace vrn::render::test {
namespace {

// The fixture opens its window at this size, and the bar layout, the picture and the pixel lookup
// below all use it, so they must agree.
constexpr int width = 960, height = 640;

TEST(WindowCursorSteps, AnAnimatedCursorStepsOnByItsDurationsAndWrapsAndAStaticOneStays)
{
    assets::CursorImages animated;
    animated.frames.resize(2, assets::CursorFrame{1, 1, 0, 0, {0, 0, 0, 255}});
    // Each step names a frame and its length in milliseconds. Steps 0 and 2 share frame 0, so the
    // checks below compare the step index, not the frame.
    animated.steps = {{0, 100}, {1, 200}, {0, 0}};
    // The seconds are added one after another to the same cursor, and time left over carries into
    // the next step. 50 ms stays in step 0, 60 more make 110, which is 10 ms into step 1; 150 and
    // 45 more make 205, which is 5 ms into step 2. From 5 ms into step 0, 300 more make 305, which
    // passes 100 and 200 and lands 5 ms into step 2.
    const struct
    {
        double seconds;
        size_t step;
    } advances[] = {
        {0.05, 0}, {0.06, 1}, {0.15, 1}, {0.045, 2}, // the second step ends after its 0.2 s
        {0.0, 2},  {0.01, 0},                        // a step of no length still shows for 10 ms
        {0.30, 2},                                   // one long frame crosses two steps
    };
    window::WindowCursor cursor;
    cursor.show(animated, false);
    for (const auto& a : advances) {
        cursor.advance(a.seconds);
        EXPECT_EQ(cursor.step(), a.step) << "after " << a.seconds;
    }
    assets::CursorImages still;
    still.frames = animated.frames;
    still.steps = {{0, 0}};
    cursor.show(still, false);
    // Five seconds would run through many steps if a single step of no length were timed like the
    // animated ones.
    cursor.advance(5);
    EXPECT_EQ(cursor.step(), 0u);
    cursor.show(assets::CursorImages{}, false);
    EXPECT_FALSE(cursor.images()) << "no frames: the default cursor";
}

class PlayPanelsOnDevice : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 6, 6);
        window->beginPlay();
        // The callback records each request in order, repeats included, so a test can tell a fresh
        // question from a remembered answer.
        window->setActionHelp([this](int button) {
            asked.push_back(button);
            return "<b>Fortify</b>: the unit digs in.";
        });
    }

    // Finds the button with the same layout function for the current list, then points 8 pixels in
    // from its corner. The list must be set first and the index lie within it. This only moves the
    // mouse; the help is asked for by the next picture().
    void hoverButton(size_t index)
    {
        const auto bar = window::actionBarLayout(state().actionButtons.size(), width, height);
        state().onMouseMove(int32_t(bar[index][0]) + 8, int32_t(bar[index][1]) + 8);
    }

    // Two lists from here differ at most in the last button's enabled flag, the smallest change
    // that can make a list count as new.
    static std::vector<window::ActionButton> buttons(bool lastEnabled)
    {
        return {{"Art/Interface/Buttons/Units/Warrior.dds", true},
                {"Art/Interface/Buttons/Units/Scout.dds", true},
                {"", lastEnabled}};
    }

    std::vector<int> asked;
};

TEST_F(PlayPanelsOnDevice, TheActionBarAsksForItsHelpOnceABusyGameCoreIsDoneAndANewListForgetsTheHover)
{
    window->setActionButtons(buttons(true));
    picture(); // lays the bar out
    ASSERT_EQ(state().actionRects.size(), 3u);
    hoverButton(1);
    picture();
    EXPECT_EQ(asked, std::vector<int>{1});
    picture();
    EXPECT_EQ(asked, std::vector<int>{1}) << "asked once while the pointer stays";

    // Busy is set before the pointer moves, so the new hover finds the game core already working.
    state().busy = true;
    hoverButton(0);
    picture();
    EXPECT_EQ(asked, std::vector<int>{1}) << "nothing is asked while a job runs";
    state().busy = false;
    // The mouse has not moved since, so the question held back during the job must be asked by
    // this picture alone.
    picture();
    EXPECT_EQ(asked, (std::vector<int>{1, 0}));

    window->setActionButtons(buttons(true));
    picture();
    EXPECT_EQ(asked, (std::vector<int>{1, 0})) << "the same list keeps its hovered button";
    // Button 0 is under the pointer and is itself unchanged, yet its help is asked for again
    // because the list as a whole differs.
    window->setActionButtons(buttons(false));
    picture();
    EXPECT_EQ(asked, (std::vector<int>{1, 0, 0})) << "a changed list asks again";
    EXPECT_EQ(state().interface->actionTooltip, L"<b>Fortify</b>: the unit digs in.");
}

TEST_F(PlayPanelsOnDevice, MarksSignsThePathAndTheSelectionAreDrawnInPlayMode)
{
    window::MapWindow::GlobeLayers layers;
    layers.plots.push_back({5, 6, 2, {1.0f, 0.0f, 0.0f, 0.9f}, 0, 0});    // a filled mark
    layers.plots.push_back({7, 6, 1000, {0.0f, 0.0f, 1.0f, 0.9f}, 0, 1}); // a globe colour
    layers.signs.push_back({6, 4, "Harbour", {1.0f, 0.95f, 0.75f, 0.0f}});
    window->setGlobeLayers(std::move(layers));
    window->setPath({{6, 6, 0}, {6, 7, 0}, {6, 8, 1}}, true);
    window->setSelectionText("Warrior\nStrength 2");
    window->setActionButtons(buttons(true));
    // The picture comes before the lookups: they read its pixels and the view matrix the frame was
    // drawn with.
    const std::vector<uint8_t> pixels = picture();
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "play_panels.png", pixels, width, height);

    const window::MapWindow::Impl& w = state();
    // Turns a point in plot units into a pixel: scaled to world units, set on the ground,
    // multiplied by the matrix row by row and divided by w. The range -1 to 1 then becomes pixels,
    // with y turned over because rows count downwards: x 0 gives column 480, y 0.5 gives row 160.
    const auto at = [&](float x, float y) {
        const mapview::MapView::Impl& view = *w.mapView->impl;
        const float s = view.snapshot.plotSize;
        const Matrix& m = w.device->mainViewProj;
        const float wx = x * s, wy = y * s, wz = view.groundHeight(wx, wy);
        std::array<float, 4> clip{};
        for (size_t c = 0; c < 4; ++c)
            clip[c] = wx * m[4 * c] + wy * m[4 * c + 1] + wz * m[4 * c + 2] + m[4 * c + 3];
        return pixel(pixels, width, int((clip[0] / clip[3] + 1) / 2 * float(width)),
                     int((1 - clip[1] / clip[3]) / 2 * float(height)));
    };
    // The halves aim at plot centres, so (5.5, 6.5) is the middle of marked plot (5, 6). Pixels
    // are in BGRA order: index 2 is red and index 0 blue.
    const auto red = at(5.5f, 6.5f), blue = at(7.5f, 6.5f), plain = at(3.5f, 7.5f);
    EXPECT_GT(red[2], red[1] + 80) << "the mark fills its plot red";
    EXPECT_GT(blue[0], blue[1] + 60) << "the globe colour fills its plot blue";
    EXPECT_GT(plain[1], plain[2]) << "an unmarked plot keeps its grass";
    EXPECT_EQ(w.interface->labels.size(), 1u);
    EXPECT_EQ(w.interface->path.size(), 3u);
    EXPECT_EQ(w.interface->selectionText, L"Warrior\nStrength 2");
    EXPECT_EQ(w.interface->actionRects.size(), 3u);
}

TEST_F(PlayPanelsOnDevice, TheCursorIsReadThroughTheResolverAndAnythingElseGivesTheDefault)
{
    window->setCursor(resolver.resolve("Art/Interface/Cursors/GoTo.cur"));
    const auto& images = state().cursor.images();
    // These two stop the test before an absent image or an empty frame list is read.
    ASSERT_TRUE(images);
    ASSERT_FALSE(images->frames.empty());
    const assets::CursorFrame& frame = images->frames.front();
    // The go-to arrow is green: somewhere in it a pixel is mostly green and opaque.
    bool green = false;
    // Green must exceed red by more than 80 in a nearly opaque pixel, so a yellow one does not
    // count. The sum is done in int and cannot wrap at 255.
    for (size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
        green |= frame.pixels[i + 3] > 200 && frame.pixels[i + 1] > frame.pixels[i + 2] + 80;
    EXPECT_TRUE(green);
    // A cursor is showing at this point, so the check also proves that a file of another kind
    // clears the old one.
    window->setCursor(resolver.resolve("Art/Interface/Buttons/Units/Warrior.dds"));
    EXPECT_FALSE(state().cursor.images()) << "a picture that is no cursor";
    window->setCursor(std::nullopt);
    EXPECT_FALSE(state().cursor.images());
}

TEST(CursorOnDisplayOnDevice, AWindowShowsTheCursorAsASystemCursorAndGoesBackToTheDefault)
{
    // Declared first so that it is destroyed last, after the window that is shown on it.
    vrn::test::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    // Both variables must be set before the window is made, since SDL picks its video driver and
    // display when its video part starts.
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    useCpuDriver();
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    {
        // The inner block closes the window while the resolver and the display still exist.
        window::MapWindow window(resolver, 320, 200, false);
        ASSERT_NE(window.state().window, nullptr);
        window.setCursor(resolver.resolve("Art/Interface/Cursors/Attack.cur"));
        EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
        // A frame is run with the custom cursor in place before it is taken away again.
        window.state().frame(0.016f);
        window.setCursor(std::nullopt);
        EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    }
}

} // namespace
} // namespace vrn::render::test
