// A KFM file made of its smallest entries, repeated as often as 32 MB hold, still loads, and the set it
// loads into takes at most a few times the file's bytes: what the process allocates while it reads and
// holds the set is counted by the allocator of this test program.
#include "kfm_writer.hpp"
#include "nif/kfm.hpp"
#include "nif_fixture.hpp"
#include "platform/heap.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

thread_local bool counting = false;
thread_local int64_t liveBytes = 0;
thread_local int64_t peakBytes = 0;

// Every allocation of this program also starts filled with a pattern rather than with whatever the heap
// last held, often zeros. NIF blocks are made in their file's arena without being zeroed first, so a block
// field that lacked its default in the class would start as this pattern, and the tests of this program
// that check a field absent from a file's version would see it.
constexpr int freshMemory = 0xA5;

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (!block)
        throw std::bad_alloc();
    std::memset(block, freshMemory, size);
    if (counting) {
        liveBytes += int64_t(vrn::platform::heapBlockSize(block));
        peakBytes = std::max(peakBytes, liveBytes);
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (counting)
        liveBytes -= int64_t(vrn::platform::heapBlockSize(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using namespace vrn::nif;

constexpr size_t fileBytes = 32u << 20;

// The most bytes allocated at once while the file is read and its set is held.
int64_t peakWhileLoading(const nw::Bytes& file)
{
    liveBytes = peakBytes = 0;
    counting = true;
    {
        const Kfm kfm = parseKfm(file.data(), file.size());
        EXPECT_FALSE(kfm.sequences.empty());
    }
    counting = false;
    return peakBytes;
}

nw::Bytes words(std::initializer_list<uint32_t> values)
{
    nw::Bytes out;
    for (const uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(value >> shift));
    }
    return out;
}

// Stands for the number of repeated entries in a case's words.
constexpr uint32_t entryCount = 0xC0C0C0C0;

// A file that repeats one entry as often as 32 MB hold: the sequences themselves, or a list inside one
// sequence that `lead` opens.
struct HostileCase
{
    const char* name;
    const char* version;
    bool entriesAreSequences;
    std::vector<uint32_t> lead; // after the sequence count
    nw::Bytes entry;
    std::vector<uint32_t> tail; // before the final word
};

nw::Bytes hostileFile(const HostileCase& c)
{
    nw::KfmFile header;
    header.version = c.version;
    header.sequenceCount = 0;
    header.finalWord = false;
    nw::Bytes file = header.bytes();
    const size_t fixed = file.size() + 4 * (c.lead.size() + c.tail.size() + 1);
    const uint32_t count = uint32_t((fileBytes - fixed) / c.entry.size());
    file.resize(file.size() - 4); // the sequence count, written again here
    file.reserve(fileBytes);
    auto put = [&](uint32_t value) {
        const nw::Bytes bytes = words({value == entryCount ? count : value});
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    put(c.entriesAreSequences ? count : 1);
    for (const uint32_t value : c.lead)
        put(value);
    const size_t at = file.size();
    file.resize(at + size_t(count) * c.entry.size());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(file.data() + at + i * c.entry.size(), c.entry.data(), c.entry.size());
    for (const uint32_t value : c.tail)
        put(value);
    put(0); // the final word
    return file;
}

nw::Bytes longKeys()
{
    nw::Bytes pair;
    for (int key = 0; key < 2; ++key) {
        const nw::Bytes length = words({1024});
        pair.insert(pair.end(), length.begin(), length.end());
        pair.insert(pair.end(), 1024, 'k');
    }
    return pair;
}

// Sequence 1000 from its id to its transition count, and transition 7 of type 0 or 3 to its duration.
#define ONE_SEQUENCE 1000, 0, 0
#define TRANSITION(type) 7, type, 0

const HostileCase hostileCases[] = {
    {"default transitions", "2.0.0.0b", false, {ONE_SEQUENCE, entryCount}, words({7, 4}), {}},
    {"empty sequences", "2.0.0.0b", true, {}, words({7, 0, 0, 0}), {}},
    {"empty named sequences", "1.2.4b", true, {}, words({7, 0, 0, 0, 0}), {}},
    {"empty blend pairs",
     "2.0.0.0b",
     false,
     {ONE_SEQUENCE, 1, TRANSITION(0), entryCount},
     words({0, 0}),
     {0}},
    {"chain entries", "2.0.0.0b", false, {ONE_SEQUENCE, 1, TRANSITION(3), 0, entryCount}, words({7, 0}), {}},
    {"long blend keys", "2.0.0.0b", false, {ONE_SEQUENCE, 1, TRANSITION(0), entryCount}, longKeys(), {0}},
};

TEST(KfmMemory, FilesOfTheSmallestEntriesLoadWithinFourTimesTheirSize)
{
    for (const HostileCase& c : hostileCases) {
        const nw::Bytes file = hostileFile(c);
        ASSERT_GT(file.size(), fileBytes - c.entry.size()) << c.name;
        const int64_t peak = peakWhileLoading(file);
        EXPECT_LE(peak, int64_t(4 * file.size()))
            << c.name << ": " << double(peak) / double(file.size()) << " times the file";
    }
}

} // namespace
