// The map window's keys and mouse, headless with a test's input state: what play mode queues for the game
// and what stays a window command, the popup dialog's keys and clicks, the click rule, drags, the wheel,
// the minimap, the globe view and the go-to target; and a real window under a private X server that takes
// pushed SDL events.
#include "fake_input.hpp"
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "virtual_display.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <string>

namespace vrn::render::test {
namespace {

using vrn::test::FakeInput;

// The mouse positions in the tests are pixels of this picture, so a smaller size could push points
// such as 436, 274 out of view and change what the picks hit.
constexpr int width = 480, height = 320;

// Stands in for the popup dialog and only records what it is told, so a test can read afterwards
// which keys, clicks and wheel turns the window passed on. The window gets a bare pointer to it
// and does not own it.
class FakePopup final : public window::PopupInput
{
public:
    bool shown() const override { return visible; }
    // Half-open on both axes: 100, 100 is inside, 300 and 200 are outside. It is static and no
    // part of the interface, and only wheel() asks it.
    static bool contains(int x, int y) { return x >= 100 && x < 300 && y >= 100 && y < 200; }
    void typeChar(char16_t unit) override { typed += unit; }
    void key(uint32_t virtualKey) override { keys.push_back(virtualKey); }
    void hover(int x, int y) override { hovered = {x, y}; }
    void click(int x, int y) override { clicks.push_back({x, y}); }
    // The result says whether the popup used the wheel. False outside the rectangle leaves the
    // turn to whoever comes next.
    bool wheel(int x, int y, int delta) override
    {
        if (!contains(x, y))
            return false;
        // One notch is 120 and scrolls 108 units. The conversion to float comes before the
        // division, so half a notch of 60 gives 54 and not 0.
        scrolled += float(delta) / 120 * 108;
        return true;
    }

    bool visible = true;
    std::u16string typed;
    std::vector<uint32_t> keys;
    std::pair<int, int> hovered{-1, -1};
    std::vector<std::pair<int, int>> clicks;
    float scrolled = 0;
};

// One item covering the top 40 pixels.
class FakeScreens final : public window::ScreenInput
{
public:
    bool empty() const override { return false; }
    bool covers(int, int y) const override { return y < 40; }
    int itemAt(int, int y) const override { return y < 40 ? 0 : -1; }
    bool enabled(int index) const override { return index == 0; }
    void mouseAt(int x, int y) override { mouse = {x, y}; }
    void press(int index, bool right) override
    {
        pressed = index;
        pressedWithRight = right;
    }
    // Taking the press resets it to -1, so one press is handed out once. The right-button flag is
    // left alone, which keeps pressedRight() readable after the take.
    int takePressed() override { return std::exchange(pressed, -1); }
    bool pressedRight() const override { return pressedWithRight; }

    std::pair<int, int> mouse{-1, -1};
    int pressed = -1;
    bool pressedWithRight = false;
};

// A headless window over the sample island, with the input calls made directly on the window's
// state. The tests start in view mode, and those that need the game's queues call beginPlay()
// first.
class MapInput : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 12, 8);
        // Comes after the update because a first snapshot can place the camera itself. The tests
        // then start from one known view, 10 plots away from plot 12, 8.
        window->lookAt(12, 8, 10);
    }

    // Asks the window's own picking for the expected plot, so the tests check which pixel a click
    // is taken from and need no plot numbers worked out by hand. It depends on the camera at the
    // moment of the call.
    std::pair<int32_t, int32_t> plotUnder(int x, int y) { return window::unpackPlot(state().plotAt(x, y)); }

    // Keys and buttons carry the modifiers held at their own event.
    void key(uint32_t virtualKey) { state().onKey(virtualKey, held); }
    void press(bool left, int x, int y) { state().onMouseButton(left, true, x, y, held); }
    // Passes false for the button whichever one was pressed. The left clicks below still come out
    // as left, because the kind of click is fixed by the press.
    void release(int x, int y) { state().onMouseButton(false, false, x, y, held); }

    // Brace lists for this start with shift and then ctrl, so {false, true, false} is Ctrl alone.
    // The value stays until a test changes it.
    window::Modifiers held;

    FakeInput input;
    // Must be declared after the input it refers to: it is then built on a finished object and
    // destroyed before that object goes away.
    window::ScopedInputState useInput{input};
};

