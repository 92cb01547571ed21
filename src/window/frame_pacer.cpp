#include "window/frame_pacer.hpp"

#include "platform/warn.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vrn::window {

namespace {

using std::chrono::nanoseconds;

// A new frame's work counts a quarter: a lasting change of the picture's cost moves the rate within a
// few frames, a single slow frame barely.
constexpr double newWorkWeight = 0.25;
// Above this a rate is no pacing at all: the interval would be shorter than the clock's own work.
constexpr double highestRate = 10'000;

} // namespace

void FramePacer::woke(nanoseconds now)
{
    lastWake_ = now;
    frameSinceWake_ = false;
}

void FramePacer::frameShown(nanoseconds now)
{
    if (!lastWake_ || frameSinceWake_)
        return;
    frameSinceWake_ = true;
    const double work = double(std::max(nanoseconds{0}, now - *lastWake_).count());
    work_ = work_ == 0 ? work : work_ + newWorkWeight * (work - work_);
}

nanoseconds FramePacer::interval() const
{
    return std::max(shortest_, nanoseconds(std::llround(work_ / (1 - idleShare))));
}

std::optional<nanoseconds> FramePacer::nextFrameDue() const
{
    if (!paced() || !lastWake_)
        return std::nullopt;
    return *lastWake_ + interval();
}

nanoseconds frameIntervalFromSetting(const char* setting)
{
    if (!setting || !*setting)
        return FramePacer::defaultInterval;
    const std::string_view text(setting);
    double rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(rate) || rate < 0) {
        vrn::platform::warn(
            "VRN_FRAME_RATE={} is not a number of frames a second; the window draws at most 60", text);
        return FramePacer::defaultInterval;
    }
    if (rate == 0 || rate > highestRate)
        return nanoseconds{0};
    return nanoseconds(int64_t(1e9 / rate));
}

} // namespace vrn::window
