// The world builder during play: the game's world-builder screen takes the pointer and the plot clicks,
// and the plot it highlights is marked. Main thread, between game-core jobs.
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "window/input_state.hpp"

#include <cstdio>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace vrn::host {

namespace {

constexpr int highlightLayer = 5;
constexpr uint8_t highlightKind = 1;
constexpr GkColor highlightColour{1.0f, 1.0f, 1.0f, 0.9f};

void runWorldBuilder(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    window::MapWindow& window = play.window;
    const py::module_ screens = py::module_::import("GkScreensInterface");
    const py::tuple wb = py::make_tuple(py::module_::import("GkScreenEnums").attr("WORLDBUILDER_SCREEN"));

    const window::PackedPlot hovered = window.hoveredPlot();
    const window::MapWindow::Impl& state = window.state();
    const bool overItem =
        state.screens && state.hoverX >= 0 && state.screens->itemAt(state.hoverX, state.hoverY) >= 0;
    const bool overMap = hovered != window::noPlot && !overItem;
    const bool buttonHeld = overMap && (window::isMouseButtonDown(true) || window::isMouseButtonDown(false));
    if (overMap) {
        const auto [x, y] = window::unpackPlot(hovered);
        const iface::Interface::PlotXY last = interface.mousePlotXY();
        if (x != last.x || y != last.y || buttonHeld) {
            interface.setMousePlot(x, y);
            screens.attr("mouseOverPlot")(wb);
            play.changed = true;
        }
    }
    // Each click is gone from the step once the world builder had it, so a failure leaves the rest to
    // the game's own handling.
    while (!play.stepClicks.empty()) {
        const window::PlotClick click = play.stepClicks.front();
        play.stepClicks.erase(play.stepClicks.begin());
        interface.setMousePlot(click.x, click.y);
        screens.attr("mouseOverPlot")(wb);
        if (click.right)
            screens.attr("rightMouseDown")(wb);
        else
            screens.attr("leftMouseDown")(py::make_tuple(wb[0], click.shift, click.ctrl, click.alt));
        play.changed = true;
    }
    play.utility.engine.removeMarks(highlightLayer, highlightKind);
    const py::object highlight = screens.attr("WorldBuilderGetHighlightPlot")(wb);
    if (py::len(highlight) >= 2) {
        iface::Engine::Mark mark;
        mark.x = py::int_(highlight[py::int_(0)]).cast<int32_t>();
        mark.y = py::int_(highlight[py::int_(1)]).cast<int32_t>();
        mark.colour = highlightColour;
        mark.layer = highlightLayer;
        mark.kind = highlightKind;
        mark.mapCoordinates = 0;
        play.utility.engine.addMark(mark);
    }
}

} // namespace

void handleWorldBuilder(PlayState& play)
{
    if (!play.utility.interface.worldBuilder)
        return;
    try {
        runWorldBuilder(play);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "[vrncore] world builder: %s\n", failure.what());
    }
}

} // namespace vrn::host
