#include "host/game_core_worker.hpp"

#include "platform/crash_signals.hpp"
#include "platform/float_control.hpp"
#include "platform/warn.hpp"
#include "python/interpreter_lock.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace vrn::host {

namespace {

bool sameThreadRequested()
{
    const char* value = std::getenv("VRN_SAME_THREAD");
    return value != nullptr && *value != '\0';
}

} // namespace

GameCoreWorker::GameCoreWorker(Clock& clockSource) : clock(clockSource)
{
    if (!sameThreadRequested())
        thread = platform::NativeThread::start(stackBytes, [this] { threadMain(); });
}

GameCoreWorker::~GameCoreWorker()
{
    while (pending) {
        try {
            if (poll())
                break;
        } catch (const std::exception& error) {
            // The owner is going away and cannot be told; the failure is not to pass unseen.
            vrn::warn("the last game-core job failed: {}", error.what());
            break;
        } catch (...) {
            vrn::warn("the last game-core job failed");
            break;
        }
        clock.sleepFor(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    jobPosted.notify_all();
    if (thread)
        thread->join();
}

void GameCoreWorker::post(std::function<void()> job)
{
    if (!thread) {
        job();
        return;
    }
    if (pending) {
        vrn::warn("a game-core job was posted while another is pending; it is dropped");
        // What it captured may own Python objects, and this thread has given up the interpreter lock:
        // the job goes when the claiming poll has taken the lock back.
        dropped.push_back(std::move(job));
        return;
    }
    floatControl = platform::floatControlWord();
    // Released before the mutex is taken: the worker takes the interpreter lock without holding the mutex,
    // and the two locks are never held together.
    savedThreadState = releaseInterpreterLock();
    {
        std::lock_guard lock(mutex);
        jobSlot = std::move(job);
        done = false;
        exception = nullptr;
    }
    pending = true;
    jobPosted.notify_all();
}

bool GameCoreWorker::poll()
{
    if (!pending)
        return true;
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex);
        if (!done)
            return false;
        failure = std::exchange(exception, nullptr);
    }
    retakeInterpreterLock(std::exchange(savedThreadState, nullptr));
    pending = false;
    dropped.clear();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool GameCoreWorker::waitFor(std::int64_t milliseconds)
{
    if (!pending)
        return true;
    {
        std::unique_lock lock(mutex);
        const std::int64_t now = clock.now().count();
        std::int64_t deadline = now;
        if (milliseconds > 0) {
            std::int64_t span = 0;
            if (__builtin_mul_overflow(milliseconds, std::int64_t{1000000}, &span) ||
                __builtin_add_overflow(now, span, &deadline))
                deadline = std::numeric_limits<std::int64_t>::max();
        }
        // The condition's own timer runs on real time; each wake-up asks the clock whether the deadline
        // has come. A slice keeps the wait's own arithmetic far from overflowing on a saturated deadline.
        constexpr std::int64_t longestSlice = std::int64_t{3600} * 1000000000;
        while (!done) {
            const std::int64_t remaining = deadline - clock.now().count();
            if (remaining <= 0)
                break;
            jobDone.wait_for(lock, std::chrono::nanoseconds(std::min(remaining, longestSlice)));
        }
    }
    return poll();
}

void GameCoreWorker::threadMain()
{
    // A stack overflow in the game core must still be reported, which needs a stack of its own.
    platform::prepareCrashStack();
    for (;;) {
        std::function<void()> job;
        unsigned control = 0;
        {
            std::unique_lock lock(mutex);
            jobPosted.wait(lock, [this] { return stop || (jobSlot && !done); });
            if (stop)
                return;
            job = std::exchange(jobSlot, nullptr);
            control = floatControl;
        }
        platform::setFloatControlWord(control);
        std::exception_ptr failure;
        {
            InterpreterLockHold hold;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            // What the job captured may own Python objects: it goes while the interpreter lock is held.
            job = nullptr;
        }
        {
            std::lock_guard lock(mutex);
            exception = std::move(failure);
            done = true;
        }
        jobDone.notify_all();
    }
}

} // namespace vrn::host
