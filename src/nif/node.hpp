#pragma once
// Scene-graph nodes. Switch and level-of-detail nodes are read as ordinary nodes that show their first
// child, so the rest of the engine knows only these two node classes.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiNode : public NiAVObject
{
public:
    List<Link> children;
    List<Link> effects;
};

class NiBillboardNode : public NiNode
{
public:
    uint16_t billboardMode = 0;
};

void readNode(Reader& r, NiNode& node);

Block readNiNode(Reader& r);
Block readNiBillboardNode(Reader& r);
Block readNiSwitchNode(Reader& r, bool levelOfDetail);
Block readNiRangeLODData(Reader& r);

} // namespace vrn::nif
