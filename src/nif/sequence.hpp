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
    Text targetName; // older files name the node inline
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
    Text name;
    List<ControlledBlock> controlledBlocks;
    float weight = 1;
    Link textKeys = noLink;
    uint32_t cycleType = 0; // 0 loop, 1 reverse, 2 clamp
    float frequency = 1;
    float startTime = 0;
    float stopTime = 0;
    Link manager = noLink;
    Text accumRootName;
    Link stringPalette = noLink;
};

class NiControllerManager : public NiTimeController
{
public:
    bool cumulative = false;
    List<Link> sequences;
    Link objectPalette = noLink;
};

class NiDefaultAVObjectPalette : public NiObject
{
public:
    struct Entry
    {
        Text name;
        Link object = noLink;
    };

    Link scene = noLink;
    List<Entry> objects;
};

Block readNiControllerSequence(Reader& r);
Block readNiControllerManager(Reader& r);
Block readNiDefaultAVObjectPalette(Reader& r);

} // namespace vrn::nif
