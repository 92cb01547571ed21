#pragma once
// The engine's Python classes and functions on top of the game core's: GyFractal in GkPythonExtensions,
// the text, log and report functions of vrnhost, and the engine's own modules, run from their code
// compiled at build time (or from their embedded text when that code does not fit this Python or that
// text). Called once after PythonHost::start, on the main thread.
#include "python/python_services.hpp"

#include <span>

namespace vrn::python {

struct EmbeddedModule
{
    const char* name;   // the module's name; Python sees the file name "<name>.py"
    const char* source; // the module's text
    // The module's code compiled at build time (see embed_modules.py), run in place of compiling the text
    // when it was compiled from this very text by a Python with this one's magic number; empty: compile.
    std::span<const unsigned char> code = {};
};

// The engine's modules in installation order: each after the modules it imports (a module finds another
// only once that one is installed).
std::span<const EmbeddedModule> engineModules();

// Registers everything and installs the engine's modules in order. Throws std::runtime_error
// "<name>.py failed" at the first module that fails (after printing its traceback); later modules are
// then not installed.
void registerEngineClasses(PythonServices& services);

// Installs modules in order, stopping at the first that fails to compile or run, as above. Compiled code
// that does not unmarshal or whose digest fails is damaged: one line on stderr, and the text is compiled.
void installEmbeddedModules(std::span<const EmbeddedModule> modules);

} // namespace vrn::python
