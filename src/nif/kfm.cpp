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

// Each sequence holds at least its id, file name length, index and transition count, and in the named
// version its name length.
constexpr uint64_t smallestSequence = 16;
constexpr uint64_t smallestNamedSequence = 20;
// Destination and type.
constexpr uint64_t smallestTransition = 8;
// Two empty strings, or an id and a duration.
constexpr uint64_t smallestPair = 8;

void readTransition(BinaryReader& r, Kfm::Transition& t)
{
    t.destination = r.u32();
    t.type = r.u32();
    if (t.type > Kfm::Transition::DefaultNonSync)
        r.fail(fmt::format("unknown KFM transition type {}", t.type));
    if (t.type >= Kfm::Transition::DefaultSync)
        return;
    t.duration = r.f32();
    r.sizeList(t.blendPairs, r.u32(), smallestPair);
    for (auto& pair : t.blendPairs) {
        pair.startKey = r.sizedString(maxString);
        pair.targetKey = r.sizedString(maxString);
    }
    r.sizeList(t.chain, r.u32(), smallestPair);
    for (auto& entry : t.chain) {
        entry.sequence = r.u32();
        entry.duration = r.f32();
    }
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

    r.sizeList(kfm.sequences, r.u32(), named ? smallestNamedSequence : smallestSequence);
    for (Kfm::Sequence& s : kfm.sequences) {
        s.id = r.u32();
        if (named)
            s.name = r.sizedString(maxString);
        s.kfFile = r.sizedString(maxString);
        s.index = r.u32();
        r.sizeList(s.transitions, r.u32(), smallestTransition);
        for (Kfm::Transition& t : s.transitions)
            readTransition(r, t);
    }
    r.skip(4);
    if (r.remaining() != 0)
        r.fail(fmt::format("{} trailing bytes", r.remaining()));
    return kfm;
}

} // namespace vrn::nif
