#include "python/game_python.hpp"

#include "platform/text.hpp"
#include "python/engine_classes.hpp"
#include "python/python_error.hpp"
#include "python/python_values.hpp"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace vrn::python {

namespace {

// "Type: message" on one line, as the last line of a traceback names the error; its caller prints it in a
// line of its own.
std::string errorText(py::error_already_set& failure)
{
    try {
        const std::string type = py::str(failure.type().attr("__name__"));
        const std::string message = py::str(failure.value());
        return message.empty() ? type : type + ": " + message;
    } catch (py::error_already_set&) {
        PyErr_Clear();
        return "an error whose text cannot be read";
    }
}

} // namespace

bool initGamePython(PythonHost& host, PythonServices& services, const std::filesystem::path& pythonHome,
                    const std::optional<std::filesystem::path>& modFolder, bool modGivenAbsolute)
{
    host.start(platform::pathWide(pythonHome));
    registerEngineClasses(services);
    if (modFolder && modGivenAbsolute)
        createModFolderModule(*modFolder);
    // A game without this module simply has no init of its own; one that fails to import still says why.
    if (host.moduleExists("GkAppInterface", false))
        host.call("GkAppInterface", "init", nullptr);
    return true;
}

void createModFolderModule(const std::filesystem::path& modFolder)
{
    // Built as an object rather than as Python text, so no folder name can change the code that runs.
    try {
        py::module_ module = py::reinterpret_steal<py::module_>(PyModule_New("GkModFolder"));
        if (!module)
            throw py::error_already_set();
        const std::string folder = platform::pathUtf8(modFolder);
        PyObject* text =
            PyUnicode_DecodeFSDefaultAndSize(folder.data(), static_cast<Py_ssize_t>(folder.size()));
        if (text == nullptr)
            throw py::error_already_set();
        module.attr("modFolder") = py::reinterpret_steal<py::object>(text);
        py::module_::import("sys").attr("modules")["GkModFolder"] = module;
    } catch (py::error_already_set& error) {
        printPythonError(error);
    }
}

void printScriptIndexSize(const PythonHost& host, std::FILE* stream)
{
    std::fprintf(stream, "  (%zu game scripts indexed)\n", host.scripts().size());
}

bool callScriptFunction(const char* module, const char* function, std::string& error)
{
    if (!Py_IsInitialized()) {
        error = "Python is not running";
        return false;
    }
    try {
        py::module_::import(module).attr(function)();
        return true;
    } catch (py::error_already_set& failure) {
        error = errorText(failure);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    PyErr_Clear();
    return false;
}

void connectScreensScripts(iface::Interface& ui)
{
    ui.callScreensFunction = [](const char* function, std::string& error) {
        return callScriptFunction("GkScreensInterface", function, error);
    };
}

} // namespace vrn::python
