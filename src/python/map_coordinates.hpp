#pragma once
// Plot coordinates as the game's own map class converts them: a mod that shows the map through viewports
// gives its map class the conversions between map and viewport plots. Runs with the interpreter lock held.
#include <utility>

namespace vrn::python {

// (x method(x), y method(y)) of a new GkPythonExtensions.GyMap, when that class has the x method;
// otherwise, and after a Python error (printed here), the plot unchanged.
std::pair<int, int> callMapCoordinates(std::pair<int, int> plot, const char* xMethod, const char* yMethod);

} // namespace vrn::python
