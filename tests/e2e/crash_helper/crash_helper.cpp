// Crashes on purpose with the engine's crash reporter installed, in ways a script run by vrncore cannot:
// "overflow" runs off the main thread's stack, "divide" divides an integer by zero, "thread-write" writes
// to address 0 on a second thread and "thread-overflow" runs off the stack of a second thread that has
// prepared its own crash stack.
#include "host/crash_reporter.hpp"

#include <cstdio>
#include <string_view>
#include <thread>

namespace {

volatile int zero = 0;
volatile int dividend = 1000;
int* volatile nowhere = nullptr;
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

[[gnu::noinline]] void writeNowhere()
{
    *nowhere = 1;
}

} // namespace

int main(int argc, char** argv)
{
    vrn::host::installCrashReporter();
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode == "overflow")
        return descend(0);
    if (mode == "divide")
        return dividend / zero;
    if (mode == "thread-write") {
        std::thread(writeNowhere).join();
        return 0;
    }
    if (mode == "thread-overflow") {
        std::thread([] {
            vrn::platform::prepareCrashStack();
            descend(0);
        }).join();
        return 0;
    }
    std::fprintf(stderr, "usage: crash_helper overflow|divide|thread-write|thread-overflow\n");
    return 2;
}
