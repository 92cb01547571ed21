/*
 * Reads keyframe data, B-spline control points and the interpolators that refer to them. The
 * fields are taken strictly in file order, so each skip and version test keeps the reader in step
 * for the block that follows. An interpolator stores links to its data rather than the data
 * itself, and nothing is evaluated or resolved here.
 */
#include "nif/interpolator.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

Block readNiTransformData(Reader& r)
{
    // Time and quaternion: the smallest rotation key.
    constexpr uint64_t smallestRotationKey = 20;

    auto d = makeBlock<NiTransformData>();
    const uint32_t count = r.u32();
    // The key type is present only when there are keys. With a count of zero it stays 0 and the
    // rotation list is sized to nothing.
    if (count != 0)
        d->rotationKeyType = readKeyType(r);
    // In this form the count only signals that rotations exist: each of the three axes brings its
    // own key group, with its own count.
    if (d->rotationKeyType == KeyGroup<float>::XyzRotation) {
        if (r.version <= nifVersion(10, 1, 0, 0))
            r.skip(4);
        for (auto& axis : d->xyzRotations)
            axis = readFloatKeys(r);
    } else {
        // The size is a lower bound used to check the count: 4 bytes of time and 16 of quaternion.
        // Keys with tension, bias and continuity take 12 more, 32 in all.
        r.sizeList(d->rotationKeys, count, smallestRotationKey);
        for (auto& key : d->rotationKeys) {
            key.time = r.f32();
            key.value = r.quaternion();
            if (d->rotationKeyType == KeyGroup<float>::Tbc) {
                key.tension = r.f32();
                key.bias = r.f32();
                key.continuity = r.f32();
            }
        }
    }
    // Translations and scales follow whichever form the rotations took, even when there were none.
    d->translations = readVector3Keys(r);
    d->scales = readFloatKeys(r);
    return d;
}

Block readNiFloatData(Reader& r)
{
    auto d = makeBlock<NiFloatData>();
    d->keys = readFloatKeys(r);
    return d;
}

Block readNiPosData(Reader& r)
{
    auto d = makeBlock<NiPosData>();
    d->keys = readVector3Keys(r);
    return d;
}

Block readNiBoolData(Reader& r)
{
    auto d = makeBlock<NiBoolData>();
    d->keys = readByteKeys(r);
    return d;
}

Block readNiVisData(Reader& r)
{
    auto d = makeBlock<NiBoolData>();
    // A time and a byte.
    constexpr uint64_t smallestKey = 5;
    // Visibility keys carry no key type in the file, unlike the other key groups, so it is set
    // here for users of the shared boolean type.
    d->keys.keyType = KeyGroup<uint8_t>::Constant;
    r.sizeList(d->keys.keys, r.u32(), smallestKey);
    for (auto& key : d->keys.keys) {
        key.time = r.f32();
        key.value = r.u8();
    }
    return d;
}

Block readNiColorData(Reader& r)
{
    auto d = makeBlock<NiColorData>();
    d->keys = readColour4Keys(r);
    return d;
}

Block readNiBSplineData(Reader& r)
{
    auto d = makeBlock<NiBSplineData>();
    // Each list has its own count directly before it, so the two statements must stay in this
    // order.
    d->floatControlPoints = r.array<float>(r.u32());
    d->compactControlPoints = r.array<int16_t>(r.u32());
    return d;
}

Block readNiBSplineBasisData(Reader& r)
{
    auto d = makeBlock<NiBSplineBasisData>();
    d->controlPointCount = r.u32();
    return d;
}

Block readNiTransformInterpolator(Reader& r)
{
    auto i = makeBlock<NiTransformInterpolator>();
    i->transform = readQuatTransform(r);
    if (r.version >= nifVersion(10, 1, 0, 104) && r.version <= nifVersion(10, 1, 0, 108))
        r.skip(3);
    i->data = r.link();
    return i;
}

Block readNiFloatInterpolator(Reader& r)
{
    auto i = makeBlock<NiFloatInterpolator>();
    // The constant value is stored ahead of the link in the file, whether or not the link points
    // to any keys.
    i->value = r.f32();
    i->data = r.link();
    return i;
}

