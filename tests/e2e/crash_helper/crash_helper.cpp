// Crashes on purpose with the engine's crash reporter installed, in ways a script run by vrncore cannot:
// "overflow" runs off the main thread's stack, "divide" divides an integer by zero, "thread-write" writes
// to address 0 on a second thread, "thread-overflow" runs off the stack of a second thread that has
// prepared its own crash stack, "null-call" calls through an empty function slot, "double-free" corrupts
// the heap and frees a block twice while other threads use the heap, "loader-busy" crashes while another
// thread holds the loader's lock, and "stalled" installs a report that never ends.
#include "host/crash_reporter.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <link.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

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

void (*volatile emptySlot)() = nullptr;

[[gnu::noinline]] int callThroughEmptySlot()
{
    emptySlot();
    return 1; // keeps the call from being a jump
}

// Leaves this thread's cache of small free blocks pointing at garbage, so that the next small allocation
// of any size here fails, then frees a larger block twice.
[[gnu::noinline]] void corruptTheHeapAndFreeTwice()
{
    constexpr std::size_t largestCached = 1024;
    for (std::size_t size = 16; size <= largestCached; size += 16) {
        auto* volatile block = static_cast<std::uintptr_t*>(std::malloc(size));
        std::free(block);
        block[0] = 0x4141414141414141u; // written after the free: the cache's link
    }
    char* volatile block = static_cast<char*>(std::malloc(4000));
    std::free(block);
    std::free(block);
    std::fputs("the double free went unnoticed\n", stderr);
}

// Threads that keep the heap busy while it is corrupted.
void churnTheHeap(std::atomic<bool>& stop)
{
    while (!stop.load()) {
        std::vector<std::string> texts;
        for (int i = 0; i < 64; ++i)
            texts.emplace_back(100 + i, 'x');
    }
}

[[noreturn]] void holdTheLoaderLock(std::atomic<bool>& held)
{
    dl_iterate_phdr(
        [](dl_phdr_info*, std::size_t, void* data) {
            static_cast<std::atomic<bool>*>(data)->store(true);
            for (;;)
                pause();
            return 0;
        },
        &held);
    std::abort();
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
    if (mode == "null-call")
        return callThroughEmptySlot();
    if (mode == "double-free") {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(churnTheHeap, std::ref(stop));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        corruptTheHeapAndFreeTwice();
        stop.store(true);
        for (std::thread& thread : threads)
            thread.join();
        return 0;
    }
    if (mode == "loader-busy") {
        std::atomic<bool> held{false};
        std::thread(holdTheLoaderLock, std::ref(held)).detach();
        while (!held.load())
            std::this_thread::yield();
        writeNowhere();
        return 0;
    }
    if (mode == "stalled") {
        vrn::platform::installCrashHandlers([](const vrn::platform::CrashRecord&) {
            for (;;)
                pause();
            return 1;
        });
        writeNowhere();
        return 0;
    }
    std::fprintf(stderr, "usage: crash_helper overflow|divide|thread-write|thread-overflow|null-call|"
                         "double-free|loader-busy|stalled\n");
    return 2;
}