TEST_F(MapInput, InPlayModeKeysAreQueuedForTheGameAndOnlyCtrlCommandsStayWithTheWindow)
{
    window->beginPlay();
    // Play mode turns the fog on by itself, while the viewer starts with it off.
    EXPECT_EQ(state().mapView->fogOfWar, 1);
    key('G');
    held.shift = true;
    key('A');
    key(16); // Shift alone
    held = {false, true, false};
    key('G'); // Ctrl+G: the grid
    key(17);
    held = {true, true, false};
    key('N'); // Ctrl+Shift+N is no command: the game's
    held = {};
    key(0x1B);
    key(' ');
    EXPECT_EQ(state().mapView->grid, 1);
    EXPECT_TRUE(state().running) << "Esc is the game's in play mode";
    // In the viewer a plain Space starts the AI. Here it must end up in the queue as 32 and start
    // nothing.
    EXPECT_FALSE(state().aiRunning);
    // The entries keep the order of the presses and each its own modifiers. Shift (16) and Ctrl
    // (17) pressed alone are missing, and so is Ctrl+G, which the window used for the grid.
    EXPECT_EQ(window->takeKeys(), (std::vector<window::KeyPress>{{71, false, false, false},
                                                                 {65, true, false, false},
                                                                 {78, true, true, false},
                                                                 {27, false, false, false},
                                                                 {32, false, false, false}}));
    EXPECT_TRUE(window->takeKeys().empty()) << "taken once";
}

TEST_F(MapInput, AShownPopupTakesTheKeysUnlessCtrlIsHeldAndBackspaceIsTypedToo)
{
    FakePopup popup;
    state().popup = &popup;
    window->beginPlay();
    // Backspace reaches the popup twice, as the typed character 8 and as a key. Enter on the next
    // line arrives as a key only, so the typed text ends up holding just the backspace.
    key(8);
    key(13);
    held.ctrl = true;
    key('P');
    EXPECT_EQ(popup.typed, u"\b");
    EXPECT_EQ(popup.keys, (std::vector<uint32_t>{8, 13}));
    EXPECT_EQ(state().mapView->unitFlags, 0) << "Ctrl+P still toggles the unit flags";
    EXPECT_TRUE(window->takeKeys().empty());
    // The window outlives this local popup, so the pointer has to be cleared before the popup goes
    // out of scope.
    state().popup = nullptr;
}

TEST_F(MapInput, ALeftClickSelectsOnlyWithinFivePixelsAndARightDragLeadsAPathToItsRelease)
{
    window->beginPlay();
    // The distance is the sum of both axes and must stay below 5: 204 - 200 = 4 with no vertical
    // move is a click, and it is reported for the plot under the release.
    press(true, 200, 150);
    release(204, 150);
    press(true, 200, 150);
    release(203, 152); // 3 + 2 = 5: a drag
    const auto [x, y] = plotUnder(204, 150);
    EXPECT_EQ(window->takePlotClicks(),
              (std::vector<window::PlotClick>{{x, y, false, false, false, false, false}}));

    press(false, 200, 150);
    EXPECT_TRUE(state().pathMode);
    // A right drag without Ctrl leaves the camera where it is and moves only the path's target, so
    // plotUnder() gives the same plot before and after the release.
    state().onMouseMove(300, 200);
    ASSERT_TRUE(window->pathTarget());
    EXPECT_EQ(*window->pathTarget(), plotUnder(300, 200));
    // A path put in by hand, so that the check after the release has something to see cleared.
    state().path = {{1, 2, 0}};
    // Shift goes down only after the press and is still expected in the click, which shows that a
    // click carries the modifiers of its release.
    held.shift = true;
    release(300, 200);
    const auto [tx, ty] = plotUnder(300, 200);
    EXPECT_EQ(window->takePlotClicks(),
              (std::vector<window::PlotClick>{{tx, ty, true, true, false, false, false}}));
    EXPECT_FALSE(state().pathMode);
    EXPECT_TRUE(state().path.empty()) << "the preview goes with the release";
    EXPECT_FALSE(window->pathTarget());

    // With Ctrl the right button rotates, and queues a right click only when the mouse barely moved.
    held = {false, true, false};
    const float yaw = state().camera.yaw;
    press(false, 200, 150);
    state().onMouseMove(240, 150);
    release(240, 150);
    // 240 - 200 = 40 pixels at 0.005 radians each turn the camera by 0.2. The release at the same
    // pixel adds nothing.
    EXPECT_NEAR(state().camera.yaw, yaw - 40 * 0.005f, 1e-5f);
    EXPECT_TRUE(window->takePlotClicks().empty());
    press(false, 200, 150);
    // 1 + 1 = 2 pixels is within the click rule, so the same button now queues a click even with
    // Ctrl held.
    release(201, 151);
    EXPECT_EQ(window->takePlotClicks().size(), 1u);
}

