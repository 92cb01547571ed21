// The graphic options the options screen stores in the engine (through vrnhost, as the profile applies
// them) reach the window: following them for the game the core loaded, it shows or hides the map view's
// health bars, freezes its animations and turns its effects off on the next frame.
#include "assets/asset_resolver.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gpu_test.hpp"
#include "host/window_options.hpp"
#include "mapview/map_view.hpp"
#include "window/map_window.hpp"

#include <gtest/gtest.h>
#include <string>

namespace vrn::render {
namespace {

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

class WindowOptionsOnDevice : public test::GpuTest
{};

TEST_F(WindowOptionsOnDevice, StoredGraphicOptionsChangeTheNextFrame)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
    test::useCpuDriver();
    assets::AssetResolver resolver(sampleGame);
    window::MapWindow window(resolver, 64, 48, true);
    host::followPlayerGraphicOptions(window, vrn::test::utility());
    window::MapWindow::Impl& state = window.state();
    auto set = [](const char* option, bool on) {
        vrn::test::execOnGameThread(std::string("import vrnhost, GkPythonExtensions as gk\n"
                                                "vrnhost.set_graphic_option("
                                                "gk.GyGlobalContext().getInfoTypeForString('") +
                                    option + "'), " + (on ? "True" : "False") + ")\n");
    };
    vrn::test::execOnGameThread("import vrnhost\nvrnhost.reset_graphic_options()\n");
    state.mapView->healthBars = 0;
    state.frame(0.016f);
    EXPECT_EQ(state.mapView->healthBars, 1) << "the game's default shows them";
    EXPECT_EQ(state.mapView->effectsOn, 1);

    set("GRAPHICOPTION_HEALTH_BARS", false);
    set("GRAPHICOPTION_FROZEN_ANIMATIONS", true);
    set("GRAPHICOPTION_EFFECTS_DISABLED", true);
    EXPECT_EQ(state.mapView->healthBars, 1) << "nothing changes between frames";
    state.frame(0.016f);
    EXPECT_EQ(state.mapView->healthBars, 0);
    EXPECT_EQ(state.mapView->frozenAnimations, 1);
    EXPECT_EQ(state.mapView->effectsOn, 0);

    set("GRAPHICOPTION_HEALTH_BARS", true);
    set("GRAPHICOPTION_EFFECTS_DISABLED", false);
    state.frame(0.016f);
    EXPECT_EQ(state.mapView->healthBars, 1);
    EXPECT_EQ(state.mapView->effectsOn, 1);
    vrn::test::execOnGameThread("import vrnhost\nvrnhost.reset_graphic_options()\n");
}

} // namespace
} // namespace vrn::render
