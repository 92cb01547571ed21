#include "assets/dxt_paths.hpp"
#include "assets/image.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define VRN_DXT_SSSE3 1
#endif

namespace vrn::assets {

namespace {

// The 5- and 6-bit endpoint fields widened with integer division, as tables so the inner loop has no divide.
template <uint32_t Max> constexpr std::array<uint32_t, Max + 1> widenTable()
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

// The 48 DXT5 alpha index bits behind the two endpoints, read as one word: assembling them from a 6-byte
// copy would stall on store forwarding.
inline uint64_t alphaBits(const uint8_t* block)
{
    uint64_t v;
    std::memcpy(&v, block, 8);
    return v >> 16;
}

constexpr uint32_t pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return b | g << 8 | r << 16 | a << 24;
}

// Sixteen pixels of one block as little-endian B, G, R, A words, pixel 4y + x. The mode choices are made
// with selects rather than branches: on real textures they flip from block to block.
template <Image::Format F> inline void decodeBlock(const uint8_t* block, uint32_t* px)
{
    constexpr bool dxt1 = F == Image::Format::Dxt1;
    const uint8_t* colour = dxt1 ? block : block + 8;
    const uint32_t c0 = load16(colour), c1 = load16(colour + 2);
    const uint32_t b0 = widen5[c0 & 31], g0 = widen6[(c0 >> 5) & 63], r0 = widen5[c0 >> 11];
    const uint32_t b1 = widen5[c1 & 31], g1 = widen6[(c1 >> 5) & 63], r1 = widen5[c1 >> 11];
    // Block formats with their own alpha take it from the alpha half, so their colours carry none.
    constexpr uint32_t opaque = dxt1 ? 255 : 0;
    uint32_t palette[4];
    palette[0] = pack(b0, g0, r0, opaque);
    palette[1] = pack(b1, g1, r1, opaque);
    const uint32_t third = pack((2 * b0 + b1) / 3, (2 * g0 + g1) / 3, (2 * r0 + r1) / 3, opaque);
    const uint32_t twoThirds = pack((b0 + 2 * b1) / 3, (g0 + 2 * g1) / 3, (r0 + 2 * r1) / 3, opaque);
    if constexpr (dxt1) {
        const uint32_t half = pack((b0 + b1) / 2, (g0 + g1) / 2, (r0 + r1) / 2, 255);
        const uint32_t four = 0u - uint32_t(c0 > c1);
        palette[2] = (third & four) | (half & ~four);
        palette[3] = twoThirds & four;
    } else {
        palette[2] = third;
        palette[3] = twoThirds;
    }
    const uint32_t indices = load32(colour + 4);

    if constexpr (dxt1) {
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            px[i] = palette[(indices >> (2 * i)) & 3];
    } else if constexpr (F == Image::Format::Dxt3) {
        uint64_t nibbles;
        std::memcpy(&nibbles, block, 8);
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            px[i] = palette[(indices >> (2 * i)) & 3] | uint32_t((nibbles >> (4 * i)) & 15) * (17u << 24);
    } else {
        const uint32_t a0 = block[0], a1 = block[1];
        const uint32_t eight = 0u - uint32_t(a0 > a1);
        uint32_t alpha[8] = {a0 << 24, a1 << 24};
#pragma GCC unroll 6
        for (uint32_t k = 2; k < 8; ++k) {
            const uint32_t seventh = ((8 - k) * a0 + (k - 1) * a1) / 7;
            const uint32_t fifth = k < 6 ? ((6 - k) * a0 + (k - 1) * a1) / 5 : k == 6 ? 0 : 255;
            alpha[k] = ((seventh & eight) | (fifth & ~eight)) << 24;
        }
        const uint64_t bits = alphaBits(block);
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            px[i] = palette[(indices >> (2 * i)) & 3] | alpha[(bits >> (3 * i)) & 7];
    }
}

template <Image::Format F>
void decodeBlocks(const uint8_t* level, uint64_t levelSize, uint32_t w, uint32_t h, uint8_t* out)
{
    constexpr uint64_t blockBytes = F == Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = (uint64_t(w) + 3) / 4, down = (uint64_t(h) + 3) / 4;
    const uint64_t stride = uint64_t(w) * 4;
    const uint64_t whole = levelSize / blockBytes;
    uint32_t px[16];
    for (uint64_t by = 0; by < down; ++by) {
        for (uint64_t bx = 0; bx < across; ++bx) {
            const uint64_t index = by * across + bx;
            if (index >= whole)
                return;
            decodeBlock<F>(level + index * blockBytes, px);
            uint8_t* corner = out + by * 4 * stride + bx * 16;
            const uint64_t columns = std::min<uint64_t>(4, w - bx * 4),
                           rows = std::min<uint64_t>(4, h - by * 4);
            for (uint64_t y = 0; y < rows; ++y)
                std::memcpy(corner + y * stride, px + 4 * y, columns * 4);
        }
    }
}

#ifdef VRN_DXT_SSSE3

// For each byte of colour indices (one row of four pixels), the shuffle that picks those pixels' four
// bytes out of the palette register.
struct RowShuffles
{
    alignas(16) uint8_t masks[256][16];

