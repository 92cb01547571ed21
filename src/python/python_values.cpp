/*
 * Turns Python objects into the engine's strings, numbers and text arguments and back, through the
 * raw C API. Wide text crosses as little-endian UTF-16 bytes, built or taken apart one unit at a
 * time, and the looser text converters all end in that path or in a plain widening of bytes. New
 * references go into a py::object right after their null check, so a later throw still releases
 * them. Python failures leave as error_already_set, except in pyToWString, which clears the error
 * and answers false.
 */
#include "python/python_values.hpp"

#include "gamecore/sdk/GkMap.h"
#include "platform/text.hpp"
#include "python/python_error.hpp"

#include <Python.h>
#include <algorithm>
#include <cstring>
#include <limits>

namespace py = pybind11;

namespace vrn::python {

namespace {

// Relies on the zero byte CPython keeps after a bytes object's data, so strlen stops there at the
// latest. Nothing is decoded: the cast through unsigned char turns byte 0xE9 into unit 0x00E9,
// where a signed char would be sign-extended.
std::wstring bytesWidened(PyObject* bytes)
{
    const char* data = PyBytes_AS_STRING(bytes);
    const std::size_t length = std::strlen(data);
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(data[i])));
    return out;
}

// With noneIsEmpty false, None falls through to str() below and comes out as "None"; that is the
// only difference between the two callers.
std::wstring wideText(py::handle object, bool noneIsEmpty)
{
    PyObject* raw = object.ptr();
    if (PyUnicode_Check(raw))
        return wideFromPyUnicode(raw);
    if (PyBytes_Check(raw))
        return bytesWidened(raw);
    if (noneIsEmpty && raw == Py_None)
        return {};
    PyObject* text = PyObject_Str(raw);
    if (text == nullptr)
        throw py::error_already_set();
    const py::object owned = py::reinterpret_steal<py::object>(text);
    return wideFromPyUnicode(text);
}

} // namespace

