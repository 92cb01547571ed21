#include "python/map_coordinates.hpp"

#include "python/python_values.hpp"

#include <Python.h>
#include <limits>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace vrn::python {

namespace {

// A script's answer as a plot coordinate; anything that is no integer of 32 bits is a Python error, so
// that it is printed like the script's own errors.
int coordinate(py::handle answer)
{
    const long value = PyLong_AsLong(answer.ptr());
    if (value == -1 && PyErr_Occurred() != nullptr)
        throw py::error_already_set();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        PyErr_SetString(PyExc_OverflowError, "a plot coordinate does not fit in 32 bits");
        throw py::error_already_set();
    }
    return static_cast<int>(value);
}

} // namespace

std::pair<int, int> callMapCoordinates(std::pair<int, int> plot, const char* xMethod, const char* yMethod)
{
    try {
        const py::object map = py::module_::import("GkPythonExtensions").attr("GyMap")();
        if (!py::hasattr(map, xMethod))
            return plot;
        const int x = coordinate(map.attr(xMethod)(plot.first));
        const int y = coordinate(map.attr(yMethod)(plot.second));
        return {x, y};
    } catch (py::error_already_set& error) {
        printPythonError(error);
        return plot;
    }
}

} // namespace vrn::python
