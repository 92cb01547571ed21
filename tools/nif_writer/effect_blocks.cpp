/*
 * Builds the byte bodies of NIF scene-effect and particle blocks. A typical builder takes a fresh
 * Out from the writer, writes the shared leading record through a helper, appends its own fields
 * in file order and returns the bytes, which the caller can then add to the writer under a type
 * name. Fields carry no tags, so their order and width are the format, and version tests decide
 * which of them exist. Builders compare w.version, while the local helpers compare o.version.
 * Links and counts are written as given, without a check against other blocks.
 */
#include "effect_blocks.hpp"

namespace vrn::nifwriter {

namespace {

void vec3(Out& o, const Vec3& v)
{
    o.floats(v.data(), 3);
}

// The head of the newer particle modifiers and, through emitter(), of the emitters. It has to be
// written before the fields of the specific modifier.
void modifier(Out& o, const Modifier& m)
{
    o.str(m.name);
    o.u32(m.order);
    o.i32(m.target);
    o.nifBool(m.active);
}

// Extends the modifier head with the fields common to the box, sphere, cylinder and mesh emitters.
void emitter(Out& o, const Emitter& e)
{
    modifier(o, e);
    o.floats({e.speed, e.speedVariation, e.declination, e.declinationVariation, e.planarAngle,
              e.planarAngleVariation});
    o.floats(e.colour.data(), 4);
    o.f32(e.radius);
    if (o.version >= ver(10, 4, 0, 1))
        o.f32(e.radiusVariation);
    o.floats({e.lifeSpan, e.lifeSpanVariation});
}

void controllerStart(Out& o, const PSysController& c)
{
    timeController(o, c);
    if (o.version >= ver(10, 1, 0, 104) && o.version <= ver(10, 1, 0, 108))
        o.skipped(1);
    if (o.version >= ver(10, 1, 0, 104))
        o.i32(c.interpolator);
    o.str(c.modifierName);
}

// Writes a presence byte and then the bare values, with no length. A reader has to know the length
// from elsewhere, so a vector that is not empty should hold one value per vertex.
void optionalFloats(Out& o, const std::vector<float>& values)
{
    o.u8(values.empty() ? 0 : 1);
    o.floats(values.data(), values.size());
}

} // namespace

Bytes ambientLight(const NifWriter& w, const Light& v)
{
    Out o = w.out();
    light(o, v);
    return o.bytes;
}

Bytes pointLight(const NifWriter& w, const PointLight& v)
{
    Out o = w.out();
    light(o, v);
    o.floats({v.constant, v.linear, v.quadratic});
    return o.bytes;
}

Bytes spotLight(const NifWriter& w, const PointLight& v)
{
    Out o = w.out();
    // The spot record is the point record with two floats added, so the finished point bytes are
    // reused and a change to pointLight carries over to this block.
    o.raw(pointLight(w, v));
    o.floats({v.cutoff, v.exponent});
    return o.bytes;
}

Bytes textureEffect(const NifWriter& w, const TextureEffect& v)
{
    Out o = w.out();
    // Calls dynamicEffect and not light, so the members that only light() writes stay out of the
    // output although TextureEffect inherits them.
    dynamicEffect(o, v);
    o.floats(v.projection.data(), 9);
    vec3(o, v.projectionTranslation);
    for (uint32_t x : {v.filtering, v.clamping, v.textureType, v.coordinateGeneration})
        o.u32(x);
    o.i32(v.source);
    o.u8(v.enablePlane);
    vec3(o, v.planeNormal);
    o.f32(v.planeConstant);
    if (w.version <= ver(10, 2, 0, 0))
        o.skipped(4);
    return o.bytes;
}

Bytes camera(const NifWriter& w, const Camera& v)
{
    Out o = w.out();
    avObject(o, v);
    const bool newer = w.version >= ver(10, 1, 0, 0);
    if (newer)
        o.u16(0);
    o.floats({v.left, v.right, v.top, v.bottom, v.nearPlane, v.farPlane});
    if (newer)
        o.u8(v.orthographic ? 1 : 0);
    o.floats({0, 1, 1, 0}); // viewport
    o.f32(0);               // LOD adjust
    o.i32(v.scene);
    o.linkList(v.screenPolygons);
    o.linkList(v.screenTextures);
    return o.bytes;
}

Bytes collisionData(const NifWriter& w, uint8_t flag, const std::optional<BoundingVolume>& volume)
{
    Out o = w.out();
    o.i32(-1); // target
    o.u32(0);  // propagation mode
    if (w.version >= ver(10, 1, 0, 0))
        o.u32(0); // collision mode
    o.u8(flag);
    // The optional alone decides whether a volume is written, and flag goes out unchanged. Nothing
    // compares the two, so the caller has to pass a matching pair to get a well-formed block.
    if (volume)
        boundingVolume(o, *volume);
    return o.bytes;
}

Bytes palette(const NifWriter& w, uint32_t entries, std::optional<uint32_t> storedCount)
{
    Out o = w.out();
    o.u8(0);
    o.u32(storedCount.value_or(entries));
    // Makes an opaque grey ramp: multiplying by 0x010101 copies i into the three low bytes, so
    // entry 2 is 0xFF020202 and entry 255 is 0xFFFFFFFF. The three bytes stay equal only up to i =
    // 255.
    for (uint32_t i = 0; i < entries; ++i)
        o.u32(0xFF000000u | i * 0x010101u);
    return o.bytes;
}

// The optional arrays are filler sized from vertexCount: with 10 vertices, sizes take 40 bytes,
// rotations 160 and axes 120. A flag that exists at the version is written even when false, since
// it tells the reader whether an array follows.
Bytes oldParticlesData(const NifWriter& w, const OldParticlesData& v, bool rotating)
{
    Out o = w.out();
    geometryData(o, v);
    const size_t n = v.vertexCount;
    if (w.version <= ver(10, 0, 1, 0))
        o.f32(1.0f);
    if (w.version >= ver(10, 1, 0, 0)) {
        o.u8(v.radii ? 1 : 0);
        if (v.radii)
            o.skipped(n * 4);
    }
    o.u16(uint16_t(n));
    o.nifBool(v.sizes);
    if (v.sizes)
        o.skipped(n * 4);
    if (w.version >= ver(10, 0, 1, 0)) {
        o.u8(v.rotations ? 1 : 0);
        if (v.rotations)
            o.skipped(n * 16);
    }
    if (w.version >= ver(20, 0, 0, 4)) {
        o.u8(v.angles ? 1 : 0);
        if (v.angles)
            o.skipped(n * 4);
        o.u8(v.axes ? 1 : 0);
        if (v.axes)
            o.skipped(n * 12);
    }
    if (rotating && w.version <= ver(4, 2, 2, 0)) {
        o.nifBool(v.oldRotations);
        if (v.oldRotations)
            o.skipped(n * 16);
    }
    return o.bytes;
}

Bytes particleSystemController(const NifWriter& w, const TimeController& t, uint16_t particles,
                               int32_t firstModifier, std::optional<uint16_t> storedCount)
{
    Out o = w.out();
    timeController(o, t);
    // The terms add up to 111 bytes. No version test applies to them, so the two counts start 111
    // bytes after the time controller record.
    o.skipped(24 + 28 + 12 + 1 + 12 + 2 + 12 + 4 + 16);
    // storedCount changes only the first of the two counts. The second count and the 40-byte
    // records follow particles, so 3 particles with a stored count of 5 give 5, then 3, then 120
    // bytes.
    o.u16(storedCount.value_or(particles));
    o.u16(particles);
    o.skipped(size_t(particles) * 40);
    o.i32(-1);
    o.i32(firstModifier);
    o.i32(-1);
    o.skipped(1);
    return o.bytes;
}

const char* typeName(OldModifier kind)
{
    switch (kind) {
    case OldModifier::GrowFade:
        return "NiParticleGrowFade";
    case OldModifier::Colour:
        return "NiParticleColorModifier";
    case OldModifier::Rotation:
        return "NiParticleRotation";
    case OldModifier::Gravity:
        return "NiGravity";
    case OldModifier::Bomb:
        return "NiParticleBomb";
    case OldModifier::SphericalCollider:
        return "NiSphericalCollider";
    case OldModifier::PlanarCollider:
        return "NiPlanarCollider";
    }
    // Reached only by a value outside the enumerators, as each of them returns above. A new
    // enumerator needs a case here and in particleModifier.
    return "";
}

Bytes particleModifier(const NifWriter& w, OldModifier kind, int32_t next, int32_t controller)
{
    Out o = w.out();
    o.i32(next);
    if (w.version >= ver(4, 0, 0, 2))
        o.i32(controller);
    switch (kind) {
    case OldModifier::GrowFade:
        o.skipped(8);
        break;
    case OldModifier::Colour:
        o.skipped(4);
        break;
    case OldModifier::Rotation:
        o.skipped(17);
        break;
    case OldModifier::Gravity:
        if (w.version >= ver(4, 0, 0, 2))
            o.skipped(4);
        o.skipped(32);
        break;
    case OldModifier::Bomb:
        o.skipped(20);
        if (w.version >= ver(4, 1, 0, 12))
            o.skipped(4);
        o.skipped(24);
        break;
    case OldModifier::SphericalCollider:
    case OldModifier::PlanarCollider:
        o.skipped(4);
        if (w.version >= ver(4, 2, 0, 2))
            o.skipped(2);
        o.skipped(kind == OldModifier::SphericalCollider ? 16 : 60);
        break;
    }
    return o.bytes;
}

Bytes particleSystem(const NifWriter& w, const Geometry& g, bool worldSpace,
                     const std::vector<int32_t>& modifiers)
{
    Out o = w.out();
    geometry(o, g);
    if (w.version >= ver(10, 1, 0, 0)) {
        o.u8(worldSpace ? 1 : 0);
        o.linkList(modifiers);
    }
    return o.bytes;
}

// Presence flags come from whether each vector is empty, and the values follow without a length.
// Nothing compares the vector sizes with vertexCount, so the caller keeps them equal.
Bytes psysData(const NifWriter& w, const PSysData& v)
{
    Out o = w.out();
    geometryData(o, v);
    if (w.version >= ver(10, 1, 0, 0))
        optionalFloats(o, v.radii);
    o.u16(v.activeCount);
    o.nifBool(!v.sizes.empty());
    o.floats(v.sizes.data(), v.sizes.size());
    o.nifBool(!v.rotations.empty());
    for (const Col4& q : v.rotations)
        o.floats(q.data(), 4);
    if (w.version >= ver(20, 0, 0, 4)) {
        optionalFloats(o, v.rotationAngles);
        o.nifBool(!v.rotationAxes.empty());
        for (const Vec3& axis : v.rotationAxes)
            vec3(o, axis);
    }
    const size_t recordBytes = w.version <= ver(10, 4, 0, 1) ? 40 : 28;
    o.skipped(size_t(v.particleRecords.value_or(v.vertexCount)) * recordBytes);
    if (w.version >= ver(20, 0, 0, 2))
        optionalFloats(o, v.rotationSpeeds);
    o.u16(0);
    o.u16(0);
    return o.bytes;
}

Bytes meshPSysData(const NifWriter& w, const PSysData& v, const std::vector<uint32_t>& generations)
{
    Out o = w.out();
    o.raw(psysData(w, v));
    if (w.version >= ver(10, 2, 0, 0)) {
        o.u32(0);
        o.nifBool(false);
        o.u32(uint32_t(generations.size()));
        for (uint32_t g : generations)
            o.u32(g);
    }
    o.i32(-1);
    return o.bytes;
}

Bytes psysPositionModifier(const NifWriter& w, const Modifier& m)
{
    Out o = w.out();
    modifier(o, m);
    return o.bytes;
}

Bytes psysAgeDeathModifier(const NifWriter& w, const Modifier& m, bool spawnOnDeath, int32_t spawnModifier)
{
    Out o = w.out();
    modifier(o, m);
    o.nifBool(spawnOnDeath);
    o.i32(spawnModifier);
    return o.bytes;
}

Bytes psysBoundUpdateModifier(const NifWriter& w, const Modifier& m, uint16_t updateSkip)
{
    Out o = w.out();
    modifier(o, m);
    o.u16(updateSkip);
    return o.bytes;
}

Bytes psysSpawnModifier(const NifWriter& w, const Modifier& m, const Spawn& s)
{
    Out o = w.out();
    modifier(o, m);
    o.u16(s.generations);
    o.f32(s.percentage);
    o.u16(s.minCount);
    o.u16(s.maxCount);
    o.floats({s.speedVariation, s.directionVariation, s.lifeSpan, s.lifeSpanVariation});
    return o.bytes;
}

Bytes psysGrowFadeModifier(const NifWriter& w, const Modifier& m, float grow, uint16_t growGeneration,
                           float fade, uint16_t fadeGeneration)
{
    Out o = w.out();
    modifier(o, m);
    o.f32(grow);
    o.u16(growGeneration);
    o.f32(fade);
    o.u16(fadeGeneration);
    return o.bytes;
}

Bytes psysColorModifier(const NifWriter& w, const Modifier& m, int32_t link)
{
    Out o = w.out();
    modifier(o, m);
    o.i32(link);
    return o.bytes;
}

Bytes psysGravityModifier(const NifWriter& w, const Modifier& m, const Gravity& g)
{
    Out o = w.out();
    modifier(o, m);
    o.i32(g.object);
    vec3(o, g.axis);
    o.floats({g.decay, g.strength});
    o.u32(g.forceType);
    o.floats({g.turbulence, g.turbulenceScale});
    return o.bytes;
}

Bytes psysDragModifier(const NifWriter& w, const Modifier& m, int32_t object, Vec3 axis, float percentage,
                       float range, float falloff)
{
    Out o = w.out();
    modifier(o, m);
    o.i32(object);
    vec3(o, axis);
    o.floats({percentage, range, falloff});
    return o.bytes;
}

Bytes psysMeshUpdateModifier(const NifWriter& w, const Modifier& m, const std::vector<int32_t>& meshes)
{
    Out o = w.out();
    modifier(o, m);
    o.linkList(meshes);
    return o.bytes;
}

Bytes psysRotationModifier(const NifWriter& w, const Modifier& m, const Rotation& r)
{
    Out o = w.out();
    modifier(o, m);
    o.f32(r.speed);
    // These four fields sit between speed and randomAxis, so they cannot be moved to the end of
    // the record. Older versions lose their values without notice.
    if (w.version >= ver(20, 0, 0, 2)) {
        o.floats({r.speedVariation, r.angle, r.angleVariation});
        o.nifBool(r.randomSign);
    }
    o.nifBool(r.randomAxis);
    vec3(o, r.axis);
    return o.bytes;
}

// Has no modifier head, unlike the builders above: a collider carries no name or order and is
// reached through links.
Bytes psysPlanarCollider(const NifWriter& w, const PlanarCollider& c)
{
    Out o = w.out();
    o.f32(c.bounce);
    o.nifBool(c.spawnOnCollide);
    o.nifBool(c.dieOnCollide);
    for (int32_t link : c.links)
        o.i32(link);
    o.floats({c.width, c.height});
    vec3(o, c.xAxis);
    vec3(o, c.yAxis);
    return o.bytes;
}

namespace {

// Box, sphere and cylinder differ only in size, which goes out as three, one or two bare floats in
// the order given, with no count.
Bytes shapeEmitter(const NifWriter& w, const Emitter& e, int32_t object, std::initializer_list<float> size)
{
    Out o = w.out();
    emitter(o, e);
    if (w.version >= ver(10, 1, 0, 0))
        o.i32(object);
    o.floats(size);
    return o.bytes;
}

} // namespace

Bytes psysBoxEmitter(const NifWriter& w, const Emitter& e, int32_t object, Vec3 size)
{
    return shapeEmitter(w, e, object, {size[0], size[1], size[2]});
}

Bytes psysSphereEmitter(const NifWriter& w, const Emitter& e, int32_t object, float radius)
{
    return shapeEmitter(w, e, object, {radius});
}

Bytes psysCylinderEmitter(const NifWriter& w, const Emitter& e, int32_t object, float radius, float height)
{
    return shapeEmitter(w, e, object, {radius, height});
}

Bytes psysMeshEmitter(const NifWriter& w, const Emitter& e, const std::vector<int32_t>& meshes,
                      uint32_t velocityType, uint32_t emissionType, Vec3 axis)
{
    Out o = w.out();
    emitter(o, e);
    // The mesh list stands where the shape emitters have their object link, and it has no version
    // test, so this builder does not go through shapeEmitter.
    o.linkList(meshes);
    o.u32(velocityType);
    o.u32(emissionType);
    vec3(o, axis);
    return o.bytes;
}

Bytes psysUpdateController(const NifWriter& w, const TimeController& t)
{
    Out o = w.out();
    timeController(o, t);
    return o.bytes;
}

Bytes psysEmitterController(const NifWriter& w, const PSysController& c, int32_t link)
{
    Out o = w.out();
    controllerStart(o, c);
    o.i32(link);
    return o.bytes;
}

Bytes psysModifierController(const NifWriter& w, const PSysController& c, int32_t data)
{
    Out o = w.out();
    controllerStart(o, c);
    if (w.version <= ver(10, 1, 0, 103))
        o.i32(data);
    return o.bytes;
}

Bytes psysEmitterControllerData(const NifWriter& w, uint32_t keyType, const std::vector<Key<float>>& keys,
                                const std::vector<std::pair<float, uint8_t>>& visibility,
                                std::optional<uint32_t> visibilityCount)
{
    Out o = w.out();
    floatKeys(o, keyType, keys);
    // The override replaces only the stored number. Three pairs with a count of 100 give 100
    // followed by 15 bytes, as each pair is a float and a byte.
    o.u32(visibilityCount.value_or(uint32_t(visibility.size())));
    for (const auto& [time, value] : visibility) {
        o.f32(time);
        o.u8(value);
    }
    return o.bytes;
}

} // namespace vrn::nifwriter
