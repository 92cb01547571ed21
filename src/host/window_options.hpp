#pragma once
// The window follows the graphic options the player sets on the options screen (and keeps in profile.ini):
// the game's options are found by name once, and their stored states are read before every frame.
namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::host {

// The utility must outlive the window.
void followPlayerGraphicOptions(window::MapWindow& window, iface::Utility& utility);

} // namespace vrn::host
