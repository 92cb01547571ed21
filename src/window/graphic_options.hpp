#pragma once
// The player's graphic options as the window follows them before each frame: health bars, frozen
// animations and effects in the map view, and full screen for a window on a display. The options are
// stored by the options screen while the game runs (0: not stored, the game's default applies; 1 off;
// 2 on), and the window reads them as they are then.
#include "window/map_window.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

namespace vrn::window {

// One of the game's graphic options: its index in the game's table (-1: the game has none of that name)
// and its default.
struct GraphicOption
{
    int index = -1;
    bool byDefault = false;
};

struct WindowGraphicOptions
{
    GraphicOption healthBars;
    GraphicOption frozenAnimations;
    GraphicOption effectsDisabled;
    GraphicOption fullScreen;
};

using StoredGraphicOptions = std::span<const std::atomic<uint8_t>>;

// The options by the names the game gives them: typeOf answers a name's index (-1 for none), defaultOf an
// index's default. Looked up once: the game's tables never change after loading.
WindowGraphicOptions findWindowGraphicOptions(const std::function<int(const char*)>& typeOf,
                                              const std::function<bool(int)>& defaultOf);

// Whether the option is on: stored on or off, else its default (also for an option beyond the stored
// ones). An option the game lacks is off.
bool graphicOptionOn(const GraphicOption& option, StoredGraphicOptions stored);

// Makes the window follow the options as they are stored now. Full screen takes a stored "on": its
// default never makes a window full screen, and a headless window has no screen to fill.
void followGraphicOptions(MapWindow::Impl& window, const WindowGraphicOptions& options,
                          StoredGraphicOptions stored);

} // namespace vrn::window
