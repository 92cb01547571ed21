#pragma once
// Python objects to the engine's values and back, wherever the engine's native functions meet Python.
// Wide text is UTF-16 code units; narrow text is UTF-8. Everything runs with the interpreter lock held.
#include "gamecore/sdk/GkForward.h"
#include "texts/text_store.hpp"

#include <cstdint>
#include <optional>
#include <pybind11/pybind11.h>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::python {

// A str's UTF-16 code units, embedded U+0000 and unpaired surrogates included.
std::wstring wideFromPyUnicode(PyObject* text);
// A new str from UTF-16 code units (unpaired surrogates kept).
pybind11::str pyUnicodeFromWide(std::wstring_view text);

// str: all its code units; bytes: each byte up to the first zero widened to the unit of the same value;
// None: empty; anything else: its str(). A failing str() raises the Python error as error_already_set.
std::wstring toWideString(pybind11::handle object);
// As toWideString, except that None becomes the text "None".
std::wstring toWideText(pybind11::handle object);
// bytes: up to the first zero byte; int (bool included): its decimal text; anything else: toWideString,
// cut at its first U+0000, as UTF-8.
std::string toNarrowString(pybind11::handle object);
// A sequence's items: str and bytes as wide text, floats as doubles, anything else as a 64-bit integer
// (pybind11's cast error when it does not convert). None and non-sequences give an empty list.
std::vector<texts::TextArg> toTextArgs(pybind11::handle object);
// (owner, id) of the unit, (-1, -1) for none.
pybind11::tuple unitTuple(GkUnit* unit);
// Hands the caught error back to Python and prints its traceback on sys.stderr.
void printPythonError(pybind11::error_already_set& error);

// An int (any object with __index__, bool included) as an int clamped to the int range; none for any other
// object. A failing __index__ raises its Python error as error_already_set.
std::optional<int> clampedIntOf(pybind11::handle object);
// The low 32 bits of an int (a colour, a seed); none for any other object. As clampedIntOf for errors.
std::optional<uint32_t> low32BitsOf(pybind11::handle object);

// A str, or bytes decoded as UTF-8, into UTF-16 code units; false (out unchanged, error cleared) for
// anything else or a null object.
bool pyToWString(PyObject* object, std::wstring& out);

} // namespace vrn::python
