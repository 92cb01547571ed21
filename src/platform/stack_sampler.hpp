#pragma once
// Samples the call stack of one thread from another. Linux cannot suspend a thread and walk its stack from
// outside, so the sampling thread sends the profiled thread a signal and that thread's handler records its
// own stack into a ring prepared beforehand, with a walk that allocates nothing and takes no lock, so the
// thread may be interrupted anywhere (even inside the loader or its own exception unwinding).
// SIGPROF serves, apart from the crash handlers' signals.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrn::platform {

class StackSampler
{
public:
    // The innermost frames kept of a deeper stack.
    static constexpr int maxFrames = 128;

    // Room for `frameCapacity` addresses over all samples; samples that no longer fit are dropped.
    explicit StackSampler(std::size_t frameCapacity);
    ~StackSampler();
    StackSampler(const StackSampler&) = delete;
    StackSampler& operator=(const StackSampler&) = delete;

    // Makes the calling thread the one sampled, and this the sampler the handler records into. One
    // sampler is active in the process at a time; false when another is.
    bool attach();
    // Asks the sampled thread for one sample; false when the thread can no longer be signalled.
    bool requestSample();
    // The handler records nothing more for this sampler once this returns.
    void detach();

    // The samples recorded so far: each one's frames innermost first, the innermost its exact instruction,
    // the others an address inside their call instruction.
    std::size_t sampleCount() const;
    void copySamples(std::vector<std::uint64_t>& addresses, std::vector<std::uint32_t>& starts) const;

    int targetThreadId() const { return targetThread_; }

private:
    friend struct SamplerHandler;
    // Reserved but untouched until the handler writes, so a long run costs only what it records.
    std::unique_ptr<std::uint64_t[]> frames_;
    std::unique_ptr<std::uint32_t[]> ends_; // the end of every sample in frames_
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;                 // frames written; the handler's alone while attached
    std::atomic<std::size_t> recorded_{0}; // samples complete, published by the handler
    int targetProcess_ = 0;
    int targetThread_ = 0;
};

// The module and symbol of a code address, for reports made outside the handler, from the names the last
// refreshCodeIndex read.
struct CodeDescription
{
    std::string module; // the module's file name, "?" when the address lies in none
    std::string symbol; // demangled; empty when the address has no symbol
};
CodeDescription describeCode(std::uint64_t address);

} // namespace vrn::platform
