#include "platform/stack_sampler.hpp"

#include "platform/code_index.hpp"
#include "platform/stack_walk.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace vrn::platform {

namespace {

constexpr int sampleSignal = SIGPROF;

std::atomic<StackSampler*> activeSampler{nullptr};
// Handlers between reading activeSampler and finishing with it; detach waits for them.
std::atomic<int> handlersInside{0};
std::once_flag handlerInstalled;

void onSampleSignal(int, siginfo_t*, void* rawContext);

} // namespace

struct SamplerHandler
{
    static void record(StackSampler& sampler, const void* context)
    {
        StackFrame frames[StackSampler::maxFrames];
        const auto kept = static_cast<std::size_t>(walkStackFrom(context, frames, StackSampler::maxFrames));
        const std::size_t sample = sampler.recorded_.load(std::memory_order_relaxed);
        if (kept == 0 || sampler.used_ + kept > sampler.capacity_ || sample >= sampler.capacity_)
            return;
        std::uint64_t* out = sampler.frames_.get() + sampler.used_;
        // Return addresses point after the call, which may already be the next function.
        for (std::size_t i = 0; i < kept; ++i)
            out[i] = frames[i].address - (frames[i].returnAddress ? 1 : 0);
        sampler.used_ += kept;
        sampler.ends_[sample] = static_cast<std::uint32_t>(sampler.used_);
        sampler.recorded_.store(sample + 1, std::memory_order_release);
    }
};

namespace {

void onSampleSignal(int, siginfo_t*, void* rawContext)
{
    const int savedErrno = errno;
    handlersInside.fetch_add(1);
    StackSampler* sampler = activeSampler.load();
    // Someone else's SIGPROF (a process-wide timer) may land on any thread; only the target records.
    if (sampler && gettid() == sampler->targetThreadId())
        SamplerHandler::record(*sampler, rawContext);
    handlersInside.fetch_sub(1);
    errno = savedErrno;
}

} // namespace

StackSampler::StackSampler(std::size_t frameCapacity)
    : frames_(new std::uint64_t[frameCapacity]), ends_(new std::uint32_t[frameCapacity]),
      capacity_(std::min<std::size_t>(frameCapacity, UINT32_MAX))
{}

StackSampler::~StackSampler()
{
    detach();
}

bool StackSampler::attach()
{
    // Loading the unwinder must not happen inside the handler.
    prepareStackWalks();
    // Installed for good: a signal still pending after the last detach must find a handler, not the default
    // action, which ends the process.
    std::call_once(handlerInstalled, [] {
        struct sigaction action = {};
        action.sa_sigaction = onSampleSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(sampleSignal, &action, nullptr);
    });
    targetProcess_ = getpid();
    targetThread_ = gettid();
    used_ = 0;
    recorded_.store(0);
    StackSampler* none = nullptr;
    return activeSampler.compare_exchange_strong(none, this);
}

bool StackSampler::requestSample()
{
    return tgkill(targetProcess_, targetThread_, sampleSignal) == 0;
}

void StackSampler::detach()
{
    StackSampler* self = this;
    if (!activeSampler.compare_exchange_strong(self, nullptr))
        return;
    while (handlersInside.load() != 0)
        sched_yield();
}

std::size_t StackSampler::sampleCount() const
{
    return recorded_.load(std::memory_order_acquire);
}

void StackSampler::copySamples(std::vector<std::uint64_t>& addresses,
                               std::vector<std::uint32_t>& starts) const
{
    const std::size_t samples = sampleCount();
    const std::size_t frames = samples == 0 ? 0 : ends_[samples - 1];
    addresses.assign(frames_.get(), frames_.get() + frames);
    starts.assign(1, 0);
    starts.insert(starts.end(), ends_.get(), ends_.get() + samples);
}

CodeDescription describeCode(std::uint64_t address)
{
    CodeLocation location;
    lookUpCode(static_cast<std::uintptr_t>(address), location);
    CodeDescription code;
    code.module = location.module ? location.module : "?";
    if (location.symbol)
        code.symbol = location.symbol;
    return code;
}

} // namespace vrn::platform
