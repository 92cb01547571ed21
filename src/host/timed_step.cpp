/*
 * Reads the given clock right before and right after the step, then prints one line padded to
 * fixed columns.
 */
#include "host/timed_step.hpp"

#include <chrono>
#include <string>

bool runTimedStep(std::string_view name, const std::function<bool()>& step, vrn::platform::Clock& clock,
                  std::FILE* out)
{
    const std::chrono::nanoseconds start = clock.now();
    const bool ok = step();
    const std::chrono::duration<double, std::milli> elapsed = clock.now() - start;
    // The name is copied because a string_view need not end in the null that %s relies on.
    std::fprintf(out, "  %-34s %s %8.1f ms\n", std::string(name).c_str(), ok ? "ok    " : "FAILED",
                 elapsed.count());
    return ok;
}
