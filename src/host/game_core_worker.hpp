#pragma once
// The thread that advances the game during interactive play while the main thread keeps drawing and
// pumping window events. It runs one job at a time, and the two threads take strict turns on the Python
// interpreter lock: posting a job hands the lock to the worker for the whole job, and the poll that claims
// the finished job takes it back and rethrows whatever the job threw.
//
// post, poll, waitFor and the destructor belong to one thread, the owner's. Between a post and the poll
// that claims it the owner must not call Python. With VRN_SAME_THREAD set to a non-empty value there is
// no thread: every job runs at once inside post.
#include "platform/clock.hpp"
#include "platform/native_thread.hpp"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vrn::host {

class GameCoreWorker
{
public:
    // The worker's stack: the game core recurses deeply while it plans turns.
    static constexpr std::size_t stackBytes = 0x4000000;

    // Starts the thread unless VRN_SAME_THREAD asks for none; a thread that cannot be made means none.
    explicit GameCoreWorker(platform::Clock& clock = platform::steadyClock());
    // Waits for a pending job (its exception is printed), then stops and joins the thread.
    ~GameCoreWorker();
    GameCoreWorker(const GameCoreWorker&) = delete;
    GameCoreWorker& operator=(const GameCoreWorker&) = delete;

    // Hands the job to the worker, or runs it now without a thread (its exception leaves here). While a
    // job is pending a new one is dropped unrun, with a line on stderr, and destroyed once the claiming
    // poll holds the interpreter lock again: post only after poll or waitFor answered true.
    void post(std::function<void()> job);

    // True when no job is pending any more, claiming a finished one (and rethrowing its exception); false
    // while the pending job still runs.
    bool poll();

    // Waits up to `milliseconds` (none when it is not positive) for the pending job, then polls.
    bool waitFor(std::int64_t milliseconds);

    // Whether jobs run on a thread of their own.
    bool hasThread() const { return thread_ != nullptr; }

private:
    void threadMain();

    platform::Clock& clock_;
    std::unique_ptr<platform::NativeThread> thread_;
    std::mutex mutex_;
    std::condition_variable jobPosted_;
    std::function<void()> jobSlot_;
    bool stop_ = false;
    bool done_ = false;
    // Owner-only: a job was handed over and not yet claimed; the owner is without the interpreter lock.
    bool pending_ = false;
    // Owner-only: jobs posted while one was pending, kept until the interpreter lock is back.
    std::vector<std::function<void()>> dropped_;
    unsigned floatControl_ = 0;
    void* savedThreadState_ = nullptr;
    std::exception_ptr exception_;
    std::condition_variable jobDone_;
};

} // namespace vrn::host
