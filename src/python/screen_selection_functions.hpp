#pragma once
// The ui_ functions of vrnhost that read and change the unit and city selections, in a file of their own.
#include <pybind11/pybind11.h>

namespace vrn::iface {
class Interface;
} // namespace vrn::iface

namespace vrn::python {

// ui_ functions of cities, units, groups and actions.
void registerSelectionFunctions(pybind11::module_& vrnhost, iface::Interface& ui);

} // namespace vrn::python
