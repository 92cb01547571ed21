// The CPU time of the calling thread, as the session's timings read it.
#include "host/game_session.hpp"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ThreadCpuSeconds, CountsWorkButNotSleep)
{
    const double start = vrn::host::threadCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double afterSleep = vrn::host::threadCpuSeconds();
    volatile std::uint64_t sink = 0;
    while (vrn::host::threadCpuSeconds() - afterSleep < 0.05)
        for (int i = 0; i < 10000; ++i)
            sink = sink + static_cast<std::uint64_t>(i);
    EXPECT_LT(afterSleep - start, 0.03);
    EXPECT_GE(vrn::host::threadCpuSeconds() - afterSleep, 0.05);
}

} // namespace
