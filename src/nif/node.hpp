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
    std::vector<Link> children;
    std::vector<Link> effects;
};

class NiBillboardNode : public NiNode
{
public:
    uint16_t billboardMode = 0;
};

void readNode(Reader& r, NiNode& node);

std::unique_ptr<NiObject> readNiNode(Reader& r);
std::unique_ptr<NiObject> readNiBillboardNode(Reader& r);
std::unique_ptr<NiObject> readNiSwitchNode(Reader& r, bool levelOfDetail);
std::unique_ptr<NiObject> readNiRangeLODData(Reader& r);

} // namespace vrn::nif
