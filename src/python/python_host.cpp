/*
 * Carries the game core's calls into Python and converts the answers to C++ values. start() must
 * succeed first; until then callFunction refuses. A typed call runs inside guarded(), gets its
 * object from callFunction, which consumes the argument tuple, and then converts it. A true result
 * therefore means that the function ran and returned, not that its answer had the expected type.
 * allowDefaultImplFlag is shared with the vrnhost module: callFunction clears it and a script may
 * set it.
 */
#include "python/python_host.hpp"

#include "gamecore/sdk/GkGame.h"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "python/embedded_sources.hpp"
#include "python/interpreter.hpp"
#include "python/python_error.hpp"
#include "python/python_values.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pybind11/pybind11.h>
#include <stdexcept>
#include <system_error>

namespace py = pybind11;

namespace vrn::python {

// The host created last. The functions of vrnhost have no host of their own and find it here.
PythonHost* pythonHostInstance = nullptr;
std::atomic<bool> allowDefaultImplFlag{false};

namespace {

// The integer reading the game core's callers expect: floats truncate, anything that does
// not convert or does not fit 32 bits is -1. The pending error is cleared.
int intFrom(PyObject* item)
{
    // The range is tested before the cast, because casting a double that does not fit is
    // undefined. The open bounds admit fractions that truncate into range: 2147483647.9 gives
    // 2147483647, while 2147483648.0 and NaN give -1.
    if (PyFloat_Check(item)) {
        const double value = PyFloat_AS_DOUBLE(item);
        return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int>(value) : -1;
    }
    PyObject* number = nullptr;
    if (PyLong_Check(item)) {
        Py_INCREF(item);
        number = item;
    } else {
        PyNumberMethods* methods = Py_TYPE(item)->tp_as_number;
        // PyNumber_Long would also parse text, so the type must offer a number conversion itself:
        // the string "12" gives -1, not 12.
        if (methods != nullptr && (methods->nb_int != nullptr || methods->nb_index != nullptr))
            number = PyNumber_Long(item);
    }
    if (number == nullptr) {
        PyErr_Clear();
        return -1;
    }
    const long long value = PyLong_AsLongLong(number);
    Py_DECREF(number);
    // -1 is both a valid value and the error mark, so only the pending error tells them apart.
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        return -1;
    }
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
}

float floatFrom(PyObject* item)
{
    const double value = PyFloat_AsDouble(item);
    if (value == -1.0 && PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        return -1.0f;
    }
    return static_cast<float>(value);
}

// Reads a sequence's items in order into a fresh vector; false (vector untouched) for a non-sequence.
template <typename Value, typename Convert>
bool readSequence(PyObject* result, std::vector<Value>& out, Convert convert)
{
    // Accepts any iterable, not just lists and tuples: a generator is run to its end and a string
    // yields its characters.
    PyObject* fast = PySequence_Fast(result, "expected a sequence");
    if (fast == nullptr) {
        PyErr_Clear();
        return false;
    }
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(fast);
    PyObject** items = PySequence_Fast_ITEMS(fast);
    // Collected apart from `out`, which is replaced only once every item has been converted.
    std::vector<Value> values;
    try {
        values.reserve(static_cast<std::size_t>(size));
        for (Py_ssize_t i = 0; i < size; ++i)
            values.push_back(convert(items[i]));
    } catch (...) {
        Py_DECREF(fast);
        throw;
    }
    Py_DECREF(fast);
    out = std::move(values);
    return true;
}

// The text before the first U+0000.
std::wstring untilZero(std::wstring text)
{
    const std::size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos)
        text.resize(zero);
    return text;
}

// Never returns null, so the result can be turned into a std::string directly.
const char* embeddedSource(const char* name)
{
    const char* text = embeddedPythonSource(name);
    if (text == nullptr)
        throw std::logic_error(std::string("no embedded Python source ") + name);
    return text;
}

void reportFailure(const char* slot, const char* what)
{
    vrn::platform::warn("Python call {} failed: {}", slot, what);
}

// Runs a slot's body; nothing the body throws reaches the game core.
template <typename Body> bool guarded(const char* slot, Body body)
{
    try {
        // The Python error has to be caught before std::exception, its base class, or its
        // traceback would not be printed.
        return body();
    } catch (py::error_already_set& error) {
        printPythonError(error);
    } catch (const std::exception& error) {
        reportFailure(slot, error.what());
    } catch (...) {
        reportFailure(slot, "unknown error");
    }
    // The core goes on after a failure, so no error may stay pending for the next Python call to
    // trip over.
    PyErr_Clear();
    return false;
}

} // namespace

