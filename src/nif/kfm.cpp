#include "nif/kfm.hpp"

#include "assets/binary_reader.hpp"

#include <fmt/format.h>
#include <string_view>

namespace vrn::nif {

namespace {

constexpr std::string_view prefix = ";Gamebryo KFM File Version ";
constexpr std::string_view version2 = "2.0.0.0b";
constexpr std::string_view version1 = "1.2.4b";
constexpr uint64_t maxString = 1024;

// Each sequence holds at least its id, file name length, index and transition count.
constexpr uint64_t smallestSequence = 16;
// Destination and type.
constexpr uint64_t smallestTransition = 8;
// Two empty strings, or an id and a duration.
constexpr uint64_t smallestPair = 8;

Kfm::Transition readTransition(BinaryReader& r)
{
    Kfm::Transition t;
    t.destination = r.u32();
    t.type = r.u32();
    if (t.type > Kfm::Transition::DefaultNonSync)
        r.fail(fmt::format("unknown KFM transition type {}", t.type));
    if (t.type >= Kfm::Transition::DefaultSync)
        return t;
    t.duration = r.f32();
    const uint32_t pairs = r.u32();
    r.requireArray(pairs, smallestPair);
    for (uint32_t i = 0; i < pairs; ++i) {
        auto& pair = t.blendPairs.emplace_back();
        pair.startKey = r.sizedString(maxString);
        pair.targetKey = r.sizedString(maxString);
    }
    const uint32_t chain = r.u32();
    r.requireArray(chain, smallestPair);
    t.chain.resize(chain);
    for (auto& entry : t.chain) {
        entry.sequence = r.u32();
        entry.duration = r.f32();
    }
    return t;
}

} // namespace

const Kfm::Sequence* Kfm::findSequence(uint32_t id) const
{
    for (const Sequence& s : sequences)
        if (s.id == id)
            return &s;
    return nullptr;
}

Kfm parseKfm(const uint8_t* data, uint64_t size)
{
    BinaryReader r(data, size);
    Kfm kfm;
    const std::string line = r.line();
    if (line.size() <= prefix.size() - 1 || !line.starts_with(prefix))
        r.fail("not a KFM file");
    kfm.version = line.substr(prefix.size());
    const bool named = kfm.version == version1;
    if (kfm.version == version2)
        r.skip(1); // binary marker
    else if (!named)
        r.fail(fmt::format("unsupported KFM version {}", kfm.version));

    kfm.modelPath = r.sizedString(maxString);
    kfm.modelRoot = r.sizedString(maxString);
    r.skip(8);
    kfm.defaultSyncDuration = r.f32();
    kfm.defaultNonSyncDuration = r.f32();

    // Sequences and transitions are much larger in memory than their smallest form in the file, so the
    // lists grow as entries are read instead of being sized from the counts.
    const uint32_t count = r.u32();
    r.requireArray(count, smallestSequence);
    for (uint32_t i = 0; i < count; ++i) {
        Kfm::Sequence& s = kfm.sequences.emplace_back();
        s.id = r.u32();
        if (named)
            s.name = r.sizedString(maxString);
        s.kfFile = r.sizedString(maxString);
        s.index = r.u32();
        const uint32_t transitions = r.u32();
        r.requireArray(transitions, smallestTransition);
        for (uint32_t t = 0; t < transitions; ++t)
            s.transitions.push_back(readTransition(r));
    }
    r.skip(4);
    if (r.remaining() != 0)
        r.fail(fmt::format("{} trailing bytes", r.remaining()));
    return kfm;
}

} // namespace vrn::nif
