#include "nif/morph.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

Block readNiGeomMorpherController(Reader& r)
{
    const uint32_t v = r.version;
    auto c = makeBlock<NiGeomMorpherController>();
    readTimeController(r, *c);
    if (v >= nifVersion(10, 1, 0, 104) && v <= nifVersion(10, 1, 0, 108))
        r.skip(1);
    if (v >= nifVersion(10, 0, 1, 2))
        c->morpherFlags = r.u16();
    c->data = r.link();
    c->alwaysUpdate = r.u8();
    if (v >= nifVersion(10, 1, 0, 106))
        c->interpolators = r.linkList();
    return c;
}

Block readNiMorphData(Reader& r)
{
    const uint32_t v = r.version;
    auto d = makeBlock<NiMorphData>();
    const uint32_t count = r.u32();
    const uint32_t vertexCount = r.u32();
    d->relativeTargets = r.u8();
    // The vectors, and by version the name length, the key count and the weight. From 10.1.0.1 to
    // 10.1.0.103 a morph without vectors takes no bytes at all: there only the bound on memory per byte
    // left limits the count.
    const uint64_t smallestMorph =
        uint64_t(vertexCount) * sizeof(Vector3) + (v >= nifVersion(10, 1, 0, 106) ? 4 : 0) +
        (v <= nifVersion(10, 1, 0, 0) ? 4 : 0) + (v >= nifVersion(10, 1, 0, 104) ? 4 : 0);
    r.sizeList(d->morphs, count, smallestMorph);
    for (Morph& m : d->morphs) {
        if (v >= nifVersion(10, 1, 0, 106))
            m.frameName = r.string();
        if (v <= nifVersion(10, 1, 0, 0))
            m.keys = readFloatKeys(r);
        if (v >= nifVersion(10, 1, 0, 104))
            m.legacyWeight = r.f32();
        m.vectors = r.array<Vector3>(vertexCount);
    }
    return d;
}

Block readNiUVData(Reader& r)
{
    auto d = makeBlock<NiUVData>();
    for (auto& group : d->keys)
        group = readFloatKeys(r);
    return d;
}

Block readNiBoneLODController(Reader& r)
{
    auto c = makeBlock<NiBoneLODController>();
    readTimeController(r, *c);
    auto skipCounted = [&](uint64_t elementSize) {
        const uint32_t count = r.u32();
        r.requireArray(count, elementSize);
        r.skip(count * elementSize);
    };
    r.skip(4); // LOD
    const uint32_t nodeGroups = r.u32();
    r.skip(4); // node group count, again
    for (uint32_t i = 0; i < nodeGroups; ++i)
        skipCounted(4);
    const uint32_t shapeGroups = r.u32();
    for (uint32_t i = 0; i < shapeGroups; ++i)
        skipCounted(8);
    skipCounted(4); // shape groups 2
    return c;
}

} // namespace vrn::nif
