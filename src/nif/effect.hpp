#pragma once
// Lights, cameras and projected textures placed in a model, and the blocks of collision volumes and
// colour palettes, which are read only to keep the blocks after them in place.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiTextureEffect : public NiDynamicEffect
{
public:
    Matrix3 modelProjectionMatrix;
    Vector3 modelProjectionTranslation{};
    uint32_t textureFiltering = 0;
    uint32_t textureClamping = 0;
    uint32_t textureType = 0;
    uint32_t coordinateGenerationType = 0;
    Link sourceTexture = noLink;
    uint8_t enablePlane = 0;
    Vector3 planeNormal{};
    float planeConstant = 0;
};

class NiCamera : public NiAVObject
{
public:
    float frustumLeft = 0, frustumRight = 0, frustumTop = 0, frustumBottom = 0;
    float frustumNear = 0, frustumFar = 0;
    bool useOrthographic = false;
    Link scene = noLink;
};

// Ambient and directional lights: the light record only. The type name tells them apart.
Block readNiAmbientLight(Reader& r);
Block readNiPointLight(Reader& r);
Block readNiSpotLight(Reader& r);
Block readNiTextureEffect(Reader& r);
Block readNiCamera(Reader& r);
Block readNiCollisionData(Reader& r);
Block readNiPalette(Reader& r);

} // namespace vrn::nif
