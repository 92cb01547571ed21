#include "assets/binary_reader.hpp"
#include "assets/image.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace vrn {

namespace {

constexpr uint32_t ddsMagic = 0x20534444;
constexpr uint32_t maxSide = 16384;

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

uint32_t levelSide(uint32_t side, uint32_t level)
{
    return std::max(1u, side >> std::min(level, 31u));
}

} // namespace

Image decodeDds(std::span<const uint8_t> file)
{
    BinaryReader r(file);
    if (r.u32() != ddsMagic)
        r.fail("not a DDS file");
    if (r.u32() != 124)
        r.fail("bad DDS header size");
    const uint32_t flags = r.u32();
    const uint32_t height = r.u32();
    const uint32_t width = r.u32();
    r.skip(8);
    const uint32_t mipCount = r.u32();
    r.skip(44);
    if (r.u32() != 32)
        r.fail("bad DDS pixel format size");
    const uint32_t pfFlags = r.u32();
    const uint32_t code = r.u32();
    const uint32_t bitCount = r.u32();
    const uint32_t redMask = r.u32();
    const uint32_t greenMask = r.u32();
    const uint32_t blueMask = r.u32();
    const uint32_t alphaMask = r.u32();
    r.skip(4);
    const uint32_t caps2 = r.u32();
    r.skip(12);

    if (caps2 & 0x200)
        r.fail("cube maps not supported");
    if (width == 0 || height == 0 || width > maxSide || height > maxSide)
        r.fail(fmt::format("bad DDS size {}x{}", width, height));

    uint32_t levels = (flags & 0x20000) && mipCount != 0 ? mipCount : 1;
    levels = std::min<uint32_t>(levels, std::bit_width(std::max(width, height)));

    Image image;
    image.width = width;
    image.height = height;
    const uint64_t available = r.remaining();

    if (pfFlags & 0x4) {
        uint32_t blockBytes = 16;
        if (code == fourCC('D', 'X', 'T', '1')) {
            image.format = Image::Format::Dxt1;
            blockBytes = 8;
        } else if (code == fourCC('D', 'X', 'T', '2') || code == fourCC('D', 'X', 'T', '3')) {
            image.format = Image::Format::Dxt3;
        } else if (code == fourCC('D', 'X', 'T', '4') || code == fourCC('D', 'X', 'T', '5')) {
            image.format = Image::Format::Dxt5;
        } else {
            r.fail("unsupported DDS FourCC");
        }
        uint64_t total = 0;
        for (uint32_t k = 0; k < levels; ++k) {
            const uint32_t w = levelSide(width, k), h = levelSide(height, k);
            const uint64_t across = std::max(1u, (w + 3) / 4), down = std::max(1u, (h + 3) / 4);
            const uint64_t bytes = across * down * blockBytes;
            if (bytes > available - total) {
                if (k == 0)
                    r.fail("truncated DDS data");
                break;
            }
            image.mips.push_back({w, h, uint32_t(blockBytes * across), total, bytes});
            total += bytes;
        }
        const auto stored = r.bytes(total);
        image.pixels.assign(stored.begin(), stored.end());
        image.hasAlpha = true;
        return image;
    }

    if (!(pfFlags & 0x40) || (bitCount != 16 && bitCount != 24 && bitCount != 32))
        r.fail("unsupported DDS pixel format");
    image.format = Image::Format::Bgra8;
    image.hasAlpha = (pfFlags & 0x1) && alphaMask != 0;
    const Channel red(redMask), green(greenMask), blue(blueMask), alpha(alphaMask);
    const uint32_t pixelBytes = bitCount / 8;
    for (uint32_t k = 0; k < levels; ++k) {
        const uint32_t w = levelSide(width, k), h = levelSide(height, k);
        const uint64_t count = uint64_t(w) * h;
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
        image.mips.push_back({w, h, 4 * w, offset, count * 4});
    }
    return image;
}

} // namespace vrn
