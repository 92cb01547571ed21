#pragma once
// The interpreter lock's hand-over between the main thread and the game-core worker: the main thread
// holds it from start-up on and releases it while a job runs on the worker, which holds it (with a
// thread state of its own) for exactly the job.

namespace vrn::python {

// Releases the calling thread's hold on the lock; its saved thread state, or null when Python does not run.
void* releaseInterpreterLock();

// Takes the lock back with a state from releaseInterpreterLock; nothing for null.
void retakeInterpreterLock(void* savedState);

// Holds the lock on a thread that does not, for its lifetime; nothing when Python does not run.
class InterpreterLockHold
{
public:
    InterpreterLockHold();
    ~InterpreterLockHold();
    InterpreterLockHold(const InterpreterLockHold&) = delete;
    InterpreterLockHold& operator=(const InterpreterLockHold&) = delete;

private:
    bool held_ = false;
    int state_ = 0;
};

} // namespace vrn::python
