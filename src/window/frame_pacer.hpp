#pragma once
// When a window's loop draws its next frame. Frames drawn back to back leave a key that comes during a
// frame waiting for the rest of that frame and the whole next one; a paced loop draws a frame, then rests
// until the next one is due, and wakes at once for input, so a key is shown by the very next frame started
// after it. The rest also leaves the machine alone: a fast machine draws no more frames than the rate asks.
#include <chrono>
#include <optional>

namespace vrn::window {

class FramePacer
{
public:
    // 60 frames a second: what a common display shows; more would be drawn and never seen.
    static constexpr std::chrono::nanoseconds defaultInterval{1'000'000'000 / 60};
    // The share of each interval left idle when frames take longer than the shortest interval: a key lands
    // in the idle time (and is drawn at once) three times in four, so on average a key waits 1.375 times a
    // frame's work, about 1.03 intervals, where frames back to back make it 1.5; the price is a quarter of
    // the frames a slow machine could draw.
    static constexpr double idleShare = 0.25;

    // shortest: the interval at the highest frame rate; zero draws frames back to back, as fast as they come.
    explicit FramePacer(std::chrono::nanoseconds shortest = defaultInterval) : shortest_(shortest) {}

    bool paced() const { return shortest_.count() > 0; }
    // The loop stopped waiting and works towards its next frame.
    void woke(std::chrono::nanoseconds now);
    // A frame was shown: its work since the loop woke sets the interval. Frames drawn without a wake
    // between (a loop that draws twice) add nothing.
    void frameShown(std::chrono::nanoseconds now);
    // From one wake to the next: the shortest interval, or longer when frames take longer, so that the
    // idle share stays.
    std::chrono::nanoseconds interval() const;
    // When the loop should wake for its next frame; nullopt before the first wake and when not paced: at
    // once. A loop that is behind gets a time already past, and does not wait.
    std::optional<std::chrono::nanoseconds> nextFrameDue() const;

private:
    std::chrono::nanoseconds shortest_;
    std::optional<std::chrono::nanoseconds> lastWake_;
    bool frameSinceWake_ = false;
    // The work of a frame, smoothed over the last few so that one slow frame does not halve the rate.
    double work_ = 0;
};

// The frame rate a window keeps from the VRN_FRAME_RATE setting (frames a second, at most; 0 draws back
// to back): its shortest interval, the default when the setting is absent, and the default with one
// "[vrncore] " line when it is not a number of frames a second.
std::chrono::nanoseconds frameIntervalFromSetting(const char* setting);

} // namespace vrn::window
