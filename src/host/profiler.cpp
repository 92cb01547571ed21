/*
 * Samples one thread's call stack from a second thread and turns the samples into tables or folded
 * stacks. start attaches a StackSampler and launches the sampling loop; stop ends the loop and
 * moves the result into samples_, which stays empty until then, so reports belong after stop. Both
 * report forms go through a Symbolizer, whose cache spares repeated lookups of the same address.
 * The static writers take samples and symbolizer as arguments and need no running profiler.
 */
#include "host/profiler.hpp"

#include "assets/file_helpers.hpp"
#include "platform/code_index.hpp"
#include "platform/stack_sampler.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace vrn::host {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// A million milliseconds of samples at a typical depth; the ring is only committed as it fills.
constexpr std::size_t ringFrames = std::size_t{16} << 20;

// Sorts by count, largest first, and equal counts by name in descending order, so the output is
// repeatable. Percentages are of all samples: 50 of 200 prints 25.00%. The caller must not pass
// zero samples.
void printTable(std::ostream& out, const char* title, const std::map<std::string, std::size_t>& counts,
                std::size_t rows, std::size_t samples)
{
    std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    out << fmt::format("\n{} ({} samples):\n", title, samples);
    for (std::size_t i = 0; i < sorted.size() && i < rows; ++i)
        out << fmt::format("  {:6.2f}%  {}\n",
                           static_cast<double>(sorted[i].second) * 100.0 / static_cast<double>(samples),
                           sorted[i].first);
}

} // namespace

// The end of this sample is the start of the next: adding three frames and then two turns starts
// from {0} into {0, 3, 5}. An empty stack repeats the last offset and still counts as a sample.
void Profiler::Samples::add(const std::vector<std::uint64_t>& frames)
{
    addresses.insert(addresses.end(), frames.begin(), frames.end());
    starts.push_back(static_cast<std::uint32_t>(addresses.size()));
}

Profiler::Symbolizer::Symbolizer()
    : Symbolizer([](std::uint64_t address) {
          platform::CodeDescription code = platform::describeCode(address);
          return Lookup{std::move(code.module), std::move(code.symbol)};
      })
{
    // Libraries loaded while sampling are named too, as long as they are still loaded.
    platform::refreshCodeIndex();
}

Profiler::Symbolizer::Symbolizer(LookupFunction lookup) : lookup_(std::move(lookup))
{}

// The returned reference stays valid while the symbolizer lives, since unordered_map does not move
// its elements when it grows.
const Profiler::Symbolizer::Record& Profiler::Symbolizer::name(std::uint64_t address)
{
    auto found = cache_.find(address);
    if (found != cache_.end())
        return found->second;
    Lookup code = lookup_(address);
    Record record;
    // An address without a symbol in module "core" becomes "core!core+?", so all nameless code of
    // one module shares one row. This must run before the module string is moved from below.
    record.fullName = code.module + "!" + (code.symbol.empty() ? code.module + "+?" : code.symbol);
    record.module = std::move(code.module);
    return cache_.emplace(address, std::move(record)).first->second;
}

Profiler::Profiler(platform::Clock& clock) : clock_(clock)
{}

Profiler::~Profiler()
{
    // Destroying a thread that is still joinable would terminate the program; stop joins it first.
    stop();
}

void Profiler::start()
{
    if (running_.load())
        return;
    // Cleared before attaching, so a refused start also leaves no samples from the earlier run.
    samples_ = Samples();
    auto target = std::make_unique<platform::StackSampler>(ringFrames);
    if (!target->attach()) {
        vrn::platform::warn("another profiler is already sampling");
        return;
    }
    // Both members are set before the thread exists, because sample() reads them at once.
    target_ = std::move(target);
    running_.store(true);
    try {
        sampler_ = std::thread([this] { sample(); });
    } catch (...) {
        // With no thread to join, running_ must go back to false, or a later stop would call join
        // on an empty thread.
        running_.store(false);
        target_.reset();
        throw;
    }
}

