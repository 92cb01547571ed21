#include "nif/kfm.hpp"

#include "assets/binary_reader.hpp"

#include <fmt/format.h>

namespace vrn::nif {

namespace {

constexpr std::string_view prefix = ";Gamebryo KFM File Version ";
constexpr std::string_view version2 = "2.0.0.0b";
constexpr std::string_view version1 = "1.2.4b";
constexpr uint64_t maxString = 1024;

// Each sequence holds at least its id, file name length, index and transition count, and in the named
// version its name length.
constexpr uint64_t smallestSequence = 16;
constexpr uint64_t smallestNamedSequence = 20;
// Destination and type.
constexpr uint64_t smallestTransition = 8;
// Two empty strings, or an id and a duration.
constexpr uint64_t smallestPair = 8;

// The runs of the pools are 32-bit, and no pool holds more entries than its file has bytes.
constexpr uint64_t largestFile = UINT32_MAX;

// What the pools of a set take, counted by a first reading of the file. The second reading fills pools
// allocated at exactly these sizes: a pool that grew while it filled would hold its old and new storage
// at once.
struct PoolSizes
{
    uint64_t transitions = 0;
    uint64_t blendPairs = 0;
    uint64_t chain = 0;
    uint64_t text = 0;
};

// One reading of a KFM file. The first only checks the file and counts the pools' sizes; the second walks
// the same bytes the same way and fills the set, so it cannot fail where the first did not.
class KfmReader
{
public:
    KfmReader(const uint8_t* data, uint64_t size, Kfm& kfm, bool filling)
        : r_(data, size), kfm_(kfm), filling_(filling)
    {}

    void read();
    const PoolSizes& sizes() const { return sizes_; }

private:
    void readSequences(bool named);
    void readSequence(Kfm::Sequence& s, bool named);
    Kfm::Range readTransitions();
    void readTransition(Kfm::Transition& t);
    Kfm::Range readBlendPairs();
    Kfm::Range readChain();
    Kfm::Range readText();

    // Checks a count of entries against the bytes left and takes a run of that many in the pool (counts
    // them only, in the first reading).
    template <class Entry>
    Kfm::Range take(std::vector<Entry>& pool, uint64_t& counted, uint32_t count, uint64_t smallestInFile)
    {
        r_.requireEntries<Entry>(count, smallestInFile);
        counted += count;
        if (!filling_)
            return {0, count};
        const Kfm::Range run{uint32_t(pool.size()), count};
        pool.resize(pool.size() + count);
        return run;
    }

