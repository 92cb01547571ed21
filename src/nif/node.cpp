/*
 * Builds node blocks by reading their fields strictly in file order. The NiNode-based readers
 * first let readNode take the shared part, then consume what their own kind adds. Fields that are
 * not kept are still skipped, because the next field is found only by position.
 */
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
    // Widened before multiplying: a count of 0x20000000 times 8 would wrap to 0 in 32 bits.
    r.skip(uint64_t(count) * 8);
}

} // namespace

void readNode(Reader& r, NiNode& node)
{
    readAVObject(r, node);
    r.linkList(node.children);
    r.linkList(node.effects);
}

Block readNiNode(Reader& r)
{
    auto node = makeBlock<NiNode>();
    readNode(r, *node);
    return node;
}

Block readNiBillboardNode(Reader& r)
{
    auto node = makeBlock<NiBillboardNode>();
    readNode(r, *node);
    if (r.version >= nifVersion(10, 1, 0, 0))
        node->billboardMode = r.u16();
    return node;
}

Block readNiSwitchNode(Reader& r, bool levelOfDetail)
{
    auto node = makeBlock<NiNode>();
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
    // An empty list stays empty, since resizing it unconditionally would add a child the file
    // never named.
    if (node->children.size() > 1)
        node->children.resize(1);
    return node;
}

Block readNiRangeLODData(Reader& r)
{
    auto data = makeBlock<NiLODData>();
    skipRanges(r);
    return data;
}

} // namespace vrn::nif
