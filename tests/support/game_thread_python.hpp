#pragma once
// Python run where the game's scripts run during play: inside a job of the game-core worker, which holds
// the interpreter lock for the job (on its own thread, or on the caller's with VRN_SAME_THREAD set). The
// caller holds the interpreter lock, as the engine's main thread does between jobs.
#include <pybind11/pybind11.h>
#include <string>

namespace vrn::test {

// Evaluates one expression and answers its value; a Python error leaves as pybind11::error_already_set.
pybind11::object evalOnGameThread(const std::string& expression);

// Runs statements in the namespace of __main__ (names defined stay for later calls).
void execOnGameThread(const std::string& statements);

// Imports vrnhost into __main__ and defines _error_of(call): the name of the exception type the call
// raises, or "" when it raises none.
void defineErrorOf();

// Whether the snippets run on a thread of their own (false with VRN_SAME_THREAD).
bool gameThreadIsSeparate();

} // namespace vrn::test