Block readNiPoint3Interpolator(Reader& r)
{
    auto i = makeBlock<NiPoint3Interpolator>();
    i->value = r.vector3();
    i->data = r.link();
    return i;
}

Block readNiBoolInterpolator(Reader& r)
{
    auto i = makeBlock<NiBoolInterpolator>();
    i->value = r.nifBool();
    i->data = r.link();
    return i;
}

Block readNiLookAtInterpolator(Reader& r)
{
    auto i = makeBlock<NiLookAtInterpolator>();
    i->flags = r.u16();
    i->lookAt = r.link();
    i->lookAtName = r.string();
    i->transform = readQuatTransform(r);
    // Three separate links follow the transform, one for each quantity, in the order translation,
    // roll, scale.
    i->translation = r.link();
    i->roll = r.link();
    i->scale = r.link();
    return i;
}

Block readNiPathInterpolator(Reader& r)
{
    auto i = makeBlock<NiPathInterpolator>();
    i->flags = r.u16();
    i->bankDirection = r.i32();
    i->maxBankAngle = r.f32();
    i->smoothing = r.f32();
    // The reader delivers the two bytes unsigned; the cast restores the sign, so 0xFFFF becomes
    // -1.
    i->followAxis = static_cast<int16_t>(r.u16());
    i->pathData = r.link();
    i->percentData = r.link();
    return i;
}

Block readNiBSplineCompTransformInterpolator(Reader& r)
{
    auto i = makeBlock<NiBSplineCompTransformInterpolator>();
    // The fields common to all B-spline interpolators come first in the block and are read by the
    // shared helper.
    readBSplineInterpolator(r, *i);
    i->transform = readQuatTransform(r);
    // All three handles come before the first offset, after which offset and half range alternate
    // per component. Grouping the reads by component would mix up the values.
    i->translationHandle = r.u32();
    i->rotationHandle = r.u32();
    i->scaleHandle = r.u32();
    i->translationOffset = r.f32();
    i->translationHalfRange = r.f32();
    i->rotationOffset = r.f32();
    i->rotationHalfRange = r.f32();
    i->scaleOffset = r.f32();
    i->scaleHalfRange = r.f32();
    return i;
}

Block readNiBSplineCompFloatInterpolator(Reader& r)
{
    auto i = makeBlock<NiBSplineCompFloatInterpolator>();
    readBSplineInterpolator(r, *i);
    // Here the constant value comes before the handle, and a single offset and half range serve
    // the one animated quantity.
    i->value = r.f32();
    i->handle = r.u32();
    i->offset = r.f32();
    i->halfRange = r.f32();
    return i;
}

Block readNiBSplineCompPoint3Interpolator(Reader& r)
{
    auto i = makeBlock<NiBSplineCompPoint3Interpolator>();
    readBSplineInterpolator(r, *i);
    i->value = r.vector3();
    i->handle = r.u32();
    i->offset = r.f32();
    i->halfRange = r.f32();
    return i;
}

// The four kinds of blend block differ only in the size of their value, so the wrappers below pass
// that size. A float block takes 1 + 1 + 4 + 4 = 10 bytes. The returned block holds none of what
// was read and only fills its place in the block list.
Block readNiBlendInterpolator(Reader& r, uint32_t valueSize)
{
    auto i = makeBlock<NiBlendInterpolator>();
    const uint8_t flags = r.u8();
    r.skip(1); // array size
    r.skip(4); // weight threshold
    // Only blend interpolators owned by a manager have a fixed layout; the others carry their own list.
    if ((flags & 1) == 0)
        r.fail("blend interpolator not controlled by a manager");
    r.skip(valueSize);
    return i;
}

Block readNiBlendBoolInterpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 1);
}

Block readNiBlendFloatInterpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 4);
}

Block readNiBlendPoint3Interpolator(Reader& r)
{
    // Three floats of four bytes.
    return readNiBlendInterpolator(r, 12);
}

Block readNiBlendTransformInterpolator(Reader& r)
{
    // No value follows here, so the block ends after its first six bytes.
    return readNiBlendInterpolator(r, 0);
}

} // namespace vrn::nif
