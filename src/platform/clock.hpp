#pragma once
// The one source of time for loops, timers and the worker, so tests can drive time instead of sleeping.
#include <chrono>

namespace vrn::platform {

class Clock
{
public:
    // Nanoseconds on a steady (monotonic) scale; only differences are meaningful.
    virtual std::chrono::nanoseconds now() const = 0;
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;

protected:
    ~Clock() = default;
};

// The process's steady clock.
Clock& steadyClock();

// CPU seconds the calling thread has used, user and kernel time together.
double threadCpuSeconds();
// CPU seconds the whole process has used, every thread (the graphics driver's too) counted.
double processCpuSeconds();

// A clock that moves only when told to; sleeping advances it at once.
class ManualClock final : public Clock
{
public:
    std::chrono::nanoseconds now() const override { return current_; }
    void sleepFor(std::chrono::nanoseconds duration) override { current_ += duration; }
    void advance(std::chrono::nanoseconds duration) { current_ += duration; }

private:
    std::chrono::nanoseconds current_{0};
};

} // namespace vrn::platform
