#include "platform/code_index.hpp"
#include "platform/stack_sampler.hpp"

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vrn::platform {
namespace {

// Loads, calls into and unloads libraries and throws, over and over, so that samples land inside the
// loader and the exception unwinder half-way through their own work; until `sampler` holds `samples`
// samples, or a long safety net has passed.
[[gnu::noinline]] void churnLibrariesAndExceptions(const platform::StackSampler& sampler, std::size_t samples)
{
    const char* libraries[] = {VRN_TESTCORE_ALL, VRN_TESTCORE_LACKING};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (std::size_t round = 0; sampler.sampleCount() < samples && std::chrono::steady_clock::now() < giveUp;
         ++round) {
        if (void* library = dlopen(libraries[round % std::size(libraries)], RTLD_NOW | RTLD_LOCAL)) {
            using Stub = void* (*)();
            if (auto stub = reinterpret_cast<Stub>(dlsym(library, "_ZN9GkGlobals11getInstanceEv")))
                stub();
            dlclose(library);
        }
        try {
            throw std::runtime_error("unwound");
        } catch (const std::runtime_error&) {
        }
    }
}

// Far more often than a profiler asks: a walk that can fault or deadlock where it interrupts does so here.
TEST(StackSampler, SamplesCodeThatThrowsAndLoadsLibrariesWithoutHarmingIt)
{
    platform::StackSampler sampler(std::size_t{1} << 24);
    ASSERT_TRUE(sampler.attach());
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done.load())
            if (!sampler.requestSample())
                return;
    });
    constexpr std::size_t samples = 2000;
    churnLibrariesAndExceptions(sampler, samples);
    done.store(true);
    asker.join();
    sampler.detach();
    EXPECT_GE(sampler.sampleCount(), samples);

    // The walks went on through the loader and the unwinder to the function that called them (a sample
    // that stopped in code without unwind tables, such as the libraries' bare stubs, may fall short, and on
    // a busy machine more of the samples land in the loader's slow paths, so the bar leaves room for that).
    std::vector<std::uint64_t> addresses;
    std::vector<std::uint32_t> starts;
    sampler.copySamples(addresses, starts);
    refreshCodeIndex();
    std::size_t reachedCaller = 0;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        bool found = false;
        for (std::uint32_t i = starts[k]; i < starts[k + 1] && !found; ++i)
            found =
                describeCode(addresses[i])
                    .symbol.starts_with("vrn::platform::(anonymous namespace)::churnLibrariesAndExceptions(");
        reachedCaller += found ? 1 : 0;
    }
    EXPECT_GE(reachedCaller * 100, (starts.size() - 1) * 80) << reachedCaller << " of " << starts.size() - 1;
}

} // namespace
} // namespace vrn::platform
