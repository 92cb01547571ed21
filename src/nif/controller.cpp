/*
 * Reads controller blocks field by field in file order. Each reader takes the common record
 * through readTimeController, directly or by way of readInterpController, and then adds its own
 * fields. The version tests decide which bytes are present, so a wrong limit or a swapped read
 * shifts everything after it. Fields that a version lacks keep their class defaults.
 */
#include "nif/controller.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

namespace {

bool inInterpolatorTransition(uint32_t version)
{
    return version >= nifVersion(10, 1, 0, 104) && version <= nifVersion(10, 1, 0, 108);
}

// The time controller record and, from the interpolator era on, the interpolator link.
BlockOf<NiSingleInterpController> readInterpController(Reader& r)
{
    auto c = makeBlock<NiSingleInterpController>();
    readTimeController(r, *c);
    if (inInterpolatorTransition(r.version))
        r.skip(1);
    if (r.version >= nifVersion(10, 1, 0, 104))
        c->interpolator = r.link();
    return c;
}

// Key data linked directly, before interpolators took its place.
void readOldData(Reader& r, NiSingleInterpController& c)
{
    if (r.version <= nifVersion(10, 1, 0, 103))
        c.data = r.link();
}

} // namespace

Block readNiTransformController(Reader& r)
{
    auto c = readInterpController(r);
    readOldData(r, *c);
    return c;
}

Block readNiLightDimmerController(Reader& r)
{
    return readInterpController(r);
}

Block readNiMaterialColorController(Reader& r)
{
    auto c = readInterpController(r);
    if (r.version >= nifVersion(10, 1, 0, 0))
        c->targetColour = r.u16();
    readOldData(r, *c);
    return c;
}

Block readNiTextureTransformController(Reader& r)
{
    auto c = readInterpController(r);
    c->shaderMap = r.nifBool();
    c->textureSlot = r.u32();
    c->operation = r.u32();
    readOldData(r, *c);
    return c;
}

Block readNiFloatExtraDataController(Reader& r)
{
    auto c = readInterpController(r);
    if (r.version >= nifVersion(10, 2, 0, 0))
        c->extraDataName = r.string();
    // Versions between these two limits have neither the name nor these bytes. A count of 5 skips
    // 12 more bytes.
    if (r.version <= nifVersion(10, 1, 0, 0)) {
        const uint8_t count = r.u8();
        r.skip(7 + uint64_t(count));
    }
    readOldData(r, *c);
    return c;
}

Block readNiLookAtController(Reader& r)
{
    auto c = makeBlock<NiSingleInterpController>();
    readTimeController(r, *c);
    if (r.version >= nifVersion(10, 1, 0, 0))
        r.skip(2); // look-at flags
    // Read in every version, unlike the link in readOldData.
    c->data = r.link();
    return c;
}

Block readNiUVController(Reader& r)
{
    auto c = makeBlock<NiSingleInterpController>();
    readTimeController(r, *c);
    c->textureSlot = r.u16();
    c->data = r.link();
    return c;
}

Block readNiMultiTargetTransformController(Reader& r)
{
    auto c = makeBlock<NiMultiTargetTransformController>();
    readTimeController(r, *c);
    if (inInterpolatorTransition(r.version))
        r.skip(1);
    c->extraTargets = r.i32Array(r.u16());
    return c;
}

} // namespace vrn::nif
