// The window follows the player's graphic options before each frame: the map view's health bars, frozen
// animations and effects by the stored state or else the game's default, and full screen for a window on a
// private X server only when it is stored on.
#include "gpu_test.hpp"
#include "virtual_display.hpp"
#include "window/graphic_options.hpp"

#include <SDL2/SDL.h>
#include <array>

namespace vrn::render::test {
namespace {

using Stored = std::array<std::atomic<uint8_t>, 8>;

void store(Stored& stored, std::initializer_list<std::pair<int, uint8_t>> states)
{
    for (auto& option : stored)
        option = 0;
    for (const auto& [index, state] : states)
        stored[size_t(index)] = state;
}

// The game's options as the sample game numbers them: health bars 1 (on by default), frozen animations 2,
// effects disabled 3, full screen 4 (both off by default), and no option of another name.
window::WindowGraphicOptions sampleOptions()
{
    return window::findWindowGraphicOptions(
        [](const char* name) {
            const std::string n(name);
            return n == "GRAPHICOPTION_HEALTH_BARS"         ? 1
                   : n == "GRAPHICOPTION_FROZEN_ANIMATIONS" ? 2
                   : n == "GRAPHICOPTION_EFFECTS_DISABLED"  ? 3
                   : n == "GRAPHICOPTION_FULLSCREEN"        ? 4
                                                            : -1;
        },
        [](int index) { return index == 1; });
}

TEST(GraphicOptions, AnOptionIsItsStoredStateElseTheGamesDefault)
{
    Stored stored;
    const struct
    {
        window::GraphicOption option;
        uint8_t state;
        bool on;
    } cases[] = {{{1, true}, 0, true},   {{1, true}, 1, false},  {{1, false}, 2, true},
                 {{1, false}, 0, false}, {{-1, true}, 2, false}, {{30, true}, 0, true},
                 {{30, false}, 0, false}};
    for (const auto& c : cases) {
        store(stored, {});
        if (c.option.index >= 0 && size_t(c.option.index) < stored.size())
            stored[size_t(c.option.index)] = c.state;
        EXPECT_EQ(graphicOptionOn(c.option, stored), c.on) << c.option.index << " " << int(c.state);
    }
    const window::WindowGraphicOptions found = sampleOptions();
    EXPECT_EQ(found.healthBars.index, 1);
    EXPECT_TRUE(found.healthBars.byDefault);
    EXPECT_EQ(found.fullScreen.index, 4);
    EXPECT_FALSE(found.fullScreen.byDefault);
}

class GraphicOptionsOnDevice : public GpuTest
{
protected:
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
};

TEST_F(GraphicOptionsOnDevice, EachFrameTheMapViewFollowsTheOptionsAsTheyAreStoredThen)
{
    useCpuDriver();
    window::MapWindow window(resolver, 64, 48, true);
    window::MapWindow::Impl& state = window.state();
    Stored stored;
    state.followOptions = [&stored, options = sampleOptions()](window::MapWindow::Impl& w) {
        followGraphicOptions(w, options, stored);
    };
    const struct
    {
        std::initializer_list<std::pair<int, uint8_t>> states;
        uint8_t healthBars, frozen, effects;
    } cases[] = {{{}, 1, 0, 1}, {{{1, 1}, {2, 2}, {3, 2}}, 0, 1, 0}, {{{1, 2}, {2, 1}, {3, 1}}, 1, 0, 1}};
    for (const auto& c : cases) {
        // The switches are set otherwise first: the frame puts them where the options say.
        state.mapView->healthBars = uint8_t(1 - c.healthBars);
        state.mapView->frozenAnimations = uint8_t(1 - c.frozen);
        state.mapView->effectsOn = uint8_t(1 - c.effects);
        store(stored, c.states);
        state.frame(0.016f);
        EXPECT_EQ(state.mapView->healthBars, c.healthBars);
        EXPECT_EQ(state.mapView->frozenAnimations, c.frozen);
        EXPECT_EQ(state.mapView->effectsOn, c.effects);
    }
}

TEST_F(GraphicOptionsOnDevice, AWindowOnADisplayFillsTheScreenOnlyWhileFullScreenIsStoredOn)
{
    vrn::test::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    useCpuDriver();
    {
        window::MapWindow window(resolver, 160, 100, false);
        window::MapWindow::Impl& state = window.state();
        ASSERT_NE(state.window, nullptr);
        Stored stored;
        // Full screen on by default counts for nothing: only the player's own choice fills the screen.
        window::WindowGraphicOptions options = sampleOptions();
        options.fullScreen.byDefault = true;
        state.followOptions = [&stored, options](window::MapWindow::Impl& w) {
            followGraphicOptions(w, options, stored);
        };
        auto fullScreen = [&] {
            for (int i = 0; i < 5; ++i) {
                window.pollEvents();
                state.frame(0.016f);
            }
            return (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
        };
        EXPECT_FALSE(fullScreen());
        stored[4] = 2;
        EXPECT_TRUE(fullScreen());
        int w = 0, h = 0;
        SDL_GetWindowSize(state.window, &w, &h);
        EXPECT_EQ(w, 320); // the private display's screen
        EXPECT_EQ(h, 240);
        stored[4] = 1;
        EXPECT_FALSE(fullScreen());
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

} // namespace
} // namespace vrn::render::test