TEST_F(MapInput, AClickOnAUnitFigureReportsTheFiguresPlot)
{
    window->beginPlay();
    const auto hit = pickGround(state().camera, state().viewport(), 200, 150, state().camera.target[2]);
    ASSERT_TRUE(hit);
    const Vec3 eye = state().camera.eye();
    // A point nine tenths of the way from the eye to the ground hit. It lies on the mouse ray and
    // in front of the ground, so a sphere there is met first.
    const Vec3 onRay{eye[0] + ((*hit)[0] - eye[0]) * 0.9f, eye[1] + ((*hit)[1] - eye[1]) * 0.9f,
                     eye[2] + ((*hit)[2] - eye[2]) * 0.9f};
    // The last value is the plot's index in a map 24 plots wide: 3 * 24 + 5 = 77 is column 5 of
    // row 3. The click must report 5, 3 with its last field, the unit hit, set, whatever ground
    // lies behind the figure.
    state().unitSpheres = {{onRay, 20, 3 * 24 + 5}};
    window->click(200, 150);
    EXPECT_EQ(window->takePlotClicks(),
              (std::vector<window::PlotClick>{{5, 3, false, false, false, false, true}}));
    const auto picked = window->pick(200, 150);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->unitHit);
    EXPECT_FALSE(window->pick(-5000, 150)) << "far off the map";
}

TEST_F(MapInput, ALeftDragPansByHoldingTheGroundPointUnderTheMouse)
{
    const auto grabbed = pickGround(state().camera, state().viewport(), 200, 150, state().camera.target[2]);
    press(true, 200, 150);
    EXPECT_TRUE(state().groundDrag);
    state().onMouseMove(260, 180);
    // Picks at the height of the grabbed point, with the camera as the drag left it. The ground
    // now under 260, 180 has to be what was under 200, 150 before, within 2 units where a plot
    // measures 120.
    const auto now = pickGround(state().camera, state().viewport(), 260, 180, state().grabPoint[2]);
    ASSERT_TRUE(grabbed && now);
    EXPECT_NEAR((*now)[0], (*grabbed)[0], 2);
    EXPECT_NEAR((*now)[1], (*grabbed)[1], 2);
    release(260, 180);
    EXPECT_FALSE(state().groundDrag);
    EXPECT_TRUE(window->takePlotClicks().empty()) << "view mode queues no clicks";
}

TEST_F(MapInput, TheMinimapDragJumpsWithinItsRectangleAndEndsWhenTheMinimapIsGone)
{
    // 72 by 48 pixels for 24 by 16 plots, so 3 pixels a plot. The press at 436 is 36 pixels in,
    // half the width, and puts the camera at 12 * 120 = 1440.
    state().minimapRect = {400, 250, 472, 298};
    press(true, 436, 274);
    EXPECT_TRUE(state().minimapDrag);
    EXPECT_NEAR(state().camera.target[0], 12 * 120, 1);
    state().onMouseMove(1000, 1000); // clamped to the bottom right corner
    EXPECT_NEAR(state().camera.target[0], 24 * 120, 1);
    // The bottom edge of the minimap is y = 0 on the map, since map rows count upwards while
    // pixels count downwards.
    EXPECT_NEAR(state().camera.target[1], 0, 1);
    // With no rectangle the width is 0, and a position divided by it would not be finite. The next
    // move has to end the drag and leave the camera's target a usable number.
    state().minimapRect = {};
    state().onMouseMove(420, 260);
    EXPECT_FALSE(state().minimapDrag);
    EXPECT_TRUE(std::isfinite(state().camera.target[0]));
    release(420, 260);
}

