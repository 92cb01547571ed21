// Crashes on purpose with the engine's crash reporter installed, in ways a script run by vrncore cannot:
// "overflow" runs off the main thread's stack, "divide" divides an integer by zero.
#include "host/crash_reporter.hpp"

#include <cstdio>
#include <cstring>

namespace {

volatile int zero = 0;
volatile int dividend = 1000;
// Far deeper than any stack: the recursion only ends by running off it.
volatile int bottom = 1 << 30;

[[gnu::noinline]] int descend(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == bottom)
        return frame[0];
    return descend(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char** argv)
{
    vrn::host::installCrashReporter();
    if (argc == 2 && std::strcmp(argv[1], "overflow") == 0)
        return descend(0);
    if (argc == 2 && std::strcmp(argv[1], "divide") == 0)
        return dividend / zero;
    std::fprintf(stderr, "usage: crash_helper overflow|divide\n");
    return 2;
}
