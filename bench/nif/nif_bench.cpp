// NIF parsing in MB/s over a set of generated models and over the sample game's own models (small blocks,
// as real models have), DXT1/DXT5 decoding in megapixels per second; each run also times a memory copy of
// the same bytes and reports the ratio. Goals: parsing at least a quarter of copy speed, decoding at least
// 1000 megapixels per second on one core.
#include "assets/image.hpp"
#include "model.hpp"
#include "nif/file.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes per second of memcpy over these buffers, best of a few passes.
double copySpeed(const std::vector<std::vector<uint8_t>>& sources)
{
    size_t largest = 0, total = 0;
    for (const auto& s : sources) {
        // One target buffer serves all sources, so it must hold the largest; the speed is reckoned
        // from the sum of the sizes.
        largest = std::max(largest, s.size());
        total += s.size();
    }
    std::vector<uint8_t> target(largest);
    double best = 0;
    for (int pass = 0; pass < 5; ++pass) {
        const int rounds = 200;
        const auto start = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            for (const auto& s : sources) {
                std::memcpy(target.data(), s.data(), s.size());
                // A compiler barrier after each copy, needed because every copy overwrites the one
                // before and nothing reads the bytes.
                benchmark::ClobberMemory();
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The fastest pass counts, since interruptions can only slow a pass down. A set of
        // 1,000,000 bytes copied 200 times in 0.02 s gives 1e10 bytes per second. An empty set
        // gives 0.
        best = std::max(best, double(total) * rounds / seconds);
    }
    benchmark::DoNotOptimize(target.data());
    return best;
}

// Builds the models in memory, so this set needs no files on disk: three grids of growing size and
// bone count, one model with strips, and the same 24 by 24 model in two explicitly given versions.
std::vector<std::vector<uint8_t>> modelSet()
{
    std::vector<std::vector<uint8_t>> models;
    struct Shape
    {
        uint32_t columns, rows, bones;
        bool strips;
        uint32_t version;
    };
    const Shape shapes[] = {
        {8, 8, 2, false, vrn::nifwriter::usualVersion},
        {32, 32, 8, false, vrn::nifwriter::usualVersion},
        {64, 48, 16, false, vrn::nifwriter::usualVersion},
        {48, 48, 12, true, vrn::nifwriter::usualVersion},
        {24, 24, 6, false, vrn::nifwriter::ver(10, 0, 1, 0)},
        {24, 24, 6, false, vrn::nifwriter::ver(4, 0, 0, 2)},
    };
    for (const Shape& s : shapes) {
        vrn::nifwriter::ModelOptions options;
        options.columns = s.columns;
        options.rows = s.rows;
        options.bones = s.bones;
        options.strips = s.strips;
        options.version = s.version;
        models.push_back(vrn::nifwriter::skinnedModel(options).bytes);
    }
    return models;
}

// Every model file of the sample game, in name order.
std::vector<std::vector<uint8_t>> sampleModels()
{
    std::vector<std::filesystem::path> paths;
    // The directory has to exist, as this iterator throws when it cannot open it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VRN_SAMPLE_GAME)) {
        std::string extension = entry.path().extension().string();
        // Lower-casing lets ".NIF" match too. The lambda takes an unsigned char because tolower is
        // undefined for negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && extension == ".nif")
            paths.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes the parse order repeatable between
    // runs.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> models;
    for (const auto& path : paths) {
        // A file that cannot be opened still adds an entry, an empty one.
        std::ifstream in(path, std::ios::binary);
        models.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return models;
}

void parseModels(benchmark::State& state, const std::vector<std::vector<uint8_t>>& models)
{
    size_t total = 0;
    for (const auto& m : models) {
        total += m.size();
        // Each model is parsed once before the timing, because a parse that gives up early would
        // look fast. After SkipWithError the timed loop below runs no iterations, though the code
        // after it still executes.
        if (vrn::nif::parseFile(m.data(), m.size()).error)
            state.SkipWithError("a model did not parse completely");
    }
    if (models.empty())
        state.SkipWithError("no models");
    for (auto _ : state) {
        for (const auto& m : models) {
            // The result dies at the end of each pass, so the time includes freeing the parsed
            // blocks as well as building them.
            auto file = vrn::nif::parseFile(m.data(), m.size());
            benchmark::DoNotOptimize(file.blocks.data());
        }
    }
    // Runs after the timed loop, so it doesn't count towards the parse time, but it is repeated
    // whenever the framework calls this function again to settle the iteration count.
    const double copy = copySpeed(models);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
    // The framework multiplies this by the iterations and divides by the time: a 3 MB set parsed
    // 1000 times in 2 s shows 1500. The copy figure is already a rate, so it is stored as a plain
    // counter.
    state.counters["parse_MB/s"] =
        benchmark::Counter(double(total) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["copy_MB/s"] = copy / 1e6;
    state.counters["set_KB"] = double(total) / 1e3;
    // The ratio needs the parse rate, which the framework only knows afterwards: it is printed by main.
}

void NifParse(benchmark::State& state)
{
    parseModels(state, modelSet());
}

void NifParseSample(benchmark::State& state)
{
    parseModels(state, sampleModels());
}

// Fills one mip level with random blocks, each covering 4 by 4 pixels, so side must be a multiple
// of 4. For side 256, Dxt1 gives 64 * 64 * 8 = 32768 bytes in rows of 512, and Dxt5 twice that.
// The fixed seed gives every run the same blocks.
vrn::assets::Image randomBlocks(vrn::assets::Image::Format format, uint32_t side)
{
    const uint32_t blockBytes = format == vrn::assets::Image::Format::Dxt1 ? 8 : 16;
    vrn::assets::Image image;
    image.format = format;
    image.width = image.height = side;
    const uint64_t size = uint64_t(side / 4) * (side / 4) * blockBytes;
    image.mips.push_back({side, side, blockBytes * (side / 4), 0, size});
    image.pixels.resize(size);
    std::mt19937 random(7);
    for (auto& b : image.pixels)
        b = uint8_t(random());
    return image;
}

void DxtDecode(benchmark::State& state, vrn::assets::Image::Format format)
{
    const uint32_t side = uint32_t(state.range(0));
    const vrn::assets::Image image = randomBlocks(format, side);
    for (auto _ : state) {
        auto pixels = vrn::assets::decompressDxt(image);
        benchmark::DoNotOptimize(pixels.data());
    }
    const double megapixels = double(side) * side / 1e6;
    state.counters["MPix/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
    // What the decoder writes, copied instead of decoded.
    const std::vector<std::vector<uint8_t>> output{std::vector<uint8_t>(uint64_t(side) * side * 4, 1)};
    // A decoded pixel takes 4 bytes, so 8e9 bytes per second become 2000 megapixels per second.
    state.counters["copy_MPix/s"] = copySpeed(output) / 4 / 1e6;
}

void Dxt1Decode(benchmark::State& state)
{
    DxtDecode(state, vrn::assets::Image::Format::Dxt1);
}

void Dxt5Decode(benchmark::State& state)
{
    DxtDecode(state, vrn::assets::Image::Format::Dxt5);
}

// Prints the usual console table, then a ratio line per run, worked out from counters that the
// framework has by now turned into final rates.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = [&](const char* a) {
                const auto found = run.counters.find(a);
                // A missing counter reads as 0, so each test below picks out its own kind of
                // benchmark and also guards the division.
                return found == run.counters.end() ? 0.0 : double(found->second);
            };
            if (rate("copy_MB/s") > 0)
                std::printf("  %s: parse %.0f MB/s, copy %.0f MB/s, ratio %.3f (goal 0.25)\n",
                            run.benchmark_name().c_str(), rate("parse_MB/s"), rate("copy_MB/s"),
                            rate("parse_MB/s") / rate("copy_MB/s"));
            if (rate("copy_MPix/s") > 0)
                std::printf("  %s: decode %.0f MPix/s, copy %.0f MPix/s, ratio %.3f (goal 1000 MPix/s)\n",
                            run.benchmark_name().c_str(), rate("MPix/s"), rate("copy_MPix/s"),
                            rate("MPix/s") / rate("copy_MPix/s"));
        }
    }
};

} // namespace

BENCHMARK(NifParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(NifParseSample)->Unit(benchmark::kMicrosecond);
// The arguments are image sides in pixels; the decoded output is 256 KiB for 256 and 4 MiB for
// 1024.
BENCHMARK(Dxt1Decode)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Dxt5Decode)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter must be passed here, or the ratio lines are not printed.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
