#pragma once
// Printing Python errors without letting a script end the engine.

namespace vrn::host {

// Prints the pending Python error's traceback on Python's sys.stderr and clears it. A SystemExit is
// printed like any other error: Python's own printer would end the process for it.
void printPendingPythonError();

} // namespace vrn::host
