/*
 * Implements the steady clock as a single shared object over std::chrono and reads the CPU time of
 * a thread or of the process through clock_gettime.
 */
#include "platform/clock.hpp"

#include <thread>
#include <time.h>

namespace vrn::platform {
namespace {

class SteadyClock final : public Clock
{
public:
    std::chrono::nanoseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

Clock& steadyClock()
{
    // Constructed once, on the first call, even when several threads make it together.
    static SteadyClock clock;
    return clock;
}

double threadCpuSeconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0)
        return 0.0;
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0)
        return 0.0;
    // A failed read has already returned 0.0, not an error.
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

} // namespace vrn::platform
