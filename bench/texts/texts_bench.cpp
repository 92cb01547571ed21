// Stream throughput for plain values and for a save-like mix of values and strings, read and written
// through the game core's interface; texts formatted per second. Goals: at least 1 GB/s for plain values,
// under a microsecond for a text with one argument. After the benchmark table, fresh writes (a new stream
// each time, as a save or a game command makes one) take turns with their anchors in interleaved rounds:
// one memcpy of the same bytes into fresh memory, and a plain vector growing by the same values.
#include "streams/memory_stream.hpp"
#include "texts/game_text.hpp"
#include "texts/text_store.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using vrn::streams::MemoryStream;

// The game core only knows the interface: keep the compiler from seeing the stream's type.
ZDataStreamBase& asCore(MemoryStream& stream)
{
    ZDataStreamBase* core = &stream;
    // The pointer itself is handed over as a value that may be changed, so the compiler can no
    // longer assume which object it leads to and has to make real virtual calls. The reference
    // returned still names the caller's stream and is valid only as long as that stream lives.
    benchmark::DoNotOptimize(core);
    return *core;
}

// 1,048,576 values, or 4,194,304 bytes at four bytes each. The count is a multiple of 64, which
// lets the array benchmark step through it in whole blocks.
constexpr int plainValues = 1 << 20;

// The stream is created inside the timed loop, so its growth from empty and its release are part
// of the figure.
void streamWriteInts(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryStream stream;
        ZDataStreamBase& core = asCore(stream);
        for (int i = 0; i < plainValues; ++i)
            core.writeInt(i);
        benchmark::DoNotOptimize(stream.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * plainValues * 4);
}
BENCHMARK(streamWriteInts);

