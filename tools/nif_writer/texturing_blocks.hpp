#pragma once
// Texturing, extra data and string palette blocks as the format lays them out at each version.
#include "blocks.hpp"

#include <array>
#include <optional>

namespace vrn::nifwriter {

struct TexDesc
{
    struct Transform
    {
        Vec2 translation{0, 0};
        Vec2 tiling{1, 1};
        float rotation = 0;
        uint32_t method = 0;
        Vec2 centre{0, 0};
    };

    int32_t source = -1;
    uint32_t clampMode = 3, filterMode = 2, uvSet = 0;
    std::optional<Transform> transform; // stored from 10.1.0.0
};

struct TexturingProperty : ObjectNet
{
    uint16_t flags = 0; // up to 10.0.1.2
    uint32_t applyMode = 2;
    // Default: one past the last present slot, and never below 7 (bump map and first decal flags written).
    std::optional<uint32_t> textureCount;
    std::array<std::optional<TexDesc>, 10> slots; // base, dark, detail, gloss, glow, bump, decal 0-3
    float lumaScale = 0, lumaOffset = 0;
    std::array<float, 4> bumpMatrix{0, 0, 0, 0};
    struct Shader
    {
        TexDesc texture;
        uint32_t mapId = 0;
    };
    std::vector<std::optional<Shader>> shaderTextures; // from 10.0.1.0
    std::optional<uint32_t> shaderCount;
};

struct SourceTexture : ObjectNet
{
    bool external = true;
    std::string fileName;
    int32_t pixelData = -1; // internal textures
    uint32_t pixelLayout = 5, useMipmaps = 2, alphaFormat = 3;
    uint8_t isStatic = 1;
    bool directRender = true; // from 10.1.0.103
};

struct PixelData
{
    struct Mip
    {
        uint32_t width = 0, height = 0, offset = 0;
    };
    uint32_t pixelFormat = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0; // up to 10.4.0.1
    uint32_t bitsPerPixel = 32;
    uint32_t bytesPerPixel = 4;
    std::vector<Mip> mipmaps;
    std::optional<uint32_t> mipCount;
    Bytes pixels;                       // all faces, one after another
    uint32_t faces = 1;                 // stored from 10.4.0.2
    std::optional<uint32_t> pixelCount; // default: the pixel bytes of one face
};

void texDesc(Out& o, const TexDesc& v);
Bytes texturingProperty(const NifWriter& w, const TexturingProperty& v);
Bytes sourceTexture(const NifWriter& w, const SourceTexture& v);
Bytes pixelData(const NifWriter& w, const PixelData& v);

Bytes stringExtraData(const NifWriter& w, const ExtraData& e, const std::string& value);
Bytes stringsExtraData(const NifWriter& w, const ExtraData& e, const std::vector<std::string>& values);
Bytes integerExtraData(const NifWriter& w, const ExtraData& e, uint32_t value);
Bytes booleanExtraData(const NifWriter& w, const ExtraData& e, uint8_t value);
Bytes floatExtraData(const NifWriter& w, const ExtraData& e, float value);
Bytes floatsExtraData(const NifWriter& w, const ExtraData& e, const std::vector<float>& values);
Bytes colorExtraData(const NifWriter& w, const ExtraData& e, const Col4& value);
Bytes textKeyExtraData(const NifWriter& w, const ExtraData& e,
                       const std::vector<std::pair<float, std::string>>& keys,
                       std::optional<uint32_t> count = {});
Bytes binaryExtraData(const NifWriter& w, const ExtraData& e, const Bytes& data,
                      std::optional<uint32_t> size = {});
// Names joined with NULs, as sequences address them; the stored length defaults to the text's.
Bytes stringPalette(const NifWriter& w, const std::string& palette, std::optional<uint32_t> length = {});

// A palette of names, each followed by a NUL; offsets[i] is where names[i] starts.
struct Palette
{
    std::string text;
    std::vector<uint32_t> offsets;
};
Palette makePalette(const std::vector<std::string>& names);

} // namespace vrn::nifwriter