TEST_F(MapInput, TheWheelScrollsAPopupUnderTheMouseAsksTheScreensAndOtherwiseZooms)
{
    FakePopup popup;
    FakeScreens screens;
    state().popup = &popup;
    state().screens = &screens;
    const float distance = state().camera.distance;
    // onWheel() gets no position and goes by the last mouse move, so the mouse has to be moved
    // first.
    state().onMouseMove(150, 150);
    state().onWheel(120);
    EXPECT_FLOAT_EQ(popup.scrolled, 108);
    EXPECT_EQ(state().camera.distance, distance);
    popup.visible = false;
    int asked = 0;
    // Says it used the wheel on the first call only. The count shows whether the window asked at
    // all.
    state().wheelHandler = [&](int32_t, int32_t, int32_t) { return ++asked == 1; };
    state().onWheel(120); // the screens used it
    EXPECT_EQ(state().camera.distance, distance);
    state().busy = true;
    state().onWheel(120); // never asked while a job runs: the map zooms
    EXPECT_EQ(asked, 2 - 1);
    // One notch towards the map multiplies the distance by 0.85.
    EXPECT_FLOAT_EQ(state().camera.distance, distance * 0.85f);
    state().busy = false;
    // Row 10 lies over the item in the top 40 pixels. The handler would decline by now, so the
    // item alone must keep the map from zooming.
    state().onMouseMove(150, 10);
    state().onWheel(-120); // over an item: the wheel never zooms
    EXPECT_FLOAT_EQ(state().camera.distance, distance * 0.85f);
    state().popup = nullptr;
    state().screens = nullptr;
}

TEST_F(MapInput, PressesOnThePopupAndOnTheScreensGoThereAndAMovedReleaseIsNoClick)
{
    FakePopup popup;
    FakeScreens screens;
    state().popup = &popup;
    state().screens = &screens;
    window->beginPlay();
    press(true, 150, 150);
    release(151, 151);
    press(true, 150, 150);
    // 30 pixels from the press, so the popup gets no second click. The first one was 2 pixels off
    // and is reported at its release point, 151, 151.
    release(180, 150);
    EXPECT_EQ(popup.clicks, (std::vector<std::pair<int, int>>{{151, 151}}));
    popup.visible = false;
    held.alt = true;
    // With the popup hidden the press falls to the item in the top rows. It must come out as a UI
    // click with the right button and Alt, and leave no plot click behind.
    press(false, 20, 20);
    release(21, 20);
    const auto clicks = window->takeUiClicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].index, 0);
    EXPECT_TRUE(clicks[0].right);
    EXPECT_TRUE(clicks[0].alt);
    EXPECT_TRUE(window->takePlotClicks().empty());
    // Below the screens' 40 rows and with the popup hidden, so nothing else claims the press. The
    // result is the index of the rectangle, and a second take finds nothing.
    state().actionRects = {{300, 280, 340, 310}};
    press(true, 310, 290);
    release(312, 291);
    EXPECT_EQ(window->takeActionClick(), 0);
    EXPECT_FALSE(window->takeActionClick());
    state().popup = nullptr;
    state().screens = nullptr;
}

