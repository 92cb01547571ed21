#pragma once
// The map's 2D labels: city banners and unit flags, painted with the interface's painter over the frame
// the map view drew.
#include "mapview/map_view.hpp"
#include "ui/painter.hpp"

namespace vrn::window {

// Paints the city banners and unit flags of the view's last snapshot; nothing before its first update.
void drawMapLabels(mapview::MapView& view, ui::Painter& painter);

} // namespace vrn::window
