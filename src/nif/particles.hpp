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
    std::vector<Link> modifiers;
};

// The vertex count is the particle capacity.
class NiPSysData : public NiGeometryData
{
public:
    std::vector<float> radii;
    uint16_t activeCount = 0;
    std::vector<float> sizes;
    Array<Quaternion> rotations;
    std::vector<float> rotationAngles;
    Array<Vector3> rotationAxes;
    std::vector<float> rotationSpeeds;
};

// Values in file order: f32, u16 and u32 as numbers, bools as 1 or 0; links, and link lists one by one.
class NiPSysObject : public NiObject
{
public:
    std::string name;
    std::vector<float> numbers;
    std::vector<Link> links;
    Link nextController = noLink;
    uint16_t flags = 0;
    float frequency = 1;
    float phase = 0;
    float startTime = 0;
    float stopTime = 0;
};

std::unique_ptr<NiObject> readNiParticleSystem(Reader& r);
std::unique_ptr<NiObject> readNiPSysData(Reader& r);
std::unique_ptr<NiObject> readNiMeshPSysData(Reader& r);

std::unique_ptr<NiObject> readNiPSysPositionModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysAgeDeathModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysBoundUpdateModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysSpawnModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysGrowFadeModifier(Reader& r);
// Also the collider manager: a modifier and one link.
std::unique_ptr<NiObject> readNiPSysColorModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysGravityModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysDragModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysMeshUpdateModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysRotationModifier(Reader& r);
std::unique_ptr<NiObject> readNiPSysPlanarCollider(Reader& r);
std::unique_ptr<NiObject> readNiPSysBoxEmitter(Reader& r);
std::unique_ptr<NiObject> readNiPSysSphereEmitter(Reader& r);
std::unique_ptr<NiObject> readNiPSysCylinderEmitter(Reader& r);
std::unique_ptr<NiObject> readNiPSysMeshEmitter(Reader& r);
// Also the reset-on-loop controller.
std::unique_ptr<NiObject> readNiPSysUpdateCtlr(Reader& r);
std::unique_ptr<NiObject> readNiPSysEmitterCtlr(Reader& r);
// The controllers of one emitter or modifier value.
std::unique_ptr<NiObject> readNiPSysModifierCtlr(Reader& r);
std::unique_ptr<NiObject> readNiPSysEmitterCtlrData(Reader& r);

} // namespace vrn::nif
