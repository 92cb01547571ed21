#pragma once
// Particle systems: the geometry node, its data, and the modifiers, emitters, colliders and controllers
// that drive it.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiParticleSystem : public NiGeometry
{
public:
    bool worldSpace = true;
    List<Link> modifiers;
};

// The vertex count is the particle capacity.
class NiPSysData : public NiGeometryData
{
public:
    List<float> radii;
    uint16_t activeCount = 0;
    List<float> sizes;
    Array<Quaternion> rotations;
    List<float> rotationAngles;
    Array<Vector3> rotationAxes;
    List<float> rotationSpeeds;
};

// What every modifier starts with: its name, its place in the update order, the system it acts on and
// whether it is on. The position modifier is this alone.
class NiPSysModifier : public NiObject
{
public:
    Text name;
    uint32_t order = 0;
    Link target = noLink;
    bool active = true;
};

class NiPSysAgeDeathModifier : public NiPSysModifier
{
public:
    bool spawnOnDeath = false;
    Link spawnModifier = noLink;
};

class NiPSysBoundUpdateModifier : public NiPSysModifier
{
public:
    uint16_t updateSkip = 0;
};

class NiPSysSpawnModifier : public NiPSysModifier
{
public:
    uint16_t generations = 0;
    float percentage = 0;
    uint16_t minCount = 0;
    uint16_t maxCount = 0;
    float speedVariation = 0;
    float directionVariation = 0;
    float lifeSpan = 0;
    float lifeSpanVariation = 0;
};

class NiPSysGrowFadeModifier : public NiPSysModifier
{
public:
    float growTime = 0;
    uint16_t growGeneration = 0;
    float fadeTime = 0;
    uint16_t fadeGeneration = 0;
};

class NiPSysColorModifier : public NiPSysModifier
{
public:
    Link colorData = noLink;
};

class NiPSysColliderManager : public NiPSysModifier
{
public:
    Link collider = noLink; // the first collider of the chain
};

class NiPSysGravityModifier : public NiPSysModifier
{
public:
    Link gravityObject = noLink;
    Vector3 axis{};
    float decay = 0;
    float strength = 0;
    uint32_t forceType = 0; // 0 planar, 1 spherical
    float turbulence = 0;
    float turbulenceScale = 0;
};

class NiPSysDragModifier : public NiPSysModifier
{
public:
    Link dragObject = noLink;
    Vector3 axis{};
    float percentage = 0;
    float range = 0;
    float rangeFalloff = 0;
};

class NiPSysMeshUpdateModifier : public NiPSysModifier
{
public:
    List<Link> meshes;
};

// Files before 20.0.0.2 store only the speed, the random axis and the axis; the rest stay zero there.
class NiPSysRotationModifier : public NiPSysModifier
{
public:
    float speed = 0;
    float speedVariation = 0;
    float angle = 0;
    float angleVariation = 0;
    bool randomSign = false;
    bool randomAxis = false;
    Vector3 axis{};
};

// The radius variation is stored from 10.4.0.1 on and zero before.
class NiPSysEmitter : public NiPSysModifier
{
public:
    float speed = 0;
    float speedVariation = 0;
    float declination = 0;
    float declinationVariation = 0;
    float planarAngle = 0;
    float planarAngleVariation = 0;
    Colour4 initialColour{};
    float initialRadius = 0;
    float radiusVariation = 0;
    float lifeSpan = 0;
    float lifeSpanVariation = 0;
};

// Emitters whose particles start inside a shape placed at a node (from 10.1.0.0; none before).
class NiPSysVolumeEmitter : public NiPSysEmitter
{
public:
    Link emitterObject = noLink;
};

class NiPSysBoxEmitter : public NiPSysVolumeEmitter
{
public:
    float width = 0;
    float height = 0;
    float depth = 0;
};

class NiPSysSphereEmitter : public NiPSysVolumeEmitter
{
public:
    float radius = 0;
};

class NiPSysCylinderEmitter : public NiPSysVolumeEmitter
{
public:
    float radius = 0;
    float height = 0;
};

class NiPSysMeshEmitter : public NiPSysEmitter
{
public:
    List<Link> meshes;
    uint32_t initialVelocityType = 0;
    uint32_t emissionType = 0;
    Vector3 emissionAxis{};
};

class NiPSysPlanarCollider : public NiObject
{
public:
    float bounce = 0;
    bool spawnOnCollide = false;
    bool dieOnCollide = false;
    Link spawnModifier = noLink;
    Link parent = noLink;
    Link nextCollider = noLink;
    Link colliderObject = noLink;
    float width = 0;
    float height = 0;
    Vector3 xAxis{};
    Vector3 yAxis{};
};

// The update and reset-on-loop controllers: timing alone.
class NiPSysUpdateCtlr : public NiTimeController
{};

// A controller of one value of an emitter or modifier, which it names.
class NiPSysModifierCtlr : public NiTimeController
{
public:
    Link interpolator = noLink; // from 10.1.0.104
    Text modifierName;
    Link data = noLink; // key data, up to 10.1.0.103
};

// The birth rate comes from the interpolator (or the key data of older files), whether it emits at all
// from the visibility interpolator.
class NiPSysEmitterCtlr : public NiPSysModifierCtlr
{
public:
    Link visibility = noLink; // from 10.1.0.104
};

// The emitter controller's keys in files up to 10.1.0.103.
class NiPSysEmitterCtlrData : public NiObject
{
public:
    struct ActiveKey
    {
        float time = 0;
        bool active = false;
    };

    KeyGroup<float> birthRateKeys;
    List<ActiveKey> activeKeys;
};

Block readNiParticleSystem(Reader& r);
Block readNiPSysData(Reader& r);
Block readNiMeshPSysData(Reader& r);

Block readNiPSysPositionModifier(Reader& r);
Block readNiPSysAgeDeathModifier(Reader& r);
Block readNiPSysBoundUpdateModifier(Reader& r);
Block readNiPSysSpawnModifier(Reader& r);
Block readNiPSysGrowFadeModifier(Reader& r);
Block readNiPSysColorModifier(Reader& r);
Block readNiPSysColliderManager(Reader& r);
Block readNiPSysGravityModifier(Reader& r);
Block readNiPSysDragModifier(Reader& r);
Block readNiPSysMeshUpdateModifier(Reader& r);
Block readNiPSysRotationModifier(Reader& r);
Block readNiPSysPlanarCollider(Reader& r);
Block readNiPSysBoxEmitter(Reader& r);
Block readNiPSysSphereEmitter(Reader& r);
Block readNiPSysCylinderEmitter(Reader& r);
Block readNiPSysMeshEmitter(Reader& r);
// Also the reset-on-loop controller.
Block readNiPSysUpdateCtlr(Reader& r);
Block readNiPSysEmitterCtlr(Reader& r);
// The controllers of one emitter or modifier value.
Block readNiPSysModifierCtlr(Reader& r);
Block readNiPSysEmitterCtlrData(Reader& r);

} // namespace vrn::nif