TEST_F(MapInput, TheGlobeViewReturnsTheCameraWhereItWasAndAFixedPathPixelLeadsThePreview)
{
    const Camera before = state().camera;
    window->setGlobeView(true);
    // The map's width is wrapped around the globe: 2880 / (2 * pi) gives a radius of about 458,
    // and 3.4 radii are about 1558 units.
    EXPECT_FLOAT_EQ(state().camera.distance, 24 * 120 / (2 * 3.14159265f) * 3.4f);
    window->setGlobeView(false);
    EXPECT_EQ(state().camera.target, before.target);
    EXPECT_EQ(state().camera.distance, before.distance);
    EXPECT_FLOAT_EQ(state().camera.pitch, before.pitch);

    // Set long after the window was opened and with no button held, so the variable is read when
    // pathTarget() is called. It is removed again before the assertion, which may leave the test
    // early.
    setenv("VRN_PATH_AT", "200,150", 1);
    const auto target = window->pathTarget();
    unsetenv("VRN_PATH_AT");
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, plotUnder(200, 150));
}

TEST_F(MapInput, LeavingTheWindowDropsTheHoveredPlotAndIsKeyDownReadsTheInjectedState)
{
    state().onMouseMove(200, 150);
    EXPECT_NE(window->hoveredPlot(), window::noPlot);
    // A negative column marks the mouse as outside the window, and the hovered plot must then be
    // the no-plot value instead of the last one seen.
    state().hoverX = -1;
    EXPECT_EQ(window->hoveredPlot(), window::noPlot);
    input.keys = {'Q'};
    input.held.ctrl = true;
    EXPECT_TRUE(window::isKeyDown('Q'));
    // Ctrl is not in the key list. Code 17 is answered from the held modifiers.
    EXPECT_TRUE(window::isKeyDown(17));
    EXPECT_FALSE(window::isKeyDown(16));
    EXPECT_FALSE(window::isKeyDown('E'));
    input.leftButton = true;
    EXPECT_TRUE(window::isMouseButtonDown(true));
    EXPECT_FALSE(window::isMouseButtonDown(false));
}

// A real window that gets its input as pushed SDL events. Pushed events only wait in SDL's queue,
// and nothing reaches the window before pollEvents().
class PlayWindowOnDisplay : public GpuTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        // SDL reads both variables when its video part starts, so they must be set before a test
        // builds its window. A failed assertion above keeps the test body from running.
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        useCpuDriver();
    }

    // SDL copies the event into its queue, so the address of this parameter is needed only during
    // the call.
    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    static void key(SDL_Keycode sym, uint16_t mod = KMOD_NONE)
    {
        // Only the key symbol and the modifiers are filled in and the scancode stays 0, so the
        // window has to translate keys by their symbol.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    static void keyUp(SDL_Keycode sym, uint16_t mod)
    {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    static void button(uint8_t which, bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    static void wheel(int notches)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        push(e);
    }

    vrn::test::VirtualDisplay display_;
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
};

TEST_F(PlayWindowOnDisplay, PushedKeysClicksDragsAndTheWheelReachThePlayQueuesAndTheCamera)
{
    window::MapWindow window(resolver, 320, 200, false);
    window::MapWindow::Impl& state = window.state();
    window.update(island(), 12, 8);
    window.beginPlay();
    // Also drops whatever the server sent on opening, which would otherwise mix with the pushed
    // events.
    window.pollEvents(); // the window's own first events
    window.takeKeys();
    key(SDLK_a);
    key(SDLK_F5);
    key(SDLK_KP_ENTER);
    key(SDLK_a); // a repeat is another press
    move(160, 100);
    button(SDL_BUTTON_LEFT, true, 160, 100);
    button(SDL_BUTTON_LEFT, false, 162, 101);
    // The release is 40 + 20 = 60 pixels away and still counts, because a right drag leads a path
    // and its release is the order.
    button(SDL_BUTTON_RIGHT, true, 160, 100);
    move(200, 120);
    button(SDL_BUTTON_RIGHT, false, 200, 120);
    // Read before the poll, while the wheel event is still only queued.
    const float distance = state.camera.distance;
    wheel(1);
    EXPECT_TRUE(window.pollEvents());
    const auto keys = window.takeKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].vk, 65u);
    EXPECT_EQ(keys[1].vk, 116u);
    // The keypad's Enter comes out as the same 13 as the main one.
    EXPECT_EQ(keys[2].vk, 13u);
    const auto clicks = window.takePlotClicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_FALSE(clicks[0].right);
    EXPECT_TRUE(clicks[1].right);
    EXPECT_EQ(std::pair(clicks[1].x, clicks[1].y), window::unpackPlot(state.plotAt(200, 120)));
    EXPECT_FLOAT_EQ(state.camera.distance, distance * 0.85f);
    // The title names the plot under the mouse.
    state.updateTitle();
    EXPECT_NE(std::string(SDL_GetWindowTitle(state.window)).find("  -  plot "), std::string::npos);
    state.frame(0.016f);
    EXPECT_EQ(state.device->validationMessages(), 0u);
}