    assets::BinaryReader r_;
    Kfm& kfm_;
    const bool filling_;
    PoolSizes sizes_;
};

void KfmReader::read()
{
    const std::string line = r_.line();
    if (line.size() <= prefix.size() - 1 || !line.starts_with(prefix))
        r_.fail("not a KFM file");
    kfm_.version = line.substr(prefix.size());
    const bool named = kfm_.version == version1;
    if (kfm_.version == version2)
        r_.skip(1); // binary marker
    else if (!named)
        r_.fail(fmt::format("unsupported KFM version {}", kfm_.version));

    kfm_.modelPath = r_.sizedString(maxString);
    kfm_.modelRoot = r_.sizedString(maxString);
    r_.skip(8);
    kfm_.defaultSyncDuration = r_.f32();
    kfm_.defaultNonSyncDuration = r_.f32();
    readSequences(named);
    r_.skip(4);
    if (r_.remaining() != 0)
        r_.fail(fmt::format("{} trailing bytes", r_.remaining()));
}

void KfmReader::readSequences(bool named)
{
    const uint32_t count = r_.u32();
    r_.requireEntries<Kfm::Sequence>(count, named ? smallestNamedSequence : smallestSequence);
    if (filling_)
        kfm_.sequences.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Kfm::Sequence scratch;
        readSequence(filling_ ? kfm_.sequences[i] : scratch, named);
    }
}

void KfmReader::readSequence(Kfm::Sequence& s, bool named)
{
    s.id = r_.u32();
    if (named)
        s.name = readText();
    const std::string_view kfFile = r_.sizedText(maxString);
    if (filling_)
        s.kfFile = kfFile;
    s.index = r_.u32();
    s.transitions = readTransitions();
}

Kfm::Range KfmReader::readTransitions()
{
    const Kfm::Range run = take(kfm_.transitionPool, sizes_.transitions, r_.u32(), smallestTransition);
    for (uint32_t i = 0; i < run.count; ++i) {
        Kfm::Transition scratch;
        readTransition(filling_ ? kfm_.transitionPool[run.first + i] : scratch);
    }
    return run;
}

void KfmReader::readTransition(Kfm::Transition& t)
{
    t.destination = r_.u32();
    t.type = r_.u32();
    if (t.type > Kfm::Transition::DefaultNonSync)
        r_.fail(fmt::format("unknown KFM transition type {}", t.type));
    if (t.type >= Kfm::Transition::DefaultSync)
        return;
    t.duration = r_.f32();
    t.blendPairs = readBlendPairs();
    t.chain = readChain();
}

Kfm::Range KfmReader::readBlendPairs()
{
    const Kfm::Range run = take(kfm_.blendPairPool, sizes_.blendPairs, r_.u32(), smallestPair);
    for (uint32_t i = 0; i < run.count; ++i) {
        const Kfm::BlendPair pair{readText(), readText()};
        if (filling_)
            kfm_.blendPairPool[run.first + i] = pair;
    }
    return run;
}

Kfm::Range KfmReader::readChain()
{
    const Kfm::Range run = take(kfm_.chainPool, sizes_.chain, r_.u32(), smallestPair);
    for (uint32_t i = 0; i < run.count; ++i) {
        const Kfm::ChainEntry entry{r_.u32(), r_.f32()};
        if (filling_)
            kfm_.chainPool[run.first + i] = entry;
    }
    return run;
}

Kfm::Range KfmReader::readText()
{
    const std::string_view text = r_.sizedText(maxString);
    sizes_.text += text.size();
    if (!filling_)
        return {0, uint32_t(text.size())};
    const Kfm::Range run{uint32_t(kfm_.textPool.size()), uint32_t(text.size())};
    kfm_.textPool += text;
    return run;
}

template <class Entry> std::span<const Entry> runOf(const std::vector<Entry>& pool, Kfm::Range run)
{
    if (run.first > pool.size() || run.count > pool.size() - run.first)
        return {};
    return std::span(pool).subspan(run.first, run.count);
}

} // namespace

const Kfm::Sequence* Kfm::findSequence(uint32_t id) const
{
    for (const Sequence& s : sequences)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::span<const Kfm::Transition> Kfm::transitions(const Sequence& sequence) const
{
    return runOf(transitionPool, sequence.transitions);
}

std::span<const Kfm::BlendPair> Kfm::blendPairs(const Transition& transition) const
{
    return runOf(blendPairPool, transition.blendPairs);
}

std::span<const Kfm::ChainEntry> Kfm::chain(const Transition& transition) const
{
    return runOf(chainPool, transition.chain);
}

std::string_view Kfm::text(Range range) const
{
    if (range.first > textPool.size() || range.count > textPool.size() - range.first)
        return {};
    return std::string_view(textPool).substr(range.first, range.count);
}

Kfm parseKfm(const uint8_t* data, uint64_t size)
{
    if (size > largestFile)
        assets::BinaryReader(data, size).fail(fmt::format("a KFM file of {} bytes is too large", size));
    Kfm kfm;
    KfmReader counting(data, size, kfm, false);
    counting.read();
    const PoolSizes& sizes = counting.sizes();
    kfm.transitionPool.reserve(sizes.transitions);
    kfm.blendPairPool.reserve(sizes.blendPairs);
    kfm.chainPool.reserve(sizes.chain);
    kfm.textPool.reserve(sizes.text);
    KfmReader(data, size, kfm, true).read();
    return kfm;
}

} // namespace vrn::nif
