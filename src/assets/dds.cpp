#include "assets/binary_reader.hpp"
#include "assets/image.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace vrn::assets {

namespace {

constexpr uint32_t ddsMagic = 0x20534444;
constexpr uint32_t maxSide = 16384;

// The header's fixed sizes and the fields skipped on the way through it.
constexpr uint32_t headerSize = 124;
constexpr uint32_t pixelFormatSize = 32;
constexpr size_t pitchAndDepthBytes = 2 * 4;
constexpr size_t reservedBytes = 11 * 4;
constexpr size_t capsBytes = 4;
constexpr size_t capsTailBytes = 3 * 4; // the third and fourth caps words and a reserved one

// Header flags, pixel-format flags and caps the reader acts on.
constexpr uint32_t mipCountValid = 0x20000;
constexpr uint32_t cubeMap = 0x200;
constexpr uint32_t alphaPixels = 0x1;
constexpr uint32_t fourCCFormat = 0x4;
constexpr uint32_t rgbFormat = 0x40;

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// One channel widened to 8 bits. Masks may be wider than 8 bits or have gaps; the arithmetic is 64-bit so a
// full 32-bit mask still has a denominator, and a gapped mask (whose field can exceed 2^n - 1) is clamped.
struct Channel
{
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint64_t maxValue = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            maxValue = (uint64_t(1) << std::popcount(m)) - 1;
        }
    }

    uint8_t scale(uint32_t v) const
    {
        if (mask == 0)
            return 255;
        const uint64_t field = (v & mask) >> shift;
        return static_cast<uint8_t>(std::min<uint64_t>(255, (field * 255 + maxValue / 2) / maxValue));
    }
};

struct DdsHeader
{
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t mipCount = 0;
    uint32_t formatFlags = 0;
    uint32_t code = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t caps2 = 0;
};

DdsHeader readHeader(BinaryReader& r)
{
    if (r.u32() != ddsMagic)
        r.fail("not a DDS file");
    if (r.u32() != headerSize)
        r.fail("bad DDS header size");
    DdsHeader h;
    h.flags = r.u32();
    h.height = r.u32();
    h.width = r.u32();
    r.skip(pitchAndDepthBytes);
    h.mipCount = r.u32();
    r.skip(reservedBytes);
    if (r.u32() != pixelFormatSize)
        r.fail("bad DDS pixel format size");
    h.formatFlags = r.u32();
    h.code = r.u32();
    h.bitCount = r.u32();
    h.redMask = r.u32();
    h.greenMask = r.u32();
    h.blueMask = r.u32();
    h.alphaMask = r.u32();
    r.skip(capsBytes);
    h.caps2 = r.u32();
    r.skip(capsTailBytes);

    if (h.caps2 & cubeMap)
        r.fail("cube maps not supported");
    if (h.width == 0 || h.height == 0 || h.width > maxSide || h.height > maxSide)
        r.fail(fmt::format("bad DDS size {}x{}", h.width, h.height));
    return h;
}

uint32_t levelSide(uint32_t side, uint32_t level)
{
    return std::max(1u, side >> std::min(level, 31u));
}

// The levels the header promises, no more than a full chain down to 1x1 holds.
uint32_t levelCount(const DdsHeader& h)
{
    const uint32_t levels = (h.flags & mipCountValid) && h.mipCount != 0 ? h.mipCount : 1;
    return std::min<uint32_t>(levels, std::bit_width(std::max(h.width, h.height)));
}

// Block-compressed levels are kept as stored; a level cut short ends the chain (the first one is an error).
void readCompressedLevels(BinaryReader& r, const DdsHeader& h, Image& image)
{
    uint32_t blockBytes = 16;
    if (h.code == fourCC('D', 'X', 'T', '1')) {
        image.format = Image::Format::Dxt1;
        blockBytes = 8;
    } else if (h.code == fourCC('D', 'X', 'T', '2') || h.code == fourCC('D', 'X', 'T', '3')) {
        image.format = Image::Format::Dxt3;
    } else if (h.code == fourCC('D', 'X', 'T', '4') || h.code == fourCC('D', 'X', 'T', '5')) {
        image.format = Image::Format::Dxt5;
    } else {
        r.fail("unsupported DDS FourCC");
    }
    const uint64_t available = r.remaining();
    uint64_t total = 0;
    for (uint32_t k = 0, levels = levelCount(h); k < levels; ++k) {
        const uint32_t w = levelSide(h.width, k), hk = levelSide(h.height, k);
        const uint64_t across = std::max(1u, (w + 3) / 4), down = std::max(1u, (hk + 3) / 4);
        const uint64_t bytes = across * down * blockBytes;
        if (bytes > available - total) {
            if (k == 0)
                r.fail("truncated DDS data");
            break;
        }
        image.mips.push_back({w, hk, uint32_t(blockBytes * across), total, bytes});
        total += bytes;
    }
    const auto stored = r.bytes(total);
    image.pixels.assign(stored.begin(), stored.end());
    image.hasAlpha = true;
}

// Uncompressed levels of 16, 24 or 32 bits a pixel are widened to BGRA through the channel masks.
void readUncompressedLevels(BinaryReader& r, const DdsHeader& h, Image& image)
{
    if (!(h.formatFlags & rgbFormat) || (h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32))
        r.fail("unsupported DDS pixel format");
    image.format = Image::Format::Bgra8;
    image.hasAlpha = (h.formatFlags & alphaPixels) && h.alphaMask != 0;
    const Channel red(h.redMask), green(h.greenMask), blue(h.blueMask), alpha(h.alphaMask);
    const uint32_t pixelBytes = h.bitCount / 8;
    for (uint32_t k = 0, levels = levelCount(h); k < levels; ++k) {
        const uint32_t w = levelSide(h.width, k), hk = levelSide(h.height, k);
        const uint64_t count = uint64_t(w) * hk;
        if (count * pixelBytes > r.remaining()) {
            if (k == 0)
                r.fail("truncated DDS data");
            break;
        }
        const uint8_t* in = r.bytes(count * pixelBytes).data();
        const uint64_t offset = image.pixels.size();
        image.pixels.resize(offset + count * 4);
        uint8_t* out = image.pixels.data() + offset;
        for (uint64_t i = 0; i < count; ++i, in += pixelBytes, out += 4) {
            uint32_t v = 0;
            std::memcpy(&v, in, pixelBytes);
            out[0] = blue.scale(v);
            out[1] = green.scale(v);
            out[2] = red.scale(v);
            out[3] = image.hasAlpha ? alpha.scale(v) : 255;
        }
        image.mips.push_back({w, hk, 4 * w, offset, count * 4});
    }
}

} // namespace

Image decodeDds(std::span<const uint8_t> file)
{
    BinaryReader r(file);
    const DdsHeader header = readHeader(r);
    Image image;
    image.width = header.width;
    image.height = header.height;
    if (header.formatFlags & fourCCFormat)
        readCompressedLevels(r, header, image);
    else
        readUncompressedLevels(r, header, image);
    return image;
}

} // namespace vrn::assets
