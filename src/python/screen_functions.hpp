#pragma once
// The functions of vrnhost that the engine's Python screens drive the engine with, bound to the root
// interface's objects, and the three interface callbacks that call into the scripts. Registered once, on
// the main thread, holding the interpreter lock, after the engine's own classes.
#include <pybind11/pybind11.h>

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::python {

// Adds every screen function to the module vrnhost and installs the interface's script callbacks.
void registerScreenFunctions(iface::Utility& utility);

// The families, one file each. Every function takes positional arguments only (ui_text_width excepted);
// an int never accepts a float and a list is not a tuple.
void registerInterfaceFunctions(pybind11::module_& vrnhost, iface::Utility& utility); // ui_
void registerMapFunctions(pybind11::module_& vrnhost,
                          iface::Utility& utility); // engine_, globe_, camera, popups, turn log
void registerOptionFunctions(pybind11::module_& vrnhost,
                             iface::Utility& utility); // profile, graphic options, audio
void registerDiplomacyFunctions(pybind11::module_& vrnhost, iface::Utility& utility); // diplo_

// plotListButtonCount, screensModalUp and popupAnsweredCallback of the utility's interface.
void installInterfaceCallbacks(iface::Utility& utility);

} // namespace vrn::python
