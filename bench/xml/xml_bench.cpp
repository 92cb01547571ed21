// The engine's XML parser against pugixml on the same generated documents: each parses a document into
// its whole tree and drops it again, which is what loading a file costs. After the benchmark table, the
// parsers take turns on each document once more, and one line gives both throughputs, their ratio and
// the peak heap each held.
#include "assets/xml_parser.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <malloc.h>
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
    std::unique_ptr<vrn::assets::XmlNode> document;
    std::string error;
    return vrn::assets::parseXml({reinterpret_cast<const uint8_t*>(xml.data()), xml.size()}, document, error);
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
}

// Seconds for one parse and drop, each parser's median over rounds taken in turn: alternating parse by
// parse keeps a busy machine from favouring whichever parser ran while it was quiet.
std::pair<double, double> medianSeconds(const std::string& xml, int rounds)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    const auto time = [&xml](bool (*parse)(const std::string&)) {
        const auto start = std::chrono::steady_clock::now();
        parse(xml);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(time(parseOurs));
        theirs.push_back(time(parsePugixml));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    return {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}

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

    for (const Document& document : documents()) {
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
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto megabytes = [](double bytes) { return bytes / 1048576.0; };
    for (const Document& document : documents()) {
        const double size = static_cast<double>(document.bytes.size());
        const auto peakOurs = static_cast<double>(peakOf(parseOurs, document.bytes));
        const auto peakTheirs = static_cast<double>(peakOf(parsePugixml, document.bytes));
        const auto [ours, theirs] = medianSeconds(document.bytes, 25);
        std::printf("%s document, %.1f MB: parse and drop vrn::parseXml %.1f MB/s, pugixml %.1f MB/s, ratio "
                    "%.2f; peak memory %.1f MB and %.1f MB, ratio %.2f\n",
                    document.label, megabytes(size), megabytes(size) / ours, megabytes(size) / theirs,
                    theirs / ours, megabytes(peakOurs), megabytes(peakTheirs), peakOurs / peakTheirs);
    }
    benchmark::Shutdown();
}
