// The camera's rules as tables, without a device: pitch by distance, zoom limits, wrap and clamp, the whole
// map's framing, panning by keys and the border, the minimap jump, and picking the ground, plots and unit
// figures through the same matrices the device draws with.
#include "window/key_translation.hpp"
#include "window/map_camera.hpp"
#include "window/map_picking.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vrn::render::test {
namespace {

constexpr float plot = 120;
// A yaw of minus this value looks along +y, which is the map's north.
constexpr float halfPi = 1.5707964f;

window::CameraGround flatMap(int32_t width, int32_t height, bool wrap)
{
    window::CameraGround g;
    g.width = width;
    g.height = height;
    g.wrapX = wrap;
    g.plotSize = plot;
    // Ground at height zero everywhere keeps the expected positions free of any terrain offset.
    g.heightAt = [](float, float) { return 0.0f; };
    return g;
}

// The yaw is set here, before lookAtPlot, so the tests can count on north being up and east to the
// right.
Camera lookingAt(const window::CameraGround& g, int32_t x, int32_t y, float plots)
{
    Camera c;
    c.yaw = -halfPi;
    lookAtPlot(c, g, 0, x, y, plots);
    return c;
}

// The pitch is flat at 0.85 up to 8 plots and at 1.40 from 68, and linear between: 38 plots is
// halfway, giving 1.125. The offset is added afterwards and the sum is clamped again: 1.40 + 1
// stops at 1.55, and 0.85 - 1 stops at 0.2.
TEST(CameraRules, PitchRisesWithDistanceWithinItsLimits)
{
    const struct
    {
        float plots, offset, pitch;
    } cases[] = {{2, 0, 0.85f},   {8, 0, 0.85f},  {38, 0, 1.125f}, {68, 0, 1.40f},
                 {200, 0, 1.40f}, {68, 1, 1.55f}, {2, -1, 0.2f}};
    for (const auto& c : cases)
        EXPECT_NEAR(window::pitchFor(c.plots * plot, plot, c.offset), c.pitch, 1e-5f)
            << c.plots << " " << c.offset;
}

TEST(CameraRules, ZoomStopsAtOneAndAHalfPlotsAndAtTheMapsSizeAndAMapOfNothingIsLeftAlone)
{
    const window::CameraGround g = flatMap(40, 25, false);
    Camera c = lookingAt(g, 5, 5, 2);
    zoomCamera(c, g, 0, 120);
    EXPECT_FLOAT_EQ(c.distance, 1.7f * plot); // 2 x 0.85
    // The next step would give 1.7 x 0.85 = 1.445 plots, so the limit already holds at the first
    // round and the others must not move it.
    for (int i = 0; i < 10; ++i)
        zoomCamera(c, g, 0, 120);
    EXPECT_FLOAT_EQ(c.distance, 1.5f * plot);
    zoomCamera(c, g, 0, -120);
    EXPECT_NEAR(c.distance, 1.5f * plot / 0.85f, 1e-3f);
    // From 1.5 plots, 23 steps outwards are enough to pass 61, so these rounds surely end at the
    // limit.
    for (int i = 0; i < 60; ++i)
        zoomCamera(c, g, 0, -120);
    EXPECT_FLOAT_EQ(c.distance, 61 * plot); // 40 x 1.5 + 1
    EXPECT_FLOAT_EQ(c.pitch, window::pitchFor(61 * plot, plot, 0));
    Camera untouched = c;
    // A map without size has no sensible zoom limit, so the distance must come through unchanged,
    // not clamped to something tiny.
    zoomCamera(untouched, flatMap(0, 0, false), 0, 120);
    EXPECT_EQ(untouched.distance, c.distance);
}

TEST(CameraRules, TheTargetWrapsEastWestOnAWrappingMapAndStaysOnAnyOtherAndAboveTheWater)
{
    // The wrapping map is 40 x 120 = 4800 units wide, so -60 becomes 4740 and 4810 becomes 10. The
    // other map clamps each axis: 4920 goes to 4800 and 3120 to its height of 3000.
    const struct
    {
        bool wrap;
        float x, y, wantX, wantY;
    } cases[] = {{true, -60, 100, 40 * plot - 60, 100},
                 {true, 40 * plot + 10, 100, 10, 100},
                 {false, -60, -5, 0, 0},
                 {false, 41 * plot, 26 * plot, 40 * plot, 25 * plot}};
    for (const auto& c : cases) {
        window::CameraGround g = flatMap(40, 25, c.wrap);
        // The target's height follows the ground but not below zero, so -30 has to come out as 0.
        g.heightAt = [](float, float) { return -30.0f; }; // water below the zero level
        Camera camera;
        camera.target = {c.x, c.y, 5};
        clampTarget(camera, g);
        EXPECT_FLOAT_EQ(camera.target[0], c.wantX) << c.x;
        EXPECT_FLOAT_EQ(camera.target[1], c.wantY);
        EXPECT_EQ(camera.target[2], 0.0f);
    }
    Camera none;
    none.target = {-5, -5, 3};
    clampTarget(none, flatMap(0, 10, false));
    EXPECT_EQ(none.target, (Vec3{-5, -5, 3})) << "a map without width leaves the target alone";
}

TEST(CameraRules, TheWholeMapIsFramedByItsHeightWhenTallAndByItsWidthOverTheAspectWhenWide)
{
    Camera c;
    showWholeMap(c, flatMap(10, 40, false), 1.5f);
    // The distance at which an extent fills the vertical field of view with a margin of 5 percent,
    // per unit of that extent.
    const float toDistance = 1.05f / (2 * std::tan(c.fovY / 2));
    EXPECT_NEAR(c.distance, 40 * plot * toDistance, 1e-2f);
    EXPECT_FLOAT_EQ(c.target[0], 5 * plot);
    EXPECT_FLOAT_EQ(c.target[1], 20 * plot);
    // The width counts as 90 / 1.5 = 60 plots of height, more than the real 20, so it decides. On
    // the tall map the width came to under 7 against 40.
    showWholeMap(c, flatMap(90, 20, false), 1.5f);
    EXPECT_NEAR(c.distance, 60 * plot * toDistance, 1e-2f);
}

TEST(CameraRules, KeysAndTheBorderPanAlongTheViewAndAddUp)
{
    const window::CameraGround g = flatMap(40, 25, false);
    Camera c = lookingAt(g, 20, 12, 10); // looking towards +y
    const Vec3 start = c.target;
    window::ScrollInput up;
    up.up = true;
    scrollCamera(c, g, up, 0.1f);
    // The speed grows with the distance: 1200 units x 0.9 per second over 0.1 seconds moves the
    // target 108 units.
    EXPECT_NEAR(c.target[1] - start[1], 10 * plot * 0.9f * 0.1f, 0.05f);
    EXPECT_NEAR(c.target[0], start[0], 0.05f);

    c.target = start;
    window::ScrollInput both = up;
    both.edgeMouse = true;
    both.width = 400;
    both.height = 300;
    both.mouseX = 200;
    both.mouseY = 1; // the top border
    scrollCamera(c, g, both, 0.1f);
    // Key and border each add their full 108 units, so the target moves 216.
    EXPECT_NEAR(c.target[1] - start[1], 2 * 10 * plot * 0.9f * 0.1f, 0.05f);

    c.target = start;
    window::ScrollInput rightEdge;
    rightEdge.edgeMouse = true;
    rightEdge.width = 400;
    rightEdge.height = 300;
    rightEdge.mouseX = 398;
    // Halfway down the window, the mouse touches no horizontal border, so only the sideways pan
    // acts.
    rightEdge.mouseY = 150;
    scrollCamera(c, g, rightEdge, 0.1f);
    EXPECT_GT(c.target[0], start[0] + 100) << "east is to the right";
    // Columns run from 0 to 399, so 400 is already past the last one.
    rightEdge.mouseX = 400; // outside the window: no border
    c.target = start;
    scrollCamera(c, g, rightEdge, 0.1f);
    EXPECT_EQ(c.target, start);
}

TEST(CameraRules, TheMinimapJumpMapsItsTopToTheMapsNorthAndAnEmptyMinimapDoesNothing)
{
    const window::CameraGround g = flatMap(40, 20, false);
    Camera c = lookingAt(g, 1, 1, 10);
    // The click is 20 of 80 pixels across, a quarter of 40 plots, hence 10. It is at the very top,
    // and as screen y grows downwards while map y grows northwards, that is row 20.
    minimapJump(c, g, {100, 50, 180, 90}, 120, 50);
    EXPECT_FLOAT_EQ(c.target[0], 10 * plot);
    EXPECT_FLOAT_EQ(c.target[1], 20 * plot);
    const Vec3 before = c.target;
    // This rectangle has no width, so finding the fraction across it would divide by zero; the
    // target has to stay put.
    minimapJump(c, g, {100, 50, 100, 90}, 100, 60);
    EXPECT_EQ(c.target, before);
    // The point lies on both vertical bounds, which would count as inside a real rectangle, but an
    // empty one contains nothing.
    EXPECT_FALSE((window::PixelRect{100, 50, 100, 90}.contains(100, 60)));
    EXPECT_TRUE((window::PixelRect{100, 50, 180, 90}.contains(180, 90))) << "both bounds belong to it";
}

// The ground is declared before the camera because the camera's initializer reads it. It wraps
// east to west, so tests of a map that does not wrap change a copy.
class Picking : public ::testing::Test
{
protected:
    window::CameraGround ground = flatMap(24, 16, true);
    window::Viewport view{400, 300};
    Camera camera = lookingAt(ground, 12, 8, 10);
};

TEST_F(Picking, TheMiddlePixelHitsTheTargetsPlotAndAPointOffTheNorthEdgeIsNone)
{
    // Half a pixel less than 200 and 150 puts the ray through the exact middle of the view, so it
    // meets the ground at the target, the centre of plot (12, 8).
    EXPECT_EQ(plotAt(camera, view, ground, 199.5f, 149.5f), window::packPlot(12, 8));
    const auto hit = pickGround(camera, view, 199.5f, 149.5f, 0);
    ASSERT_TRUE(hit);
    EXPECT_NEAR((*hit)[0], 12.5f * plot, 0.5f);
    EXPECT_NEAR((*hit)[1], 8.5f * plot, 0.5f);
    camera = lookingAt(ground, 12, 15, 10);
    // The target is a tenth of a plot from the north edge, so the top row of pixels looks past it.
    camera.target[1] = 15.9f * plot;
    EXPECT_EQ(plotAt(camera, view, ground, 200, 0), window::noPlot) << "the y axis never wraps";
}

TEST_F(Picking, WestOfTheFirstColumnIsTheLastOnAWrappingMapAndNothingOnAnotherMap)
{
    // With the target 12 units from the west edge, a pixel slightly left of the middle already
    // looks at negative x, which wraps to column 24 - 1 = 23.
    camera.target[0] = 0.1f * plot;
    const window::PackedPlot west = plotAt(camera, view, ground, 190, 150); // a few world units west of x = 0
    EXPECT_EQ(window::unpackPlot(west).first, 23);
    window::CameraGround flat = ground;
    flat.wrapX = false;
    EXPECT_EQ(plotAt(camera, view, flat, 190, 150), window::noPlot);
}

TEST_F(Picking, ARayAlongTheGroundBehindTheEyeOrFarOverTheHorizonPicksNoPlot)
{
    camera.pitch = 0.2f; // shallow: the top rows look far beyond the map
    EXPECT_EQ(plotAt(camera, view, ground, 200, 0), window::noPlot);
    Camera flat = camera;
    flat.pitch = 0;
    // Without pitch the eye is level with the target, and the middle ray runs within the plane it
    // is tested against, so there is no single crossing point.
    EXPECT_FALSE(pickGround(flat, view, 200, 149.5f, flat.target[2]));
    Camera nan = camera;
    // A distance that is not a number makes the whole ray so, and it has to end as no plot rather
    // than be converted to an index.
    nan.distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(plotAt(nan, view, ground, 200, 150), window::noPlot);
}

TEST_F(Picking, AUnitFigureIsPickedBeforeThePlotBehindItAndTheNearestFigureWins)
{
    const auto behind = pickGround(camera, view, 200, 120, 0);
    ASSERT_TRUE(behind);
    const int32_t groundX = int32_t((*behind)[0] / plot), groundY = int32_t((*behind)[1] / plot);
    // A tall figure standing on the plot south of the one the pixel shows.
    const Vec3 eye = camera.eye();
    const Vec3 toward{(*behind)[0] - eye[0], (*behind)[1] - eye[1], (*behind)[2] - eye[2]};
    // Both points lie on the ray from the eye to the ground, at 0.9 and 0.8 of its length, so the
    // pixel hits both spheres and only their distance can decide.
    const Vec3 nearer{eye[0] + toward[0] * 0.9f, eye[1] + toward[1] * 0.9f, eye[2] + toward[2] * 0.9f};
    const Vec3 nearest{eye[0] + toward[0] * 0.8f, eye[1] + toward[1] * 0.8f, eye[2] + toward[2] * 0.8f};
    // A figure carries its plot as a single index, y times width plus x, which pickUnit turns back
    // into a pair with the width it is given.
    const int32_t south = (groundY - 1) * ground.width + groundX;
    const int32_t farther = (groundY - 2) * ground.width + groundX;
    // The winner is second in the list, so taking the first hit would fail. The sphere at the
    // origin is off the ray.
    const std::vector<window::UnitSphere> figures{
        {nearer, 30, south}, {nearest, 30, farther}, {{0, 0, 0}, 30, 0}};
    const auto unit = pickUnit(camera, view, ground.width, figures, 200, 120);
    ASSERT_TRUE(unit);
    EXPECT_EQ(*unit, (std::pair{groundX, groundY - 2}));
    EXPECT_FALSE(pickUnit(camera, view, ground.width, figures, 5, 5));
    EXPECT_FALSE(pickUnit(camera, view, ground.width, {}, 200, 120));
}

TEST(KeyTranslation, SdlKeysBecomeVirtualKeysAndBack)
{
    // Letters map to their upper-case codes, both Enter keys share 13, and a key without a row
    // gives 0.
    const struct
    {
        SDL_Keycode key;
        uint32_t vk;
    } cases[] = {{SDLK_a, 65},        {SDLK_z, 90},        {SDLK_0, 48},          {SDLK_9, 57},
                 {SDLK_F1, 112},      {SDLK_F5, 116},      {SDLK_F12, 123},       {SDLK_RETURN, 13},
                 {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27},     {SDLK_RSHIFT, 16},
                 {SDLK_KP_7, 103},    {SDLK_QUOTE, 222},   {SDLK_BACKQUOTE, 192}, {SDLK_DELETE, 46},
                 {SDLK_F13, 0},       {SDLK_CAPSLOCK, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(window::virtualKeyOf(c.key), c.vk) << c.key;
    // Return and keypad Enter both give 13, so the way back is ambiguous and the order of the rows
    // settles it; the two Shift keys are settled alike.
    EXPECT_EQ(window::keycodeOf(13), SDLK_RETURN) << "the first row answers";
    EXPECT_EQ(window::keycodeOf(16), SDLK_LSHIFT);
    EXPECT_EQ(window::keycodeOf('Q'), SDLK_q);
    EXPECT_EQ(window::keycodeOf(121), SDLK_F10);
    EXPECT_EQ(window::keycodeOf(250), SDLK_UNKNOWN);
}

} // namespace
} // namespace vrn::render::test
