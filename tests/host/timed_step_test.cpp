/*
 * Checks what runTimedStep returns, prints and lets through. The step itself advances the manual
 * clock it is timed by, so the printed times are exact, and printed() reads the scratch stream
 * back for comparison.
 */
#include "host/timed_step.hpp"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;

// What runTimedStep printed into a scratch stream.
class TimedStepTest : public ::testing::Test
{
protected:
    TimedStepTest() : out(std::tmpfile()) {}
    ~TimedStepTest() override { std::fclose(out); }

    // Returns everything written so far, from the start of the stream. The flush and rewind are
    // needed because a C stream may not switch from writing to reading without them.
    std::string printed()
    {
        std::fflush(out);
        std::rewind(out);
        std::string text;
        for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
            text += static_cast<char>(c);
        return text;
    }

    vrn::platform::ManualClock clock;
    std::FILE* out;
};

TEST_F(TimedStepTest, PrintsTheNameTheOutcomeAndTheTimeOfTheStepAlone)
{
    EXPECT_TRUE(runTimedStep(
        "LoadBasicInfos",
        [this] {
            clock.advance(12345678ns);
            return true;
        },
        clock, out));
    EXPECT_FALSE(runTimedStep(
        "SetGlobalArtDefines",
        [this] {
            clock.advance(1500ms);
            return false;
        },
        clock, out));
    // 12345678 ns is 12.345678 ms, shown with one decimal as 12.3. The second line shows 1500.0
    // and not 1512.3, so time is not summed over steps.
    EXPECT_EQ(printed(), "  LoadBasicInfos                     ok         12.3 ms\n"
                         "  SetGlobalArtDefines                FAILED   1500.0 ms\n");
}

TEST_F(TimedStepTest, ALongNameIsPrintedWholeAndPushesTheRestRight)
{
    runTimedStep(
        "engine init (pathfinders, Init event)", [] { return true; }, clock, out);
    EXPECT_EQ(printed(), "  engine init (pathfinders, Init event) ok          0.0 ms\n");
}

TEST_F(TimedStepTest, AnExceptionPassesThroughWithoutALine)
{
    EXPECT_THROW(runTimedStep(
                     "x", []() -> bool { throw std::runtime_error("boom"); }, clock, out),
                 std::runtime_error);
    // Calling an empty std::function throws std::bad_function_call, which takes the same way out
    // as the step's own exception.
    EXPECT_THROW(runTimedStep("empty", std::function<bool()>(), clock, out), std::bad_function_call);
    EXPECT_EQ(printed(), "");
}

} // namespace
