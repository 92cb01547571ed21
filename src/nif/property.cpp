/*
 * Each reader makes its block, lets readObjectNET take the shared head and then reads its own
 * fields strictly in file order. The fields carry no tags, so a wrong version gate or a swapped
 * pair of reads would shift everything after it. A field that the version lacks keeps its default
 * from the class.
 */
#include "nif/property.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

Block readNiMaterialProperty(Reader& r)
{
    auto p = makeBlock<NiMaterialProperty>();
    readObjectNET(r, *p);
    if (r.version <= nifVersion(10, 0, 1, 2))
        r.skip(2); // flags
    p->ambient = r.colour3();
    p->diffuse = r.colour3();
    p->specular = r.colour3();
    p->emissive = r.colour3();
    p->glossiness = r.f32();
    p->alpha = r.f32();
    return p;
}

Block readNiAlphaProperty(Reader& r)
{
    auto p = makeBlock<NiAlphaProperty>();
    readObjectNET(r, *p);
    p->flags = r.u16();
    p->threshold = r.u8();
    return p;
}

Block readNiVertexColorProperty(Reader& r)
{
    auto p = makeBlock<NiVertexColorProperty>();
    readObjectNET(r, *p);
    p->flags = r.u16();
    // Later files store the flags alone, which leaves vertexMode at 0 and lightingMode at 1.
    if (r.version <= nifVersion(20, 0, 0, 5)) {
        p->vertexMode = r.u32();
        p->lightingMode = r.u32();
    }
    return p;
}

Block readNiZBufferProperty(Reader& r)
{
    auto p = makeBlock<NiZBufferProperty>();
    readObjectNET(r, *p);
    p->flags = r.u16();
    // Both ends are inclusive; outside this range function keeps its default of 3.
    if (r.version >= nifVersion(4, 1, 0, 12) && r.version <= nifVersion(20, 0, 0, 5))
        p->function = r.u32();
    return p;
}

Block readNiStencilProperty(Reader& r)
{
    auto p = makeBlock<NiStencilProperty>();
    readObjectNET(r, *p);
    if (r.version <= nifVersion(10, 0, 1, 2))
        r.skip(2); // flags
    if (r.version > nifVersion(20, 0, 0, 5))
        r.fail("20.1+ stencil layout not supported");
    p->enabled = r.nifBool();
    p->function = r.u32();
    p->reference = r.u32();
    p->mask = r.u32();
    p->failAction = r.u32();
    p->depthFailAction = r.u32();
    p->passAction = r.u32();
    p->drawMode = r.u32();
    return p;
}

Block readNiFlagProperty(Reader& r)
{
    auto p = makeBlock<NiFlagProperty>();
    readObjectNET(r, *p);
    p->flags = r.u16();
    return p;
}

} // namespace vrn::nif
