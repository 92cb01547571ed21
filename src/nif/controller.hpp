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
    std::string extraDataName;
};

class NiMultiTargetTransformController : public NiTimeController
{
public:
    std::vector<Link> extraTargets;
};

std::unique_ptr<NiObject> readNiTransformController(Reader& r);
std::unique_ptr<NiObject> readNiLightDimmerController(Reader& r);
std::unique_ptr<NiObject> readNiMaterialColorController(Reader& r);
std::unique_ptr<NiObject> readNiTextureTransformController(Reader& r);
std::unique_ptr<NiObject> readNiFloatExtraDataController(Reader& r);
std::unique_ptr<NiObject> readNiLookAtController(Reader& r);
std::unique_ptr<NiObject> readNiUVController(Reader& r);
std::unique_ptr<NiObject> readNiMultiTargetTransformController(Reader& r);

} // namespace vrn::nif
