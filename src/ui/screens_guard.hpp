#pragma once
// How the screens bridge calls into Python: a Python error is printed with its traceback and ends the
// operation; a value of the wrong type from a script is named once on stderr and the value is skipped.
// Neither ever ends the run: the game's scripts must not be able to stop the game.
#include "python/python_values.hpp"

#include <cstdint>
#include <pybind11/pybind11.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace vrn::ui {

// A script's answer that is not of the type the bridge reads.
class ScriptValueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Names a wrong-typed value once per distinct message.
void reportScriptValueOnce(const std::string& message);

// Runs body; false when it failed (printed or reported).
template <class Body> bool guardScreens(const char* what, Body&& body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (pybind11::error_already_set& error) {
        python::printPythonError(error);
    } catch (const ScriptValueError& error) {
        reportScriptValueOnce(std::string("screens: ") + what + ": " + error.what() + ": skipped");
    } catch (const pybind11::cast_error& error) {
        reportScriptValueOnce(std::string("screens: ") + what + ": a value of the wrong type (" +
                              error.what() + "): skipped");
    }
    return false;
}

// The truth of a script's value; a value whose truth raises is that script's error.
bool readTruthOf(pybind11::handle value);
// An int of a script's value (an int or anything with __index__, saturated to 32 bits); otherwise a
// ScriptValueError naming what was read.
int readIntOf(pybind11::handle value, const char* what);
// A packed colour: the low 32 bits of an int.
uint32_t readColourOf(pybind11::handle value, const char* what);
// A float of any number; otherwise a ScriptValueError.
double readFloatOf(pybind11::handle value, const char* what);
// The first two elements of a sequence as ints.
std::pair<int, int> readIntPair(pybind11::handle value, const char* what);

} // namespace vrn::ui
