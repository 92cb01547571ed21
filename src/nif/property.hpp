#pragma once
// Render-state properties: how the meshes below them are drawn. Values are kept as stored.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiMaterialProperty : public NiProperty
{
public:
    Colour3 ambient{1, 1, 1};
    Colour3 diffuse{1, 1, 1};
    Colour3 specular{};
    Colour3 emissive{};
    float glossiness = 10;
    float alpha = 1;
};

class NiAlphaProperty : public NiProperty
{
public:
    uint16_t flags = 0;
    uint8_t threshold = 0;
};

class NiVertexColorProperty : public NiProperty
{
public:
    uint16_t flags = 0;
    uint32_t vertexMode = 0;
    uint32_t lightingMode = 1;
};

class NiZBufferProperty : public NiProperty
{
public:
    uint16_t flags = 3;
    uint32_t function = 3;
};

class NiStencilProperty : public NiProperty
{
public:
    bool enabled = false;
    uint32_t function = 0;
    uint32_t reference = 0;
    uint32_t mask = 0xFFFFFFFF;
    uint32_t failAction = 0;
    uint32_t depthFailAction = 0;
    uint32_t passAction = 0;
    uint32_t drawMode = 0;
};

// The specular, wireframe, dither and shade switches; the type name tells which one it is.
class NiFlagProperty : public NiProperty
{
public:
    uint16_t flags = 0;
};

Block readNiMaterialProperty(Reader& r);
Block readNiAlphaProperty(Reader& r);
Block readNiVertexColorProperty(Reader& r);
Block readNiZBufferProperty(Reader& r);
Block readNiStencilProperty(Reader& r);
Block readNiFlagProperty(Reader& r);

} // namespace vrn::nif
