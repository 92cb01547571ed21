#pragma once
// Emits KFM animation sets in either version. Counts and the trailer can be made to lie for tests.
#include "nif_writer.hpp"

#include <optional>

namespace vrn::nifwriter {

struct KfmTransition
{
    uint32_t destination = 0;
    uint32_t type = 5;
    float duration = 0; // types 0 to 3
    std::vector<std::pair<std::string, std::string>> blendPairs;
    std::vector<std::pair<uint32_t, float>> chain;
};

struct KfmSequence
{
    uint32_t id = 0;
    std::string name; // written in version "1.2.4b"
    std::string kfFile;
    uint32_t index = 0;
    std::vector<KfmTransition> transitions;
};

struct KfmFile
{
    std::string version = "2.0.0.0b"; // or "1.2.4b"; any other text is written as given
    std::string modelPath;
    std::string modelRoot;
    float defaultSync = 0.2f;
    float defaultNonSync = 0.2f;
    std::vector<KfmSequence> sequences;
    std::optional<uint32_t> sequenceCount;
    bool finalWord = true; // the u32 after the sequences
    Bytes trailing;

    Bytes bytes() const;
};

} // namespace vrn::nifwriter
