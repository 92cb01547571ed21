#pragma once
// How meshes are textured: the texturing property's slots, the source textures they link to, and images
// carried inside the file.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <array>
#include <memory>

namespace vrn::nif {

// One texture as a property uses it. A description that is not in the file keeps these values; the source
// -1 means no texture, since 0 is a valid block index.
struct TexDesc
{
    Link source = noLink;
    uint32_t clampMode = 3;
    uint32_t filterMode = 2;
    uint32_t uvSet = 0;
    bool hasTransform = false;
    Vector2 translation{0, 0};
    Vector2 tiling{1, 1};
    float rotation = 0;
    uint32_t transformMethod = 0;
    Vector2 centre{0, 0};
};

class NiTexturingProperty : public NiProperty
{
public:
    enum SlotIndex
    {
        Base,
        Dark,
        Detail,
        Gloss,
        Glow,
        BumpMap,
        Decal0,
        Decal1,
        Decal2,
        Decal3,
        SlotCount,
    };

    struct Slot
    {
        bool present = false;
        TexDesc texture;
    };

    // Only the entries present in the file are kept, each with its place in the file's list.
    struct ShaderTexture
    {
        uint32_t index = 0;
        TexDesc texture;
        uint32_t mapId = 0;
    };

    uint16_t flags = 0;
    uint32_t applyMode = 2;
    uint32_t textureCount = 0;
    std::array<Slot, SlotCount> slots;
    float bumpLumaScale = 0;
    float bumpLumaOffset = 0;
    std::array<float, 4> bumpMatrix{};
    List<ShaderTexture> shaderTextures;
};

class NiSourceTexture : public NiObjectNET
{
public:
    bool useExternal = true;
    Text fileName;
    Link pixelData = noLink;
    uint32_t pixelLayout = 0;
    uint32_t useMipmaps = 0;
    uint32_t alphaFormat = 0;
    uint8_t isStatic = 1;
    bool directRender = false;
};

class NiPixelData : public NiObject
{
public:
    struct Mipmap
    {
        uint32_t width, height, offset;
    };

    uint32_t pixelFormat = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t bytesPerPixel = 0;
    Array<Mipmap> mipmaps;
    List<uint8_t> pixels;
};

// Reads a description into one that holds the defaults: fields absent from the file's version keep them.
// The description is written in place, where the property keeps it.
void readTexDesc(Reader& r, TexDesc& d);

Block readNiTexturingProperty(Reader& r);
Block readNiSourceTexture(Reader& r);
Block readNiPixelData(Reader& r);

} // namespace vrn::nif
