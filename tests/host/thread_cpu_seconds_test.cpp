// The CPU time of the calling thread, as the session's timings read it: the thread's own work, not its
// sleep nor another thread's work, measured against the process's CPU clock.
#include "host/game_session.hpp"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Spins until `clock` has moved on by `seconds` of CPU.
void burn(double (*clock)(), double seconds)
{
    const double start = clock();
    volatile std::uint64_t sink = 0;
    while (clock() - start < seconds)
        for (int i = 0; i < 10000; ++i)
            sink = sink + static_cast<std::uint64_t>(i);
}

TEST(ThreadCpuSeconds, CountsTheThreadsOwnWorkButNotItsSleepNorAnotherThreadsWork)
{
    using vrn::host::threadCpuSeconds;
    const double start = threadCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Another thread's work while this one waits for it.
    const double processBefore = processCpuSeconds();
    std::thread([] { burn(threadCpuSeconds, 0.1); }).join();
    EXPECT_GE(processCpuSeconds() - processBefore, 0.1);
    EXPECT_LT(threadCpuSeconds() - start, 0.05) << "neither the sleep nor the other thread's work counts";

    // With no other thread at work, nearly all the process's CPU is this thread's.
    const double own = threadCpuSeconds();
    burn(processCpuSeconds, 0.2);
    EXPECT_GE(threadCpuSeconds() - own, 0.15);
}

} // namespace
