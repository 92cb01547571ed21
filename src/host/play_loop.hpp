#pragma once
// Interactive play in the map window: the player's keys and clicks reach the game core, which advances on
// its worker thread one job at a time while the window keeps drawing from the last snapshot.
#include "host/options.hpp"
#include "host/play_screens.hpp"
#include "platform/clock.hpp"

namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::mapview {
class MapCapture;
} // namespace vrn::mapview

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::host {

class GameSession;

// Returns when the window closes, the game asks to be left, or --view-seconds have passed; a run timed by
// --view-seconds whose --keys script is spent returns as soon as the game waits for the player. Whatever it
// installed into the window, the interfaces and Python is removed on every way out, after the pending job
// was waited for.
void runPlay(const Options& options, window::MapWindow& window, mapview::MapCapture& capture,
             GameSession& session, iface::Utility& utility, PlayScreens& screens, platform::Clock& clock);
void runPlay(const Options& options, window::MapWindow& window, mapview::MapCapture& capture,
             GameSession& session, iface::Utility& utility);

} // namespace vrn::host
