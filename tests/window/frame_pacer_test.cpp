/*
 * Feeds a frame pacer invented wake and finish times, so no test sleeps or reads a clock, and
 * checks when it says the next frame is due. A wake followed by a shown frame gives one measure of
 * work; the interval grows until that work fills three quarters of it, with the configured
 * interval as the shortest. The last test covers the text setting that this shortest interval
 * comes from.
 */
#include "platform/warn.hpp"
#include "window/frame_pacer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vrn::window {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr nanoseconds sixtieth = FramePacer::defaultInterval;

// One wake and the frame it drew, `work` later; answers when the next frame is due.
nanoseconds drawFrame(FramePacer& pacer, nanoseconds wake, nanoseconds work)
{
    // The wake must come first, since the work is measured from it to the shown frame; the due
    // time exists only after that.
    pacer.woke(wake);
    pacer.frameShown(wake + work);
    return *pacer.nextFrameDue();
}

TEST(FramePacer, FastFramesAreDueAtTheRateAndSlowOnesLeaveAQuarterOfEachIntervalIdle)
{
    FramePacer pacer;
    EXPECT_FALSE(pacer.nextFrameDue()) << "the first frame is drawn at once";
    const nanoseconds wake = milliseconds(1000);
    // Due times count from the wake, not from the frame's end. Work of 4 ms needs only 4 / 0.75 =
    // 5.3 ms, so the default interval holds.
    EXPECT_EQ(drawFrame(pacer, wake, milliseconds(4)), wake + sixtieth);

    FramePacer slow;
    for (int i = 0; i < 3; ++i)
        drawFrame(slow, milliseconds(100) * i, milliseconds(30));
    // 30 / 0.75 = 40. The frame woken at 1000 ms ends at 1030 and the next is due at 1040.
    EXPECT_EQ(slow.interval(), milliseconds(40));
    const nanoseconds due = drawFrame(slow, milliseconds(1000), milliseconds(30));
    EXPECT_EQ(due - (milliseconds(1000) + milliseconds(30)), milliseconds(10)) << "idle after the frame";
}

TEST(FramePacer, ALoopBehindIsDueAtOnceAndOneSlowFrameMovesTheIntervalAQuarter)
{
    FramePacer pacer;
    drawFrame(pacer, milliseconds(0), milliseconds(30));
    // A frame of 150 ms: the next is due before it ended, so the loop goes on without waiting.
    const nanoseconds wake = milliseconds(100);
    // The first frame's 30 ms is taken whole, the second moves it by a quarter of the difference
    // to 60. The next frame is due at 100 + 80 = 180 ms, while this one ends at 250.
    const nanoseconds due = drawFrame(pacer, wake, milliseconds(150));
    EXPECT_LT(due, wake + milliseconds(150));
    EXPECT_EQ(pacer.interval(), milliseconds(80)) << "(30 + (150 - 30) / 4) / 0.75";
}

TEST(FramePacer, OnlyTheFirstFrameAfterAWakeCounts)
{
    FramePacer pacer;
    drawFrame(pacer, milliseconds(0), milliseconds(15));
    // A loop that draws again without waiting (a test stepping frames) says nothing about a frame's work.
    pacer.frameShown(milliseconds(5000));
    // Still 15 / 0.75. Had the second frame counted as 5000 ms of work, the interval would be
    // about 1682 ms.
    EXPECT_EQ(pacer.interval(), milliseconds(20));
    FramePacer unwoken;
    unwoken.frameShown(milliseconds(5000));
    EXPECT_EQ(unwoken.interval(), sixtieth);
}

TEST(FramePacer, UnpacedFramesAreAlwaysDueAtOnce)
{
    FramePacer pacer(nanoseconds{0});
    EXPECT_FALSE(pacer.paced());
    drawFrame(pacer, milliseconds(0), milliseconds(1)); // dereferences no empty due
}

TEST(FramePacer, TheRateSettingGivesTheShortestIntervalAndABadOneTheDefaultWithALine)
{
    struct Case
    {
        const char* setting;
        nanoseconds interval;
        bool warns;
    };
    // Unset and empty settings give the default silently. Zero and a huge rate both mean no
    // pacing, while trailing text rejects the whole value instead of reading its leading 60.
    const Case cases[] = {
        {nullptr, sixtieth, false},
        {"", sixtieth, false},
        {"30", nanoseconds(33'333'333), false},
        {"144.5", nanoseconds(int64_t(1e9 / 144.5)), false},
        {"0", nanoseconds{0}, false},
        {"1e9", nanoseconds{0}, false},
        {"fast", sixtieth, true},
        {"60fps", sixtieth, true},
        {"-30", sixtieth, true},
        {"nan", sixtieth, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // Collects warnings for this case only; declared after the list it writes to, so it is
        // destroyed first.
        const platform::WarningRoute route([&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(frameIntervalFromSetting(c.setting), c.interval) << (c.setting ? c.setting : "(unset)");
        // Fatal, because the text check below reads the first line.
        ASSERT_EQ(lines.size(), c.warns ? 1u : 0u) << c.setting;
        if (c.warns) {
            EXPECT_EQ(lines[0], "VRN_FRAME_RATE=" + std::string(c.setting) +
                                    " is not a number of frames a second; the window draws at most 60");
        }
    }
}

} // namespace
} // namespace vrn::window
