#pragma once
// The game core's help texts for the host's own interface: a plot's, the selected units', a widget's.
// Main thread, while the game core is idle (it is called directly).
#include <string>

namespace vrn::iface {
class Interface;
} // namespace vrn::iface

namespace vrn::ui {

// The plot's help, UTF-8 with markup; empty when the map has no plot there.
std::string plotHelpText(int x, int y);
// The head selected unit's help, plain UTF-8, with the selection's size when more than one is selected;
// empty without a selected unit.
std::string selectionHelpText(iface::Interface& interface);
// The game's help of a widget, UTF-8 with markup.
std::string widgetHelpText(int widgetType, int data1, int data2, int option);

} // namespace vrn::ui
