#pragma once
// One timed stage of start-up or of a run mode: a line with its name, whether it succeeded and how long it
// took. A step that answers false is reported and the run goes on; only an exception ends it.
#include "platform/clock.hpp"

#include <cstdio>
#include <functional>
#include <string_view>

// Runs the step and prints "  <name> ok|FAILED <ms> ms" on `out`; returns the step's answer. An exception
// of the step passes through and prints nothing; an empty step throws std::bad_function_call.
bool runTimedStep(std::string_view name, const std::function<bool()>& step,
                  vrn::platform::Clock& clock = vrn::platform::steadyClock(), std::FILE* out = stdout);
