/*
 * Reads lights, texture effects and cameras, and steps over collision data and palettes. The light
 * readers build on each other's layout: the common light record, then attenuation, then the spot
 * cone. Values the program does not keep are still skipped at their exact size, because the next
 * read starts wherever the reader was left.
 */
#include "nif/effect.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

void readAttenuation(Reader& r, NiLight& light)
{
    light.constantAttenuation = r.f32();
    light.linearAttenuation = r.f32();
    light.quadraticAttenuation = r.f32();
}

// A u32 count and that many four-byte values.
void skipCountedWords(Reader& r)
{
    const uint32_t count = r.u32();
    // The count comes from the file, so it goes through requireArray before the skip. The product
    // is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32.
    r.requireArray(count, 4);
    r.skip(uint64_t(count) * 4);
}

} // namespace

Block readNiAmbientLight(Reader& r)
{
    auto light = makeBlock<NiLight>();
    readLight(r, *light);
    return light;
}

Block readNiPointLight(Reader& r)
{
    auto light = makeBlock<NiLight>();
    readLight(r, *light);
    readAttenuation(r, *light);
    return light;
}

Block readNiSpotLight(Reader& r)
{
    auto light = makeBlock<NiLight>();
    readLight(r, *light);
    readAttenuation(r, *light);
    light->cutoffAngle = r.f32();
    light->exponent = r.f32();
    return light;
}

Block readNiTextureEffect(Reader& r)
{
    auto e = makeBlock<NiTextureEffect>();
    readDynamicEffect(r, *e);
    e->modelProjectionMatrix = r.matrix3();
    e->modelProjectionTranslation = r.vector3();
    e->textureFiltering = r.u32();
    e->textureClamping = r.u32();
    e->textureType = r.u32();
    e->coordinateGenerationType = r.u32();
    e->sourceTexture = r.link();
    e->enablePlane = r.u8();
    e->planeNormal = r.vector3();
    e->planeConstant = r.f32();
    if (r.version <= nifVersion(10, 2, 0, 0))
        r.skip(4); // two legacy filter values
    return e;
}

Block readNiCamera(Reader& r)
{
    auto c = makeBlock<NiCamera>();
    readAVObject(r, *c);
    // Tested once for two separate fields, the flags before the frustum and the orthographic byte
    // after it.
    const bool newer = r.version >= nifVersion(10, 1, 0, 0);
    if (newer)
        r.skip(2); // camera flags
    c->frustumLeft = r.f32();
    c->frustumRight = r.f32();
    c->frustumTop = r.f32();
    c->frustumBottom = r.f32();
    c->frustumNear = r.f32();
    c->frustumFar = r.f32();
    if (newer)
        c->useOrthographic = r.u8() != 0;
    r.skip(16); // viewport
    r.skip(4);  // LOD adjust
    c->scene = r.link();
    skipCountedWords(r); // screen polygons
    skipCountedWords(r); // screen textures
    return c;
}

// Nothing is kept; the reads only bring the reader to the end of the block.
Block readNiCollisionData(Reader& r)
{
    auto c = makeBlock<NiOpaque>();
    r.skip(8); // target link, propagation mode
    if (r.version >= nifVersion(10, 1, 0, 0))
        r.skip(4); // collision mode
    // The byte is consumed either way, but a bounding volume follows only when it is 1.
    if (r.u8() == 1)
        skipBoundingVolume(r, 0);
    return c;
}

// The returned block keeps its defaults. With 256 entries this passes 1 + 4 + 1024 = 1029 bytes.
Block readNiPalette(Reader& r)
{
    auto p = makeBlock<NiLODData>();
    r.skip(1);           // has alpha
    skipCountedWords(r); // colour entries
    return p;
}

} // namespace vrn::nif
