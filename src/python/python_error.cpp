#include "python/python_error.hpp"

#include <Python.h>

namespace vrn::host {

void printPendingPythonError()
{
    if (PyErr_Occurred() == nullptr)
        return;
    if (!PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyErr_Print();
        return;
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value != nullptr && traceback != nullptr)
        PyException_SetTraceback(value, traceback);
    // The same printer as every other error (sys.excepthook), without Python's exit for SystemExit.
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

} // namespace vrn::host
