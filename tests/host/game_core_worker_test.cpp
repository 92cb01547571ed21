// The game-core worker: jobs one at a time on a thread of their own, their exceptions back on the owner's
// poll, the interpreter lock handed over and back, and the same-thread mode.
#include "host/game_core_worker.hpp"

#include <Python.h>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrn::host::GameCoreWorker;
using namespace std::chrono_literals;

constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();

// Sets VRN_SAME_THREAD (or removes it) for one test and puts the old value back.
class SameThreadVariable
{
public:
    explicit SameThreadVariable(const char* value)
    {
        if (const char* old = std::getenv("VRN_SAME_THREAD"))
            saved = old;
        if (value != nullptr)
            setenv("VRN_SAME_THREAD", value, 1);
        else
            unsetenv("VRN_SAME_THREAD");
    }
    ~SameThreadVariable()
    {
        if (saved)
            setenv("VRN_SAME_THREAD", saved->c_str(), 1);
        else
            unsetenv("VRN_SAME_THREAD");
    }

private:
    std::optional<std::string> saved;
};

// A job that stays running until the test lets it go.
class Gate
{
public:
    void open() { promise.set_value(); }
    void waitOpen() const { future.wait(); }

private:
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
};

class Worker : public testing::Test
{
protected:
    SameThreadVariable threaded{nullptr};
};

TEST_F(Worker, RunsJobsInOrderOneAtATimeOnItsOwnThread)
{
    GameCoreWorker worker;
    ASSERT_TRUE(worker.hasThread());
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> running{0};
    int overlaps = 0;
    for (int job = 0; job < 5; ++job) {
        worker.post([&, job] {
            if (++running != 1)
                ++overlaps;
            std::this_thread::sleep_for(1ms);
            order.push_back(job);
            threads.push_back(std::this_thread::get_id());
            --running;
        });
        EXPECT_TRUE(worker.waitFor(forever));
        EXPECT_TRUE(worker.poll());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(threads.size(), 5u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    for (const std::thread::id& id : threads)
        EXPECT_EQ(id, threads[0]);
}

TEST_F(Worker, JobsHaveTheLargeStack)
{
    GameCoreWorker worker;
    std::size_t stack = 0;
    worker.post([&] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
    });
    EXPECT_TRUE(worker.waitFor(forever));
    EXPECT_GE(stack, std::size_t{64} << 20);
}

TEST_F(Worker, TheClaimingPollRethrowsTheJobsExceptionOnce)
{
    Gate gate; // outlives the worker, whose job waits on it
    GameCoreWorker worker;
    worker.post([&] {
        gate.waitOpen();
        throw std::runtime_error("the turn failed");
    });
    EXPECT_FALSE(worker.poll());
    gate.open();
    try {
        while (!worker.poll())
            std::this_thread::sleep_for(1ms);
        FAIL() << "the job's exception was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the turn failed");
    }
    EXPECT_TRUE(worker.poll());
    bool ran = false;
    worker.post([&] { ran = true; });
    EXPECT_TRUE(worker.waitFor(forever));
    EXPECT_TRUE(ran);
}

TEST_F(Worker, AJobPostedWhileAnotherIsPendingIsDroppedWithALineAndDestroyedAtTheClaim)
{
    Gate gate; // outlives the worker, whose job waits on it
    GameCoreWorker worker;
    bool second = false;
    auto captured = std::make_shared<int>(0);
    // The worker lets go of a job's captures as the job ends: the first job is over, unclaimed, once this
    // is the only holder of its token.
    auto firstJob = std::make_shared<int>(0);
    worker.post([&gate, firstJob] { gate.waitOpen(); });
    testing::internal::CaptureStderr();
    worker.post([&, captured] { second = true; });
    gate.open();
    while (firstJob.use_count() > 1)
        std::this_thread::yield();
    worker.post([&] { second = true; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "[vrncore] a game-core job was posted while another is pending; it is dropped\n"
                    "[vrncore] a game-core job was posted while another is pending; it is dropped\n");
    // Still held: the dropped job waits for the owner to have the interpreter lock back.
    EXPECT_EQ(captured.use_count(), 2);
    EXPECT_TRUE(worker.waitFor(forever));
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_FALSE(second);
}

// Moves an hour on at every reading, so a wait's deadline has passed at its first look at the clock.
class JumpingClock final : public vrn::platform::Clock
{
public:
    std::chrono::nanoseconds now() const override { return 1h * readings++; }
    void sleepFor(std::chrono::nanoseconds) override {}

private:
    mutable int readings = 0;
};

TEST_F(Worker, WaitForGivesUpAtTheDeadlineAndReturnsWhenTheJobEnds)
{
    JumpingClock clock;
    Gate gate; // outlives the worker, whose job waits on it
    GameCoreWorker worker(clock);
    worker.post([&] { gate.waitOpen(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.waitFor(0));
    EXPECT_FALSE(worker.waitFor(-5));
    EXPECT_FALSE(worker.waitFor(20));
    // Neither wait may have slept out its time on the real clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    gate.open();
}

TEST_F(Worker, WaitForReturnsAsSoonAsTheJobFinishes)
{
    Gate gate; // outlives the worker, whose job waits on it
    GameCoreWorker worker;
    worker.post([&] { gate.waitOpen(); });
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        gate.open();
    });
    // A limit this long would saturate the deadline; only the job's end can end the wait.
    EXPECT_TRUE(worker.waitFor(forever));
    opener.join();
    EXPECT_TRUE(worker.waitFor(0));
}

TEST_F(Worker, JobsRunUnderThePostersFloatingPointRules)
{
    const int savedRounding = std::fegetround();
    GameCoreWorker worker;
    for (const int rounding : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        std::fesetround(rounding);
        int seen = -1;
        worker.post([&] { seen = std::fegetround(); });
        std::fesetround(savedRounding);
        EXPECT_TRUE(worker.waitFor(forever));
        EXPECT_EQ(seen, rounding);
    }
}

TEST_F(Worker, DestroyingWaitsForThePendingJobAndPrintsItsException)
{
    std::atomic<bool> finished{false};
    Gate gate;
    std::thread opener;
    testing::internal::CaptureStderr();
    {
        vrn::platform::ManualClock clock;
        GameCoreWorker worker(clock);
        worker.post([&] {
            gate.waitOpen();
            finished = true;
            throw std::runtime_error("late failure");
        });
        opener = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            gate.open();
        });
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] the last game-core job failed: late failure\n");
    EXPECT_TRUE(finished);
    opener.join();
}

