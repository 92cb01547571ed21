#include "nif/sequence.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

Block readNiControllerSequence(Reader& r)
{
    const uint32_t v = r.version;
    // The smallest controlled block by version: a name length and a link, or two links, with the six
    // skipped bytes of the versions in between, the priority byte and the five palette fields.
    uint64_t smallestBlock = 0;
    if (v <= nifVersion(10, 1, 0, 103) || v >= nifVersion(10, 1, 0, 106))
        smallestBlock += 8;
    if (v >= nifVersion(10, 1, 0, 104) && v <= nifVersion(10, 1, 0, 110))
        smallestBlock += 6;
    if (v >= nifVersion(10, 1, 0, 106) && r.userVersion != 0)
        smallestBlock += 1;
    if (v >= nifVersion(10, 2, 0, 0))
        smallestBlock += 4 + 5 * 4;

    auto s = makeBlock<NiControllerSequence>();
    s->name = r.string();
    if (v <= nifVersion(10, 1, 0, 103)) {
        s->accumRootName = r.string();
        s->textKeys = r.link();
    }
    const uint32_t count = r.u32();
    if (v >= nifVersion(10, 1, 0, 106))
        r.skip(4); // array grow by
    // Checked at its size in the file only: at 10.1.0.104 and 10.1.0.105 every block is its six skipped
    // bytes, about a tenth of its size in memory, and a real sequence there must not be refused.
    r.requireArray(count, smallestBlock);
    s->controlledBlocks.resize(count);
    for (ControlledBlock& b : s->controlledBlocks) {
        if (v <= nifVersion(10, 1, 0, 103)) {
            b.targetName = r.string();
            b.controller = r.link();
        }
        if (v >= nifVersion(10, 1, 0, 106)) {
            b.interpolator = r.link();
            b.controller = r.link();
        }
        if (v >= nifVersion(10, 1, 0, 104) && v <= nifVersion(10, 1, 0, 110))
            r.skip(4 + 2); // blend interpolator and its index
        if (v >= nifVersion(10, 1, 0, 106) && r.userVersion != 0)
            r.skip(1); // priority
        if (v >= nifVersion(10, 2, 0, 0)) {
            b.stringPalette = r.link();
            b.nodeNameOffset = r.u32();
            b.propertyTypeOffset = r.u32();
            b.controllerTypeOffset = r.u32();
            b.controllerIdOffset = r.u32();
            b.interpolatorIdOffset = r.u32();
        }
    }
    if (v >= nifVersion(10, 1, 0, 106)) {
        s->weight = r.f32();
        s->textKeys = r.link();
        s->cycleType = r.u32();
        if (v == nifVersion(10, 1, 0, 106))
            r.skip(4);
        s->frequency = r.f32();
        if (v <= nifVersion(10, 4, 0, 1))
            r.skip(4); // phase
        s->startTime = r.f32();
        s->stopTime = r.f32();
        if (v == nifVersion(10, 1, 0, 106))
            r.skip(1);
        s->manager = r.link();
        s->accumRootName = r.string();
        if (v >= nifVersion(10, 1, 0, 113))
            s->stringPalette = r.link();
    }
    return s;
}

Block readNiControllerManager(Reader& r)
{
    auto m = makeBlock<NiControllerManager>();
    readTimeController(r, *m);
    m->cumulative = r.nifBool();
    m->sequences = r.linkList();
    m->objectPalette = r.link();
    return m;
}

Block readNiDefaultAVObjectPalette(Reader& r)
{
    auto p = makeBlock<NiDefaultAVObjectPalette>();
    p->scene = r.link();
    // A name length and a link.
    constexpr uint64_t smallestEntry = 8;
    r.sizeList(p->objects, r.u32(), smallestEntry);
    for (auto& entry : p->objects) {
        entry.name = r.string();
        entry.object = r.link();
    }
    return p;
}

} // namespace vrn::nif
