#pragma once
// Particle effects of older files. Only their structure is kept: the geometry and its data as geometry,
// the controller's timing and the links that chain the modifiers; the rest is consumed and dropped.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiOldParticles : public NiGeometry
{};

class NiOldParticlesData : public NiGeometryData
{};

class NiParticleSystemController : public NiTimeController
{
public:
    Link particleModifier = noLink; // the first modifier of the chain
};

// The kind of modifier is given by the type name only.
class NiParticleModifier : public NiObject
{
public:
    Link nextModifier = noLink;
};

std::unique_ptr<NiObject> readNiOldParticles(Reader& r);
std::unique_ptr<NiObject> readNiOldParticlesData(Reader& r, bool rotating);
std::unique_ptr<NiObject> readNiParticlesData(Reader& r);
std::unique_ptr<NiObject> readNiRotatingParticlesData(Reader& r);
std::unique_ptr<NiObject> readNiParticleSystemController(Reader& r);

// The modifiers whose own fields are a fixed run of bytes after the common start.
std::unique_ptr<NiObject> readNiParticleModifier(Reader& r, uint32_t trailingBytes);
std::unique_ptr<NiObject> readNiParticleGrowFade(Reader& r);
std::unique_ptr<NiObject> readNiParticleColorModifier(Reader& r);
std::unique_ptr<NiObject> readNiParticleRotation(Reader& r);
std::unique_ptr<NiObject> readNiGravity(Reader& r);
std::unique_ptr<NiObject> readNiParticleBomb(Reader& r);
// shapeBytes: 16 for a sphere, 60 for a plane.
std::unique_ptr<NiObject> readNiParticleCollider(Reader& r, uint32_t shapeBytes);
std::unique_ptr<NiObject> readNiSphericalCollider(Reader& r);
std::unique_ptr<NiObject> readNiPlanarCollider(Reader& r);

} // namespace vrn::nif
