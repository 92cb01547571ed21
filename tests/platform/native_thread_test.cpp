// Threads with a chosen stack, and the floating-point control state that work carries between threads.
#include "platform/float_control.hpp"
#include "platform/native_thread.hpp"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace {

using vrn::platform::NativeThread;

TEST(NativeThread, RunsTheBodyOnAStackOfTheAskedSize)
{
    // These are 64 MiB, well above the usual Linux default of 8 MiB, so a thread that ignored the
    // asked size would fail the check below.
    constexpr std::size_t size = 0x4000000;
    std::size_t seen = 0;
    bool otherThread = false;
    const pthread_t caller = pthread_self();
    auto thread = NativeThread::start(size, [&] {
        otherThread = !pthread_equal(pthread_self(), caller);
        pthread_attr_t attributes;
        // If the attributes cannot be read, `seen` stays 0 and the size check fails.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &seen);
            pthread_attr_destroy(&attributes);
        }
    });
    ASSERT_NE(thread, nullptr);
    thread->join();
    // A second join has to return without harm.
    thread->join();
    EXPECT_TRUE(otherThread);
    EXPECT_GE(seen, size);
}

TEST(NativeThread, DestroyingARunningThreadWaitsForItsBody)
{
    // Declared outside the inner block, so that it outlives the thread that writes it.
    std::atomic<bool> finished{false};
    {
        // The sleep keeps the body busy while the block ends and destroys the thread object; only
        // a destructor that waits lets `finished` be true afterwards.
        auto thread = NativeThread::start(1 << 20, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_TRUE(finished);
}

TEST(NativeThread, AnImpossibleStackMakesNoThread)
{
    bool ran = false;
    // One byte is below the smallest stack pthreads accept, so the answer is null and the body
    // never runs.
    EXPECT_EQ(NativeThread::start(1, [&] { ran = true; }), nullptr);
    EXPECT_FALSE(ran);
}

// Puts back the control word of the test's own thread, so that a rounding mode or an enabled trap
// does not reach the tests that run after it.
class FloatControl : public testing::Test
{
protected:
    void SetUp() override { saved = vrn::platform::floatControlWord(); }
    void TearDown() override { vrn::platform::setFloatControlWord(saved); }
    unsigned saved = 0;
};

class FloatRounding : public FloatControl, public testing::WithParamInterface<int>
{};

TEST_P(FloatRounding, RoundingAndTrapsTravelToAnotherThread)
{
    std::fesetround(GetParam());
    feenableexcept(FE_DIVBYZERO);
    const unsigned word = vrn::platform::floatControlWord();
    // -1 is none of the values expected below, so a body that did not run is noticed.
    int rounding = -1;
    int traps = -1;
    auto thread = NativeThread::start(1 << 20, [&] {
        vrn::platform::setFloatControlWord(word);
        rounding = std::fegetround();
        traps = fegetexcept();
    });
    ASSERT_NE(thread, nullptr);
    thread->join();
    EXPECT_EQ(rounding, GetParam());
    // Equality also demands that no other trap is on.
    EXPECT_EQ(traps, FE_DIVBYZERO);
}

INSTANTIATE_TEST_SUITE_P(AllRoundings, FloatRounding,
                         testing::Values(FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO));

TEST_F(FloatControl, ApplyingAWordKeepsRaisedFlags)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_INEXACT);
    // Writing back the word just read must leave the raised flag alone.
    vrn::platform::setFloatControlWord(vrn::platform::floatControlWord());
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
    // TearDown restores the control word, which keeps flags, so the flag is cleared here.
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace
