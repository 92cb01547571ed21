#pragma once
// Where the AI autoplay spends its time: while running, a sampling thread takes the profiled thread's call
// stack about once a millisecond; afterwards the samples print as three tables and, on request, as a
// folded-stack file for flame-graph tools. Start-up starts it before the autoplay and reports after it.
#include "platform/clock.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vrn::platform {
class StackSampler;
} // namespace vrn::platform

namespace vrn::host {

class Profiler
{
public:
    // The frames of all samples one after another, each sample's innermost first. Sample k owns
    // addresses[starts[k]] up to addresses[starts[k + 1]].
    struct Samples
    {
        std::vector<std::uint64_t> addresses;
        std::vector<std::uint32_t> starts{0};

        std::size_t count() const { return starts.size() - 1; }
        void add(const std::vector<std::uint64_t>& frames);
    };

    // Names code addresses as module!symbol, each distinct address looked up once.
    class Symbolizer
    {
    public:
        struct Record
        {
            std::string fullName;
            std::string module;
        };
        struct Lookup
        {
            std::string module; // "?" outside every module
            std::string symbol; // empty when the address has none
        };
        using LookupFunction = std::function<Lookup(std::uint64_t)>;

        // Looks addresses up in the modules of this process.
        Symbolizer();
        explicit Symbolizer(LookupFunction lookup);
        const Record& name(std::uint64_t address);

    private:
        LookupFunction lookup_;
        std::unordered_map<std::uint64_t, Record> cache_;
    };

    explicit Profiler(platform::Clock& clock = platform::steadyClock());
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Begins sampling the calling thread, discarding earlier samples; nothing when already running.
    void start();
    // Ends sampling and keeps the samples; nothing when not running.
    void stop();
    bool running() const { return running_.load(); }
    const Samples& samples() const { return samples_; }

    void report(std::ostream& out) const;
    // Replaces the file through a temporary beside it; a failure is one line on stderr and false.
    bool writeFoldedStacks(const std::filesystem::path& path) const;

    static void writeReport(const Samples& samples, Symbolizer& symbols, std::ostream& out);
    // One line per distinct stack, outermost frame first, with how many samples had it.
    static std::string foldedStacks(const Samples& samples, Symbolizer& symbols);

private:
    void sample();

    platform::Clock& clock_;
    std::thread sampler_;
    std::atomic<bool> running_{false};
    std::unique_ptr<platform::StackSampler> target_;
    Samples samples_;
};

} // namespace vrn::host
