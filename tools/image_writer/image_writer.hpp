#pragma once
// Builders of TGA and DDS files. Every header field is a plain member, so a test can lie in any of them.
#include <cstdint>
#include <string>
#include <vector>

namespace vrn::imagewriter {

using Bytes = std::vector<uint8_t>;

struct Bgra
{
    uint8_t b = 0, g = 0, r = 0, a = 255;
    bool operator==(const Bgra&) const = default;
};

struct TgaFile
{
    std::string id;
    uint8_t mapType = 0;
    uint8_t imageType = 2;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 32;
    uint8_t descriptor = 0x20;
    Bytes map;  // colour-map entries, already encoded
    Bytes data; // pixels or packets, already encoded

    Bytes bytes() const;
};

// One pixel at a TGA pixel depth: 8 (grey from b), 16 grey+alpha when grey is set, 15/16 as 5:5:5 with the
// top bit set when a >= 128, 24 (b, g, r), 32 (b, g, r, a).
Bytes tgaPixel(Bgra pixel, uint8_t depth, bool grey = false);

// A true-colour, grey or colour-mapped image from pixels given top row first. The file's row and column
// order follow the descriptor's orientation bits; rle packs runs of equal pixels.
TgaFile tgaImage(uint16_t width, uint16_t height, const std::vector<Bgra>& topDown, uint8_t depth,
                 uint8_t descriptor, bool rle, bool grey = false);

// Run-length packets over encoded pixels: a run repeats one pixel, a raw packet lists them.
Bytes tgaRun(uint32_t count, const Bytes& pixel);
Bytes tgaRaw(const std::vector<Bytes>& pixels);

struct DdsFile
{
    uint32_t magic = 0x20534444;
    uint32_t headerSize = 124;
    uint32_t flags = 0x1007;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint8_t reservedFill = 0; // the 44 reserved bytes
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFormatFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
    Bytes data;

    Bytes bytes() const;
};

uint32_t fourCC(const char (&code)[5]);

// A block-compressed file ("DXT1".."DXT5") whose data is given as stored; mipCount 0 leaves the flag clear.
DdsFile ddsCompressed(const char (&code)[5], uint32_t width, uint32_t height, uint32_t mipCount, Bytes data);

// An uncompressed RGB file with the given masks and raw pixel data.
DdsFile ddsRgb(uint32_t bitCount, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool alphaFlag,
               uint32_t width, uint32_t height, uint32_t mipCount, Bytes data);

// Bytes a block-compressed level of w x h takes: whole 4x4 blocks of blockBytes.
uint64_t dxtLevelBytes(uint32_t width, uint32_t height, uint32_t blockBytes);

uint16_t rgb565(uint32_t r5, uint32_t g6, uint32_t b5);

// A colour block: endpoints and sixteen 2-bit indices (pixel 4y + x in the list).
Bytes dxtColourBlock(uint16_t c0, uint16_t c1, const std::vector<uint8_t>& indices);
// Explicit 4-bit alphas of sixteen pixels.
Bytes dxt3AlphaBlock(const std::vector<uint8_t>& nibbles);
// Interpolated alpha: two endpoints and sixteen 3-bit indices.
Bytes dxt5AlphaBlock(uint8_t a0, uint8_t a1, const std::vector<uint8_t>& indices);

} // namespace vrn::imagewriter
