#include "python/screen_functions.hpp"

namespace py = pybind11;

namespace vrn::host {

void registerOptionFunctions(py::module_& /*vrnhost*/, Utility& /*utility*/)
{}

} // namespace vrn::host