TEST_F(PlayWindowOnDisplay, AKeyAndAClickKeepTheModifiersOfTheirOwnEventsWhenTheFrameComesLater)
{
    window::MapWindow window(resolver, 320, 200, false);
    window.update(island(), 12, 8);
    window.beginPlay();
    window.pollEvents();
    window.takeKeys();
    window.takePlotClicks();
    // Ctrl+S pressed and Ctrl let go before the frame takes the events: by then nothing is held any more.
    key(SDLK_LCTRL, KMOD_LCTRL);
    key(SDLK_s, KMOD_LCTRL);
    keyUp(SDLK_s, KMOD_LCTRL);
    // SDL's mouse events have no modifier field. The window has to remember the modifiers of the
    // key events ahead of a click in the queue.
    button(SDL_BUTTON_LEFT, true, 160, 100);
    button(SDL_BUTTON_LEFT, false, 160, 100);
    keyUp(SDLK_LCTRL, KMOD_NONE);
    key(SDLK_s, KMOD_LSHIFT);
    button(SDL_BUTTON_LEFT, true, 160, 100);
    button(SDL_BUTTON_LEFT, false, 160, 100);
    // Makes SDL's own state say that nothing is held, so a window that asked SDL during the poll
    // would lose both Ctrl and Shift.
    SDL_SetModState(KMOD_NONE);
    ASSERT_TRUE(window.pollEvents());
    EXPECT_EQ(window.takeKeys(),
              (std::vector<window::KeyPress>{{83, false, true, false}, {83, true, false, false}}));
    const auto clicks = window.takePlotClicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_TRUE(clicks[0].ctrl) << "clicked while Ctrl was down";
    EXPECT_FALSE(clicks[1].ctrl);
    EXPECT_TRUE(clicks[1].shift) << "Shift was down for the second click";
}

TEST_F(PlayWindowOnDisplay, ATappedArrowKeyNudgesTheCameraAndAHeldOneScrollsOn)
{
    window::MapWindow window(resolver, 320, 200, false);
    window::MapWindow::Impl& state = window.state();
    window.update(island(), 12, 8);
    window.lookAt(12, 8, 10);
    window.beginPlay();
    FakeInput input; // the window has the keyboard; no key is held at any frame
    window::ScopedInputState useInput{input};
    window.pollEvents();
    const Vec3 start = state.camera.target;
    // Up pressed and let go before the next frame: a few frames move the camera north, then it rests.
    state.onKey(38);
    for (int frame = 0; frame < 30; ++frame)
        state.frame(1.0f / 60);
    const Vec3 nudged = state.camera.target;
    // North is the growing y. Half a second of frames must move the view by more than 5 percent of
    // the camera's distance, with x exactly unchanged.
    EXPECT_GT(nudged[1], start[1] + 0.05f * state.camera.distance) << "a tap moves the view";
    EXPECT_EQ(nudged[0], start[0]);
    state.frame(1.0f / 60);
    EXPECT_EQ(state.camera.target, nudged) << "and then it rests";
    // Held, the key scrolls for as long as it is held, and stops when it is let go.
    input.keys = {39};
    for (int frame = 0; frame < 30; ++frame)
        state.frame(1.0f / 60);
    EXPECT_GT(state.camera.target[0], nudged[0] + 0.3f * state.camera.distance);
    input.keys.clear();
    const Vec3 held = state.camera.target;
    // Exact equality, so scrolling has no run-out after the key is let go.
    state.frame(1.0f / 60);
    EXPECT_EQ(state.camera.target, held);
}

} // namespace
} // namespace vrn::render::test