TEST_F(Worker, AnIdleWorkerShutsDownAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    {
        GameCoreWorker worker;
        EXPECT_TRUE(worker.poll());
        EXPECT_TRUE(worker.waitFor(forever));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

struct SameThreadCase
{
    const char* value;
    bool threaded;
};

class SameThread : public testing::TestWithParam<SameThreadCase>
{};

TEST_P(SameThread, DecidesWhetherThereIsAThread)
{
    SameThreadVariable variable(GetParam().value);
    GameCoreWorker worker;
    EXPECT_EQ(worker.hasThread(), GetParam().threaded);
}

INSTANTIATE_TEST_SUITE_P(Values, SameThread,
                         testing::Values(SameThreadCase{nullptr, true}, SameThreadCase{"", true},
                                         SameThreadCase{"1", false}, SameThreadCase{"0", false},
                                         SameThreadCase{"a long value", false}));

TEST(SameThreadMode, JobsRunInsidePostOnTheCallersThread)
{
    SameThreadVariable variable("1");
    GameCoreWorker worker;
    std::thread::id ranOn;
    worker.post([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(worker.poll());
    EXPECT_TRUE(worker.waitFor(0));
    EXPECT_THROW(worker.post([] { throw std::runtime_error("at once"); }), std::runtime_error);
    EXPECT_TRUE(worker.poll());
    int runs = 0;
    worker.post([&] { ++runs; });
    worker.post([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

// The tests below start an interpreter, which a process does once: each runs in a fresh process.
class WorkerWithPython : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    SameThreadVariable threaded{nullptr};
};

TEST_F(WorkerWithPython, TheInterpreterLockMovesToTheWorkerForTheJobAndBack)
{
    EXPECT_EXIT(
        {
            Py_InitializeEx(0);
            bool ok = PyGILState_Check() == 1;
            {
                Gate gate; // outlives the worker, whose job waits on it
                GameCoreWorker worker;
                std::atomic<bool> ownerHeldLock{true};
                bool workerHeldLock = false;
                int ran = -1;
                worker.post([&] {
                    gate.waitOpen();
                    workerHeldLock = PyGILState_Check() == 1;
                    ran = PyRun_SimpleString("import threading\nworker = threading.get_ident()\n");
                });
                ownerHeldLock = PyGILState_Check() == 1;
                gate.open();
                ok = ok && worker.waitFor(forever) && PyGILState_Check() == 1;
                ok = ok && !ownerHeldLock && workerHeldLock && ran == 0;
                ok = ok && PyRun_SimpleString("import threading, sys\n"
                                              "sys.exit(0 if worker != threading.get_ident() else 9)\n") == 0;
            }
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(WorkerWithPython, ADroppedJobLetsGoOfItsPythonObjectsUnderTheLock)
{
    EXPECT_EXIT(
        {
            Py_InitializeEx(0);
            // Releasing a Python object needs the interpreter lock; this one checks it when it goes.
            struct Reference
            {
                PyObject* object = nullptr;
                bool* lockedAtRelease = nullptr;
                ~Reference()
                {
                    *lockedAtRelease = PyGILState_Check() == 1;
                    Py_DECREF(object);
                }
            };
            bool lockedAtRelease = false;
            {
                auto reference = std::make_shared<Reference>();
                reference->object = PyList_New(0);
                reference->lockedAtRelease = &lockedAtRelease;
                Gate gate; // outlives the worker, whose job waits on it
                GameCoreWorker worker;
                worker.post([&] { gate.waitOpen(); });
                worker.post([reference = std::move(reference)] {});
                gate.open();
                worker.waitFor(forever);
            }
            std::exit(lockedAtRelease ? 0 : 1);
        },
        testing::ExitedWithCode(0), "dropped");
}

TEST_F(WorkerWithPython, AFailedPythonJobGivesTheLockBackWithItsException)
{
    EXPECT_EXIT(
        {
            Py_InitializeEx(0);
            GameCoreWorker worker;
            worker.post([] {
                if (PyRun_SimpleString("raise ValueError('bad move')") != 0)
                    throw std::runtime_error("script failed");
            });
            try {
                worker.waitFor(forever);
                std::exit(2);
            } catch (const std::runtime_error& error) {
                std::fprintf(stderr, "caught: %s\n", error.what());
            }
            const bool locked = PyGILState_Check() == 1 && PyRun_SimpleString("x = 1") == 0;
            std::exit(locked ? 0 : 1);
        },
        testing::ExitedWithCode(0), "ValueError: bad move(.|\n)*caught: script failed");
}

} // namespace