// The same writes into a stream whose memory is already there: the stream's own cost, without the page
// faults of fresh memory.
void streamRewriteInts(benchmark::State& state)
{
    MemoryStream stream;
    ZDataStreamBase& core = asCore(stream);
    for (auto _ : state) {
        // Goes back to the start without giving up the stream, so each iteration writes over the
        // same bytes. Only the first one has to grow it.
        core.rewind();
        for (int i = 0; i < plainValues; ++i)
            core.writeInt(i);
        benchmark::DoNotOptimize(stream.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * plainValues * 4);
}
BENCHMARK(streamRewriteInts);

void streamWriteIntArrays(benchmark::State& state)
{
    std::vector<int> values(plainValues);
    for (int i = 0; i < plainValues; ++i)
        values[static_cast<size_t>(i)] = i;
    for (auto _ : state) {
        MemoryStream stream;
        ZDataStreamBase& core = asCore(stream);
        // 16,384 calls of 64 values each move the same bytes as the single writes, so the gap
        // between the two figures is the cost per call.
        for (int i = 0; i < plainValues; i += 64)
            core.writeIntArray(64, values.data() + i);
        benchmark::DoNotOptimize(stream.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * plainValues * 4);
}
BENCHMARK(streamWriteIntArrays);

void streamReadInts(benchmark::State& state)
{
    MemoryStream stream;
    // The filling is outside the timed loop and calls the stream directly; only the reads are
    // measured through the interface.
    for (int i = 0; i < plainValues; ++i)
        stream.writeInt(i);
    ZDataStreamBase& core = asCore(stream);
    for (auto _ : state) {
        core.rewind();
        int sum = 0;
        for (int i = 0; i < plainValues; ++i) {
            int value;
            core.readInt(&value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * plainValues * 4);
}
BENCHMARK(streamReadInts);

// One unit or city as a game core would save it: scalars of every width, a few arrays and names.
constexpr int saveRecords = 20000;

// readRecord must read the same types in the same order with the same array lengths (3, 8 and 4),
// so a change here needs its match there. The index is narrowed on purpose: with 20,000 records it
// still fits an int16_t, while the byte keeps the low eight bits, so record 300 writes 44.
void writeRecord(ZDataStreamBase& core, int i, const std::wstring& name, const std::string& tag)
{
    static const int plotYields[3] = {2, 1, 3};
    static const bool flags[8] = {true, false, true, true, false, false, true, false};
    static const float weights[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    core.writeInt(i);
    core.writeInt(i * 7);
    core.writeShort(static_cast<int16_t>(i));
    core.writeByte(static_cast<uint8_t>(i));
    core.writeBool((i & 1) != 0);
    core.writeFloat(static_cast<float>(i) * 0.25f);
    core.writeDouble(static_cast<double>(i) * 0.125);
    core.writeIntArray(3, plotYields);
    core.writeBoolArray(8, flags);
    core.writeFloatArray(4, weights);
    core.writeWString(name);
    core.writeString(tag);
}

// The strings belong to the caller, so their storage can be reused from one record to the next,
// while the scalars and arrays are locals. The sums at the end give the values a use without
// storing them.
void readRecord(ZDataStreamBase& core, std::wstring& name, std::string& tag)
{
    int a, b, yields[3];
    int16_t s;
    uint8_t byte;
    bool flag, flags[8];
    float f, weights[4];
    double d;
    core.readInt(&a);
    core.readInt(&b);
    core.readShort(&s);
    core.readByte(&byte);
    core.readBool(&flag);
    core.readFloat(&f);
    core.readDouble(&d);
    core.readIntArray(3, yields);
    core.readBoolArray(8, flags);
    core.readFloatArray(4, weights);
    core.readWString(name);
    core.readString(tag);
    benchmark::DoNotOptimize(a + b + s + byte + flag + yields[2] + flags[3]);
    benchmark::DoNotOptimize(f + weights[1] + d);
}

const std::wstring recordName = L"Settler of the Northern Reach";
const std::string recordTag = "UNIT_SETTLER";

void streamWriteSave(benchmark::State& state)
{
    uint64_t bytes = 0;
    for (auto _ : state) {
        MemoryStream stream;
        ZDataStreamBase& core = asCore(stream);
        for (int i = 0; i < saveRecords; ++i)
            writeRecord(core, i, recordName, recordTag);
        // The size is asked of the stream because a record's length depends on how the stream
        // stores its strings.
        bytes += stream.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(streamWriteSave);

void streamReadSave(benchmark::State& state)
{
    MemoryStream stream;
    for (int i = 0; i < saveRecords; ++i)
        writeRecord(stream, i, recordName, recordTag);
    ZDataStreamBase& core = asCore(stream);
    std::wstring name;
    std::string tag;
    for (auto _ : state) {
        core.rewind();
        for (int i = 0; i < saveRecords; ++i)
            readRecord(core, name, tag);
    }
    // Each iteration rewinds and reads every record, so it accounts for the stream's full size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(streamReadSave);

// Built on the first call and shared by the text benchmarks. The expander has to be set for the
// bracketed tags to be expanded, and the texts are added before the store is handed out, so
// callers find it complete.
vrn::texts::TextStore& textStore()
{
    static vrn::texts::TextStore store = [] {
        vrn::texts::TextStore made;
        made.setTagExpander(vrn::texts::expandGameTextTags);
        made.addText("TXT_KEY_UNITS_LEFT", L"%d1 [NUM1:unit:units] left", nullptr, nullptr);
        made.addText("TXT_KEY_CITY_FOUNDED", L"%s1_CITY_NAME was founded.", nullptr, nullptr);
        // The digit after each specifier is the position of its argument, counted from 1. The
        // doubled backslash is C++ escaping; the text itself holds a single one.
        made.addText("TXT_KEY_YIELD", L"%D1[ICON_FOOD] and %f2 gold[NEWLINE][BOLD]Total:[\\BOLD] %d3",
                     nullptr, nullptr);
        return made;
    }();
    return store;
}

void formatOneArgument(benchmark::State& state)
{
    // Built outside the loop, so the figure covers the lookup by key and the formatting but not
    // the making of the arguments.
    const std::vector<vrn::texts::TextArg> args = {int64_t{3}};
    for (auto _ : state)
        benchmark::DoNotOptimize(textStore().getText(L"TXT_KEY_UNITS_LEFT", args));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatOneArgument);

void formatOneTextArgument(benchmark::State& state)
{
    const std::vector<vrn::texts::TextArg> args = {std::wstring(L"Harrowgate")};
    for (auto _ : state)
        benchmark::DoNotOptimize(textStore().getText(L"TXT_KEY_CITY_FOUNDED", args));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatOneTextArgument);

void formatThreeArgumentsWithTags(benchmark::State& state)
{
    // The order and types follow the text's specifiers: 2 for %D1, 1.5 for %f2 and 12 for %d3.
    const std::vector<vrn::texts::TextArg> args = {int64_t{2}, 1.5, int64_t{12}};
    for (auto _ : state)
        benchmark::DoNotOptimize(textStore().getText(L"TXT_KEY_YIELD", args));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatThreeArgumentsWithTags);

void convertToMarkup(benchmark::State& state)
{
    const std::wstring text = L"[COLOR_REVERT]Harrowgate grows to size 5 (+2 food per turn).";
    for (auto _ : state)
        benchmark::DoNotOptimize(vrn::texts::gameTextToMarkup(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(convertToMarkup);

// Texts made of tag openers that never close: each scan must stay one pass over the text, so the time per
// opener stays flat as the count grows.
std::wstring openers(std::wstring_view opener, int64_t count)
{
    std::wstring text;
    for (int64_t i = 0; i < count; ++i)
        text += opener;
    return text;
}

void expandUnclosedBrackets(benchmark::State& state)
{
    // The only closing bracket stands at the very end, the worst case for a scan that looks ahead
    // from each opener. At 10,000 openers the text has 60,001 characters; one pass visits about
    // that many, whereas searching to the end from every opener would visit about 300 million.
    const std::wstring text = openers(L"[ICON_", state.range(0)) + L"]";
    for (auto _ : state)
        benchmark::DoNotOptimize(textStore().expandTags(text));
    // An item is one opener, so the rates for 10,000 and 80,000 should come out about equal. A
    // scan of quadratic cost would show a rate about eight times lower at the larger count.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(expandUnclosedBrackets)->Arg(10000)->Arg(80000);

void formatUnclosedNumberForms(benchmark::State& state)
{
    const std::wstring text = openers(L"[NUM1:", state.range(0));
    // One default argument, so that the 1 in NUM1 has an argument to refer to.
    const std::vector<vrn::texts::FormatArg> none(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(textStore().format(text, none));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(formatUnclosedNumberForms)->Arg(10000)->Arg(80000);

void convertUnclosedEngineTags(benchmark::State& state)
{
    const std::wstring text = openers(L"<b=", state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vrn::texts::gameTextToMarkup(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(convertUnclosedEngineTags)->Arg(10000)->Arg(80000);

// The side-by-side figures: each candidate runs once per round, in turn, so a busy machine slows them
// alike; the median round counts.
struct Candidate
{
    const char* name;
    std::function<size_t()> run; // answers the bytes written
    // One entry per round, appended by interleave and reduced by median.
    std::vector<double> bytesPerSecond;
};

// The timing covers all of run(), including the allocation and release of whatever it creates. The
// result is appended after the clock has stopped, so growth of the result vector is not counted.
void interleave(std::vector<Candidate>& candidates, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (Candidate& candidate : candidates) {
            const auto start = std::chrono::steady_clock::now();
            const size_t bytes = candidate.run();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            candidate.bytesPerSecond.push_back(static_cast<double>(bytes) / seconds);
        }
    }
}

// Takes a copy, so sorting leaves the caller's rounds in their order. The list must not be empty.
// The 15 rounds used here give index 7, the true middle; an even count would give the upper of the
// two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

size_t streamInts(size_t bytes)
{
    MemoryStream stream;
    ZDataStreamBase& core = asCore(stream);
    const int count = static_cast<int>(bytes / 4);
    for (int i = 0; i < count; ++i)
        core.writeInt(i);
    benchmark::DoNotOptimize(stream.bytes().data());
    return stream.size();
}

// Grows four bytes at a time as the stream's writes do, with the vector's own growth policy. Each
// resize also zeroes the new bytes before memcpy fills them, and that is part of this anchor's
// cost.
size_t vectorInts(size_t bytes)
{
    std::vector<uint8_t> vector;
    const int count = static_cast<int>(bytes / 4);
    for (int i = 0; i < count; ++i) {
        const size_t at = vector.size();
        vector.resize(at + 4);
        std::memcpy(vector.data() + at, &i, 4);
    }
    benchmark::DoNotOptimize(vector.data());
    return vector.size();
}

// Allocation and release are timed with the copy, so the page faults of new memory count here as
// they do for the stream. Handing the pointer to DoNotOptimize before the free keeps the compiler
// from removing the copy as unused.
size_t memcpyFresh(const std::vector<uint8_t>& source)
{
    auto* fresh = static_cast<uint8_t*>(std::malloc(source.size()));
    std::memcpy(fresh, source.data(), source.size());
    benchmark::DoNotOptimize(fresh);
    std::free(fresh);
    return source.size();
}

size_t streamSave()
{
    MemoryStream stream;
    ZDataStreamBase& core = asCore(stream);
    for (int i = 0; i < saveRecords; ++i)
        writeRecord(core, i, recordName, recordTag);
    return stream.size();
}

void printFreshWrites()
{
    constexpr int rounds = 15;
    constexpr double gigabyte = 1e9;
    std::printf("\nfresh writes, median of %d interleaved rounds (goal: the stream at least 1 GB/s):\n",
                rounds);
    for (const size_t size : {size_t{4} << 20, size_t{64} << 20}) {
        // Filling with a value writes every page of the source before timing starts, so the memcpy
        // rounds pay for fresh memory on the destination side only. The vector is declared before
        // the candidates because one of them captures it by reference.
        const std::vector<uint8_t> source(size, 7);
        std::vector<Candidate> candidates = {
            {"stream, ints", [size] { return streamInts(size); }, {}},
            {"plain vector, ints", [size] { return vectorInts(size); }, {}},
            {"memcpy", [&source] { return memcpyFresh(source); }, {}},
        };
        interleave(candidates, rounds);
        // The indices follow the order of the list above, so reordering the candidates means
        // changing these as well.
        const double stream = median(candidates[0].bytesPerSecond);
        const double vector = median(candidates[1].bytesPerSecond);
        const double copy = median(candidates[2].bytesPerSecond);
        std::printf(
            "  %3zu MB: stream %.2f GB/s (%s), plain vector %.2f GB/s, memcpy %.2f GB/s; stream/vector "
            "%.2f, stream/memcpy %.2f\n",
            size >> 20, stream / gigabyte, stream >= gigabyte ? "meets the goal" : "MISSES the goal",
            vector / gigabyte, copy / gigabyte, stream / vector, stream / copy);
    }
    std::vector<Candidate> saves = {{"stream, save-shaped", [] { return streamSave(); }, {}}};
    // With a single candidate nothing is interleaved; the call just supplies the same 15 timed
    // rounds for the median.
    interleave(saves, rounds);
    const double save = median(saves[0].bytesPerSecond);
    std::printf("  save-shaped records: stream %.2f GB/s (%s)\n", save / gigabyte,
                save >= gigabyte ? "meets the goal" : "MISSES the goal");

    // In cache: the same stream rewritten against a vector cleared and refilled, the per-value cost alone.
    MemoryStream stream;
    ZDataStreamBase& core = asCore(stream);
    std::vector<uint8_t> vector;
    // 262,144 bytes, or 65,536 ints a pass. The 64 passes of a run move 16 MB, so that the time is
    // long against the clock reads around it.
    constexpr size_t cached = 256u << 10;
    std::vector<Candidate> warm = {
        {"stream, rewritten",
         [&] {
             size_t bytes = 0;
             for (int pass = 0; pass < 64; ++pass) {
                 // The stream lives outside the lambda, so it grows only in the first pass of the
                 // first round, and the median keeps that round from setting the result. Later
                 // passes write the same length again, so each adds 262,144 to the count.
                 core.rewind();
                 for (int i = 0; i < static_cast<int>(cached / 4); ++i)
                     core.writeInt(i);
                 bytes += stream.size();
             }
             return bytes;
         },
         {}},
        {"plain vector, refilled",
         [&] {
             size_t bytes = 0;
             for (int pass = 0; pass < 64; ++pass) {
                 // Clearing keeps the vector's capacity, so after the first pass the refill
                 // allocates nothing, which matches the rewound stream.
                 vector.clear();
                 for (int i = 0; i < static_cast<int>(cached / 4); ++i) {
                     const size_t at = vector.size();
                     vector.resize(at + 4);
                     std::memcpy(vector.data() + at, &i, 4);
                 }
                 benchmark::DoNotOptimize(vector.data());
                 bytes += vector.size();
             }
             return bytes;
         },
         {}},
    };
    interleave(warm, rounds);
    const double rewritten = median(warm[0].bytesPerSecond);
    const double refilled = median(warm[1].bytesPerSecond);
    std::printf("  in cache (256 KB): stream %.2f GB/s, plain vector %.2f GB/s, ratio %.2f\n",
                rewritten / gigabyte, refilled / gigabyte, rewritten / refilled);
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv first, so whatever is left for the next check is
    // unknown and ends the program with 1 before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the table whatever benchmark filter was given, since these figures are not
    // registered as benchmarks.
    printFreshWrites();
    benchmark::Shutdown();
}
