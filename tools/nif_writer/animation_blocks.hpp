/*
 * Describes animation blocks as plain structs and declares the functions that turn them into
 * bytes. A caller fills a struct, passes it with the writer that holds the target version, and
 * gets back the finished block body. Defaults give a neutral block: identity transforms, links of
 * -1 and empty lists. Fields outside their version range are ignored rather than rejected, so one
 * filled struct can be written at several versions. Optional counts replace the stored number
 * without changing the entries written.
 */
#pragma once
// Key data, interpolators, controllers, sequences, morphing and UV animation blocks as the format lays
// them out at each version.
#include "blocks.hpp"

#include <array>
#include <optional>

namespace vrn::nifwriter {

struct QuatTransform
{
    Vec3 translation{0, 0, 0};
    // Col4 is used as a plain array of four floats. The default is the identity rotation, with w
    // first.
    Col4 rotation{1, 0, 0, 0}; // w, x, y, z
    float scale = 1;
};

// Rotation keys have their own type because they carry no forward and backward tangents. The last
// three members are written for rotation type 3 only.
struct QuatKey
{
    float time = 0;
    Col4 value{1, 0, 0, 0};
    float tension = 0, bias = 0, continuity = 0;
};

// One type covers the whole list and decides which key members are written. It is not stored when
// the list is empty.
template <class T> struct KeyList
{
    uint32_t type = 1;
    std::vector<Key<T>> keys;
};

// rotationType picks between the two rotation forms: with 4 the quaternion keys are ignored, with
// any other value the axis groups are.
struct TransformData
{
    uint32_t rotationType = 1;
    std::vector<QuatKey> rotations;             // any type but 4
    std::array<KeyList<float>, 3> xyzRotations; // type 4
    std::optional<uint32_t> rotationCount;      // stored count; default: the keys written
    KeyList<Vec3> translations;
    KeyList<float> scales;
};

Bytes transformData(const NifWriter& w, const TransformData& v);
Bytes floatData(const NifWriter& w, const KeyList<float>& keys);
Bytes posData(const NifWriter& w, const KeyList<Vec3>& keys);
Bytes boolData(const NifWriter& w, const KeyList<uint8_t>& keys);
// Pass count to store a number other than keys.size(); the pairs written stay the same.
Bytes visData(const NifWriter& w, const std::vector<std::pair<float, uint8_t>>& keys,
              std::optional<uint32_t> count = {});
Bytes colorData(const NifWriter& w, const KeyList<Col4>& keys);
Bytes bsplineData(const NifWriter& w, const std::vector<float>& floats, const std::vector<int16_t>& compact);
Bytes bsplineBasisData(const NifWriter& w, uint32_t controlPoints);

// Appends to an Out already in use, unlike the functions around it, which return a complete block.
void quatTransform(Out& o, const QuatTransform& v);

Bytes transformInterpolator(const NifWriter& w, const QuatTransform& t, int32_t data);
Bytes floatInterpolator(const NifWriter& w, float value, int32_t data);
Bytes point3Interpolator(const NifWriter& w, Vec3 value, int32_t data);
Bytes boolInterpolator(const NifWriter& w, bool value, int32_t data);

// The look-at target is stored both as a link and as a name; nothing checks that they refer to the
// same object.
struct LookAtInterpolator
{
    uint16_t flags = 0;
    int32_t lookAt = -1;
    std::string lookAtName;
    QuatTransform transform;
    int32_t translation = -1, roll = -1, scale = -1;
};
Bytes lookAtInterpolator(const NifWriter& w, const LookAtInterpolator& v);

struct PathInterpolator
{
    uint16_t flags = 0;
    int32_t bankDirection = 0;
    float maxBankAngle = 0, smoothing = 0;
    int16_t followAxis = 0;
    int32_t pathData = -1, percentData = -1;
};
Bytes pathInterpolator(const NifWriter& w, const PathInterpolator& v);

// Shared by the compressed spline interpolators, which write these four members first.
struct BSplineInterpolator
{
    float start = 0, stop = 0;
    int32_t splineData = -1, basisData = -1;
};

struct BSplineCompTransform : BSplineInterpolator
{
    QuatTransform transform;
    // Stored as 32 bits, so the default goes out as 0x0000FFFF, not as all ones.
    uint32_t translationHandle = 0xFFFF, rotationHandle = 0xFFFF, scaleHandle = 0xFFFF;
    // Offset and half range of translation, rotation and scale.
    std::array<float, 6> ranges{0, 0, 0, 0, 0, 0};
};
Bytes bsplineCompTransformInterpolator(const NifWriter& w, const BSplineCompTransform& v);

// Serves both the float and the point interpolator; the function called decides how much of value
// is stored.
struct BSplineCompValue : BSplineInterpolator
{
    Vec3 value{0, 0, 0}; // a float interpolator writes only x
    uint32_t handle = 0xFFFF;
    float offset = 0, halfRange = 0;
};
Bytes bsplineCompFloatInterpolator(const NifWriter& w, const BSplineCompValue& v);
Bytes bsplineCompPoint3Interpolator(const NifWriter& w, const BSplineCompValue& v);

// Manager-controlled when bit 0 of the flags is set; valueSize bytes of blended value follow.
Bytes blendInterpolator(const NifWriter& w, uint8_t flags, uint32_t valueSize);

// One struct for several controllers, each of which writes a subset. Setting a field that the
// chosen function does not use has no effect on the output.
struct InterpController : TimeController
{
    int32_t interpolator = -1; // from 10.1.0.104
    int32_t data = -1;         // up to 10.1.0.103; the look-at target; the UV data
    uint16_t targetColour = 0; // from 10.1.0.0
    bool shaderMap = false;
    // textureTransformController writes all 32 bits, uvController just the low 16.
    uint32_t textureSlot = 0;
    uint32_t operation = 0;
    std::string extraDataName; // from 10.2.0.0
    uint8_t oldExtraCount = 0; // up to 10.1.0.0
};

// The transform, keyframe, alpha and visibility controllers.
Bytes transformController(const NifWriter& w, const InterpController& v);
Bytes lightDimmerController(const NifWriter& w, const InterpController& v);
// Also the light colour controller.
Bytes materialColorController(const NifWriter& w, const InterpController& v);
Bytes textureTransformController(const NifWriter& w, const InterpController& v);
Bytes floatExtraDataController(const NifWriter& w, const InterpController& v);
Bytes lookAtController(const NifWriter& w, const InterpController& v);
Bytes uvController(const NifWriter& w, const InterpController& v);
Bytes multiTargetTransformController(const NifWriter& w, const TimeController& t,
                                     const std::vector<int32_t>& targets);

struct ControlledBlock
{
    std::string targetName; // up to 10.1.0.103
    int32_t interpolator = -1;
    int32_t controller = -1;
    uint8_t priority = 0; // from 10.1.0.106 in files with a user version
    // This link and the five values below are stored from 10.2.0.0.
    int32_t stringPalette = -1;
    uint32_t nodeName = 0xFFFFFFFF, propertyType = 0xFFFFFFFF, controllerType = 0xFFFFFFFF,
             controllerId = 0xFFFFFFFF, interpolatorId = 0xFFFFFFFF;
};

struct ControllerSequence
{
    std::string name;
    std::vector<ControlledBlock> blocks;
    // Stored count when it should differ from blocks.size().
    std::optional<uint32_t> blockCount;
    float weight = 1;
    int32_t textKeys = -1;
    uint32_t cycleType = 0;
    float frequency = 1;
    float start = 0, stop = 0;
    int32_t manager = -1;
    std::string accumRootName;
    // From 10.1.0.113.
    int32_t stringPalette = -1;
};

Bytes controllerSequence(const NifWriter& w, const ControllerSequence& v);
Bytes controllerManager(const NifWriter& w, const TimeController& t, bool cumulative,
                        const std::vector<int32_t>& sequences, int32_t objectPalette);
Bytes defaultAVObjectPalette(const NifWriter& w, int32_t scene,
                             const std::vector<std::pair<std::string, int32_t>>& objects,
                             std::optional<uint32_t> count = {});

struct GeomMorpherController : TimeController
{
    uint16_t morpherFlags = 0; // from 10.0.1.2
    // Stored at every version, unlike the data link of InterpController.
    int32_t data = -1;
    uint8_t alwaysUpdate = 0;
    std::vector<int32_t> interpolators; // from 10.1.0.106
};
Bytes geomMorpherController(const NifWriter& w, const GeomMorpherController& v);

// The vertex count is stored once for all morphs, so their vectors lists should each have that
// length.
struct MorphData
{
    struct Morph
    {
        std::string frameName;  // from 10.1.0.106
        KeyList<float> keys;    // up to 10.1.0.0
        float legacyWeight = 0; // from 10.1.0.104
        std::vector<Vec3> vectors;
    };
    uint32_t vertexCount = 0;
    uint8_t relativeTargets = 1;
    std::vector<Morph> morphs;
    // Replaces the stored number of morphs; the morphs written are still those listed.
    std::optional<uint32_t> morphCount;
};
Bytes morphData(const NifWriter& w, const MorphData& v);
Bytes uvData(const NifWriter& w, const std::array<KeyList<float>, 4>& groups);

// Two lists of groups and one flat list. Group and entry counts are taken from the vectors, so
// they cannot be made to disagree with the contents.
struct BoneLod
{
    std::vector<std::vector<uint32_t>> nodeGroups;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> shapeGroups;
    std::vector<uint32_t> shapeGroups2;
};
Bytes boneLodController(const NifWriter& w, const TimeController& t, const BoneLod& v);

} // namespace vrn::nifwriter
