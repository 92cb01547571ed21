/*
 * Paints the sample textures from formulas and packs them as DDS files with mip levels or as TGA
 * images. Pixels come from a seeded pattern, a caller's paint function or tiling noise; for DDS
 * they are cut into 4 x 4 blocks, which colourBlock() and, for DXT5, alphaBlock() compress. Mip
 * levels are made in two ways: the pattern and paint functions are evaluated again at each size,
 * while ready pixel arrays are averaged down. The add functions append a path with its bytes to
 * the caller's list, and no random state is kept, so the pattern and noise depend on their seeds
 * alone.
 */
#include "art.hpp"
#include "image_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

namespace vrn::sampledata {

namespace iw = vrn::imagewriter;

namespace {

// Built with braces throughout, so the field order matters. The TGA functions fill iw::Bgra the
// other way round.
struct Rgba
{
    uint8_t r, g, b, a;
};

// A soft pattern of stripes and blotches, different for every seed; alpha fades towards the edges for
// textures that use it.
Rgba patternPixel(uint32_t seed, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const float u = float(x) / float(width), v = float(y) / float(height);
    // The seed acts only through its remainders by 7, 3 and 5, so the picture repeats every 105
    // seeds. Seed 32 gives a base of 4/7 and stripes that run three times across and three times
    // down.
    const float base = float(seed % 7) / 7.0f;
    const float wave =
        0.5f + 0.5f * std::sin(6.2831853f * (u * float(1 + seed % 3) + v * float(1 + seed % 5)));
    const float blot = 0.5f + 0.5f * std::cos(6.2831853f * (u * v * 3 + base));
    auto channel = [&](float offset) {
        return uint8_t(std::clamp(40 + 180 * (0.6f * wave + 0.4f * blot * offset), 0.0f, 255.0f));
    };
    // Both are 0 at an edge and 1 in the middle. Times four and clamped, alpha is full from an
    // eighth of the way in: in a 64 pixel row halfway down, pixel 4 gets 127 and pixels 8 to 56
    // get 255.
    const float du = std::min(u, 1 - u) * 2, dv = std::min(v, 1 - v) * 2;
    const uint8_t alpha = uint8_t(std::clamp(std::min(du, dv) * 4, 0.0f, 1.0f) * 255);
    return {channel(0.3f + base), channel(0.8f), channel(1.2f - base), alpha};
}

// Drops the low bits without rounding; unpack565() shows what is left of the colour.
uint16_t pack565(const Rgba& c)
{
    return iw::rgb565(c.r >> 3, c.g >> 2, c.b >> 3);
}

// Scales each field so that its largest value becomes 255 again. A red of 200 packs to 25 and
// comes back as 205, so the palette has to be built from unpacked endpoints to match what a reader
// sees.
Rgba unpack565(uint16_t v)
{
    return {uint8_t((v >> 11) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63), uint8_t((v & 31) * 255 / 31),
            255};
}

// Squared, as it is only compared; the largest value, 195075, fits an int easily.
int distance(const Rgba& a, const Rgba& b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Four-colour DXT block: the brightest and darkest pixel as endpoints, each pixel the nearest of the four.
iw::Bytes colourBlock(const Rgba (&pixels)[16])
{
    // The weights add up to 10 but are not divided out, since the sums are only compared with each
    // other.
    auto luma = [](const Rgba& c) { return c.r * 3 + c.g * 6 + c.b; };
    Rgba hi = pixels[0], lo = pixels[0];
    for (const Rgba& p : pixels) {
        if (luma(p) > luma(hi))
            hi = p;
        if (luma(p) < luma(lo))
            lo = p;
    }
    uint16_t c0 = pack565(hi), c1 = pack565(lo);
    // The packed order can differ from the brightness order, because red fills the top bits: pure
    // green is brighter here but packs to 0x07E0, below pure red's 0xF800. Four-colour mode needs
    // the larger value first.
    if (c0 < c1)
        std::swap(c0, c1);
    // Black cannot go lower, so both endpoints stay 0; the palette is then four times black and
    // each pixel takes index 0.
    if (c0 == c1) // a flat block: three-colour mode would make black, so nudge the second endpoint
        c1 = c0 == 0 ? 0 : uint16_t(c0 - 1);
    const Rgba e0 = unpack565(c0), e1 = unpack565(c1);
    auto mix = [](const Rgba& a, const Rgba& b, int wa, int wb) {
        return Rgba{uint8_t((a.r * wa + b.r * wb) / 3), uint8_t((a.g * wa + b.g * wb) / 3),
                    uint8_t((a.b * wa + b.b * wb) / 3), 255};
    };
    // In the order the format numbers them, so a position in this array is the index to store.
    const Rgba palette[4] = {e0, e1, mix(e0, e1, 2, 1), mix(e0, e1, 1, 2)};
    std::vector<uint8_t> indices;
    for (const Rgba& p : pixels) {
        uint8_t best = 0;
        // The strict comparison keeps the lower index on a tie.
        for (uint8_t i = 1; i < 4; ++i)
            if (distance(p, palette[i]) < distance(p, palette[best]))
                best = i;
        indices.push_back(best);
    }
    return iw::dxtColourBlock(c0, c1, indices);
}

iw::Bytes alphaBlock(const Rgba (&pixels)[16])
{
    // Starting from the opposite ends lets the first pixel set both bounds.
    uint8_t hi = 0, lo = 255;
    for (const Rgba& p : pixels) {
        hi = std::max(hi, p.a);
        lo = std::min(lo, p.a);
    }
    // With equal bounds the step below would divide by zero; here index 0 gives the one alpha
    // value for all 16 pixels.
    if (hi == lo)
        return iw::dxt5AlphaBlock(hi, lo, std::vector<uint8_t>(16, 0));
    // Eight-value mode (a0 > a1): index 0 is a0, 1 is a1, 2..7 lie between.
    std::vector<uint8_t> indices;
    for (const Rgba& p : pixels) {
        // Rounds towards hi. With hi = 200 and lo = 60, an alpha of 130 gives 70 * 7 / 140 = 3,
        // stored as index 4, which decodes to 140.
        const int step = (hi - p.a) * 7 / (hi - lo); // 0 at hi, 7 at lo
        static const uint8_t order[8] = {0, 2, 3, 4, 5, 6, 7, 1};
        indices.push_back(order[step]);
    }
    return iw::dxt5AlphaBlock(hi, lo, indices);
}

} // namespace

// paint is called anew for each pixel of each mip level, and again for the padding of small
// blocks, so it should depend on u and v alone. Detail finer than a small level's pixels is
// sampled there, not averaged.
Bytes paintedTexture(uint32_t width, uint32_t height, const std::function<Rgbf(float u, float v)>& paint)
{
    iw::Bytes data;
    uint32_t levels = 0;
    // A side that reaches 1 stays there until the other does too: 32 x 32 gives the six levels 32,
    // 16, 8, 4, 2 and 1.
    for (uint32_t w = width, h = height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        ++levels;
        // Rounded up, because a level smaller than 4 x 4 still takes a whole block.
        for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
                Rgba pixels[16];
                for (uint32_t i = 0; i < 16; ++i) {
                    // i runs along the block's rows. Positions beyond the image repeat its last
                    // column or row, so padding brings no foreign colour into the endpoints.
                    const uint32_t x = std::min(w - 1, bx * 4 + i % 4), y = std::min(h - 1, by * 4 + i / 4);
                    const Rgbf c = paint((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
                    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
                    pixels[i] = {byte(c[0]), byte(c[1]), byte(c[2]), 255};
                }
                const auto c = colourBlock(pixels);
                data.insert(data.end(), c.begin(), c.end());
            }
        }
        // Tested after the blocks are written, so the 1 x 1 level is included.
        if (w == 1 && h == 1)
            break;
    }
    return iw::ddsCompressed("DXT1", width, height, levels, data).bytes();
}

// A tint of 0 skips the colouring altogether, so the white passed here has no effect.
Bytes ddsTexture(const char (&code)[5], uint32_t width, uint32_t height, uint32_t seed)
{
    return tintedTexture(code, width, height, seed, {1, 1, 1}, 0);
}

Bytes tintedTexture(const char (&code)[5], uint32_t width, uint32_t height, uint32_t seed,
                    std::array<float, 3> colour, float tint)
{
    // Any other code gets colour blocks alone, so it has to name a format without a separate alpha
    // block.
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
                    if (tint > 0) {
                        // The pattern's brightness keeps a little of its grain around the colour.
                        Rgba& p = pixels[i];
                        // Runs from 0.75 for black to 1.25 for white. It is worked out before p is
                        // overwritten, so all three channels share one factor.
                        const float grain = 0.75f + 0.5f * float(p.r + p.g + p.b) / (3 * 255.0f);
                        auto mix = [&](uint8_t from, float to) {
                            const float target = std::clamp(to * 255 * grain, 0.0f, 255.0f);
                            // tint has to stay within 0..1, as the sum is not clamped. From 100
                            // towards 0.5 with grain 1 and tint 0.8, the result is 20 + 102 = 122.
                            return uint8_t(float(from) * (1 - tint) + target * tint);
                        };
                        p = {mix(p.r, colour[0]), mix(p.g, colour[1]), mix(p.b, colour[2]), p.a};
                    }
                }
                // DXT5 stores a block's alpha before its colour.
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

// Has no mip levels and sets alpha to 255 throughout. The last argument to tgaImage is fixed here,
// where tgaTexture() passes its own rle.
Bytes tgaPainting(uint16_t width, uint16_t height, const std::function<Rgbf(float u, float v)>& paint)
{
    std::vector<iw::Bgra> pixels;
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgbf c = paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            pixels.push_back({byte(c[2]), byte(c[1]), byte(c[0]), 255});
        }
    return iw::tgaImage(width, height, pixels, 32, 0x28, true).bytes();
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

namespace {

// A small smooth noise in 0..1 over a lattice of `cell` pixels that repeats every `period` cells.
float valueNoise(uint32_t seed, float x, float y, float cell, uint32_t period)
{
    // Hashes a lattice point to 0..1. The double remainder also brings negative indices into
    // range: with a period of 8, both -1 and 7 give the same value, and 8 gives that of 0, so the
    // noise tiles. The products wrap as unsigned numbers, which is well defined.
    auto lattice = [&](int32_t i, int32_t j) {
        uint32_t h =
            uint32_t(((i % int32_t(period)) + int32_t(period)) % int32_t(period)) * 0x9E3779B1u ^
            (uint32_t(((j % int32_t(period)) + int32_t(period)) % int32_t(period)) + seed * 0x632BE5ABu) *
                0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return float(h & 0xFFFF) / 65535.0f;
    };
    const float u = x / cell, v = y / cell;
    const int32_t i = int32_t(std::floor(u)), j = int32_t(std::floor(v));
    float fu = u - float(i), fv = v - float(j);
    // Eases the blend so that its slope is zero at lattice lines, where plain linear blending
    // would show creases; 0.25 becomes about 0.16.
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    const float a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fu;
    const float b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fu;
    return a + (b - a) * fv;
}

// Pixels top row first, compressed with every mip level (each the 2x2 average of the one above).
Bytes ddsFromPixels(const char (&code)[5], uint32_t width, uint32_t height, std::vector<Rgba> level)
{
    // level must hold width * height pixels. It is taken by value because each pass replaces it
    // with the next smaller image.
    const bool alpha = std::strcmp(code, "DXT5") == 0;
    iw::Bytes data;
    uint32_t levels = 0;
    for (uint32_t w = width, h = height;;) {
        ++levels;
        for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
                Rgba pixels[16];
                for (uint32_t i = 0; i < 16; ++i)
                    pixels[i] = level[std::min(h - 1, by * 4 + i / 4) * w + std::min(w - 1, bx * 4 + i % 4)];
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
        const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<Rgba> next(size_t(nw) * nh);
        for (uint32_t y = 0; y < nh; ++y) {
            for (uint32_t x = 0; x < nw; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                // Adds the four pixels above this one. A side that is already 1 uses its only
                // pixel twice, and the last column or row of an odd size is left out: from width
                // 5, the two new pixels read columns 0 to 3.
                for (uint32_t k = 0; k < 4; ++k) {
                    const Rgba& p =
                        level[std::min(h - 1, 2 * y + k / 2) * w + std::min(w - 1, 2 * x + k % 2)];
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                }
                // Adding 2 rounds to the nearest: a sum of 10 gives 3.
                next[size_t(y) * nw + x] = {uint8_t((sum[0] + 2) / 4), uint8_t((sum[1] + 2) / 4),
                                            uint8_t((sum[2] + 2) / 4), uint8_t((sum[3] + 2) / 4)};
            }
        }
        // Swapped in only once complete, since the loops above still read the old level by its old
        // width.
        level = std::move(next);
        w = nw;
        h = nh;
    }
    return iw::ddsCompressed(code, width, height, levels, data).bytes();
}

// name serves as both the folder and the start of the file names. The noise layers use seed plus
// different offsets, so that they do not follow each other.
struct TerrainLook
{
    const char* name;
    Rgba colour;
    float variation; // how much the ground's colour wanders
    uint32_t seed;
};

// The ground's own colour at a pixel: the terrain's colour, mottled.
Rgba groundPixel(const TerrainLook& look, float x, float y)
{
    // Both layers repeat after 128 pixels (16 * 8 and 4 * 32), the width of a blend tile, so the
    // ground joins up from tile to tile.
    const float n = 0.6f * valueNoise(look.seed, x, y, 16, 8) + 0.4f * valueNoise(look.seed + 7, x, y, 4, 32);
    // Stays within 1 - variation and 1 + variation: at 0.16, a green of 138 ranges from about 116
    // to 160.
    const float shade = 1 + (n - 0.5f) * 2 * look.variation;
    auto channel = [&](uint8_t c) { return uint8_t(std::clamp(float(c) * shade, 0.0f, 255.0f)); };
    return {channel(look.colour.r), channel(look.colour.g), channel(look.colour.b), 255};
}

// How much of a tile the terrain covers at (u, v) (0..1, v down) for the corners of a mask: bit 0 top
// left, bit 1 top right, bit 2 bottom right, bit 3 bottom left; a ragged edge between.
float cornerCoverage(uint32_t mask, float u, float v, float ragged)
{
    // The corners' 0 or 1 are blended across and then down, so mask 3, the two top corners, falls
    // evenly from 1 at the top to 0 at the bottom.
    auto bit = [mask](uint32_t k) { return (mask >> k) & 1 ? 1.0f : 0.0f; };
    const float top = bit(0) + (bit(1) - bit(0)) * u;
    const float bottom = bit(3) + (bit(2) - bit(3)) * u;
    // ragged moves the cover by at most 0.25 either way, and the next line maps 0.25 to 0 and 0.75
    // to 1. An empty mask therefore stays empty and a full one full, whatever the noise.
    const float cover = top + (bottom - top) * v + (ragged - 0.5f) * 0.5f;
    const float t = std::clamp((cover - 0.25f) / 0.5f, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

} // namespace

void addTerrainTextures(ArtFiles& out)
{
    // Blend textures hold 4 tiles a row of 128 pixels, 32 tiles: tile m + 1 covers the corners of mask m
    // (m = 0..15), drawn turned back by the quarter turns that the art's blend list gives it, (m mod 4)
    // turns, so that the map shows it the right way round; the other tiles cover the whole plot. Details
    // are 256 pixels square, grey around one half.
    const TerrainLook looks[] = {
        {"Grassland", {72, 138, 52, 255}, 0.16f, 11}, {"Plains", {156, 146, 74, 255}, 0.14f, 12},
        {"Desert", {226, 204, 142, 255}, 0.08f, 13},  {"Tundra", {128, 124, 104, 255}, 0.12f, 16},
        {"Snow", {238, 240, 246, 255}, 0.04f, 17},    {"Coast", {64, 142, 170, 255}, 0.08f, 18},
        {"Ocean", {26, 62, 124, 255}, 0.08f, 19},     {"Hills", {118, 104, 66, 255}, 0.18f, 14},
        {"Peaks", {142, 136, 130, 255}, 0.2f, 15}};
    constexpr uint32_t tile = 128, width = 4 * tile, height = 8 * tile;
    for (const TerrainLook& look : looks) {
        std::vector<Rgba> pixels(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Counts along the rows: x = 300, y = 200 lies in row 1, column 2, giving tile 6,
                // whose mask covers both right corners and which is turned twice.
                const uint32_t index = (y / tile) * 4 + x / tile;
                const float su = (float(x % tile) + 0.5f) / tile, sv = (float(y % tile) + 0.5f) / tile;
                // Takes positions within the tile, so all 32 tiles show the same ground and differ
                // in alpha alone.
                Rgba p = groundPixel(look, float(x % tile), float(y % tile));
                if (index < 16) {
                    const uint32_t mask = index, turns = mask % 4;
                    // The point of the map this texel lands on once the shader has turned the tile.
                    float u = su, v = sv;
                    // For mask 1, turned once, the covered top left corner of the map is reached
                    // at su = 0, sv = 1, so it is stored at the tile's bottom left.
                    if (turns == 1)
                        u = 1 - sv, v = su;
                    else if (turns == 2)
                        u = 1 - su, v = 1 - sv;
                    else if (turns == 3)
                        u = sv, v = 1 - su;
                    // Two octaves that repeat with the tile, faded out towards its border, where the
                    // neighbouring plot's tile has to meet this one's edge exactly.
                    const float noise =
                        0.65f * valueNoise(look.seed + 3, float(x % tile), float(y % tile), 32, 4) +
                        0.35f * valueNoise(look.seed + 5, float(x % tile), float(y % tile), 16, 8);
                    // Near 0 at the border and capped at 1 further in; uncapped it would reach 4
                    // in the centre. Where it is 0, ragged is exactly 0.5 and cornerCoverage()
                    // depends on the corners alone.
                    const float window = std::min(1.0f, 16 * su * (1 - su) * sv * (1 - sv) * 4);
                    const float ragged = 0.5f + (noise - 0.5f) * window;
                    // Tiles from 16 on skip this and keep the 255 set by groundPixel().
                    p.a = uint8_t(std::lround(255 * cornerCoverage(mask, u, v, ragged)));
                }
                pixels[size_t(y) * width + x] = p;
            }
        }
        const std::string folder = std::string("Art/Terrain/Textures/") + look.name + "/";
        out.push_back(
            {folder + look.name + "Blend.dds", ddsFromPixels("DXT5", width, height, std::move(pixels))});
        std::vector<Rgba> detail(256 * 256);
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                // 8 * 32 is 256, so the detail repeats without a seam. The grey stays between 108
                // and 148.
                const float n = valueNoise(look.seed + 100, float(x), float(y), 8, 32);
                const uint8_t grey = uint8_t(std::lround(128 + (n - 0.5f) * 40));
                detail[y * 256 + x] = {grey, grey, grey, 255};
            }
        out.push_back(
            {folder + look.name + "Detail.dds", ddsFromPixels("DXT1", 256, 256, std::move(detail))});
    }
    // Uses the striped pattern instead of ground noise; DXT5 keeps its faded edges.
    out.push_back({"Art/Terrain/Textures/FloodPlains/FloodPlains.dds", ddsTexture("DXT5", 256, 256, 21)});

