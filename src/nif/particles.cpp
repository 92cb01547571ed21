/*
 * Reads particle systems, their per-particle data, and the modifiers, emitters, colliders and
 * controllers around them. Each block reader makes its object, fills it in file order and returns
 * it. Shared beginnings are layered: readVolumeEmitter calls readEmitter, which calls
 * readModifier, and they must run before the fields of the concrete kind are read. Links between
 * blocks are stored as read and not followed here. A field that the file's version lacks is not
 * read and keeps the default from its class.
 */
#include "nif/particles.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

// Has to be the first read of a modifier or emitter block, since the caller's own fields follow
// directly. Colliders do not start this way.
void readModifier(Reader& r, NiPSysModifier& m)
{
    m.name = r.string();
    m.order = r.u32();
    m.target = r.link();
    m.active = r.nifBool();
}

// Takes the base class so that the volume emitters and the mesh emitter can share it.
void readEmitter(Reader& r, NiPSysEmitter& e)
{
    readModifier(r, e);
    e.speed = r.f32();
    e.speedVariation = r.f32();
    e.declination = r.f32();
    e.declinationVariation = r.f32();
    e.planarAngle = r.f32();
    e.planarAngleVariation = r.f32();
    e.initialColour = r.value<Colour4>();
    e.initialRadius = r.f32();
    // The field sits between the initial radius and the life span. Reading it from an older file
    // would swallow the life span and shift everything after it.
    if (r.version >= nifVersion(10, 4, 0, 1))
        e.radiusVariation = r.f32();
    e.lifeSpan = r.f32();
    e.lifeSpanVariation = r.f32();
}

// For the box, sphere and cylinder emitters. The mesh emitter calls readEmitter directly, because
// a list of meshes follows there instead of an emitter object.
void readVolumeEmitter(Reader& r, NiPSysVolumeEmitter& e)
{
    readEmitter(r, e);
    if (r.version >= nifVersion(10, 1, 0, 0))
        e.emitterObject = r.link();
}

// The timing, the interpolator (files from before interpolators have none) and the driven modifier's name.
void readModifierCtlr(Reader& r, NiPSysModifierCtlr& c)
{
    readTimeController(r, c);
    if (r.version >= nifVersion(10, 1, 0, 104) && r.version <= nifVersion(10, 1, 0, 108))
        r.skip(1);
    if (r.version >= nifVersion(10, 1, 0, 104))
        c.interpolator = r.link();
    c.modifierName = r.string();
}

} // namespace

Block readNiParticleSystem(Reader& r)
{
    auto p = makeBlock<NiParticleSystem>();
    readGeometry(r, *p);
    // Older files leave the system in world space with an empty modifier list.
    if (r.version >= nifVersion(10, 1, 0, 0)) {
        p->worldSpace = r.u8() != 0;
        p->modifiers = r.linkList();
    }
    return p;
}

