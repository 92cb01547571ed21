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

GameCoreWorker::GameCoreWorker(platform::Clock& clockSource) : clock_(clockSource)
{
    if (!sameThreadRequested())
        thread_ = platform::NativeThread::start(stackBytes, [this] { threadMain(); });
}

GameCoreWorker::~GameCoreWorker()
{
    while (pending_) {
        try {
            if (poll())
                break;
        } catch (const std::exception& error) {
            // The owner is going away and cannot be told; the failure is not to pass unseen.
            vrn::platform::warn("the last game-core job failed: {}", error.what());
            break;
        } catch (...) {
            vrn::platform::warn("the last game-core job failed");
            break;
        }
        clock_.sleepFor(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    jobPosted_.notify_all();
    if (thread_)
        thread_->join();
}

void GameCoreWorker::post(std::function<void()> job)
{
    if (!thread_) {
        job();
        return;
    }
    if (pending_) {
        vrn::platform::warn("a game-core job was posted while another is pending; it is dropped");
        // What it captured may own Python objects, and this thread has given up the interpreter lock:
        // the job goes when the claiming poll has taken the lock back.
        dropped_.push_back(std::move(job));
        return;
    }
    floatControl_ = platform::floatControlWord();
    // Released before the mutex is taken: the worker takes the interpreter lock without holding the mutex,
    // and the two locks are never held together.
    savedThreadState_ = python::releaseInterpreterLock();
    {
        std::lock_guard lock(mutex_);
        jobSlot_ = std::move(job);
        done_ = false;
        exception_ = nullptr;
    }
    pending_ = true;
    jobPosted_.notify_all();
}

bool GameCoreWorker::poll()
{
    if (!pending_)
        return true;
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        if (!done_)
            return false;
        failure = std::exchange(exception_, nullptr);
    }
    python::retakeInterpreterLock(std::exchange(savedThreadState_, nullptr));
    pending_ = false;
    dropped_.clear();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool GameCoreWorker::waitFor(std::int64_t milliseconds)
{
    if (!pending_)
        return true;
    {
        std::unique_lock lock(mutex_);
        const std::int64_t now = clock_.now().count();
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
        while (!done_) {
            const std::int64_t remaining = deadline - clock_.now().count();
            if (remaining <= 0)
                break;
            jobDone_.wait_for(lock, std::chrono::nanoseconds(std::min(remaining, longestSlice)));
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
            std::unique_lock lock(mutex_);
            jobPosted_.wait(lock, [this] { return stop_ || (jobSlot_ && !done_); });
            if (stop_)
                return;
            job = std::exchange(jobSlot_, nullptr);
            control = floatControl_;
        }
        platform::setFloatControlWord(control);
        std::exception_ptr failure;
        {
            python::InterpreterLockHold hold;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            // What the job captured may own Python objects: it goes while the interpreter lock is held.
            job = nullptr;
        }
        {
            std::lock_guard lock(mutex_);
            exception_ = std::move(failure);
            done_ = true;
        }
        jobDone_.notify_all();
    }
}

} // namespace vrn::host
