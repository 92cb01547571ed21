#pragma once
// The start-up step that brings up the game's Python: the interpreter and the game core's classes, the
// engine's classes and modules, the mod-folder module and the game's own init.
#include "iface/interface.hpp"
#include "python/python_host.hpp"
#include "python/python_services.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace vrn::python {

// The timed start-up step's name.
inline constexpr const char* pythonStepName = "Python 3 + DLLPublishToPython";

// Starts the host with `pythonHome`, registers the engine's classes and modules, makes the module
// GkModFolder (attribute modFolder) when the mod was given as an absolute path, and calls
// GkAppInterface.init. Always true; start-up failures throw.
bool initGamePython(PythonHost& host, PythonServices& services, const std::filesystem::path& pythonHome,
                    const std::optional<std::filesystem::path>& modFolder, bool modGivenAbsolute);

// Makes the module GkModFolder whose modFolder names the folder; a failure is printed and ignored.
void createModFolderModule(const std::filesystem::path& modFolder);

// "  (<n> game scripts indexed)" on its own line.
void printScriptIndexSize(const PythonHost& host, std::FILE* stream);

// Calls module.function() for a caller that reports failures itself: false with the error's text, the
// Python error cleared (also before the interpreter runs). Never throws.
bool callScriptFunction(const char* module, const char* function, std::string& error);

// Lets the interface reach the game's screens module (GkScreensInterface) through callScriptFunction.
void connectScreensScripts(iface::Interface& ui);

} // namespace vrn::python
