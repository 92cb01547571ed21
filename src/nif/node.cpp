#include "nif/node.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

// A centre and count ranges of (near, far), none of them kept.
void skipRanges(Reader& r)
{
    r.skip(12);
    const uint32_t count = r.u32();
    r.requireArray(count, 8);
    r.skip(uint64_t(count) * 8);
}

} // namespace

void readNode(Reader& r, NiNode& node)
{
    readAVObject(r, node);
    node.children = r.linkList();
    node.effects = r.linkList();
}

std::unique_ptr<NiObject> readNiNode(Reader& r)
{
    auto node = std::make_unique<NiNode>();
    readNode(r, *node);
    return node;
}

std::unique_ptr<NiObject> readNiBillboardNode(Reader& r)
{
    auto node = std::make_unique<NiBillboardNode>();
    readNode(r, *node);
    if (r.version >= nifVersion(10, 1, 0, 0))
        node->billboardMode = r.u16();
    return node;
}

std::unique_ptr<NiObject> readNiSwitchNode(Reader& r, bool levelOfDetail)
{
    auto node = std::make_unique<NiNode>();
    readNode(r, *node);
    const bool newer = r.version >= nifVersion(10, 1, 0, 0);
    if (newer)
        r.skip(2); // switch flags
    r.skip(4);     // active index
    if (levelOfDetail) {
        if (newer)
            r.skip(4); // link to the range data
        else
            skipRanges(r);
    }
    if (node->children.size() > 1)
        node->children.resize(1);
    return node;
}

std::unique_ptr<NiObject> readNiRangeLODData(Reader& r)
{
    auto data = std::make_unique<NiLODData>();
    skipRanges(r);
    return data;
}

} // namespace vrn::nif
