/*
 * Fills DDS headers and packs the compressed blocks that can follow them. ddsCompressed and ddsRgb
 * set fields over the defaults of a DdsFile, the caller may alter them, and bytes() then writes
 * them out unchanged. Pixel data passes through as given, so its length is the caller's matter.
 * The block helpers each return 8 bytes to be joined into that data.
 */
#include "image_writer.hpp"

#include <algorithm>

namespace vrn::imagewriter {

namespace {

void put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

// The first character lands in the lowest byte, so put32 writes the code in reading order. Going
// through uint8_t stops a negative char from spreading its sign bits.
uint32_t fourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// The order of these writes is the file layout: 4 bytes of magic and 124 of header, so data starts
// at offset 128.
Bytes DdsFile::bytes() const
{
    Bytes out;
    put32(out, magic);
    put32(out, headerSize);
    put32(out, flags);
    put32(out, height);
    put32(out, width);
    put32(out, pitchOrLinearSize);
    put32(out, depth);
    put32(out, mipCount);
    out.insert(out.end(), 44, reservedFill);
    put32(out, pixelFormatSize);
    put32(out, pixelFormatFlags);
    put32(out, fourCC);
    put32(out, bitCount);
    put32(out, redMask);
    put32(out, greenMask);
    put32(out, blueMask);
    put32(out, alphaMask);
    put32(out, caps);
    put32(out, caps2);
    // The trailing reserved bytes take the same fill as the 44 above.
    out.insert(out.end(), 12, reservedFill);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

DdsFile ddsCompressed(const char (&code)[5], uint32_t width, uint32_t height, uint32_t mipCount, Bytes data)
{
    DdsFile file;
    file.width = width;
    file.height = height;
    file.mipCount = mipCount;
    if (mipCount != 0)
        file.flags |= 0x20000;
    file.pixelFormatFlags = 0x4;
    file.fourCC = fourCC(code);
    file.data = std::move(data);
    return file;
}

DdsFile ddsRgb(uint32_t bitCount, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool alphaFlag,
               uint32_t width, uint32_t height, uint32_t mipCount, Bytes data)
{
    DdsFile file;
    file.width = width;
    file.height = height;
    file.mipCount = mipCount;
    if (mipCount != 0)
        file.flags |= 0x20000;
    // The alpha flag is independent of the alpha mask, so a mask can be stored with the flag
    // clear.
    file.pixelFormatFlags = 0x40 | (alphaFlag ? 0x1 : 0);
    file.bitCount = bitCount;
    file.redMask = red;
    file.greenMask = green;
    file.blueMask = blue;
    file.alphaMask = alpha;
    file.data = std::move(data);
    return file;
}

// Partial blocks round up and a zero side still counts as one block: 10 x 5 at 8 bytes is 3 * 2 *
// 8 = 48.
uint64_t dxtLevelBytes(uint32_t width, uint32_t height, uint32_t blockBytes)
{
    return uint64_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * blockBytes;
}

// Arguments must fit 5, 6 and 5 bits; nothing is masked, so a larger one would run into its
// neighbour.
uint16_t rgb565(uint32_t r5, uint32_t g6, uint32_t b5)
{
    return uint16_t(r5 << 11 | g6 << 5 | b5);
}

// Pixel 0 takes the lowest two bits: indices 1, 2 give 1 | 2 << 2 = 9. Missing entries count as 0
// and those past sixteen are ignored.
Bytes dxtColourBlock(uint16_t c0, uint16_t c1, const std::vector<uint8_t>& indices)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 16 && i < indices.size(); ++i)
        bits |= uint32_t(indices[i] & 3) << (2 * i);
    Bytes out{uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8)};
    put32(out, bits);
    return out;
}

// The even pixel takes the low nibble: 1, 2 give the byte 0x21.
Bytes dxt3AlphaBlock(const std::vector<uint8_t>& nibbles)
{
    Bytes out(8, 0);
    for (size_t i = 0; i < 16 && i < nibbles.size(); ++i)
        out[i / 2] |= uint8_t((nibbles[i] & 15) << (4 * (i % 2)));
    return out;
}

// Sixteen 3-bit indices need 48 bits, hence the 64-bit accumulator and the six bytes written from
// it.
Bytes dxt5AlphaBlock(uint8_t a0, uint8_t a1, const std::vector<uint8_t>& indices)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < 16 && i < indices.size(); ++i)
        bits |= uint64_t(indices[i] & 7) << (3 * i);
    Bytes out{a0, a1};
    for (int i = 0; i < 6; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
    return out;
}

} // namespace vrn::imagewriter
