#pragma once
// The screens bridge over the sample game and the project's game core, driven as the play loop drives it
// between game-core jobs: a window of queues the test fills, and a fixture with a new game, the main
// interface up and helpers to click widgets and read Python.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/utility.hpp"
#include "ui/python_screens.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <pybind11/eval.h>

namespace vrn::test::bridge {

namespace py = pybind11;

using namespace vrn::render;
using namespace vrn::ui;
using vrn::test::player;
using vrn::test::utility;
using vrn::ui::PythonScreens;

inline const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;
constexpr int width = 1024, height = 768;

// The map window as the bridge sees it: queues the test fills, and what the bridge hands over.
class TestWindow : public ScreensWindow
{
public:
    std::pair<int, int> mousePosition() const override { return mouse; }
    std::vector<UiClick> takeUiClicks() override { return std::exchange(clicks, {}); }
    std::vector<std::string> takeFinishedMovies() override { return std::exchange(movies, {}); }
    void setUiItems(std::vector<UiItem> items) override
    {
        ++itemLists;
        layer.setItems(std::move(items));
    }
    void setMinimapOverlay(MinimapOverlay given) override
    {
        ++overlays;
        overlay = std::move(given);
    }
    ScreenLayer& screenLayer() override { return layer; }

    std::pair<int, int> mouse{-1, -1};
    std::vector<UiClick> clicks;
    std::vector<std::string> movies;
    int itemLists = 0;
    int overlays = 0;
    MinimapOverlay overlay;
    std::unique_ptr<Theme> noTheme;
    ScreenLayer layer{nullptr, &noTheme};
};

inline py::object eval(const std::string& expression)
{
    return py::eval(expression, py::module_::import("__main__").attr("__dict__"));
}

inline void run(const std::string& statements)
{
    py::exec(statements, py::module_::import("__main__").attr("__dict__"));
}

inline std::string repr(const std::string& expression)
{
    return py::repr(eval(expression)).cast<std::string>();
}

class ScreensBridge : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
        vrn::test::beginPlay();
        utility().diplomacy.close();
        utility().diplomacy.pendingRequests.clear();
        run(R"(
import vrnscreens, GkScreensInterface, GkEventInterface, GkDiplomacyInterface
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
for _id in list(vrnscreens._screens):
    if _id != 0:
        vrnscreens.hide(_id)
vrnscreens._drop[0] = None
del GkScreensInterface.inputs[:]
)");
        bridge = std::make_unique<PythonScreens>(utility());
        ASSERT_TRUE(bridge->startMainInterface(width, height));
        step();
    }

    void TearDown() override
    {
        utility().diplomacy.close();
        utility().diplomacy.pendingRequests.clear();
        utility().interface.closeCurrentPopup();
        utility().interface.popupQueue.clear();
        run("import MainInterface\ndel MainInterface.messages[:]");
    }

    void step() { bridge->update(window, width, height); }

    int indexOf(const std::string& name, int part = -1) const
    {
        const auto& entries = bridge->entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name && (part == -1 || entries[i].part == part))
                return int(i);
        return -1;
    }

    // A click queued by the window on the item, then one game step.
    void clickOn(const std::string& name, int part = -1, bool right = false)
    {
        const int index = indexOf(name, part);
        ASSERT_GE(index, 0) << name << "/" << part;
        window.clicks.push_back(UiClick{index, uint8_t(right), 0, 0, 0});
        bridge->pumpInput(window);
        step();
    }

    // The last input tuple the game's handler heard.
    std::string lastInput()
    {
        return repr("GkScreensInterface.inputs[-1] if GkScreensInterface.inputs else None");
    }

    // The settler selected, a click on its found-city action button, and the game's messages run.
    void foundCityWithTheSettlersButton()
    {
        run(R"(
p = gc.getPlayer(0)
settler = [p.getUnit(i) for i in range(64) if not p.getUnit(i).isNone()
           and gc.getUnitInfo(p.getUnit(i).getUnitType()).getType() == 'UNIT_SETTLER'][0]
gk.GyInterface().selectUnit(settler, True, False)
)");
        step();
        const int found = vrn::test::typeOf("ACTION_FOUND");
        int index = -1;
        for (size_t i = 0; i < bridge->entries().size(); ++i)
            if (bridge->entries()[i].widgetType == 15 && bridge->entries()[i].data1 == found)
                index = int(i);
        ASSERT_GE(index, 0) << "the settler's found-city button";
        window.clicks.push_back(UiClick{index, 0, 0, 0, 0});
        bridge->pumpInput(window);
        utility().runQueuedMessages();
        EXPECT_NE(lastInput().find("15, " + std::to_string(found)), std::string::npos) << lastInput();
    }

    TestWindow window;
    std::unique_ptr<PythonScreens> bridge;
};

} // namespace vrn::test::bridge
