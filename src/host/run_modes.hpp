#pragma once
// What a run does with the game once start-up has loaded it: a new or loaded game, joining or hosting a
// multiplayer game, AI autoplay (sampled by the profiler on request, stepped by the host's frames in a
// multiplayer game), the map viewer, interactive play and their screenshots, saves during and after them;
// the main menu first when it is asked for.
#include "host/options.hpp"

#include <string>

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::python {
class PythonHost;
} // namespace vrn::python

namespace vrn::host {

// Whether the options ask for a mode at all: turns, a save to load or write, the viewer or the menu.
bool modeRequested(const Options& options);

// Runs the mode the options ask for. False when the run ends at once (the menu was closed or left, or
// another executable was started for a mod). Throws std::runtime_error (the run then ends with exit code 1).
bool runModes(const Options& options, iface::Utility& utility, python::PythonHost& python,
              const std::string& modName);

} // namespace vrn::host