PythonHost::PythonHost(const assets::AssetResolver& resolver) : resolver_(&resolver)
{
    pythonHostInstance = this;
}

PythonHost::~PythonHost()
{
    // A newer host may have taken the place already and must not be unregistered.
    if (pythonHostInstance == this)
        pythonHostInstance = nullptr;
}

void PythonHost::setExecutablePath(const std::filesystem::path& path)
{
    // Only stored here; start() copies it to sys.executable, so it has to be set before that.
    executablePath_ = platform::pathUtf8(path);
}

void PythonHost::start(const std::wstring& home)
{
    if (initialized_)
        return;
    buildScriptIndex();
    if (home.size() > static_cast<std::size_t>(INT_MAX))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    // Kept in a member because the interpreter needs the text for longer than this call lasts.
    pythonHome_ = platform::utf8FromWide(home);
    startInterpreter(pythonHome_);
    try {
        if (!executablePath_.empty()) {
            PyObject* text = PyUnicode_DecodeFSDefaultAndSize(
                executablePath_.data(), static_cast<Py_ssize_t>(executablePath_.size()));
            // PySys_SetObject takes its own reference, so `text` is released on both paths.
            if (text == nullptr || PySys_SetObject("executable", text) != 0) {
                Py_XDECREF(text);
                throw py::error_already_set();
            }
            Py_DECREF(text);
        }
        createHostModule();
    } catch (py::error_already_set& error) {
        printPythonError(error);
        throw std::runtime_error("failed to set up the Python host module");
    }
    // The result is ignored: if this source fails, the error is printed and start-up goes on. The
    // importer below is required.
    runPython(embeddedSource("standard_streams"));
    if (!runPython(embeddedSource("asset_importer")))
        throw std::runtime_error("failed to install the asset importer");
    if (PyImport_AddModule("GkPythonExtensions") == nullptr) {
        printPendingPythonError();
        throw std::runtime_error("failed to create GkPythonExtensions");
    }
    try {
        // Runs only after GkPythonExtensions has been created above. A failure is rethrown as a
        // runtime_error with no Python error left pending.
        DLLPublishToPython();
    } catch (const std::exception& error) {
        PyErr_Clear();
        throw std::runtime_error(std::string("DLLPublishToPython failed: ") + error.what());
    } catch (...) {
        PyErr_Clear();
        throw std::runtime_error("DLLPublishToPython failed: unknown error");
    }
    // Set last, so calls arriving during start-up are refused. After a failed start it stays false
    // and start() may be called again; startInterpreter then finds Python running and returns at
    // once.
    initialized_ = true;
}

// The map keeps the reference for itself. Callers receive a borrowed pointer and must not release
// it.
PyObject* PythonHost::internedName(const char* text)
{
    const auto found = internedNames_.find(text);
    if (found != internedNames_.end())
        return found->second;
    PyObject* interned = PyUnicode_InternFromString(text);
    if (interned == nullptr)
        throw py::error_already_set();
    internedNames_.emplace(text, interned);
    return interned;
}

bool PythonHost::isInitialized()
{
    return initialized_;
}

const char* PythonHost::storedName()
{
    return name_.c_str();
}

