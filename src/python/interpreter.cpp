/*
 * Brings up the embedded interpreter from a fully spelled-out configuration and supplies the
 * native half of vrnhost. createHostModule needs a running interpreter, so startInterpreter comes
 * first. The functions find and source are free functions that reach the script index and the
 * assets through pythonHostInstance. Without a host, find answers None and source raises
 * ImportError, just as for an unknown name.
 */
#include "python/interpreter.hpp"

#include "python/python_host.hpp"

#include <pybind11/pybind11.h>
#include <stdexcept>

namespace py = pybind11;

namespace vrn::python {

namespace {

void check(PyStatus status)
{
    if (PyStatus_Exception(status))
        throw std::runtime_error(std::string("Python failed to start: ") +
                                 (status.err_msg != nullptr ? status.err_msg : "unknown error"));
}

// Owns the strings that the PyConfig setters allocate, so they are released even when check throws
// halfway through the setup.
class Config
{
public:
    Config() { PyConfig_InitIsolatedConfig(&config); }
    ~Config() { PyConfig_Clear(&config); }
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    PyConfig config;
};

py::object fileSystemText(const std::string& text)
{
    // Uses Python's file system encoding, so a name survives the trip to Python and back to the
    // file system.
    PyObject* decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (decoded == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
}

py::object findScript(const std::string& name)
{
    const PythonHost* host = pythonHostInstance;
    const PythonHost::ScriptEntry* entry = host != nullptr ? host->findScript(name) : nullptr;
    if (entry == nullptr)
        return py::none();
    return py::make_tuple(fileSystemText(entry->location.displayName()), entry->isPackage ? 1 : 0);
}

py::bytes scriptSource(const std::string& name)
{
    const PythonHost* host = pythonHostInstance;
    const PythonHost::ScriptEntry* entry = host != nullptr ? host->findScript(name) : nullptr;
    if (entry == nullptr) {
        PyErr_SetString(PyExc_ImportError, name.c_str());
        throw py::error_already_set();
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = host->assets().read(entry->location);
    } catch (const std::exception& error) {
        // A failed read becomes an ImportError carrying the script's name, so the importing script
        // sees an ordinary import failure.
        PyErr_SetString(PyExc_ImportError, (name + ": " + error.what()).c_str());
        throw py::error_already_set();
    }
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

void startInterpreter(const std::string& home)
{
    if (Py_IsInitialized())
        return;
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    // Belongs to pre-initialization: the encoding must be settled before PyConfig_SetBytesString
    // below decodes `home` with it.
    preConfig.utf8_mode = 1;
    check(Py_PreInitialize(&preConfig));

    Config holder;
    PyConfig& config = holder.config;
    config.site_import = 0;
    config.use_environment = 0;
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    // The seed counts only with this switch on; seed 0 then turns string-hash randomization off.
    config.use_hash_seed = 1;
    config.hash_seed = 0;
    config.pathconfig_warnings = 0;
    check(PyConfig_SetString(&config, &config.program_name, L"vrncore"));
    if (!home.empty())
        check(PyConfig_SetBytesString(&config, &config.home, home.c_str()));
    check(Py_InitializeFromConfig(&config));
}

void createHostModule()
{
    PyObject* raw = PyImport_AddModule("vrnhost");
    if (raw == nullptr)
        throw py::error_already_set();
    // PyImport_AddModule returns a borrowed reference, so it is borrowed here and not stolen.
    py::module_ module = py::reinterpret_borrow<py::module_>(raw);
    module.def("find", &findScript, "find(name) -> (filename, is_package) or None");
    module.def("source", &scriptSource, "source(name) -> module source");
    module.def(
        "allow_default_impl", [] { allowDefaultImplFlag = true; },
        "let the DLL run its default implementation");
}

} // namespace vrn::python
