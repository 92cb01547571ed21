#pragma once
// Particle systems: the geometry node and its data as named fields, and every modifier, emitter, collider
// and controller as one generic object whose numbers and links the particle runtime reads by position.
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

// Values in file order: f32, u16 and u32 as numbers, bools as 1 or 0; links, and link lists one by one.
class NiPSysObject : public NiObject
{
public:
    Text name;
    List<float> numbers;
    List<Link> links;
    Link nextController = noLink;
    uint16_t flags = 0;
    float frequency = 1;
    float phase = 0;
    float startTime = 0;
    float stopTime = 0;
};

Block readNiParticleSystem(Reader& r);
Block readNiPSysData(Reader& r);
Block readNiMeshPSysData(Reader& r);

Block readNiPSysPositionModifier(Reader& r);
Block readNiPSysAgeDeathModifier(Reader& r);
Block readNiPSysBoundUpdateModifier(Reader& r);
Block readNiPSysSpawnModifier(Reader& r);
Block readNiPSysGrowFadeModifier(Reader& r);
// Also the collider manager: a modifier and one link.
Block readNiPSysColorModifier(Reader& r);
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
