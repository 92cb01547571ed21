/*
 * Hands the interpreter lock over in two ways: a saved thread state for the thread that lets go,
 * and a scoped hold for a thread that has none.
 */
#include "python/interpreter_lock.hpp"

#include <Python.h>

namespace vrn::python {

void* releaseInterpreterLock()
{
    return Py_IsInitialized() ? PyEval_SaveThread() : nullptr;
}

void retakeInterpreterLock(void* savedState)
{
    if (savedState != nullptr)
        PyEval_RestoreThread(static_cast<PyThreadState*>(savedState));
}

InterpreterLockHold::InterpreterLockHold()
{
    if (Py_IsInitialized()) {
        state_ = static_cast<int>(PyGILState_Ensure());
        held_ = true;
    }
}

InterpreterLockHold::~InterpreterLockHold()
{
    if (held_)
        PyGILState_Release(static_cast<PyGILState_STATE>(state_));
}

} // namespace vrn::python
