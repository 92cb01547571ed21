#pragma once
// The engine's own Python sources, built into the program from src/python/modules.

namespace vrn::host {

// The text of the embedded source named `name` (its file name without ".py"), or null.
const char* embeddedPythonSource(const char* name);

} // namespace vrn::host
