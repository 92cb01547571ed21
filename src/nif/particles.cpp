#include "nif/particles.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

// Appends values to a generic particle object in the order the file holds them.
struct Values
{
    Reader& r;
    NiPSysObject& o;

    void f32(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            o.numbers.push_back(r.f32());
    }
    void u16() { o.numbers.push_back(float(r.u16())); }
    void u32() { o.numbers.push_back(float(r.u32())); }
    void boolean() { o.numbers.push_back(r.nifBool() ? 1.0f : 0.0f); }
    void zeros(int count) { o.numbers.insert(o.numbers.end(), size_t(count), 0.0f); }
    void link() { o.links.push_back(r.link()); }
    void linkList()
    {
        const List<Link> list = r.linkList();
        o.links.insert(o.links.end(), list.begin(), list.end());
    }
};

// Name, order, target and active: numbers [order, active], links [target].
BlockOf<NiPSysObject> readModifier(Reader& r)
{
    auto o = makeBlock<NiPSysObject>();
    o->name = r.string();
    Values add{r, *o};
    add.u32();
    add.link();
    add.boolean();
    return o;
}

// The modifier, then speed, declination and planar angle with their variations, initial colour, radius
// and its variation, life span and its variation: numbers [0..15] in every version.
BlockOf<NiPSysObject> readEmitter(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.f32(6 + 4 + 1);
    if (r.version >= nifVersion(10, 4, 0, 1))
        add.f32();
    else
        add.zeros(1);
    add.f32(2);
    return o;
}

void readTiming(Reader& r, NiPSysObject& o)
{
    NiTimeController record;
    readTimeController(r, record);
    o.nextController = record.nextController;
    o.flags = record.flags;
    o.frequency = record.frequency;
    o.phase = record.phase;
    o.startTime = record.startTime;
    o.stopTime = record.stopTime;
}

// The timing, the interpolator link (-1 in files from before interpolators) and the driven modifier's name.
BlockOf<NiPSysObject> readControllerStart(Reader& r)
{
    auto o = makeBlock<NiPSysObject>();
    readTiming(r, *o);
    if (r.version >= nifVersion(10, 1, 0, 104) && r.version <= nifVersion(10, 1, 0, 108))
        r.skip(1);
    if (r.version >= nifVersion(10, 1, 0, 104))
        o->links.push_back(r.link());
    else
        o->links.push_back(noLink);
    o->name = r.string();
    return o;
}

BlockOf<NiPSysObject> readShapeEmitter(Reader& r, int dimensions)
{
    auto o = readEmitter(r);
    Values add{r, *o};
    if (r.version >= nifVersion(10, 1, 0, 0))
        add.link();
    add.f32(dimensions);
    return o;
}

} // namespace

Block readNiParticleSystem(Reader& r)
{
    auto p = makeBlock<NiParticleSystem>();
    readGeometry(r, *p);
    if (r.version >= nifVersion(10, 1, 0, 0)) {
        p->worldSpace = r.u8() != 0;
        p->modifiers = r.linkList();
    }
    return p;
}

namespace {

void readPSysData(Reader& r, NiPSysData& d)
{
    const uint32_t v = r.version;
    readGeometryData(r, d);
    const uint64_t n = d.vertexCount;
    if (v >= nifVersion(10, 1, 0, 0) && r.u8() != 0)
        d.radii = r.array<float>(n);
    d.activeCount = r.u16();
    if (r.nifBool())
        d.sizes = r.array<float>(n);
    if (r.nifBool())
        d.rotations = r.array<Quaternion>(n);
    if (v >= nifVersion(20, 0, 0, 4)) {
        if (r.u8() != 0)
            d.rotationAngles = r.array<float>(n);
        if (r.nifBool())
            d.rotationAxes = r.array<Vector3>(n);
    }
    const uint64_t recordBytes = v <= nifVersion(10, 4, 0, 1) ? 40 : 28;
    r.requireArray(n, 28);
    r.skip(n * recordBytes); // particle records
    if (v >= nifVersion(20, 0, 0, 2) && r.u8() != 0)
        d.rotationSpeeds = r.array<float>(n);
    r.skip(4); // added and add base
}

} // namespace

Block readNiPSysData(Reader& r)
{
    auto d = makeBlock<NiPSysData>();
    readPSysData(r, *d);
    return d;
}

