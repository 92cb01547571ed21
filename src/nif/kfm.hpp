#pragma once
// KFM files: the animation set of a model. Which NIF it belongs to, the sequences (each in a KF file) by
// the event code that asks for them, and how to pass from one sequence to another.
#include <cstdint>
#include <string>
#include <vector>

namespace vrn::nif {

struct Kfm
{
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

        struct BlendPair
        {
            std::string startKey;
            std::string targetKey;
        };

        struct ChainEntry
        {
            uint32_t sequence = 0;
            float duration = 0;
        };

        uint32_t destination = 0;
        uint32_t type = 0;
        // The default types take the file's default durations instead.
        float duration = 0;
        std::vector<BlendPair> blendPairs;
        std::vector<ChainEntry> chain;
    };

    struct Sequence
    {
        uint32_t id = 0;
        std::string name; // version "1.2.4b" only
        std::string kfFile;
        uint32_t index = 0;
        std::vector<Transition> transitions;
    };

    std::string version;
    std::string modelPath;
    std::string modelRoot;
    float defaultSyncDuration = 0;
    float defaultNonSyncDuration = 0;
    std::vector<Sequence> sequences;

    // The first sequence with this id, in file order; null when there is none.
    const Sequence* findSequence(uint32_t id) const;
};

// Throws vrn::ParseError on any failure; there is no partial result.
Kfm parseKfm(const uint8_t* data, uint64_t size);

} // namespace vrn::nif
