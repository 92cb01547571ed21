// The engine's XML parser against pugixml on the same generated documents: each parses a document into
// its whole tree and drops it again, which is what loading a file costs. Prints MB/s of both and their
// ratio, and the peak memory each held, after the benchmark table.
#include "assets/xml_parser.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <malloc.h>
#include <map>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// Every heap block of the process, counted as the allocator sizes it: the engine's allocations arrive
// through operator new below, pugixml's through its memory hooks.
struct HeapCount
{
    size_t live = 0;
    size_t peak = 0;
};
HeapCount heap;

// Out of line, so the compiler's new/free pairing check does not see operator delete end in free().
[[gnu::noinline]] void* countedMalloc(size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) {
        heap.live += malloc_usable_size(block);
        heap.peak = std::max(heap.peak, heap.live);
    }
    return block;
}

[[gnu::noinline]] void countedFree(void* block)
{
    if (!block)
        return;
    heap.live -= malloc_usable_size(block);
    std::free(block);
}

constexpr size_t documentTarget = 20u << 20;

// Shaped like the game's unit infos: indented elements, attributes, texts of a few words, entity and
// numeric references, comments and a little non-ASCII text.
std::string makeInfoDocument()
{
    std::string xml;
    xml.reserve(documentTarget + 4096);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<!-- unit infos -->\n<GameUnits xmlns=\"x-schema:UnitSchema.xml\">\n\t<UnitInfos>\n";
    for (unsigned i = 0; xml.size() < documentTarget; ++i) {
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
}

// Shaped like the game's building and terrain infos: most elements are a flag, a number or a type name
// on a line of its own, so the tree holds a node for every dozen bytes or so.
std::string makeShortElementDocument()
{
    std::string xml;
    xml.reserve(documentTarget + 4096);
    xml += "<?xml version=\"1.0\"?>\n<GameBuildings>\n\t<BuildingInfos>\n";
    for (unsigned i = 0; xml.size() < documentTarget; ++i) {
        fmt::format_to(std::back_inserter(xml),
                       "\t\t<BuildingInfo>\n"
                       "\t\t\t<Type>BUILDING_{0}</Type>\n"
                       "\t\t\t<bCapital>{1}</bCapital>\n"
                       "\t\t\t<bWater>0</bWater>\n"
                       "\t\t\t<iCost>{2}</iCost>\n"
                       "\t\t\t<iHappy>{3}</iHappy>\n"
                       "\t\t\t<Yields>\n"
                       "\t\t\t\t<i>{3}</i>\n"
                       "\t\t\t\t<i>0</i>\n"
                       "\t\t\t\t<i>{1}</i>\n"
                       "\t\t\t</Yields>\n"
                       "\t\t\t<Prereqs><Tech>TECH_{4}</Tech><Tech>NONE</Tech></Prereqs>\n"
                       "\t\t\t<bNeverCapture/>\n"
                       "\t\t</BuildingInfo>\n",
                       i, i % 2, 30 + i % 400, i % 4, i % 80);
    }
    xml += "\t</BuildingInfos>\n</GameBuildings>\n";
    return xml;
}

struct Document
{
    const char* label;
    std::string bytes;
};

const std::vector<Document>& documents()
{
    static const std::vector<Document> all = {{"info", makeInfoDocument()},
                                              {"short elements", makeShortElementDocument()}};
    return all;
}

bool parseOurs(const std::string& xml)
{
    std::unique_ptr<vrn::XmlNode> document;
    std::string error;
    return vrn::parseXml({reinterpret_cast<const uint8_t*>(xml.data()), xml.size()}, document, error);
}

bool parsePugixml(const std::string& xml)
{
    auto document = std::make_unique<pugi::xml_document>();
    return static_cast<bool>(document->load_buffer(xml.data(), xml.size()));
}

// The heap a parse holds at most, its own input not counted.
size_t peakOf(bool (*parse)(const std::string&), const std::string& xml)
{
    const size_t before = heap.live;
    heap.peak = before;
    if (!parse(xml))
        std::fprintf(stderr, "parse failed\n");
    return heap.peak - before;
}

void parseAndDrop(benchmark::State& state, bool (*parse)(const std::string&), const Document* document)
{
    for (auto _ : state) {
        if (!parse(document->bytes))
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document->bytes.size()));
    state.SetLabel(document->label);
}

// Keeps each run's throughput so the closing lines can compare the parsers per document.
class ThroughputReporter : public benchmark::ConsoleReporter
{
public:
    ThroughputReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            for (const Document& document : documents()) {
                if (run.report_label != document.label)
                    continue;
                const double megabytes = static_cast<double>(run.iterations) *
                                         static_cast<double>(document.bytes.size()) / 1048576.0;
                const bool ours = run.benchmark_name().rfind("vrn", 0) == 0;
                rates[document.label][ours ? 0 : 1] = megabytes / run.real_accumulated_time;
            }
        }
    }

    std::map<std::string, double[2]> rates;
};

} // namespace

void* operator new(size_t size)
{
    if (void* block = countedMalloc(size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    countedFree(block);
}

void operator delete(void* block, size_t) noexcept
{
    countedFree(block);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    pugi::set_memory_management_functions(countedMalloc, countedFree);
    // Like a long-running process, keep freed memory for the next parse: otherwise every iteration pays
    // the kernel for fresh pages, which measures the machine rather than the parsers.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the allocator accepts

    std::map<std::string, size_t[2]> peaks;
    for (const Document& document : documents()) {
        std::printf("%s document: %.1f MB\n", document.label,
                    static_cast<double>(document.bytes.size()) / 1048576.0);
        peaks[document.label][0] = peakOf(parseOurs, document.bytes);
        peaks[document.label][1] = peakOf(parsePugixml, document.bytes);
        benchmark::RegisterBenchmark(fmt::format("vrnParseXml/{}", document.label).c_str(), parseAndDrop,
                                     parseOurs, &document)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(fmt::format("pugixmlParse/{}", document.label).c_str(), parseAndDrop,
                                     parsePugixml, &document)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
    }

    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Document& document : documents()) {
        const auto rate = reporter.rates.find(document.label);
        const size_t* peak = peaks[document.label];
        const auto megabytes = [](size_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
        std::printf("%s: peak memory vrn::parseXml %.1f MB, pugixml %.1f MB, ratio %.2f\n", document.label,
                    megabytes(peak[0]), megabytes(peak[1]),
                    static_cast<double>(peak[0]) / static_cast<double>(peak[1]));
        if (rate != reporter.rates.end() && rate->second[0] > 0 && rate->second[1] > 0)
            std::printf("%s: parse and drop vrn::parseXml %.1f MB/s, pugixml %.1f MB/s, ratio %.2f\n",
                        document.label, rate->second[0], rate->second[1], rate->second[0] / rate->second[1]);
    }
    benchmark::Shutdown();
}