Block readNiMeshPSysData(Reader& r)
{
    auto d = makeBlock<NiPSysData>();
    readPSysData(r, *d);
    if (r.version >= nifVersion(10, 2, 0, 0)) {
        r.skip(4); // default pool size
        r.nifBool();
        const uint32_t count = r.u32();
        r.requireArray(count, 4);
        r.skip(uint64_t(count) * 4); // generations
    }
    r.skip(4); // particle meshes link
    return d;
}

Block readNiPSysPositionModifier(Reader& r)
{
    return readModifier(r);
}

Block readNiPSysAgeDeathModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.boolean();
    add.link();
    return o;
}

Block readNiPSysBoundUpdateModifier(Reader& r)
{
    auto o = readModifier(r);
    Values{r, *o}.u16();
    return o;
}

Block readNiPSysSpawnModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.u16();
    add.f32();
    add.u16();
    add.u16();
    add.f32(4);
    return o;
}

Block readNiPSysGrowFadeModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.f32();
    add.u16();
    add.f32();
    add.u16();
    return o;
}

Block readNiPSysColorModifier(Reader& r)
{
    auto o = readModifier(r);
    Values{r, *o}.link();
    return o;
}

Block readNiPSysGravityModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.link();
    add.f32(3 + 2);
    add.u32();
    add.f32(2);
    return o;
}

Block readNiPSysDragModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.link();
    add.f32(3 + 3);
    return o;
}

Block readNiPSysMeshUpdateModifier(Reader& r)
{
    auto o = readModifier(r);
    Values{r, *o}.linkList();
    return o;
}

Block readNiPSysRotationModifier(Reader& r)
{
    auto o = readModifier(r);
    Values add{r, *o};
    add.f32(); // speed
    // Older files lack the variations and the random sign; zeros keep every later value in its place.
    if (r.version >= nifVersion(20, 0, 0, 2)) {
        add.f32(3);
        add.boolean();
    } else {
        add.zeros(4);
    }
    add.boolean();
    add.f32(3);
    return o;
}

Block readNiPSysPlanarCollider(Reader& r)
{
    auto o = makeBlock<NiPSysObject>();
    Values add{r, *o};
    add.f32();
    add.boolean();
    add.boolean();
    for (int i = 0; i < 4; ++i)
        add.link();
    add.f32(2 + 6);
    return o;
}

Block readNiPSysBoxEmitter(Reader& r)
{
    return readShapeEmitter(r, 3);
}

Block readNiPSysSphereEmitter(Reader& r)
{
    return readShapeEmitter(r, 1);
}

Block readNiPSysCylinderEmitter(Reader& r)
{
    return readShapeEmitter(r, 2);
}

Block readNiPSysMeshEmitter(Reader& r)
{
    auto o = readEmitter(r);
    Values add{r, *o};
    add.linkList();
    add.u32();
    add.u32();
    add.f32(3);
    return o;
}

Block readNiPSysUpdateCtlr(Reader& r)
{
    auto o = makeBlock<NiPSysObject>();
    readTiming(r, *o);
    return o;
}

Block readNiPSysEmitterCtlr(Reader& r)
{
    auto o = readControllerStart(r);
    // Key data in older files, a visibility interpolator in newer ones: either way one link.
    Values{r, *o}.link();
    return o;
}

Block readNiPSysModifierCtlr(Reader& r)
{
    auto o = readControllerStart(r);
    if (r.version <= nifVersion(10, 1, 0, 103))
        Values{r, *o}.link();
    return o;
}

Block readNiPSysEmitterCtlrData(Reader& r)
{
    auto o = makeBlock<NiPSysObject>();
    const KeyGroup<float> keys = readFloatKeys(r);
    o->numbers.reserve(1 + 2 * keys.keys.size());
    o->numbers.push_back(float(keys.keys.size()));
    for (const auto& key : keys.keys) {
        o->numbers.push_back(key.time);
        o->numbers.push_back(key.value);
    }
    const uint32_t count = r.u32();
    r.requireArray(count, 5);
    o->numbers.push_back(float(count));
    o->numbers.reserve(o->numbers.size() + 2 * uint64_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        o->numbers.push_back(r.f32());
        o->numbers.push_back(r.u8() != 0 ? 1.0f : 0.0f);
    }
    return o;
}

} // namespace vrn::nif