// Runs on the sampling thread. If it returns early, running_ stays true, so stop still joins it
// and collects the samples.
void Profiler::sample()
{
    while (running_.load()) {
        clock_.sleepFor(1ms);
        // The target cannot be signalled once it has ended; the samples so far stand.
        if (!target_->requestSample())
            return;
    }
}

void Profiler::stop()
{
    // The exchange lets one call through, so a second stop, such as the destructor's, does
    // nothing.
    if (!running_.exchange(false))
        return;
    // The order matters: after the join no more requests can reach the sampler, so it can be
    // detached, and the samples are copied out before reset destroys it.
    sampler_.join();
    target_->detach();
    target_->copySamples(samples_.addresses, samples_.starts);
    target_.reset();
}

void Profiler::report(std::ostream& out) const
{
    Symbolizer symbols;
    writeReport(samples_, symbols, out);
}

void Profiler::writeReport(const Samples& samples, Symbolizer& symbols, std::ostream& out)
{
    const std::size_t count = samples.count();
    // Also keeps printTable from dividing by zero.
    if (count == 0) {
        out << "profile: no samples\n";
        return;
    }
    std::map<std::string, std::size_t> byModule, self, inclusive;
    std::set<std::string> seen;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t begin = samples.starts[k], end = samples.starts[k + 1];
        // A sample without frames has no innermost function to read. It still counts in the total,
        // so with 10 such samples in 100 the self times add up to 90%.
        if (begin >= end)
            continue;
        // For the stack c, b, a with c innermost, self time goes to c alone, while inclusive time
        // goes to a, b and c. Inclusive percentages can therefore add up to more than 100.
        const auto& innermost = symbols.name(samples.addresses[begin]);
        ++self[innermost.fullName];
        ++byModule[innermost.module];
        // A function that recurses is still one sample's worth of time.
        seen.clear();
        for (std::uint32_t i = begin; i < end; ++i) {
            const auto& record = symbols.name(samples.addresses[i]);
            if (seen.insert(record.fullName).second)
                ++inclusive[record.fullName];
        }
    }
    printTable(out, "self time by module", byModule, 12, count);
    printTable(out, "self time", self, 40, count);
    printTable(out, "inclusive time", inclusive, 40, count);
}

std::string Profiler::foldedStacks(const Samples& samples, Symbolizer& symbols)
{
    std::map<std::string, std::size_t> stacks;
    for (std::size_t k = 0; k < samples.count(); ++k) {
        std::string line;
        // Walks backwards because frames are stored innermost first: c, b, a becomes "a;b;c".
        // Reading at i - 1 keeps the unsigned index from wrapping below zero for the first sample.
        for (std::uint32_t i = samples.starts[k + 1]; i > samples.starts[k]; --i) {
            if (!line.empty())
                line += ';';
            line += symbols.name(samples.addresses[i - 1]).fullName;
        }
        ++stacks[line];
    }
    std::string text;
    for (const auto& [stack, count] : stacks)
        text += fmt::format("{} {}\n", stack, count);
    return text;
}

// Failures of the write itself become false; an exception while naming or folding the stacks
// passes to the caller.
bool Profiler::writeFoldedStacks(const fs::path& path) const
{
    Symbolizer symbols;
    const std::string text = foldedStacks(samples_, symbols);
    // Written beside the old file and renamed over it, so a failure never leaves half a profile.
    fs::path temporary = path;
    // The random number makes it unlikely that two processes writing the same profile share a
    // temporary.
    temporary += ".tmp" + std::to_string(std::random_device()());
    try {
        assets::writeFileReplacing(path, text, temporary);
    } catch (const std::exception& error) {
        vrn::platform::warn("cannot write the profile {}: {}", platform::pathUtf8(path), error.what());
        return false;
    }
    return true;
}

} // namespace vrn::host
