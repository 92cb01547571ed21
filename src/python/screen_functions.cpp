#include "python/screen_functions.hpp"

#include <Python.h>

namespace py = pybind11;

namespace vrn::host {

void registerScreenFunctions(Utility& utility)
{
    PyObject* module = PyImport_AddModule("vrnhost");
    if (module == nullptr)
        throw py::error_already_set();
    py::module_ vrnhost = py::reinterpret_borrow<py::module_>(module);
    registerInterfaceFunctions(vrnhost, utility);
    registerMapFunctions(vrnhost, utility);
    registerOptionFunctions(vrnhost, utility);
    registerDiplomacyFunctions(vrnhost, utility);
    installInterfaceCallbacks(utility);
}

} // namespace vrn::host
