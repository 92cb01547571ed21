#pragma once
// The embedded Python interpreter as the game core sees it: the game core asks whether Python runs, has
// argument tuples built and calls functions of the game's script modules with typed results. The host also
// starts the interpreter once, indexes the game's scripts across the asset layers and the public-maps
// folders, and installs the importer that loads them.
//
// Every operation runs on the thread that holds the Python interpreter lock; the host has no lock of its
// own. No slot throws: a failed import or a raising script prints its traceback and the slot answers false.
#include "assets/asset_resolver.hpp"
#include "iface/python_host_link.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrn::python {

class PythonHost final : public iface::PythonHostLink
{
public:
    struct ScriptEntry
    {
        assets::AssetResolver::Location location;
        bool isPackage = false;
    };

    // Lower-case module name (no dots, no ".py") to its script; the first entry under a name wins.
    using ScriptIndex = std::unordered_map<std::string, ScriptEntry>;

    explicit PythonHost(const assets::AssetResolver& resolver);
    ~PythonHost();
    PythonHost(const PythonHost&) = delete;
    PythonHost& operator=(const PythonHost&) = delete;

    // Becomes sys.executable; the game's own executable, which need not exist.
    void setExecutablePath(const std::filesystem::path& path);

    // The map-script name the game core reads back through slot 1; set by the game session.
    void setStoredName(std::string text) { name_ = std::move(text); }

    // Builds the script index, starts the interpreter with `pythonHome` (empty: Python finds its own),
    // installs vrnhost, the standard streams and the importer, and lets the game core publish its classes.
    // Runs once; throws std::runtime_error. Afterwards the calling thread holds the interpreter lock.
    void start(const std::wstring& pythonHome);

    // Adds the asset layers' scripts under "python/" and the .py files directly in publicMapsFolders.
    void buildScriptIndex();
    // Lower-cases the name and looks up its last dotted component; null when there is none.
    const ScriptEntry* findScript(std::string moduleName) const;
    bool hasScript(const std::string& name) const override { return findScript(name) != nullptr; }
    const ScriptIndex& scripts() const { return scriptIndex_; }
    const assets::AssetResolver& assets() const { return *resolver_; }

    // The interned Python string for a module or function name; borrowed, kept for the rest of the run.
    PyObject* internedName(const char* text);

    bool isInitialized() override;
    const char* storedName() override;
    PyObject* makeArgumentTuple(PyObject** items, int count) override;
    bool moduleExists(const char* module, bool load) override;
    bool callFloatList(const char* module, const char* function, PyObject* args,
                       std::vector<float>* values) override;
    bool callIntArray(const char* module, const char* function, PyObject* args, int* values,
                      std::size_t capacity, int* count) override;
    bool callIntList(const char* module, const char* function, PyObject* args,
                     std::vector<int>* values) override;
    bool callBytes(const char* module, const char* function, PyObject* args,
                   std::vector<std::uint8_t>* bytes) override;
    bool callWideString(const char* module, const char* function, PyObject* args,
                        std::wstring* text) override;
    bool callString(const char* module, const char* function, PyObject* args, std::string* text) override;
    bool callLong(const char* module, const char* function, PyObject* args, int* result) override;
    bool call(const char* module, const char* function, PyObject* args) override;
    bool callWithInt(const char* module, const char* function, int value, int* result) override;
    bool defaultImplAllowed() override;

    // Searched for map scripts, in this order; filled by start-up before start.
    std::vector<std::filesystem::path> publicMapsFolders;

private:
    // Finds and calls module.function; the new result, or null (args released on every path).
    PyObject* callFunction(const char* module, const char* function, PyObject* args);

    const assets::AssetResolver* resolver_;
    ScriptIndex scriptIndex_;
    std::unordered_map<std::string, PyObject*> internedNames_;
    std::string name_;
    // Python keeps pointers into the configuration it was given; these outlive the interpreter's start.
    std::string pythonHome_;
    std::string executablePath_;
    bool initialized_ = false;
};

// The process's one Python host; null when there is none.
extern PythonHost* pythonHostInstance;

// Set by vrnhost.allow_default_impl(), cleared by every call slot that calls into Python: lets a script
// tell the game core to run its own default implementation of what it just asked for.
extern std::atomic<bool> allowDefaultImplFlag;

// Runs Python source text in the main module; false when it raised (the error is printed). A script's
// SystemExit is reported like any other error and never ends the engine.
bool runPython(const std::string& source);

} // namespace vrn::python
