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

Block readNiOldParticles(Reader& r);
Block readNiOldParticlesData(Reader& r, bool rotating);
Block readNiParticlesData(Reader& r);
Block readNiRotatingParticlesData(Reader& r);
Block readNiParticleSystemController(Reader& r);

// The modifiers whose own fields are a fixed run of bytes after the common start.
Block readNiParticleModifier(Reader& r, uint32_t trailingBytes);
Block readNiParticleGrowFade(Reader& r);
Block readNiParticleColorModifier(Reader& r);
Block readNiParticleRotation(Reader& r);
Block readNiGravity(Reader& r);
Block readNiParticleBomb(Reader& r);
// shapeBytes: 16 for a sphere, 60 for a plane.
Block readNiParticleCollider(Reader& r, uint32_t shapeBytes);
Block readNiSphericalCollider(Reader& r);
Block readNiPlanarCollider(Reader& r);

} // namespace vrn::nif
