#include "art.hpp"
#include "image_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrn::sampledata {

namespace iw = vrn::imagewriter;

namespace {

struct Rgba
{
    uint8_t r, g, b, a;
};

// A soft pattern of stripes and blotches, different for every seed; alpha fades towards the edges for
// textures that use it.
Rgba patternPixel(uint32_t seed, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const float u = float(x) / float(width), v = float(y) / float(height);
    const float base = float(seed % 7) / 7.0f;
    const float wave =
        0.5f + 0.5f * std::sin(6.2831853f * (u * float(1 + seed % 3) + v * float(1 + seed % 5)));
    const float blot = 0.5f + 0.5f * std::cos(6.2831853f * (u * v * 3 + base));
    auto channel = [&](float offset) {
        return uint8_t(std::clamp(40 + 180 * (0.6f * wave + 0.4f * blot * offset), 0.0f, 255.0f));
    };
    const float du = std::min(u, 1 - u) * 2, dv = std::min(v, 1 - v) * 2;
    const uint8_t alpha = uint8_t(std::clamp(std::min(du, dv) * 4, 0.0f, 1.0f) * 255);
    return {channel(0.3f + base), channel(0.8f), channel(1.2f - base), alpha};
}

uint16_t pack565(const Rgba& c)
{
    return iw::rgb565(c.r >> 3, c.g >> 2, c.b >> 3);
}

Rgba unpack565(uint16_t v)
{
    return {uint8_t((v >> 11) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63), uint8_t((v & 31) * 255 / 31),
            255};
}

int distance(const Rgba& a, const Rgba& b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Four-colour DXT block: the brightest and darkest pixel as endpoints, each pixel the nearest of the four.
iw::Bytes colourBlock(const Rgba (&pixels)[16])
{
    auto luma = [](const Rgba& c) { return c.r * 3 + c.g * 6 + c.b; };
    Rgba hi = pixels[0], lo = pixels[0];
    for (const Rgba& p : pixels) {
        if (luma(p) > luma(hi))
            hi = p;
        if (luma(p) < luma(lo))
            lo = p;
    }
    uint16_t c0 = pack565(hi), c1 = pack565(lo);
    if (c0 < c1)
        std::swap(c0, c1);
    if (c0 == c1) // a flat block: three-colour mode would make black, so nudge the second endpoint
        c1 = c0 == 0 ? 0 : uint16_t(c0 - 1);
    const Rgba e0 = unpack565(c0), e1 = unpack565(c1);
    auto mix = [](const Rgba& a, const Rgba& b, int wa, int wb) {
        return Rgba{uint8_t((a.r * wa + b.r * wb) / 3), uint8_t((a.g * wa + b.g * wb) / 3),
                    uint8_t((a.b * wa + b.b * wb) / 3), 255};
    };
    const Rgba palette[4] = {e0, e1, mix(e0, e1, 2, 1), mix(e0, e1, 1, 2)};
    std::vector<uint8_t> indices;
    for (const Rgba& p : pixels) {
        uint8_t best = 0;
        for (uint8_t i = 1; i < 4; ++i)
            if (distance(p, palette[i]) < distance(p, palette[best]))
                best = i;
        indices.push_back(best);
    }
    return iw::dxtColourBlock(c0, c1, indices);
}

iw::Bytes alphaBlock(const Rgba (&pixels)[16])
{
    uint8_t hi = 0, lo = 255;
    for (const Rgba& p : pixels) {
        hi = std::max(hi, p.a);
        lo = std::min(lo, p.a);
    }
    if (hi == lo)
        return iw::dxt5AlphaBlock(hi, lo, std::vector<uint8_t>(16, 0));
    // Eight-value mode (a0 > a1): index 0 is a0, 1 is a1, 2..7 lie between.
    std::vector<uint8_t> indices;
    for (const Rgba& p : pixels) {
        const int step = (hi - p.a) * 7 / (hi - lo); // 0 at hi, 7 at lo
        static const uint8_t order[8] = {0, 2, 3, 4, 5, 6, 7, 1};
        indices.push_back(order[step]);
    }
    return iw::dxt5AlphaBlock(hi, lo, indices);
}

} // namespace

Bytes ddsTexture(const char (&code)[5], uint32_t width, uint32_t height, uint32_t seed)
{
    const bool alpha = std::strcmp(code, "DXT5") == 0;
    iw::Bytes data;
    uint32_t levels = 0;
    for (uint32_t w = width, h = height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        ++levels;
        for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
                Rgba pixels[16];
                for (uint32_t i = 0; i < 16; ++i) {
                    const uint32_t x = std::min(w - 1, bx * 4 + i % 4), y = std::min(h - 1, by * 4 + i / 4);
                    pixels[i] = patternPixel(seed, x, y, w, h);
                }
                if (alpha) {
                    const auto a = alphaBlock(pixels);
                    data.insert(data.end(), a.begin(), a.end());
                }
                const auto c = colourBlock(pixels);
                data.insert(data.end(), c.begin(), c.end());
            }
        }
        if (w == 1 && h == 1)
            break;
    }
    return iw::ddsCompressed(code, width, height, levels, data).bytes();
}

Bytes tgaTexture(uint16_t width, uint16_t height, uint32_t seed, bool rle)
{
    std::vector<iw::Bgra> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba p = patternPixel(seed, x, y, width, height);
            pixels.push_back({p.b, p.g, p.r, p.a});
        }
    return iw::tgaImage(width, height, pixels, 32, 0x28, rle).bytes();
}

void addTerrainTextures(ArtFiles& out)
{
    // Blend textures hold 4 tiles a row of 128 pixels, 32 tiles; details are 256 pixels square.
    for (const auto& [name, seed] : {std::pair<const char*, uint32_t>{"Grassland", 11},
                                     {"Plains", 12},
                                     {"Desert", 13},
                                     {"Hills", 14},
                                     {"Peaks", 15}}) {
        const std::string folder = std::string("Art/Terrain/Textures/") + name + "/";
        out.push_back({folder + name + "Blend.dds", ddsTexture("DXT1", 512, 1024, seed)});
        out.push_back({folder + name + "Detail.dds", ddsTexture("DXT1", 256, 256, seed + 100)});
    }
    out.push_back({"Art/Terrain/Textures/FloodPlains/FloodPlains.dds", ddsTexture("DXT5", 256, 256, 21)});
}

void addInterfaceTextures(ArtFiles& out)
{
    out.push_back({"Art/Interface/Buttons/Units/Warrior.dds", ddsTexture("DXT5", 64, 64, 31)});
    out.push_back({"Art/Interface/Buttons/Units/Scout.dds", ddsTexture("DXT5", 64, 64, 38)});
    out.push_back({"Art/Interface/Buttons/Buildings/SampleHall.dds", ddsTexture("DXT5", 64, 64, 32)});
    out.push_back({"Art/Interface/Buttons/Features/SampleForest.dds", ddsTexture("DXT5", 64, 64, 33)});
    out.push_back({"Art/Interface/Buttons/Leaders/SampleLeader.dds", ddsTexture("DXT5", 64, 64, 34)});
    out.push_back({"Art/Interface/MainMenu/Background.tga", tgaTexture(256, 128, 35, false)});
    out.push_back({"Art/Interface/Screens/Panel.tga", tgaTexture(64, 64, 36, true)});
    out.push_back({"Art/Interface/Icons/Icon.dds", ddsTexture("DXT5", 32, 32, 37)});
}

} // namespace vrn::sampledata