    constexpr RowShuffles() : masks{}
    {
        for (uint32_t row = 0; row < 256; ++row)
            for (uint32_t pixel = 0; pixel < 4; ++pixel)
                for (uint32_t byte = 0; byte < 4; ++byte)
                    masks[row][pixel * 4 + byte] = uint8_t(((row >> (2 * pixel)) & 3) * 4 + byte);
    }
};

constexpr RowShuffles rowShuffles;

// For each pair of 3-bit DXT5 alpha indices, the shuffle control bytes of two pixels that put the chosen
// alpha into byte 3 and zero into bytes 0-2.
struct AlphaPairControls
{
    uint64_t control[64];

    constexpr AlphaPairControls() : control{}
    {
        for (uint64_t pair = 0; pair < 64; ++pair)
            control[pair] = 0x0080808000808080ull | (pair & 7) << 24 | (pair >> 3) << 56;
    }
};

constexpr AlphaPairControls alphaPairControls;

// Every 5:6:5 colour as B, G, R with alpha 0: two loads per block instead of six narrow ones and packing.
struct Expanded565
{
    uint32_t colour[65536];

    Expanded565()
    {
        for (uint32_t c = 0; c < 65536; ++c)
            colour[c] = pack(widen5[c & 31], widen6[(c >> 5) & 63], widen5[c >> 11], 0);
    }
};

const Expanded565& expanded565()
{
    static const Expanded565 table;
    return table;
}

// The eight DXT5 alpha values as bytes; the divisions by 7 and 5 are exact as 16-bit multiply-high for
// numerators below 2^11.
__attribute__((target("ssse3"), always_inline)) inline __m128i dxt5AlphaTable(uint32_t a0, uint32_t a1)
{
    const __m128i va0 = _mm_set1_epi16(short(a0)), va1 = _mm_set1_epi16(short(a1));
    const __m128i sevenths =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(va0, _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1)),
                                      _mm_mullo_epi16(va1, _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6))),
                        _mm_set1_epi16(9363));
    const __m128i fifths = _mm_or_si128(
        _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(va0, _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0)),
                                      _mm_mullo_epi16(va1, _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0))),
                        _mm_set1_epi16(13108)),
        _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, 255));
    const __m128i eight = _mm_set1_epi16(short(a0 > a1 ? -1 : 0));
    const __m128i table = _mm_or_si128(_mm_and_si128(eight, sevenths), _mm_andnot_si128(eight, fifths));
    return _mm_packus_epi16(table, table);
}

