#include "platform/native_thread.hpp"

#include <pthread.h>

namespace vrn::platform {

struct NativeThread::Impl
{
    pthread_t handle{};
    bool joinable = false;
    std::function<void()> body;
};

namespace {

void* runBody(void* impl)
{
    // The owner's body decides what happens to its exceptions; one escaping here would end the process.
    static_cast<std::function<void()>*>(impl)->operator()();
    return nullptr;
}

} // namespace

NativeThread::NativeThread(std::unique_ptr<Impl> made) : impl_(std::move(made))
{}

std::unique_ptr<NativeThread> NativeThread::start(std::size_t stackBytes, std::function<void()> body)
{
    auto impl = std::make_unique<Impl>();
    impl->body = std::move(body);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return nullptr;
    // The stack is mapped on demand, so a large size costs address space rather than memory.
    const bool sized = pthread_attr_setstacksize(&attributes, stackBytes) == 0;
    const bool made = sized && pthread_create(&impl->handle, &attributes, &runBody, &impl->body) == 0;
    pthread_attr_destroy(&attributes);
    if (!made)
        return nullptr;
    impl->joinable = true;
    return std::unique_ptr<NativeThread>(new NativeThread(std::move(impl)));
}

void NativeThread::join()
{
    if (impl_->joinable) {
        pthread_join(impl_->handle, nullptr);
        impl_->joinable = false;
    }
}

NativeThread::~NativeThread()
{
    join();
}

} // namespace vrn::platform