// The "-le" codec writes no byte order mark, so every byte pair is text. A character above U+FFFF
// takes two units: U+1F600 becomes 0xD83D, 0xDE00.
std::wstring wideFromPyUnicode(PyObject* text)
{
    // Python's own codec keeps every code unit, an unpaired surrogate too, as a 16-bit build did.
    PyObject* encoded = PyUnicode_AsEncodedString(text, "utf-16-le", "surrogatepass");
    if (encoded == nullptr)
        throw py::error_already_set();
    const py::object owned = py::reinterpret_steal<py::object>(encoded);
    const auto* bytes = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(encoded));
    const std::size_t units = static_cast<std::size_t>(PyBytes_GET_SIZE(encoded)) / 2;
    std::wstring out(units, L'\0');
    for (std::size_t i = 0; i < units; ++i)
        out[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// Expects one UTF-16 unit per element, since only the low 16 bits of each are written.
py::str pyUnicodeFromWide(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t unit : text) {
        bytes.push_back(static_cast<char>(static_cast<unsigned>(unit) & 0xFF));
        bytes.push_back(static_cast<char>((static_cast<unsigned>(unit) >> 8) & 0xFF));
    }
    // A fixed little-endian order keeps a leading U+FEFF as text; with 0 the decoder would swallow
    // it as a byte order mark.
    int byteOrder = -1;
    PyObject* decoded = PyUnicode_DecodeUTF16(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                              "surrogatepass", &byteOrder);
    if (decoded == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

std::wstring toWideString(py::handle object)
{
    return wideText(object, true);
}

std::wstring toWideText(py::handle object)
{
    return wideText(object, false);
}

std::string toNarrowString(py::handle object)
{
    PyObject* raw = object.ptr();
    if (PyBytes_Check(raw))
        return PyBytes_AS_STRING(raw);
    if (PyLong_Check(raw)) {
        // Any int, however large, gives its exact decimal text; a bool gives 1 or 0.
        PyObject* number = PyNumber_Index(raw);
        if (number == nullptr)
            throw py::error_already_set();
        const py::object ownedNumber = py::reinterpret_steal<py::object>(number);
        PyObject* text = PyObject_Str(number);
        if (text == nullptr)
            throw py::error_already_set();
        const py::object owned = py::reinterpret_steal<py::object>(text);
        // The pointer belongs to the str object, so the result is copied before owned releases it.
        return PyUnicode_AsUTF8(text);
    }
    std::wstring wide = toWideString(object);
    // Python text may hold U+0000 inside: "ab", zero, "c" has length 4 and is cut to 2 here.
    wide.resize(std::wcslen(wide.c_str()));
    return platform::utf8FromWide(wide);
}

std::vector<texts::TextArg> toTextArgs(py::handle object)
{
    std::vector<texts::TextArg> args;
    PyObject* raw = object.ptr();
    // A str or bytes object is itself a sequence: "ab" gives two texts, b"ab" the integers 97 and
    // 98.
    if (raw == Py_None || !PySequence_Check(raw))
        return args;
    const Py_ssize_t size = PySequence_Size(raw);
    if (size < 0)
        throw py::error_already_set();
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* itemRaw = PySequence_GetItem(raw, i);
        if (itemRaw == nullptr)
            throw py::error_already_set();
        const py::object item = py::reinterpret_steal<py::object>(itemRaw);
        // Floats need their own branch because pybind11's integer cast refuses them.
        if (PyUnicode_Check(itemRaw) || PyBytes_Check(itemRaw))
            args.emplace_back(toWideString(item));
        else if (PyFloat_Check(itemRaw))
            args.emplace_back(PyFloat_AsDouble(itemRaw));
        else
            args.emplace_back(item.cast<std::int64_t>());
    }
    return args;
}

py::tuple unitTuple(GkUnit* unit)
{
    if (unit == nullptr)
        return py::make_tuple(-1, -1);
    return py::make_tuple(unit->getOwner(), unit->getID());
}

void printPythonError(py::error_already_set& error)
{
    // The caught exception holds the error, so it must be pending again before it can be printed.
    error.restore();
    printPendingPythonError();
}

bool pyToWString(PyObject* object, std::wstring& out)
{
    if (object == nullptr)
        return false;
    try {
        if (PyUnicode_Check(object)) {
            out = wideFromPyUnicode(object);
            return true;
        }
        // Unlike toWideString, this decodes: bytes C3 A9 give the single unit 0x00E9, not two
        // units.
        if (PyBytes_Check(object)) {
            PyObject* text = PyUnicode_FromEncodedObject(object, "utf-8", "strict");
            if (text == nullptr) {
                PyErr_Clear();
                return false;
            }
            const py::object owned = py::reinterpret_steal<py::object>(text);
            out = wideFromPyUnicode(text);
            return true;
        }
    } catch (py::error_already_set&) {
        PyErr_Clear();
    }
    return false;
}

// A float has no __index__, so it gives none instead of being truncated.
std::optional<int> clampedIntOf(pybind11::handle object)
{
    if (!PyIndex_Check(object.ptr()))
        return std::nullopt;
    const pybind11::object index =
        pybind11::reinterpret_steal<pybind11::object>(PyNumber_Index(object.ptr()));
    if (!index)
        throw pybind11::error_already_set();
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0)
        return overflow > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    // -1 is both a valid number and the failure value; only a pending error tells them apart.
    if (number == -1 && PyErr_Occurred())
        throw pybind11::error_already_set();
    // Catches what fits 64 bits but not int: 3000000000 becomes 2147483647.
    return int(
        std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<uint32_t> low32BitsOf(pybind11::handle object)
{
    if (!PyIndex_Check(object.ptr()))
        return std::nullopt;
    const pybind11::object index =
        pybind11::reinterpret_steal<pybind11::object>(PyNumber_Index(object.ptr()));
    if (!index)
        throw pybind11::error_already_set();
    // The mask conversion wraps instead of raising on overflow: -1 gives 0xFFFFFFFF and 2**32 + 5
    // gives 5.
    const unsigned long long bits = PyLong_AsUnsignedLongLongMask(index.ptr());
    if (bits == std::numeric_limits<unsigned long long>::max() && PyErr_Occurred())
        throw pybind11::error_already_set();
    return uint32_t(bits);
}

} // namespace vrn::python
