#include "python/screen_functions.hpp"

namespace py = pybind11;

namespace vrn::host {

void registerInterfaceFunctions(py::module_& /*vrnhost*/, Utility& /*utility*/)
{}

} // namespace vrn::host
