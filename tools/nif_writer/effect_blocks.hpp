/*
 * Declares plain value structs and the functions that turn them into block bodies for a given
 * writer version. Structs derive from the record they extend, so a derived value can go straight
 * to the helper that writes its base part. A field that the chosen version lacks is left out
 * silently, so one value can be written at many versions. Link members hold block indices, with -1
 * for no link. Optional counts replace a stored number without changing the data after it, which
 * allows blocks whose count and content disagree.
 */
#pragma once
// Lights, cameras, texture effects, collision data, palettes and both particle-system families as the
// format lays them out at each version.
#include "blocks.hpp"

#include <array>
#include <optional>

namespace vrn::nifwriter {

// Serves two builders: pointLight writes the three attenuation factors and ignores the last two
// members, while spotLight writes all five.
struct PointLight : Light
{
    float constant = 1, linear = 0, quadratic = 0;
    float cutoff = 0, exponent = 0; // spot lights
};

// Ambient and directional lights: the light record only.
Bytes ambientLight(const NifWriter& w, const Light& v);
Bytes pointLight(const NifWriter& w, const PointLight& v);
Bytes spotLight(const NifWriter& w, const PointLight& v);

struct TextureEffect : Light // the light fields after the dynamic effect record are not written
{
    Mat3 projection = identity;
    Vec3 projectionTranslation{0, 0, 0};
    uint32_t filtering = 2, clamping = 3, textureType = 0, coordinateGeneration = 0;
    int32_t source = -1;
    uint8_t enablePlane = 0;
    Vec3 planeNormal{0, 0, 1};
    float planeConstant = 0;
};
Bytes textureEffect(const NifWriter& w, const TextureEffect& v);

// The viewport and the LOD adjustment are constants inside camera(), so they cannot be set from
// here.
struct Camera : AVObject
{
    float left = -0.5f, right = 0.5f, top = 0.5f, bottom = -0.5f, nearPlane = 1, farPlane = 1000;
    bool orthographic = false; // from 10.1.0.0
    int32_t scene = -1;
    std::vector<int32_t> screenPolygons, screenTextures;
};
Bytes camera(const NifWriter& w, const Camera& v);

// A flag byte; a volume follows when the flag is 1.
Bytes collisionData(const NifWriter& w, uint8_t flag, const std::optional<BoundingVolume>& volume);
// entries decides how many colours are written, and storedCount only the number in front of them:
// palette(w, 4, 9) announces nine and writes four.
Bytes palette(const NifWriter& w, uint32_t entries, std::optional<uint32_t> storedCount = {});

// Older particle systems.
struct OldParticlesData : GeometryData
{
    // These are switches and not data. Each one that applies at the version makes oldParticlesData
    // reserve an array sized by vertexCount.
    bool radii = false, sizes = false, rotations = false, angles = false, axes = false;
    bool oldRotations = false; // rotating data up to 4.2.2.0
};
// rotating has to be true for oldRotations to count. It changes nothing above 4.2.2.0.
Bytes oldParticlesData(const NifWriter& w, const OldParticlesData& v, bool rotating);
Bytes particleSystemController(const NifWriter& w, const TimeController& t, uint16_t particles,
                               int32_t firstModifier, std::optional<uint16_t> storedCount = {});

// The enumerator selects both the block name in typeName and the body length in particleModifier,
// so the same value should be passed to both.
enum class OldModifier
{
    GrowFade,
    Colour,
    Rotation,
    Gravity,
    Bomb,
    SphericalCollider,
    PlanarCollider,
};
Bytes particleModifier(const NifWriter& w, OldModifier kind, int32_t next, int32_t controller = -1);
const char* typeName(OldModifier kind);

// Particle systems.
Bytes particleSystem(const NifWriter& w, const Geometry& g, bool worldSpace,
                     const std::vector<int32_t>& modifiers);

// An empty vector means that the array is absent. One with content should hold vertexCount
// entries, because its length is not stored.
struct PSysData : GeometryData
{
    std::vector<float> radii; // from 10.1.0.0
    // Written as it stands and not derived from vertexCount, so it stays 0 unless the caller sets
    // it.
    uint16_t activeCount = 0;
    std::vector<float> sizes;
    std::vector<Col4> rotations;
    std::vector<float> rotationAngles;       // from 20.0.0.4
    std::vector<Vec3> rotationAxes;          // from 20.0.0.4
    std::vector<float> rotationSpeeds;       // from 20.0.0.2
    // Scales only the block of fixed-size particle records. Setting it to a number other than the
    // vertex count makes that block longer or shorter than the vertex count implies.
    std::optional<uint32_t> particleRecords; // default: the vertex count
};
Bytes psysData(const NifWriter& w, const PSysData& v);
// generations is stored with its own count, unlike the vectors in PSysData, and only from
// 10.2.0.0.
Bytes meshPSysData(const NifWriter& w, const PSysData& v, const std::vector<uint32_t>& generations);

struct Modifier
{
    std::string name;
    uint32_t order = 0;
    int32_t target = -1;
    bool active = true;
};

// Deriving from Modifier lets emitter() pass the same object to modifier() for the head.
struct Emitter : Modifier
{
    float speed = 0, speedVariation = 0, declination = 0, declinationVariation = 0, planarAngle = 0,
          planarAngleVariation = 0;
    Col4 colour{1, 1, 1, 1};
    float radius = 1, radiusVariation = 0; // the variation from 10.4.0.1
    float lifeSpan = 1, lifeSpanVariation = 0;
};

// Refers to its modifier by name and not by link, so modifierName should equal the name of the
// Modifier it drives. The name is written at each version.
struct PSysController : TimeController
{
    int32_t interpolator = -1; // from 10.1.0.104
    std::string modifierName;
};

Bytes psysPositionModifier(const NifWriter& w, const Modifier& m);
Bytes psysAgeDeathModifier(const NifWriter& w, const Modifier& m, bool spawnOnDeath, int32_t spawnModifier);
Bytes psysBoundUpdateModifier(const NifWriter& w, const Modifier& m, uint16_t updateSkip);

// The members are in file order, with 16-bit counts among the floats. Reordering them here does
// not change the output, which psysSpawnModifier fixes.
struct Spawn
{
    uint16_t generations = 0;
    float percentage = 0;
    uint16_t minCount = 0, maxCount = 0;
    float speedVariation = 0, directionVariation = 0, lifeSpan = 0, lifeSpanVariation = 0;
};
Bytes psysSpawnModifier(const NifWriter& w, const Modifier& m, const Spawn& s);
Bytes psysGrowFadeModifier(const NifWriter& w, const Modifier& m, float grow, uint16_t growGeneration,
                           float fade, uint16_t fadeGeneration);
// Also the collider manager, whose link is its first collider.
Bytes psysColorModifier(const NifWriter& w, const Modifier& m, int32_t link);

struct Gravity
{
    int32_t object = -1;
    Vec3 axis{0, 0, -1};
    float decay = 0, strength = 1;
    uint32_t forceType = 0;
    float turbulence = 0, turbulenceScale = 1;
};
Bytes psysGravityModifier(const NifWriter& w, const Modifier& m, const Gravity& g);
Bytes psysDragModifier(const NifWriter& w, const Modifier& m, int32_t object, Vec3 axis, float percentage,
                       float range, float falloff);
Bytes psysMeshUpdateModifier(const NifWriter& w, const Modifier& m, const std::vector<int32_t>& meshes);

struct Rotation
{
    float speed = 0, speedVariation = 0, angle = 0, angleVariation = 0; // the last three from 20.0.0.2
    bool randomSign = false;                                            // from 20.0.0.2
    bool randomAxis = false;
    Vec3 axis{0, 0, 1};
};
Bytes psysRotationModifier(const NifWriter& w, const Modifier& m, const Rotation& r);

// Colliders form a list through the third link. The manager block, written with psysColorModifier,
// points to the first of them.
struct PlanarCollider
{
    float bounce = 1;
    bool spawnOnCollide = false, dieOnCollide = false;
    std::array<int32_t, 4> links{-1, -1, -1, -1}; // spawn modifier, parent, next collider, collider object
    float width = 1, height = 1;
    Vec3 xAxis{1, 0, 0}, yAxis{0, 1, 0};
};
Bytes psysPlanarCollider(const NifWriter& w, const PlanarCollider& c);

// The object link of the three shape emitters is written from 10.1.0.0. Below that only the
// emitter record and the sizes remain.
Bytes psysBoxEmitter(const NifWriter& w, const Emitter& e, int32_t object, Vec3 size);
Bytes psysSphereEmitter(const NifWriter& w, const Emitter& e, int32_t object, float radius);
Bytes psysCylinderEmitter(const NifWriter& w, const Emitter& e, int32_t object, float radius, float height);
Bytes psysMeshEmitter(const NifWriter& w, const Emitter& e, const std::vector<int32_t>& meshes,
                      uint32_t velocityType, uint32_t emissionType, Vec3 axis);

// Also the reset-on-loop controller.
Bytes psysUpdateController(const NifWriter& w, const TimeController& t);
// link: the data up to 10.1.0.103, the visibility interpolator from 10.1.0.104.
Bytes psysEmitterController(const NifWriter& w, const PSysController& c, int32_t link);
// data: written up to 10.1.0.103 only.
Bytes psysModifierController(const NifWriter& w, const PSysController& c, int32_t data);
// Both key lists go into one block, the float keys first. visibilityCount defaults to the number
// of pairs.
Bytes psysEmitterControllerData(const NifWriter& w, uint32_t keyType, const std::vector<Key<float>>& keys,
                                const std::vector<std::pair<float, uint8_t>>& visibility,
                                std::optional<uint32_t> visibilityCount = {});

} // namespace vrn::nifwriter
