// Cached lookups per second, and how fast an archive entry reads compared with the same bytes as a
// loose file. The goal: archive entries at no less than 0.8 of the loose files' speed.
#include "assets/asset_resolver.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 64;

// Two game folders with the same files: loose in one, in one archive in the other.
struct Games
{
    fs::path root = fs::temp_directory_path() / ("vrn_resolver_bench_" + std::to_string(::getpid()));
    fs::path loose = root / "loose";
    fs::path packed = root / "packed";
    std::vector<std::string> keys;

    Games()
    {
        std::vector<vrn::tools::ZpkSource> entries;
        for (int i = 0; i < fileCount; ++i) {
            const std::string name = "Art/Units/Unit" + std::to_string(i) + "/Model.nif";
            // Sizes from 4 KiB to about 256 KiB, like the game's models and textures.
            std::vector<uint8_t> data(size_t(4096) << (i % 7), static_cast<uint8_t>(i));
            const fs::path file = loose / "Assets" / name;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), data.size());
            entries.push_back({"Assets\\" + name, std::move(data), 0});
            keys.push_back(vrn::assets::AssetResolver::normalizeKey(name));
        }
        fs::create_directories(packed / "Assets");
        vrn::tools::writeZpk(packed / "Assets" / "Units.zpk", entries);
    }
    ~Games() { fs::remove_all(root); }
};

Games& games()
{
    static Games instance;
    return instance;
}

void cachedLookups(benchmark::State& state)
{
    const vrn::assets::AssetResolver resolver(games().packed);
    const auto& keys = games().keys;
    for (const auto& key : keys)
        resolver.resolveKey(key);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.resolveKey(keys[i]));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void readAll(benchmark::State& state, const fs::path& game)
{
    const vrn::assets::AssetResolver resolver(game);
    std::vector<vrn::assets::AssetResolver::Location> locations;
    for (const auto& key : games().keys)
        locations.push_back(*resolver.resolveKey(key));
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& location : locations) {
            auto data = resolver.read(location);
            bytes += static_cast<int64_t>(data.size());
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(bytes);
}

void readLoose(benchmark::State& state)
{
    readAll(state, games().loose);
}
void readArchive(benchmark::State& state)
{
    readAll(state, games().packed);
}

// Keeps each run's time per iteration so that the two reads can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(cachedLookups)->Threads(1)->Threads(4);
BENCHMARK(readLoose);
BENCHMARK(readArchive);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    games();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto loose = reporter.times.find("readLoose");
    const auto archive = reporter.times.find("readArchive");
    if (loose != reporter.times.end() && archive != reporter.times.end() && archive->second > 0) {
        const double ratio = loose->second / archive->second;
        std::printf("archive read speed / loose read speed: %.2f (goal: at least 0.80) %s\n", ratio,
                    ratio >= 0.8 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
