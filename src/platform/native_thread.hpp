#pragma once
// A thread with a stack size of our choosing: std::thread always takes the system's default, which is too
// small for the game core's deep recursion. The stack is reserved address space, committed as it is used.
#include <cstddef>
#include <functional>
#include <memory>

namespace vrn::platform {

class NativeThread
{
public:
    // Runs `body` on a new thread with a stack of `stackBytes`; null when the thread could not be made.
    static std::unique_ptr<NativeThread> start(std::size_t stackBytes, std::function<void()> body);

    // Waits, without a limit, for the body to return; joins once however often it is called.
    void join();
    // Joins a thread that is still running.
    ~NativeThread();
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

private:
    struct Impl;
    explicit NativeThread(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vrn::platform
