#pragma once
// Vertex morphing, texture-coordinate animation data and the bone level-of-detail controller.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <array>
#include <memory>

namespace vrn::nif {

class NiGeomMorpherController : public NiTimeController
{
public:
    uint16_t morpherFlags = 0;
    Link data = noLink;
    uint8_t alwaysUpdate = 0;
    List<Link> interpolators;
};

struct Morph
{
    Text frameName;
    KeyGroup<float> keys;
    float legacyWeight = 0;
    Array<Vector3> vectors;
};

class NiMorphData : public NiObject
{
public:
    uint8_t relativeTargets = 1;
    List<Morph> morphs;
};

class NiUVData : public NiObject
{
public:
    std::array<KeyGroup<float>, 4> keys;
};

// Read only to keep block indices aligned.
class NiBoneLODController : public NiTimeController
{};

Block readNiGeomMorpherController(Reader& r);
Block readNiMorphData(Reader& r);
Block readNiUVData(Reader& r);
Block readNiBoneLODController(Reader& r);

} // namespace vrn::nif
