#pragma once
// KFM files: the animation set of a model. Which NIF it belongs to, the sequences (each in a KF file) by
// the event code that asks for them, and how to pass from one sequence to another.
//
// A hostile file may repeat its smallest entries millions of times (a transition of a default type is 8
// bytes), so the entries are kept small: the transitions, their blend pairs and chains and the texts they
// hold live in pools shared by the whole set, and each entry names its run in a pool. The memory of a set
// stays within a few times the bytes of its file.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::nif {

struct Kfm
{
    // A run of entries in one of the pools below (for texts, a run of bytes of `textPool`).
    struct Range
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    struct Transition
    {
        enum Type : uint32_t
        {
            Blend = 0,
            Morph = 1,
            Crossfade = 2,
            Chain = 3,
            DefaultSync = 4,
            DefaultNonSync = 5,
        };

        uint32_t destination = 0;
        uint32_t type = 0;
        // The default types take the file's default durations instead.
        float duration = 0;
        Range blendPairs; // in blendPairPool
        Range chain;      // in chainPool
    };

    struct BlendPair
    {
        Range startKey; // texts
        Range targetKey;
    };

    struct ChainEntry
    {
        uint32_t sequence = 0;
        float duration = 0;
    };

    // The KF file name last, where it leaves no padding.
    struct Sequence
    {
        uint32_t id = 0;
        Range name; // a text; version "1.2.4b" only
        uint32_t index = 0;
        Range transitions; // in transitionPool
        std::string kfFile;
    };

    std::string version;
    std::string modelPath;
    std::string modelRoot;
    float defaultSyncDuration = 0;
    float defaultNonSyncDuration = 0;
    std::vector<Sequence> sequences;

    std::vector<Transition> transitionPool;
    std::vector<BlendPair> blendPairPool;
    std::vector<ChainEntry> chainPool;
    std::string textPool;

    // The first sequence with this id, in file order; null when there is none.
    const Sequence* findSequence(uint32_t id) const;

    // The runs that an entry names; empty for a run that lies outside its pool.
    std::span<const Transition> transitions(const Sequence& sequence) const;
    std::span<const BlendPair> blendPairs(const Transition& transition) const;
    std::span<const ChainEntry> chain(const Transition& transition) const;
    std::string_view text(Range range) const;
};

// Throws vrn::ParseError on any failure; there is no partial result.
Kfm parseKfm(const uint8_t* data, uint64_t size);

} // namespace vrn::nif