namespace {

// Fills the part that plain and mesh particle data have in common; the mesh reader goes on from
// where this stops.
void readPSysData(Reader& r, NiPSysData& d)
{
    const uint32_t v = r.version;
    readGeometryData(r, d);
    // Sizes each array below, so it must be taken after readGeometryData. An array whose flag is
    // off stays empty, and a consumer has to check for that before indexing by particle.
    const uint64_t n = d.vertexCount;
    if (v >= nifVersion(10, 1, 0, 0) && r.u8() != 0)
        d.radii = r.array<float>(n);
    // Kept for consumers only: the arrays have an entry for each of the n particles, active or
    // not.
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

// Returns the same class as readNiPSysData, because nothing of the mesh-specific tail is kept.
Block readNiMeshPSysData(Reader& r)
{
    auto d = makeBlock<NiPSysData>();
    readPSysData(r, *d);
    if (r.version >= nifVersion(10, 2, 0, 0)) {
        r.skip(4); // default pool size
        // Called only to move past the flag; its value is dropped.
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
    auto m = makeBlock<NiPSysModifier>();
    readModifier(r, *m);
    return m;
}

Block readNiPSysAgeDeathModifier(Reader& r)
{
    auto m = makeBlock<NiPSysAgeDeathModifier>();
    readModifier(r, *m);
    m->spawnOnDeath = r.nifBool();
    m->spawnModifier = r.link();
    return m;
}

Block readNiPSysBoundUpdateModifier(Reader& r)
{
    auto m = makeBlock<NiPSysBoundUpdateModifier>();
    readModifier(r, *m);
    m->updateSkip = r.u16();
    return m;
}

Block readNiPSysSpawnModifier(Reader& r)
{
    auto m = makeBlock<NiPSysSpawnModifier>();
    readModifier(r, *m);
    m->generations = r.u16();
    m->percentage = r.f32();
    m->minCount = r.u16();
    m->maxCount = r.u16();
    m->speedVariation = r.f32();
    m->directionVariation = r.f32();
    m->lifeSpan = r.f32();
    m->lifeSpanVariation = r.f32();
    return m;
}

Block readNiPSysGrowFadeModifier(Reader& r)
{
    auto m = makeBlock<NiPSysGrowFadeModifier>();
    readModifier(r, *m);
    // Each time is followed at once by its 16-bit generation, so the four fields cannot be
    // regrouped by type.
    m->growTime = r.f32();
    m->growGeneration = r.u16();
    m->fadeTime = r.f32();
    m->fadeGeneration = r.u16();
    return m;
}

Block readNiPSysColorModifier(Reader& r)
{
    auto m = makeBlock<NiPSysColorModifier>();
    readModifier(r, *m);
    m->colorData = r.link();
    return m;
}

Block readNiPSysColliderManager(Reader& r)
{
    auto m = makeBlock<NiPSysColliderManager>();
    readModifier(r, *m);
    m->collider = r.link();
    return m;
}

Block readNiPSysGravityModifier(Reader& r)
{
    auto m = makeBlock<NiPSysGravityModifier>();
    readModifier(r, *m);
    m->gravityObject = r.link();
    m->axis = r.vector3();
    m->decay = r.f32();
    m->strength = r.f32();
    m->forceType = r.u32();
    m->turbulence = r.f32();
    m->turbulenceScale = r.f32();
    return m;
}

Block readNiPSysDragModifier(Reader& r)
{
    auto m = makeBlock<NiPSysDragModifier>();
    readModifier(r, *m);
    m->dragObject = r.link();
    m->axis = r.vector3();
    m->percentage = r.f32();
    m->range = r.f32();
    m->rangeFalloff = r.f32();
    return m;
}

Block readNiPSysMeshUpdateModifier(Reader& r)
{
    auto m = makeBlock<NiPSysMeshUpdateModifier>();
    readModifier(r, *m);
    // The list carries its own count, unlike the arrays of the particle data.
    m->meshes = r.linkList();
    return m;
}

Block readNiPSysRotationModifier(Reader& r)
{
    auto m = makeBlock<NiPSysRotationModifier>();
    readModifier(r, *m);
    m->speed = r.f32();
    // These four fields lie between the speed and the random axis flag, so in an older file the
    // flag comes straight after the speed.
    if (r.version >= nifVersion(20, 0, 0, 2)) {
        m->speedVariation = r.f32();
        m->angle = r.f32();
        m->angleVariation = r.f32();
        m->randomSign = r.nifBool();
    }
    m->randomAxis = r.nifBool();
    m->axis = r.vector3();
    return m;
}

// A collider is not a modifier: it has no name, order or target, and the block starts with the
// bounce. The manager links to the first collider and nextCollider leads on from there.
Block readNiPSysPlanarCollider(Reader& r)
{
    auto c = makeBlock<NiPSysPlanarCollider>();
    c->bounce = r.f32();
    c->spawnOnCollide = r.nifBool();
    c->dieOnCollide = r.nifBool();
    c->spawnModifier = r.link();
    c->parent = r.link();
    c->nextCollider = r.link();
    c->colliderObject = r.link();
    c->width = r.f32();
    c->height = r.f32();
    c->xAxis = r.vector3();
    c->yAxis = r.vector3();
    return c;
}

Block readNiPSysBoxEmitter(Reader& r)
{
    auto e = makeBlock<NiPSysBoxEmitter>();
    readVolumeEmitter(r, *e);
    e->width = r.f32();
    e->height = r.f32();
    e->depth = r.f32();
    return e;
}

Block readNiPSysSphereEmitter(Reader& r)
{
    auto e = makeBlock<NiPSysSphereEmitter>();
    readVolumeEmitter(r, *e);
    e->radius = r.f32();
    return e;
}

Block readNiPSysCylinderEmitter(Reader& r)
{
    auto e = makeBlock<NiPSysCylinderEmitter>();
    readVolumeEmitter(r, *e);
    e->radius = r.f32();
    e->height = r.f32();
    return e;
}

Block readNiPSysMeshEmitter(Reader& r)
{
    auto e = makeBlock<NiPSysMeshEmitter>();
    readEmitter(r, *e);
    e->meshes = r.linkList();
    e->initialVelocityType = r.u32();
    e->emissionType = r.u32();
    e->emissionAxis = r.vector3();
    return e;
}

// The block has nothing beyond the common timing, which is why one reader serves both controllers.
Block readNiPSysUpdateCtlr(Reader& r)
{
    auto c = makeBlock<NiPSysUpdateCtlr>();
    readTimeController(r, *c);
    return c;
}

Block readNiPSysEmitterCtlr(Reader& r)
{
    auto c = makeBlock<NiPSysEmitterCtlr>();
    readModifierCtlr(r, *c);
    if (r.version >= nifVersion(10, 1, 0, 104))
        c->visibility = r.link();
    else
        c->data = r.link();
    return c;
}

Block readNiPSysModifierCtlr(Reader& r)
{
    auto c = makeBlock<NiPSysModifierCtlr>();
    readModifierCtlr(r, *c);
    if (r.version <= nifVersion(10, 1, 0, 103))
        c->data = r.link();
    return c;
}

Block readNiPSysEmitterCtlrData(Reader& r)
{
    auto d = makeBlock<NiPSysEmitterCtlrData>();
    d->birthRateKeys = readFloatKeys(r);
    // A key takes 5 bytes in the file, a 4-byte time and a 1-byte flag, so 100 keys need 500
    // bytes. The size of ActiveKey in memory would be the wrong figure, as padding makes it
    // larger.
    r.sizeList(d->activeKeys, r.u32(), 5);
    for (auto& key : d->activeKeys) {
        key.time = r.f32();
        key.active = r.u8() != 0;
    }
    return d;
}

} // namespace vrn::nif