// Takes over the references in `items` and wraps them twice, so the script's function receives a
// single tuple parameter: items x and y become ((x, y),), and a count of 0 becomes ((),).
PyObject* PythonHost::makeArgumentTuple(PyObject** items, int count)
{
    // The game core may ask before the interpreter exists; no Python object may be made then.
    if (!Py_IsInitialized() || count < 0 || (count > 0 && items == nullptr))
        return nullptr;
    PyObject* inner = PyTuple_New(count);
    PyObject* outer = inner != nullptr ? PyTuple_New(1) : nullptr;
    if (outer == nullptr) {
        // The items already belong to this function, so they are released here as well when a
        // tuple cannot be made.
        Py_XDECREF(inner);
        for (int i = 0; i < count; ++i)
            Py_XDECREF(items[i]);
        PyErr_Clear();
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        PyTuple_SET_ITEM(inner, i, items[i]);
    PyTuple_SET_ITEM(outer, 0, inner);
    return outer;
}

bool PythonHost::moduleExists(const char* module, bool load)
{
    if (!Py_IsInitialized() || module == nullptr || *module == '\0')
        return false;
    return guarded("moduleExists", [&] {
        // A module that is already imported counts even if it is no game script; otherwise the
        // name must be in the script index, so a standard library module not yet imported gives
        // false.
        PyObject* found = PyDict_GetItemWithError(PyImport_GetModuleDict(), internedName(module));
        if (found != nullptr)
            return true;
        PyErr_Clear();
        if (findScript(module) == nullptr)
            return false;
        // Without `load` the script's presence is enough, and no script code runs.
        if (!load)
            return true;
        PyObject* imported = PyImport_ImportModule(module);
        if (imported == nullptr) {
            printPendingPythonError();
            return false;
        }
        Py_DECREF(imported);
        return true;
    });
}

// Consumes `args` and returns a new reference, or null. An import failure and an error inside the
// function are printed here, so callers only need to test for null.
PyObject* PythonHost::callFunction(const char* module, const char* function, PyObject* args)
{
    if (!initialized_ || module == nullptr || *module == '\0' || function == nullptr) {
        // Before the interpreter runs there is no object to release.
        if (Py_IsInitialized())
            Py_XDECREF(args);
        return nullptr;
    }
    // Taken into ownership before internedName, which may throw, and held until the call is over.
    const py::object ownedArgs = py::reinterpret_steal<py::object>(args);
    // Cleared before the script runs, so afterwards the flag speaks for this call alone.
    allowDefaultImplFlag = false;
    PyObject* moduleObject = PyDict_GetItemWithError(PyImport_GetModuleDict(), internedName(module));
    if (moduleObject != nullptr) {
        // The dictionary lends its reference while an import gives one away; taking one here lets
        // a single release below serve both.
        Py_INCREF(moduleObject);
    } else {
        PyErr_Clear();
        moduleObject = PyImport_ImportModule(module);
        if (moduleObject == nullptr) {
            printPendingPythonError();
            return nullptr;
        }
    }
    PyObject* callable = PyObject_GetAttr(moduleObject, internedName(function));
    Py_DECREF(moduleObject);
    if (callable == nullptr) {
        // A module without the function is a quiet null: unlike a failed import, it prints
        // nothing.
        PyErr_Clear();
        return nullptr;
    }
    // Anything but a tuple, null included, calls the function without arguments.
    PyObject* result = PyObject_CallObject(callable, args != nullptr && PyTuple_Check(args) ? args : nullptr);
    Py_DECREF(callable);
    if (result == nullptr)
        printPendingPythonError();
    return result;
}

bool PythonHost::callFloatList(const char* module, const char* function, PyObject* args,
                               std::vector<float>* values)
{
    // An answer that is no sequence still gives true and leaves `values` as it was.
    return guarded("callFloatList", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        if (values != nullptr)
            readSequence(result.ptr(), *values, floatFrom);
        PyErr_Clear();
        return true;
    });
}