// The four colours of a block, B, G, R, A bytes each, in palette order.
template <bool Dxt1>
__attribute__((target("ssse3"), always_inline)) inline __m128i blockPalette(const Expanded565& table,
                                                                            uint32_t c0, uint32_t c1)
{
    const __m128i opaque = _mm_set1_epi32(Dxt1 ? int(0xFF000000u) : 0);
    const __m128i ends = _mm_or_si128(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(table.colour[c0])),
                                                         _mm_cvtsi32_si128(int(table.colour[c1]))),
                                      opaque);
    // 16-bit lanes: colour 0 then colour 1, and the same swapped.
    const __m128i wide = _mm_unpacklo_epi8(ends, _mm_setzero_si128());
    const __m128i swapped = _mm_shuffle_epi32(wide, _MM_SHUFFLE(1, 0, 3, 2));
    // (2 c0 + c1) / 3 and (c0 + 2 c1) / 3 together; x * 21846 >> 16 is x / 3 for x up to 765.
    const __m128i thirds =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(wide, wide), swapped), _mm_set1_epi16(21846));
    const __m128i four = _mm_unpacklo_epi64(ends, _mm_packus_epi16(thirds, thirds));
    if constexpr (!Dxt1)
        return four;
    const __m128i half = _mm_srli_epi16(_mm_add_epi16(wide, swapped), 1);
    const __m128i three =
        _mm_unpacklo_epi64(ends, _mm_and_si128(_mm_packus_epi16(half, half), _mm_setr_epi32(-1, 0, 0, 0)));
    const __m128i useFour = _mm_set1_epi32(c0 > c1 ? -1 : 0);
    return _mm_or_si128(_mm_and_si128(useFour, four), _mm_andnot_si128(useFour, three));
}

template <Image::Format F>
__attribute__((target("ssse3"), always_inline)) inline void
decodeBlockSsse3(const Expanded565& table, const uint8_t* block, __m128i rows[4])
{
    constexpr bool dxt1 = F == Image::Format::Dxt1;
    const uint8_t* colour = dxt1 ? block : block + 8;
    const __m128i palette = blockPalette<dxt1>(table, load16(colour), load16(colour + 2));
    const uint32_t indices = load32(colour + 4);
#pragma GCC unroll 4
    for (int y = 0; y < 4; ++y) {
        const __m128i mask =
            _mm_load_si128(reinterpret_cast<const __m128i*>(rowShuffles.masks[(indices >> (8 * y)) & 255]));
        rows[y] = _mm_shuffle_epi8(palette, mask);
    }

    if constexpr (F == Image::Format::Dxt3) {
        // Sixteen nibbles to sixteen bytes in pixel order, each times 17, then moved to the alpha bytes.
        const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block));
        const __m128i low = _mm_and_si128(packed, _mm_set1_epi8(15));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), _mm_set1_epi8(15));
        const __m128i nibbles = _mm_unpacklo_epi8(low, high);
        const __m128i alpha = _mm_or_si128(nibbles, _mm_slli_epi16(nibbles, 4));
        const __m128i toAlpha[4] = {
            _mm_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3),
            _mm_setr_epi8(-1, -1, -1, 4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7),
            _mm_setr_epi8(-1, -1, -1, 8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11),
            _mm_setr_epi8(-1, -1, -1, 12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15),
        };
#pragma GCC unroll 4
        for (int y = 0; y < 4; ++y)
            rows[y] = _mm_or_si128(rows[y], _mm_shuffle_epi8(alpha, toAlpha[y]));
    } else if constexpr (F == Image::Format::Dxt5) {
        const __m128i alphas = dxt5AlphaTable(block[0], block[1]);
        const uint64_t bits = alphaBits(block);
#pragma GCC unroll 4
        for (int y = 0; y < 4; ++y) {
            const uint64_t row = bits >> (12 * y);
            const __m128i control = _mm_set_epi64x(int64_t(alphaPairControls.control[(row >> 6) & 63]),
                                                   int64_t(alphaPairControls.control[row & 63]));
            rows[y] = _mm_or_si128(rows[y], _mm_shuffle_epi8(alphas, control));
        }
    }
}

