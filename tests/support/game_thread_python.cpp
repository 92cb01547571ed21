/*
 * Runs Python snippets as jobs on one process-wide worker and blocks until each job is done.
 * Evaluation and execution share that worker and the __main__ namespace, so names defined by one
 * call serve the next.
 */
#include "game_thread_python.hpp"

#include "host/game_core_worker.hpp"

#include <pybind11/eval.h>

namespace py = pybind11;

namespace vrn::test {

namespace {

host::GameCoreWorker& worker()
{
    static host::GameCoreWorker* instance = new host::GameCoreWorker; // lives as long as the process
    return *instance;
}

template <class Job> void runOnGameThread(Job&& job)
{
    host::GameCoreWorker& thread = worker();
    thread.post(std::forward<Job>(job));
    // The jobs capture their caller's locals by reference, so the caller must not return before
    // the wait succeeds.
    while (!thread.waitFor(1000)) {
    }
}

} // namespace

py::object evalOnGameThread(const std::string& expression)
{
    PyObject* result = nullptr;
    runOnGameThread([&] {
        py::object value = py::eval(expression, py::module_::import("__main__").attr("__dict__"));
        // The released reference is taken over by reinterpret_steal below, which keeps the count
        // balanced.
        result = value.release().ptr();
    });
    return py::reinterpret_steal<py::object>(result);
}

void execOnGameThread(const std::string& statements)
{
    runOnGameThread([&] { py::exec(statements, py::module_::import("__main__").attr("__dict__")); });
}

void defineErrorOf()
{
    execOnGameThread(R"(
import vrnhost
def _error_of(call):
    try:
        call()
    except Exception as error:
        return type(error).__name__
    return ""
)");
}

bool gameThreadIsSeparate()
{
    return worker().hasThread();
}

} // namespace vrn::test
