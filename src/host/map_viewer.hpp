#pragma once
// The view mode: the game in the map window. It captures the first snapshot and frames it, then takes one
// screenshot (--screenshot), hands the window to interactive play (--play), or runs the plain viewer, where
// the AI plays in slices of 25 ms per frame on the main thread while the map is redrawn at least every 200
// ms; a viewer timed by --view-seconds that was given --turns ends shortly after the last turn is shown.
#include "assets/asset_resolver.hpp"
#include "host/options.hpp"

namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::host {

class GameSession;

// Runs the view with the caller's window, or with one made (and destroyed) here when `window` is null:
// headless exactly when a screenshot is asked for. Throws "--play with --screenshot needs
// --view-seconds" before anything else for that combination without a time.
void runMapView(const Options& options, const assets::AssetResolver& resolver, GameSession& session,
                iface::Utility& utility, window::MapWindow* window);

} // namespace vrn::host