// `count` works both ways: on entry a value of 1 or more limits the items, on return it holds the
// number taken. With five items and a capacity of 4, *count = 3 gives 3 and *count = 0 gives 4.
// Without `values` the capacity plays no part, and an answer that is no sequence gives 0.
bool PythonHost::callIntArray(const char* module, const char* function, PyObject* args, int* values,
                              std::size_t capacity, int* count)
{
    return guarded("callIntArray", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        if (values != nullptr || count != nullptr) {
            std::vector<int> items;
            readSequence(result.ptr(), items, intFrom);
            std::size_t taken = items.size();
            if (count != nullptr && *count >= 1)
                taken = std::min(taken, static_cast<std::size_t>(*count));
            if (values != nullptr) {
                taken = std::min(taken, capacity);
                std::copy_n(items.begin(), taken, values);
            }
            if (count != nullptr)
                *count = static_cast<int>(taken);
        }
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::callIntList(const char* module, const char* function, PyObject* args,
                             std::vector<int>* values)
{
    return guarded("callIntList", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        // The vector is replaced as a whole or not at all; items that do not convert become -1.
        if (values != nullptr)
            readSequence(result.ptr(), *values, intFrom);
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::callBytes(const char* module, const char* function, PyObject* args,
                           std::vector<std::uint8_t>* bytes)
{
    return guarded("callBytes", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        if (bytes != nullptr) {
            PyObject* raw = result.ptr();
            if (PyBytes_Check(raw)) {
                const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(raw));
                bytes->assign(data, data + PyBytes_GET_SIZE(raw));
            } else if (PyByteArray_Check(raw)) {
                const auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(raw));
                bytes->assign(data, data + PyByteArray_GET_SIZE(raw));
            } else if (PyUnicode_Check(raw)) {
                // With surrogatepass a lone surrogate is encoded instead of failing. If encoding
                // still fails, `bytes` stays unchanged.
                PyObject* encoded = PyUnicode_AsEncodedString(raw, "utf-8", "surrogatepass");
                if (encoded != nullptr) {
                    const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(encoded));
                    bytes->assign(data, data + PyBytes_GET_SIZE(encoded));
                    Py_DECREF(encoded);
                }
            } else {
                // Each number keeps its low eight bits: 256 becomes 0, and -1, also the mark of an
                // item that does not convert, becomes 255.
                readSequence(raw, *bytes,
                             [](PyObject* item) { return static_cast<std::uint8_t>(intFrom(item)); });
            }
        }
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::callWideString(const char* module, const char* function, PyObject* args, std::wstring* text)
{
    return guarded("callWideString", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        // Other types leave the text alone but still give true. The inner catch keeps a conversion
        // error from reaching guarded(), which would turn the call into a failure.
        if (text != nullptr && (PyUnicode_Check(result.ptr()) || PyBytes_Check(result.ptr()))) {
            try {
                *text = untilZero(toWideString(result));
            } catch (py::error_already_set&) {
                // A conversion problem leaves the text as it was.
            }
        }
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::callString(const char* module, const char* function, PyObject* args, std::string* text)
{
    return guarded("callString", [&] {
        const py::object result = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!result)
            return false;
        if (text != nullptr) {
            PyObject* raw = result.ptr();
            try {
                // Both forms end at the first zero: assigning from a char pointer stops there, so
                // b"ab\0cd" gives "ab", and untilZero does the same for a str. Bytes are copied
                // without checking that they are UTF-8.
                if (PyBytes_Check(raw))
                    *text = PyBytes_AS_STRING(raw);
                else if (PyUnicode_Check(raw))
                    *text = platform::utf8FromWide(untilZero(wideFromPyUnicode(raw)));
            } catch (py::error_already_set&) {
                // A conversion problem leaves the text as it was.
            }
        }
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::callLong(const char* module, const char* function, PyObject* args, int* result)
{
    return guarded("callLong", [&] {
        const py::object answer = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        if (!answer)
            return false;
        // An answer that is no number, such as None, stores -1 and still gives true, so it looks
        // the same as a real -1.
        if (result != nullptr)
            *result = intFrom(answer.ptr());
        PyErr_Clear();
        return true;
    });
}

bool PythonHost::call(const char* module, const char* function, PyObject* args)
{
    return guarded("call", [&] {
        const py::object answer = py::reinterpret_steal<py::object>(callFunction(module, function, args));
        // The answer itself is dropped; None counts as success, since only a null object is false.
        return static_cast<bool>(answer);
    });
}

bool PythonHost::callWithInt(const char* module, const char* function, int value, int* result)
{
    // Tested before the number is made, because no Python object may be created without an
    // interpreter.
    if (!initialized_)
        return false;
    PyObject* number = PyLong_FromLong(value);
    if (number == nullptr) {
        PyErr_Clear();
        return false;
    }
    // Passes through the same wrapping, so for 5 the function receives the tuple (5,) and not the
    // bare number.
    return callLong(module, function, makeArgumentTuple(&number, 1), result);
}

bool PythonHost::defaultImplAllowed()
{
    // Speaks for the latest call that got as far as callFunction's reset, so read it before making
    // another.
    return allowDefaultImplFlag;
}

bool runPython(const std::string& source)
{
    // Asks Python itself and not initialized_, because start() runs its embedded sources before
    // that flag is set.
    if (!Py_IsInitialized())
        return false;
    PyObject* main = PyImport_AddModule("__main__");
    if (main == nullptr) {
        printPendingPythonError();
        return false;
    }
    // Sources run in the namespace of __main__, so names that one of them defines stay visible to
    // the next. Both the module and its dictionary are borrowed.
    PyObject* globals = PyModule_GetDict(main);
    PyObject* result = PyRun_StringFlags(source.c_str(), Py_file_input, globals, globals, nullptr);
    if (result == nullptr) {
        printPendingPythonError();
        return false;
    }
    Py_DECREF(result);
    return true;
}

} // namespace vrn::python
