#include "python/python_error.hpp"

#include <Python.h>

namespace vrn::python {

void printPendingPythonError()
{
    if (PyErr_Occurred() == nullptr)
        return;
    // Not PyErr_Print: it ends the process for a SystemExit, also for one raised by a script's own
    // sys.excepthook or error stream while it prints some other error.
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value != nullptr && traceback != nullptr)
        PyException_SetTraceback(value, traceback);
    // Kept for a post-mortem look, as Python's own printer keeps it.
    PySys_SetObject("last_type", type);
    PySys_SetObject("last_value", value != nullptr ? value : Py_None);
    PySys_SetObject("last_traceback", traceback != nullptr ? traceback : Py_None);
    PyErr_Clear();
    // The printer a script may have installed (sys.excepthook); if it fails, Python's own display.
    PyObject* hook = PySys_GetObject("excepthook");
    PyObject* printed =
        hook != nullptr ? PyObject_CallFunctionObjArgs(hook, type, value != nullptr ? value : Py_None,
                                                       traceback != nullptr ? traceback : Py_None, nullptr)
                        : nullptr;
    if (printed == nullptr) {
        PyErr_Clear();
        PyErr_Display(type, value, traceback);
    }
    Py_XDECREF(printed);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
}

} // namespace vrn::python