template <Image::Format F>
__attribute__((target("ssse3"))) void decodeBlocksSsse3(const uint8_t* level, uint64_t levelSize, uint32_t w,
                                                        uint32_t h, uint8_t* out)
{
    constexpr uint64_t blockBytes = F == Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = (uint64_t(w) + 3) / 4, down = (uint64_t(h) + 3) / 4;
    const uint64_t stride = uint64_t(w) * 4;
    const uint64_t whole = levelSize / blockBytes;
    const Expanded565& table = expanded565();
    __m128i rows[4];
    for (uint64_t by = 0; by < down; ++by) {
        for (uint64_t bx = 0; bx < across; ++bx) {
            const uint64_t index = by * across + bx;
            if (index >= whole)
                return;
            decodeBlockSsse3<F>(table, level + index * blockBytes, rows);
            uint8_t* corner = out + by * 4 * stride + bx * 16;
            if (bx * 4 + 4 <= w && by * 4 + 4 <= h) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(corner), rows[0]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + stride), rows[1]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + 2 * stride), rows[2]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + 3 * stride), rows[3]);
                continue;
            }
            alignas(16) uint8_t px[64];
            for (int y = 0; y < 4; ++y)
                _mm_store_si128(reinterpret_cast<__m128i*>(px + 16 * y), rows[y]);
            const uint64_t columns = std::min<uint64_t>(4, w - bx * 4),
                           lines = std::min<uint64_t>(4, h - by * 4);
            for (uint64_t y = 0; y < lines; ++y)
                std::memcpy(corner + y * stride, px + 16 * y, columns * 4);
        }
    }
}

#endif

} // namespace

namespace dxt {

bool available(Path path)
{
#ifdef VRN_DXT_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return path == Path::Portable || ssse3;
#else
    return path == Path::Portable;
#endif
}

std::vector<uint8_t> decompress(const Image& image, Path path)
{
    const Image::Mip& mip = image.mips.front();
    std::vector<uint8_t> out(uint64_t(mip.width) * mip.height * 4);
    // The level's record is trusted only as far as the pixel buffer actually reaches.
    const uint64_t start = std::min<uint64_t>(mip.offset, image.pixels.size());
    const uint64_t size = std::min<uint64_t>(mip.size, image.pixels.size() - start);
    const uint8_t* level = image.pixels.data() + start;
    const uint32_t w = mip.width, h = mip.height;
    if (image.format == Image::Format::Bgra8) {
        if (size != 0)
            std::memcpy(out.data(), level, std::min<uint64_t>(size, out.size()));
        return out;
    }
#ifdef VRN_DXT_SSSE3
    if (path == Path::Ssse3) {
        switch (image.format) {
        case Image::Format::Dxt1:
            decodeBlocksSsse3<Image::Format::Dxt1>(level, size, w, h, out.data());
            break;
        case Image::Format::Dxt3:
            decodeBlocksSsse3<Image::Format::Dxt3>(level, size, w, h, out.data());
            break;
        default:
            decodeBlocksSsse3<Image::Format::Dxt5>(level, size, w, h, out.data());
            break;
        }
        return out;
    }
#endif
    switch (image.format) {
    case Image::Format::Dxt1:
        decodeBlocks<Image::Format::Dxt1>(level, size, w, h, out.data());
        break;
    case Image::Format::Dxt3:
        decodeBlocks<Image::Format::Dxt3>(level, size, w, h, out.data());
        break;
    default:
        decodeBlocks<Image::Format::Dxt5>(level, size, w, h, out.data());
        break;
    }
    return out;
}

} // namespace dxt

std::vector<uint8_t> decompressDxt(const Image& image)
{
    return dxt::decompress(image, dxt::available(dxt::Path::Ssse3) ? dxt::Path::Ssse3 : dxt::Path::Portable);
}

} // namespace vrn::assets
