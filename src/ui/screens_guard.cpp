/*
 * Turns Python values into C++ truths, ints, colours, floats and pairs. When a number or pair
 * reader meets the wrong type, it throws a ScriptValueError naming what was read and its type; an
 * exception Python itself raises here goes on as error_already_set. The readers use the Python C
 * API, so the caller must hold the GIL.
 */
#include "ui/screens_guard.hpp"

#include "platform/warn.hpp"
#include "python/python_values.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <mutex>
#include <set>

namespace py = pybind11;

namespace vrn::ui {

namespace {

std::string typeName(py::handle value)
{
    return Py_TYPE(value.ptr())->tp_name;
}

} // namespace

void reportScriptValueOnce(const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard lock(mutex);
    // insert tells whether the message is new; the lock spans both steps because the set is shared
    // by all callers.
    if (reported.insert(message).second)
        platform::warn(message);
}

bool readTruthOf(py::handle value)
{
    const int truth = PyObject_IsTrue(value.ptr());
    if (truth < 0)
        throw py::error_already_set();
    return truth != 0;
}

int readIntOf(py::handle value, const char* what)
{
    if (const std::optional<int> number = python::clampedIntOf(value))
        return *number;
    throw ScriptValueError(fmt::format("{} is a {}, not an int", what, typeName(value)));
}

uint32_t readColourOf(py::handle value, const char* what)
{
    if (const std::optional<uint32_t> colour = python::low32BitsOf(value))
        return *colour;
    throw ScriptValueError(fmt::format("{} is a {}, not an int", what, typeName(value)));
}

double readFloatOf(py::handle value, const char* what)
{
    // The slots are checked before converting, so a str or None becomes a ScriptValueError instead
    // of a Python TypeError.
    const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    if (!PyFloat_Check(value.ptr()) &&
        (number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)))
        throw ScriptValueError(fmt::format("{} is a {}, not a number", what, typeName(value)));
    const double converted = PyFloat_AsDouble(value.ptr());
    // -1.0 is also a valid result, so only a pending Python error marks failure.
    if (converted == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return converted;
}

std::pair<int, int> readIntPair(py::handle value, const char* what)
{
    // A str is a sequence too, so it is refused by name.
    if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr()))
        throw ScriptValueError(fmt::format("{} answered a {}, not a pair", what, typeName(value)));
    const py::tuple pair = py::reinterpret_steal<py::tuple>(PySequence_Tuple(value.ptr()));
    if (!pair)
        throw py::error_already_set();
    if (pair.size() < 2)
        throw ScriptValueError(fmt::format("{} answered {} values, not a pair", what, pair.size()));
    return {readIntOf(pair[0], what), readIntOf(pair[1], what)};
}

} // namespace vrn::ui
