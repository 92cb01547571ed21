#include "platform/code_index.hpp"
#include "platform/stack_sampler.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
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

    // The walks went on through the loader and the unwinder to the function that called them. A walk that
    // passed through one of the churned libraries is not judged: it cannot go past their bare stubs, and
    // the libraries are unloaded by now, so their code lies in no module. How many samples land there
    // depends on the machine (a busy one spends longer in the libraries' first page faults); the short
    // walks of the rest are listed by their innermost frame when the check fails.
    std::vector<std::uint64_t> addresses;
    std::vector<std::uint32_t> starts;
    sampler.copySamples(addresses, starts);
    refreshCodeIndex();
    std::size_t judged = 0;
    std::size_t reachedCaller = 0;
    std::map<std::string, std::size_t> shortWalks;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        std::vector<CodeDescription> frames;
        for (std::uint32_t i = starts[k]; i < starts[k + 1]; ++i)
            frames.push_back(describeCode(addresses[i]));
        if (frames.empty() ||
            std::ranges::any_of(frames, [](const CodeDescription& f) { return f.module == "?"; }))
            continue;
        ++judged;
        if (std::ranges::any_of(frames, [](const CodeDescription& f) {
                return f.symbol.starts_with(
                    "vrn::platform::(anonymous namespace)::churnLibrariesAndExceptions(");
            }))
            ++reachedCaller;
        else
            ++shortWalks[frames.front().module + " " + frames.front().symbol];
    }
    std::string report;
    for (const auto& [where, count] : shortWalks)
        report += "\n  " + std::to_string(count) + " in " + where;
    EXPECT_GE(judged, samples / 20) << "too few samples outside the churned libraries to judge";
    EXPECT_GE(reachedCaller * 100, judged * 95)
        << reachedCaller << " of " << judged << "; short walks:" << report;
}

} // namespace
} // namespace vrn::platform
