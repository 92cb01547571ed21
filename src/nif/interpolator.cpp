#include "nif/interpolator.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

std::unique_ptr<NiObject> readNiTransformData(Reader& r)
{
    // Time and quaternion: the smallest rotation key.
    constexpr uint64_t smallestRotationKey = 20;

    auto d = std::make_unique<NiTransformData>();
    const uint32_t count = r.u32();
    if (count != 0)
        d->rotationKeyType = readKeyType(r);
    if (d->rotationKeyType == KeyGroup<float>::XyzRotation) {
        if (r.version <= nifVersion(10, 1, 0, 0))
            r.skip(4);
        for (auto& axis : d->xyzRotations)
            axis = readFloatKeys(r);
    } else {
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
    d->translations = readVector3Keys(r);
    d->scales = readFloatKeys(r);
    return d;
}

std::unique_ptr<NiObject> readNiFloatData(Reader& r)
{
    auto d = std::make_unique<NiFloatData>();
    d->keys = readFloatKeys(r);
    return d;
}

std::unique_ptr<NiObject> readNiPosData(Reader& r)
{
    auto d = std::make_unique<NiPosData>();
    d->keys = readVector3Keys(r);
    return d;
}

std::unique_ptr<NiObject> readNiBoolData(Reader& r)
{
    auto d = std::make_unique<NiBoolData>();
    d->keys = readByteKeys(r);
    return d;
}

std::unique_ptr<NiObject> readNiVisData(Reader& r)
{
    auto d = std::make_unique<NiBoolData>();
    // A time and a byte.
    constexpr uint64_t smallestKey = 5;
    d->keys.keyType = KeyGroup<uint8_t>::Constant;
    r.sizeList(d->keys.keys, r.u32(), smallestKey);
    for (auto& key : d->keys.keys) {
        key.time = r.f32();
        key.value = r.u8();
    }
    return d;
}

std::unique_ptr<NiObject> readNiColorData(Reader& r)
{
    auto d = std::make_unique<NiColorData>();
    d->keys = readColour4Keys(r);
    return d;
}

std::unique_ptr<NiObject> readNiBSplineData(Reader& r)
{
    auto d = std::make_unique<NiBSplineData>();
    d->floatControlPoints = r.array<float>(r.u32());
    d->compactControlPoints = r.array<int16_t>(r.u32());
    return d;
}

std::unique_ptr<NiObject> readNiBSplineBasisData(Reader& r)
{
    auto d = std::make_unique<NiBSplineBasisData>();
    d->controlPointCount = r.u32();
    return d;
}

std::unique_ptr<NiObject> readNiTransformInterpolator(Reader& r)
{
    auto i = std::make_unique<NiTransformInterpolator>();
    i->transform = readQuatTransform(r);
    if (r.version >= nifVersion(10, 1, 0, 104) && r.version <= nifVersion(10, 1, 0, 108))
        r.skip(3);
    i->data = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiFloatInterpolator(Reader& r)
{
    auto i = std::make_unique<NiFloatInterpolator>();
    i->value = r.f32();
    i->data = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiPoint3Interpolator(Reader& r)
{
    auto i = std::make_unique<NiPoint3Interpolator>();
    i->value = r.vector3();
    i->data = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiBoolInterpolator(Reader& r)
{
    auto i = std::make_unique<NiBoolInterpolator>();
    i->value = r.nifBool();
    i->data = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiLookAtInterpolator(Reader& r)
{
    auto i = std::make_unique<NiLookAtInterpolator>();
    i->flags = r.u16();
    i->lookAt = r.link();
    i->lookAtName = r.string();
    i->transform = readQuatTransform(r);
    i->translation = r.link();
    i->roll = r.link();
    i->scale = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiPathInterpolator(Reader& r)
{
    auto i = std::make_unique<NiPathInterpolator>();
    i->flags = r.u16();
    i->bankDirection = r.i32();
    i->maxBankAngle = r.f32();
    i->smoothing = r.f32();
    i->followAxis = static_cast<int16_t>(r.u16());
    i->pathData = r.link();
    i->percentData = r.link();
    return i;
}

std::unique_ptr<NiObject> readNiBSplineCompTransformInterpolator(Reader& r)
{
    auto i = std::make_unique<NiBSplineCompTransformInterpolator>();
    readBSplineInterpolator(r, *i);
    i->transform = readQuatTransform(r);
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

std::unique_ptr<NiObject> readNiBSplineCompFloatInterpolator(Reader& r)
{
    auto i = std::make_unique<NiBSplineCompFloatInterpolator>();
    readBSplineInterpolator(r, *i);
    i->value = r.f32();
    i->handle = r.u32();
    i->offset = r.f32();
    i->halfRange = r.f32();
    return i;
}

std::unique_ptr<NiObject> readNiBSplineCompPoint3Interpolator(Reader& r)
{
    auto i = std::make_unique<NiBSplineCompPoint3Interpolator>();
    readBSplineInterpolator(r, *i);
    i->value = r.vector3();
    i->handle = r.u32();
    i->offset = r.f32();
    i->halfRange = r.f32();
    return i;
}

std::unique_ptr<NiObject> readNiBlendInterpolator(Reader& r, uint32_t valueSize)
{
    auto i = std::make_unique<NiBlendInterpolator>();
    const uint8_t flags = r.u8();
    r.skip(1); // array size
    r.skip(4); // weight threshold
    // Only blend interpolators owned by a manager have a fixed layout; the others carry their own list.
    if ((flags & 1) == 0)
        r.fail("blend interpolator not controlled by a manager");
    r.skip(valueSize);
    return i;
}

std::unique_ptr<NiObject> readNiBlendBoolInterpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 1);
}

std::unique_ptr<NiObject> readNiBlendFloatInterpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 4);
}

std::unique_ptr<NiObject> readNiBlendPoint3Interpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 12);
}

std::unique_ptr<NiObject> readNiBlendTransformInterpolator(Reader& r)
{
    return readNiBlendInterpolator(r, 0);
}

} // namespace vrn::nif
