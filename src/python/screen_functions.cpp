#include "python/screen_functions.hpp"

#include <Python.h>

namespace py = pybind11;

namespace vrn::python {

void registerScreenFunctions(iface::Utility& utility)
{
    PyObject* module = PyImport_AddModule("vrnhost");
    if (module == nullptr)
        throw py::error_already_set();
    py::module_ vrnhost = py::reinterpret_borrow<py::module_>(module);
    // pybind11 makes a function defined under a name that is taken an overload of the old one, which would
    // go on answering from the first Utility: the functions are made in a module of their own and replace
    // the attributes of vrnhost.
    PyObject* made = PyModule_New("vrnhost");
    if (made == nullptr)
        throw py::error_already_set();
    py::module_ staging = py::reinterpret_steal<py::module_>(made);
    registerInterfaceFunctions(staging, utility);
    registerMapFunctions(staging, utility);
    registerOptionFunctions(staging, utility);
    registerDiplomacyFunctions(staging, utility);
    for (const auto& [name, function] : py::dict(staging.attr("__dict__")))
        if (!py::str(name).cast<std::string>().starts_with("__"))
            vrnhost.attr(name) = function;
    installInterfaceCallbacks(utility);
}

} // namespace vrn::python
