#include "assets/image.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace vrn {

namespace {

// The 5- and 6-bit endpoint fields widened with integer division, as tables so the inner loop has no divide.
template <uint32_t Max>
constexpr std::array<uint32_t, Max + 1> widenTable()
{
    std::array<uint32_t, Max + 1> table{};
    for (uint32_t v = 0; v <= Max; ++v)
        table[v] = v * 255 / Max;
    return table;
}

constexpr auto widen5 = widenTable<31>();
constexpr auto widen6 = widenTable<63>();

inline uint16_t load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return b | g << 8 | r << 16 | a << 24;
}

// Sixteen pixels of one block as little-endian B, G, R, A words, pixel 4y + x.
template <Image::Format F>
inline void decodeBlock(const uint8_t* block, uint32_t* px)
{
    const uint8_t* colour = F == Image::Format::Dxt1 ? block : block + 8;
    const uint32_t c0 = load16(colour), c1 = load16(colour + 2);
    const uint32_t b0 = widen5[c0 & 31], g0 = widen6[(c0 >> 5) & 63], r0 = widen5[c0 >> 11];
    const uint32_t b1 = widen5[c1 & 31], g1 = widen6[(c1 >> 5) & 63], r1 = widen5[c1 >> 11];
    uint32_t palette[4];
    palette[0] = pack(b0, g0, r0, 255);
    palette[1] = pack(b1, g1, r1, 255);
    if (F == Image::Format::Dxt1 && c0 <= c1) {
        palette[2] = pack((b0 + b1) / 2, (g0 + g1) / 2, (r0 + r1) / 2, 255);
        palette[3] = 0;
    } else {
        palette[2] = pack((2 * b0 + b1) / 3, (2 * g0 + g1) / 3, (2 * r0 + r1) / 3, 255);
        palette[3] = pack((b0 + 2 * b1) / 3, (g0 + 2 * g1) / 3, (r0 + 2 * r1) / 3, 255);
    }
    const uint32_t indices = load32(colour + 4);
    for (int i = 0; i < 16; ++i)
        px[i] = palette[(indices >> (2 * i)) & 3];

    if constexpr (F == Image::Format::Dxt3) {
        uint64_t nibbles;
        std::memcpy(&nibbles, block, 8);
        for (int i = 0; i < 16; ++i)
            px[i] = (px[i] & 0x00FFFFFF) | uint32_t((nibbles >> (4 * i)) & 15) * 17 << 24;
    } else if constexpr (F == Image::Format::Dxt5) {
        const uint32_t a0 = block[0], a1 = block[1];
        uint32_t alpha[8] = {a0, a1};
        if (a0 > a1) {
            for (uint32_t k = 1; k < 7; ++k)
                alpha[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        } else {
            for (uint32_t k = 1; k < 5; ++k)
                alpha[k + 1] = ((5 - k) * a0 + k * a1) / 5;
            alpha[6] = 0;
            alpha[7] = 255;
        }
        uint64_t bits = 0;
        std::memcpy(&bits, block + 2, 6);
        for (int i = 0; i < 16; ++i)
            px[i] = (px[i] & 0x00FFFFFF) | alpha[(bits >> (3 * i)) & 7] << 24;
    }
}

template <Image::Format F>
void decodeBlocks(const uint8_t* level, uint64_t levelSize, uint32_t w, uint32_t h, uint8_t* out)
{
    constexpr uint64_t blockBytes = F == Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = (uint64_t(w) + 3) / 4, down = (uint64_t(h) + 3) / 4;
    const uint64_t stride = uint64_t(w) * 4;
    uint32_t px[16];
    for (uint64_t by = 0; by < down; ++by) {
        for (uint64_t bx = 0; bx < across; ++bx) {
            const uint64_t offset = (by * across + bx) * blockBytes;
            if (offset + blockBytes > levelSize)
                return;
            decodeBlock<F>(level + offset, px);
            uint8_t* corner = out + by * 4 * stride + bx * 16;
            if (bx * 4 + 4 <= w && by * 4 + 4 <= h) {
                for (int y = 0; y < 4; ++y)
                    std::memcpy(corner + y * stride, px + 4 * y, 16);
                continue;
            }
            const uint64_t columns = std::min<uint64_t>(4, w - bx * 4), rows = std::min<uint64_t>(4, h - by * 4);
            for (uint64_t y = 0; y < rows; ++y)
                std::memcpy(corner + y * stride, px + 4 * y, columns * 4);
        }
    }
}

} // namespace

std::vector<uint8_t> decompressDxt(const Image& image)
{
    const Image::Mip& mip = image.mips.front();
    std::vector<uint8_t> out(uint64_t(mip.width) * mip.height * 4);
    // The level's record is trusted only as far as the pixel buffer actually reaches.
    const uint64_t start = std::min<uint64_t>(mip.offset, image.pixels.size());
    const uint64_t size = std::min<uint64_t>(mip.size, image.pixels.size() - start);
    const uint8_t* level = image.pixels.data() + start;
    switch (image.format) {
    case Image::Format::Bgra8:
        if (size != 0)
            std::memcpy(out.data(), level, std::min<uint64_t>(size, out.size()));
        break;
    case Image::Format::Dxt1:
        decodeBlocks<Image::Format::Dxt1>(level, size, mip.width, mip.height, out.data());
        break;
    case Image::Format::Dxt3:
        decodeBlocks<Image::Format::Dxt3>(level, size, mip.width, mip.height, out.data());
        break;
    case Image::Format::Dxt5:
        decodeBlocks<Image::Format::Dxt5>(level, size, mip.width, mip.height, out.data());
        break;
    }
    return out;
}

} // namespace vrn
