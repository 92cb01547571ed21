#pragma once
// Animation data: keyframes of transforms, floats, positions, booleans and colours, B-spline control
// points, and the interpolators that bind one of them (or a constant) to one animated quantity.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <array>
#include <memory>

namespace vrn::nif {

class NiTransformData : public NiObject
{
public:
    struct RotationKey
    {
        float time = 0;
        Quaternion value;
        float tension = 0, bias = 0, continuity = 0;
    };

    uint32_t rotationKeyType = 0;
    List<RotationKey> rotationKeys;
    // Used when the rotation key type is XYZ rotation.
    std::array<KeyGroup<float>, 3> xyzRotations;
    KeyGroup<Vector3> translations;
    KeyGroup<float> scales;
};

class NiFloatData : public NiObject
{
public:
    KeyGroup<float> keys;
};

class NiPosData : public NiObject
{
public:
    KeyGroup<Vector3> keys;
};

// Also visibility data, whose keys are always constant.
class NiBoolData : public NiObject
{
public:
    KeyGroup<uint8_t> keys;
};

class NiColorData : public NiObject
{
public:
    KeyGroup<Colour4> keys;
};

class NiBSplineData : public NiObject
{
public:
    List<float> floatControlPoints;
    List<int16_t> compactControlPoints;
};

class NiBSplineBasisData : public NiObject
{
public:
    uint32_t controlPointCount = 0;
};

class NiTransformInterpolator : public NiInterpolator
{
public:
    QuatTransform transform;
    Link data = noLink;
};

class NiFloatInterpolator : public NiInterpolator
{
public:
    float value = 0;
    Link data = noLink;
};

class NiPoint3Interpolator : public NiInterpolator
{
public:
    Vector3 value{};
    Link data = noLink;
};

class NiBoolInterpolator : public NiInterpolator
{
public:
    bool value = false;
    Link data = noLink;
};

class NiLookAtInterpolator : public NiInterpolator
{
public:
    uint16_t flags = 0;
    Link lookAt = noLink;
    Text lookAtName;
    QuatTransform transform;
    Link translation = noLink;
    Link roll = noLink;
    Link scale = noLink;
};

class NiPathInterpolator : public NiInterpolator
{
public:
    uint16_t flags = 0;
    int32_t bankDirection = 0;
    float maxBankAngle = 0;
    float smoothing = 0;
    int16_t followAxis = 0;
    Link pathData = noLink;
    Link percentData = noLink;
};

// A component without control points has the handle 0xFFFF.
class NiBSplineCompTransformInterpolator : public NiBSplineInterpolator
{
public:
    QuatTransform transform;
    uint32_t translationHandle = 0xFFFF;
    uint32_t rotationHandle = 0xFFFF;
    uint32_t scaleHandle = 0xFFFF;
    float translationOffset = 0, translationHalfRange = 0;
    float rotationOffset = 0, rotationHalfRange = 0;
    float scaleOffset = 0, scaleHalfRange = 0;
};

class NiBSplineCompFloatInterpolator : public NiBSplineInterpolator
{
public:
    float value = 0;
    uint32_t handle = 0xFFFF;
    float offset = 0, halfRange = 0;
};

class NiBSplineCompPoint3Interpolator : public NiBSplineInterpolator
{
public:
    Vector3 value{};
    uint32_t handle = 0xFFFF;
    float offset = 0, halfRange = 0;
};

// Read only to keep block indices aligned: blending is done by the controller manager's sequences.
class NiBlendInterpolator : public NiObject
{};

Block readNiTransformData(Reader& r);
Block readNiFloatData(Reader& r);
Block readNiPosData(Reader& r);
Block readNiBoolData(Reader& r);
Block readNiVisData(Reader& r);
Block readNiColorData(Reader& r);
Block readNiBSplineData(Reader& r);
Block readNiBSplineBasisData(Reader& r);

Block readNiTransformInterpolator(Reader& r);
Block readNiFloatInterpolator(Reader& r);
Block readNiPoint3Interpolator(Reader& r);
Block readNiBoolInterpolator(Reader& r);
Block readNiLookAtInterpolator(Reader& r);
Block readNiPathInterpolator(Reader& r);
Block readNiBSplineCompTransformInterpolator(Reader& r);
Block readNiBSplineCompFloatInterpolator(Reader& r);
Block readNiBSplineCompPoint3Interpolator(Reader& r);

// valueSize: the bytes of the blended value, which is skipped.
Block readNiBlendInterpolator(Reader& r, uint32_t valueSize);
Block readNiBlendBoolInterpolator(Reader& r);
Block readNiBlendFloatInterpolator(Reader& r);
Block readNiBlendPoint3Interpolator(Reader& r);
Block readNiBlendTransformInterpolator(Reader& r);

} // namespace vrn::nif
