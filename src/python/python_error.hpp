#pragma once
// Printing Python errors without letting a script end the engine.

namespace vrn::python {

// Prints the pending Python error's traceback on Python's sys.stderr (through sys.excepthook) and clears
// it. A SystemExit, whether pending or raised by the printing itself, is printed like any other error:
// Python's own printer would end the process for it.
void printPendingPythonError();

} // namespace vrn::python
