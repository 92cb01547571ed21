#pragma once
// The engine's own Python sources, built into the program from src/python/modules, each with its code
// compiled at build time.
#include <span>

namespace vrn::python {

// The text of the embedded source named `name` (its file name without ".py"), or null.
const char* embeddedPythonSource(const char* name);

// The build's compiled code of that source (see embed_modules.py for its layout), or empty.
std::span<const unsigned char> embeddedPythonCode(const char* name);

} // namespace vrn::python
