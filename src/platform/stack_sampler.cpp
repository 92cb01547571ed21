#include "platform/stack_sampler.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <ucontext.h>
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
    static void record(StackSampler& sampler, std::uintptr_t pc)
    {
        // The unwinder finds its tables without the loader's lock (the C library's object lookup) and,
        // once warmed up, without allocating, so interrupting the thread anywhere cannot deadlock it.
        // Room for the handler's own frames and the signal trampoline above the interrupted ones.
        void* raw[StackSampler::maxFrames + 16];
        const int count = backtrace(raw, static_cast<int>(std::size(raw)));
        // The unwinder gives the interrupted frame's exact instruction; what lies before it is ours.
        int first = -1;
        for (int i = 0; i < count; ++i)
            if (reinterpret_cast<std::uintptr_t>(raw[i]) == pc) {
                first = i;
                break;
            }
        std::size_t kept = 1;
        if (first >= 0)
            kept = std::min<std::size_t>(static_cast<std::size_t>(count - first), StackSampler::maxFrames);
        const std::size_t sample = sampler.recorded_.load(std::memory_order_relaxed);
        if (sampler.used_ + kept > sampler.capacity_ || sample >= sampler.capacity_)
            return;
        std::uint64_t* out = sampler.frames_.get() + sampler.used_;
        out[0] = pc;
        // Return addresses point after the call, which may already be the next function.
        for (std::size_t i = 1; i < kept; ++i)
            out[i] = reinterpret_cast<std::uintptr_t>(raw[static_cast<std::size_t>(first) + i]) - 1;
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
    if (sampler && gettid() == sampler->targetThreadId()) {
        const auto* context = static_cast<const ucontext_t*>(rawContext);
        SamplerHandler::record(*sampler, static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]));
    }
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
    // The first walk loads the unwinder's library, which must not happen inside the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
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

CodeSymbol describeCode(std::uint64_t address)
{
    CodeSymbol code;
    Dl_info info = {};
    if (dladdr(reinterpret_cast<const void*>(address), &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        code.module = "?";
        return code;
    }
    const std::string path = info.dli_fname;
    code.module = path.substr(path.find_last_of('/') + 1);
    if (code.module.empty())
        code.module = "?";
    if (!info.dli_sname)
        return code;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    code.symbol = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    return code;
}

} // namespace vrn::platform
