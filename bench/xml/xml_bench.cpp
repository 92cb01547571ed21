// Throughput of the engine's XML parser against pugixml on the same generated info document, each
// building its whole tree. Prints MB/s of both and their ratio after the benchmark table.
#include "assets/xml_parser.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// About 20 MB shaped like the game's info files: indented elements, attributes, short texts, entity
// and numeric references, comments and a little non-ASCII text.
const std::string& gameDocument()
{
    static const std::string document = [] {
        constexpr size_t target = 20u << 20;
        std::string xml;
        xml.reserve(target + 4096);
        xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xml += "<!-- unit infos -->\n<GameUnits xmlns=\"x-schema:UnitSchema.xml\">\n\t<UnitInfos>\n";
        for (unsigned i = 0; xml.size() < target; ++i) {
            fmt::format_to(std::back_inserter(xml),
                           "\t\t<UnitInfo id=\"{0}\" class=\"CLASS_{0}\" era='ANCIENT'>\n"
                           "\t\t\t<!-- unit {0}: generated -->\n"
                           "\t\t\t<Type>UNIT_TYPE_{0}</Type>\n"
                           "\t\t\t<Description>TEXT_UNIT_{0}</Description>\n"
                           "\t\t\t<Pedia>The soldiers of clan {0} &amp; their allies &lt;march&gt; "
                           "&quot;north&quot; to the caf\xC3\xA9"
                           " of &#233;&#x41;.</Pedia>\n"
                           "\t\t\t<Military>1</Military>\n"
                           "\t\t\t<Cost>{1}</Cost>\n"
                           "\t\t\t<Moves>{2}</Moves>\n"
                           "\t\t\t<Flavors>\n"
                           "\t\t\t\t<Flavor type=\"FLAVOR_MILITARY\" weight=\"{3}\"/>\n"
                           "\t\t\t\t<Flavor type=\"FLAVOR_PRODUCTION\" weight=\"{4}\"/>\n"
                           "\t\t\t</Flavors>\n"
                           "\t\t\t<Button>Art/Interface/Buttons/Units/Unit{0}.dds</Button>\n"
                           "\t\t</UnitInfo>\n",
                           i, 15 + i % 200, 1 + i % 3, i % 10, (i * 7) % 10);
        }
        xml += "\t</UnitInfos>\n</GameUnits>\n";
        return xml;
    }();
    return document;
}

// Parsing is timed; tearing the tree down is timed apart (pugixml frees a few pages, the engine's tree
// frees a block per text, attribute list and child list), so both figures are shown.
template <class Parse> void timeParse(benchmark::State& state, Parse parse)
{
    double teardownSeconds = 0;
    for (auto _ : state) {
        auto tree = parse();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        tree.reset();
        teardownSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gameDocument().size()));
    state.counters["teardown_ms"] =
        benchmark::Counter(teardownSeconds * 1000.0 / static_cast<double>(state.iterations()));
}

void vrnParseXml(benchmark::State& state)
{
    const std::string& xml = gameDocument();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    timeParse(state, [&] {
        std::unique_ptr<vrn::XmlNode> document;
        std::string error;
        if (!vrn::parseXml(bytes, document, error))
            state.SkipWithError(error.c_str());
        return document;
    });
}

void pugixmlParse(benchmark::State& state)
{
    const std::string& xml = gameDocument();
    timeParse(state, [&] {
        auto document = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = document->load_buffer(xml.data(), xml.size());
        if (!result)
            state.SkipWithError(result.description());
        return document;
    });
}

BENCHMARK(vrnParseXml)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(pugixmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps each benchmark's throughput so the closing line can compare them.
class ThroughputReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double megabytes =
                static_cast<double>(run.iterations) * static_cast<double>(gameDocument().size()) / 1048576.0;
            const double rate = megabytes / run.real_accumulated_time;
            const bool ours = run.benchmark_name().rfind("vrn", 0) == 0;
            (ours ? vrnRate : pugiRate) = rate;
            (ours ? vrnTeardown : pugiTeardown) = run.counters.at("teardown_ms").value;
        }
    }

    double vrnRate = 0;
    double pugiRate = 0;
    double vrnTeardown = 0;
    double pugiTeardown = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Like a long-running process, keep freed memory for the next parse: otherwise every iteration pays
    // the kernel for fresh pages, which measures the machine rather than the parsers.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the allocator accepts
    std::printf("document: %.1f MB\n", static_cast<double>(gameDocument().size()) / 1048576.0);
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.vrnRate > 0 && reporter.pugiRate > 0)
        std::printf("vrn::parseXml %.1f MB/s, pugixml %.1f MB/s, ratio %.2f "
                    "(teardown per document: %.1f ms and %.1f ms)\n",
                    reporter.vrnRate, reporter.pugiRate, reporter.vrnRate / reporter.pugiRate,
                    reporter.vrnTeardown, reporter.pugiTeardown);
    benchmark::Shutdown();
}
