#pragma once
// Starting the interpreter and the native part of vrnhost.
#include <string>

namespace vrn::python {

// Starts Python isolated from the user's environment: UTF-8 mode, no site import, no environment
// variables, no signal handlers, no argument parsing, a fixed string-hash seed (so that peers in lockstep
// and saved games see the same iteration orders), the program name "vrncore" and `home` when it is not
// empty. `home` must outlive the interpreter. Nothing happens when Python already runs. Throws
// std::runtime_error with Python's message.
void startInterpreter(const std::string& home);

// Creates the module vrnhost with find, source and allow_default_impl.
void createHostModule();

} // namespace vrn::python
