// Throughput of the engine's XML parser against pugixml on the same generated info document, each
// building its whole tree. Prints MB/s of both and their ratio after the benchmark table.
#include "assets/xml_parser.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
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
                           "&quot;north&quot; to the caf\xC3\xA9" " of &#233;&#x41;.</Pedia>\n"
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

void vrnParseXml(benchmark::State& state)
{
    const std::string& xml = gameDocument();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    for (auto _ : state) {
        std::unique_ptr<vrn::XmlNode> document;
        std::string error;
        if (!vrn::parseXml(bytes, document, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void pugixmlParse(benchmark::State& state)
{
    const std::string& xml = gameDocument();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
        if (!result)
            state.SkipWithError(result.description());
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

BENCHMARK(vrnParseXml)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(pugixmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects each benchmark's throughput so the closing line can compare them.
class ThroughputReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double seconds = run.real_accumulated_time;
            const double megabytes =
                static_cast<double>(run.iterations) * static_cast<double>(gameDocument().size()) / 1048576.0;
            (run.benchmark_name().find("vrn") == 0 ? vrnRate : pugiRate) = megabytes / seconds;
        }
    }

    double vrnRate = 0;
    double pugiRate = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("document: %.1f MB\n", static_cast<double>(gameDocument().size()) / 1048576.0);
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.vrnRate > 0 && reporter.pugiRate > 0)
        std::printf("vrn::parseXml %.1f MB/s, pugixml %.1f MB/s, ratio %.2f\n", reporter.vrnRate,
                    reporter.pugiRate, reporter.vrnRate / reporter.pugiRate);
    benchmark::Shutdown();
}
