#pragma once
// How animations attach to a model: named sequences of controlled blocks, the controller manager that owns
// a model's sequences, and the palette from node names to node blocks.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

// Palette offsets that the file does not carry hold this value, which no palette text reaches.
constexpr uint32_t noOffset = 0xFFFFFFFF;

struct ControlledBlock
{
    std::string targetName; // older files name the node inline
    Link interpolator = noLink;
    Link controller = noLink;
    Link stringPalette = noLink; // -1: the sequence's palette
    uint32_t nodeNameOffset = noOffset;
    uint32_t propertyTypeOffset = noOffset;
    uint32_t controllerTypeOffset = noOffset;
    uint32_t controllerIdOffset = noOffset;
    uint32_t interpolatorIdOffset = noOffset;
};

class NiControllerSequence : public NiObject
{
public:
    std::string name;
    std::vector<ControlledBlock> controlledBlocks;
    float weight = 1;
    Link textKeys = noLink;
    uint32_t cycleType = 0; // 0 loop, 1 reverse, 2 clamp
    float frequency = 1;
    float startTime = 0;
    float stopTime = 0;
    Link manager = noLink;
    std::string accumRootName;
    Link stringPalette = noLink;
};

class NiControllerManager : public NiTimeController
{
public:
    bool cumulative = false;
    std::vector<Link> sequences;
    Link objectPalette = noLink;
};

class NiDefaultAVObjectPalette : public NiObject
{
public:
    struct Entry
    {
        std::string name;
        Link object = noLink;
    };

    Link scene = noLink;
    std::vector<Entry> objects;
};

std::unique_ptr<NiObject> readNiControllerSequence(Reader& r);
std::unique_ptr<NiObject> readNiControllerManager(Reader& r);
std::unique_ptr<NiObject> readNiDefaultAVObjectPalette(Reader& r);

} // namespace vrn::nif
