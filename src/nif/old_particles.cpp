/*
 * Walks the particle blocks of older files, keeping geometry, timing and links and stepping over
 * the rest. Each modifier reader begins with readModifierStart, directly or through a shared
 * helper, and then passes the bytes of its own kind. Nothing here is found by offset, so a wrong
 * version test or byte count shifts every later field.
 */
#include "nif/old_particles.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

// n values of elementSize bytes, skipped; the product cannot wrap in 64 bits.
void skipPerVertex(Reader& r, uint64_t n, uint64_t elementSize)
{
    r.skip(n * elementSize);
}

BlockOf<NiParticleModifier> readModifierStart(Reader& r)
{
    auto m = makeBlock<NiParticleModifier>();
    m->nextModifier = r.link();
    if (r.version >= nifVersion(4, 0, 0, 2))
        r.skip(4); // controller link
    return m;
}

} // namespace

Block readNiOldParticles(Reader& r)
{
    auto p = makeBlock<NiOldParticles>();
    readGeometry(r, *p);
    return p;
}

Block readNiOldParticlesData(Reader& r, bool rotating)
{
    const uint32_t v = r.version;
    auto d = makeBlock<NiOldParticlesData>();
    readGeometryData(r, *d);
    // Read after readGeometryData has filled it in: the optional arrays below carry no counts of
    // their own and have one entry per vertex.
    const uint64_t n = d->vertexCount;
    if (v <= nifVersion(10, 0, 1, 0))
        r.skip(4); // particle radius
    // The version test stands first so that the flag byte is consumed only where the file has one.
    if (v >= nifVersion(10, 1, 0, 0) && r.u8() != 0)
        skipPerVertex(r, n, 4); // radii
    r.skip(2);                  // active count
    if (r.nifBool())
        skipPerVertex(r, n, 4); // sizes
    if (v >= nifVersion(10, 0, 1, 0) && r.u8() != 0)
        skipPerVertex(r, n, 16); // rotations
    if (v >= nifVersion(20, 0, 0, 4)) {
        if (r.u8() != 0)
            skipPerVertex(r, n, 4); // rotation angles
        if (r.u8() != 0)
            skipPerVertex(r, n, 12); // rotation axes
    }
    if (rotating && v <= nifVersion(4, 2, 2, 0) && r.nifBool())
        skipPerVertex(r, n, 16); // rotations, older place
    return d;
}

Block readNiParticlesData(Reader& r)
{
    return readNiOldParticlesData(r, false);
}

Block readNiRotatingParticlesData(Reader& r)
{
    return readNiOldParticlesData(r, true);
}

Block readNiParticleSystemController(Reader& r)
{
    constexpr uint64_t particleBytes = 40;

    auto c = makeBlock<NiParticleSystemController>();
    readTimeController(r, *c);
    if (r.version < nifVersion(4, 0, 0, 2))
        r.fail("particle system controller before 4.0.0.2 not supported");
    // Speed, size and angle ranges; life; emitter; start randomness; emit flags; emission vectors.
    r.skip(24 + 28 + 12 + 1 + 12 + 2 + 12 + 4 + 16);
    // This count, not the active one after it, gives the number of records stored. At 16 bits it
    // allows at most 65535 * 40 = 2621400 bytes.
    const uint16_t particles = r.u16();
    r.skip(2); // active count
    r.requireArray(particles, particleBytes);
    r.skip(particles * particleBytes);
    r.skip(4); // unknown link
    c->particleModifier = r.link();
    r.skip(4 + 1); // unknown link, trailer
    return c;
}

// Fits only kinds whose own bytes number the same in every version; gravity, bomb and colliders
// have version tests of their own.
Block readNiParticleModifier(Reader& r, uint32_t trailingBytes)
{
    auto m = readModifierStart(r);
    r.skip(trailingBytes);
    return m;
}

Block readNiParticleGrowFade(Reader& r)
{
    return readNiParticleModifier(r, 8);
}

Block readNiParticleColorModifier(Reader& r)
{
    return readNiParticleModifier(r, 4);
}

Block readNiParticleRotation(Reader& r)
{
    return readNiParticleModifier(r, 17);
}

Block readNiGravity(Reader& r)
{
    auto m = readModifierStart(r);
    // With the link in the shared start, a gravity block grows by 8 bytes at 4.0.0.2.
    if (r.version >= nifVersion(4, 0, 0, 2))
        r.skip(4);
    r.skip(32);
    return m;
}

Block readNiParticleBomb(Reader& r)
{
    auto m = readModifierStart(r);
    r.skip(20);
    if (r.version >= nifVersion(4, 1, 0, 12))
        r.skip(4);
    r.skip(24);
    return m;
}

Block readNiParticleCollider(Reader& r, uint32_t shapeBytes)
{
    auto m = readModifierStart(r);
    r.skip(4); // bounce
    if (r.version >= nifVersion(4, 2, 0, 2))
        r.skip(2); // spawn and die on collide
    r.skip(shapeBytes);
    return m;
}

Block readNiSphericalCollider(Reader& r)
{
    return readNiParticleCollider(r, 16);
}

Block readNiPlanarCollider(Reader& r)
{
    return readNiParticleCollider(r, 60);
}

} // namespace vrn::nif