    // Ground decals: blotches of colour that fade out at their edges.
    for (const auto& [path, colour, seed] :
         {std::tuple<const char*, Rgba, uint32_t>{
              "Art/Terrain/Features/Marsh/MarshDecal.dds", {58, 92, 60, 255}, 41},
          {"Art/Terrain/Features/Ice/IceDecal.dds", {226, 236, 248, 255}, 42}}) {
        std::vector<Rgba> pixels(128 * 128);
        for (uint32_t y = 0; y < 128; ++y)
            for (uint32_t x = 0; x < 128; ++x) {
                const float n = valueNoise(seed, float(x), float(y), 16, 8);
                Rgba p = colour;
                // Noise below 0.35 is clear and above 0.65 solid, with a straight ramp between.
                // This replaces the alpha given in the table.
                p.a = uint8_t(std::lround(255 * std::clamp((n - 0.35f) / 0.3f, 0.0f, 1.0f)));
                pixels[y * 128 + x] = p;
            }
        out.push_back({path, ddsFromPixels("DXT5", 128, 128, std::move(pixels))});
    }
}

void addInterfaceTextures(ArtFiles& out)
{
    out.push_back({"Art/Interface/Buttons/Buildings/SampleHall.dds", ddsTexture("DXT5", 64, 64, 32)});
    out.push_back({"Art/Interface/Buttons/Features/SampleForest.dds", ddsTexture("DXT5", 64, 64, 33)});
    out.push_back({"Art/Interface/Buttons/Leaders/SampleLeader.dds", ddsTexture("DXT5", 64, 64, 34)});
    out.push_back({"Art/Interface/MainMenu/Background.tga", tgaTexture(256, 128, 35, false)});
    out.push_back({"Art/Interface/Screens/Panel.tga", tgaTexture(64, 64, 36, true)});
    // The one general icon (advisors, citizens, tools): a figure on a round blue badge.
    out.push_back({"Art/Interface/Icons/Icon.dds", paintedTexture(32, 32, [](float u, float v) -> Rgbf {
                       const float du = u - 0.5f, dv = v - 0.5f;
                       const float r = std::sqrt(du * du + dv * dv);
                       // Tested before the figure, so the rim cuts off the shoulders, which would
                       // otherwise reach past the bottom of the image.
                       if (r > 0.48f)
                           return {0.78f, 0.64f, 0.36f}; // the badge's gold rim and corners
                       // The head is a circle. Dividing du by 1.3 widens the body into an ellipse
                       // 0.312 to each side and 0.24 up and down.
                       const float head = std::hypot(du, v - 0.36f), body = std::hypot(du / 1.3f, v - 0.78f);
                       if (head < 0.13f || body < 0.24f)
                           return {0.95f, 0.92f, 0.84f};
                       return {0.16f, 0.26f, 0.50f};
                   })});
}

void addBonusButtons(ArtFiles& out)
{
    const std::pair<const char*, std::array<float, 3>> bonuses[] = {
        {"Wheat", {0.95f, 0.8f, 0.25f}}, {"Cattle", {0.55f, 0.35f, 0.2f}}, {"Iron", {0.55f, 0.58f, 0.62f}},
        {"Horse", {0.8f, 0.6f, 0.4f}},   {"Gold", {1.0f, 0.85f, 0.1f}},    {"Fish", {0.25f, 0.55f, 0.95f}},
    };
    // Seeds follow table order, 60 for Wheat to 65 for Fish, so inserting an entry changes the
    // grain of those after it.
    uint32_t seed = 60;
    for (const auto& [name, colour] : bonuses)
        out.push_back({std::string("Art/Interface/Buttons/Bonuses/") + name + ".dds",
                       tintedTexture("DXT5", 64, 64, seed++, colour, 0.8f)});
}

} // namespace vrn::sampledata
