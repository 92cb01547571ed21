#pragma once
// Controllers that drive one quantity each through one interpolator, and the multi-target transform
// controller. Eleven block types share one class; the type name tells which controller it is.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiSingleInterpController : public NiTimeController
{
public:
    Link interpolator = noLink;
    // Key data of older files; the look-at controller keeps its target node here.
    Link data = noLink;
    // Which colour a material or light colour controller animates.
    uint16_t targetColour = 0;
    bool shaderMap = false;
    // The texture transform controller's slot; the UV controller's own u16.
    uint32_t textureSlot = 0;
    // The transform member a texture transform controller animates.
    uint32_t operation = 0;
    Text extraDataName;
};

class NiMultiTargetTransformController : public NiTimeController
{
public:
    List<Link> extraTargets;
};

Block readNiTransformController(Reader& r);
Block readNiLightDimmerController(Reader& r);
Block readNiMaterialColorController(Reader& r);
Block readNiTextureTransformController(Reader& r);
Block readNiFloatExtraDataController(Reader& r);
Block readNiLookAtController(Reader& r);
Block readNiUVController(Reader& r);
Block readNiMultiTargetTransformController(Reader& r);

} // namespace vrn::nif
