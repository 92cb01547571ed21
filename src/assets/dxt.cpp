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

// One row of blocks (four pixel rows, fewer at the bottom edge) into strip, which is w pixels wide. Returns
// false when the level's data ends inside the row; the blocks it lacks are left as they were.
template <Image::Format F>
bool decodeBlockRow(const uint8_t* level, uint64_t levelSize, uint32_t w, uint32_t h, uint64_t by,
                    uint8_t* strip)
{
    constexpr uint64_t blockBytes = F == Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = (uint64_t(w) + 3) / 4;
    const uint64_t stride = uint64_t(w) * 4;
    const uint64_t whole = levelSize / blockBytes;
    const uint64_t rows = std::min<uint64_t>(4, h - by * 4);
    uint32_t px[16];
    for (uint64_t bx = 0; bx < across; ++bx) {
        const uint64_t index = by * across + bx;
        if (index >= whole)
            return false;
        decodeBlock<F>(level + index * blockBytes, px);
        uint8_t* corner = strip + bx * 16;
        const uint64_t columns = std::min<uint64_t>(4, w - bx * 4);
        for (uint64_t y = 0; y < rows; ++y)
            std::memcpy(corner + y * stride, px + 4 * y, columns * 4);
    }
    return true;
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

// The sixteen 3-bit DXT5 alpha indices of a block as sixteen bytes in pixel order. Index i sits at bit 3i
// of the 48 bits behind the endpoints: each 16-bit lane takes the two bytes holding its index, and a
// multiply by a power of two per lane followed by one fixed shift moves the index to the bottom (SSSE3 has
// no per-lane shift).
__attribute__((target("ssse3"), always_inline)) inline __m128i dxt5AlphaIndices(const uint8_t* block)
{
    const __m128i bits = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 2));
    // Lane i of each half reads the bytes from bit 3i / 8 of its 24 bits on; 0x80 gives a zero byte.
    const __m128i low = _mm_shuffle_epi8(bits, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 1, 2, 1, 2, 1, 2, 2, 3, 2, 3));
    const __m128i high =
        _mm_shuffle_epi8(bits, _mm_setr_epi8(3, 4, 3, 4, 3, 4, 4, 5, 4, 5, 4, 5, 5, -128, 5, -128));
    // Lane i holds its index at bit 3i % 8: shift it up to bit 7, then everything down by 7.
    const __m128i up = _mm_setr_epi16(1 << 7, 1 << 4, 1 << 1, 1 << 6, 1 << 3, 1 << 0, 1 << 5, 1 << 2);
    const __m128i lowIndices = _mm_srli_epi16(_mm_mullo_epi16(low, up), 7);
    const __m128i highIndices = _mm_srli_epi16(_mm_mullo_epi16(high, up), 7);
    return _mm_packus_epi16(_mm_and_si128(lowIndices, _mm_set1_epi16(7)),
                            _mm_and_si128(highIndices, _mm_set1_epi16(7)));
}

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
        const __m128i chosen = _mm_shuffle_epi8(alphas, dxt5AlphaIndices(block));
        // Each alpha byte to byte 3 of its pixel: two interleavings with zeros.
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(zero, chosen), high = _mm_unpackhi_epi8(zero, chosen);
        rows[0] = _mm_or_si128(rows[0], _mm_unpacklo_epi16(zero, low));
        rows[1] = _mm_or_si128(rows[1], _mm_unpackhi_epi16(zero, low));
        rows[2] = _mm_or_si128(rows[2], _mm_unpacklo_epi16(zero, high));
        rows[3] = _mm_or_si128(rows[3], _mm_unpackhi_epi16(zero, high));
    }
}

template <Image::Format F>
__attribute__((target("ssse3"))) bool decodeBlockRowSsse3(const uint8_t* level, uint64_t levelSize,
                                                          uint32_t w, uint32_t h, uint64_t by, uint8_t* strip)
{
    constexpr uint64_t blockBytes = F == Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = (uint64_t(w) + 3) / 4;
    const uint64_t stride = uint64_t(w) * 4;
    const uint64_t whole = levelSize / blockBytes;
    const uint64_t lines = std::min<uint64_t>(4, h - by * 4);
    const Expanded565& table = expanded565();
    __m128i rows[4];
    for (uint64_t bx = 0; bx < across; ++bx) {
        const uint64_t index = by * across + bx;
        if (index >= whole)
            return false;
        decodeBlockSsse3<F>(table, level + index * blockBytes, rows);
        uint8_t* corner = strip + bx * 16;
        if (bx * 4 + 4 <= w && lines == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(corner), rows[0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + stride), rows[1]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + 2 * stride), rows[2]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(corner + 3 * stride), rows[3]);
            continue;
        }
        alignas(16) uint8_t px[64];
        for (int y = 0; y < 4; ++y)
            _mm_store_si128(reinterpret_cast<__m128i*>(px + 16 * y), rows[y]);
        const uint64_t columns = std::min<uint64_t>(4, w - bx * 4);
        for (uint64_t y = 0; y < lines; ++y)
            std::memcpy(corner + y * stride, px + 16 * y, columns * 4);
    }
    return true;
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
    const uint64_t total = uint64_t(mip.width) * mip.height * 4;
    // The level's record is trusted only as far as the pixel buffer actually reaches.
    const uint64_t start = std::min<uint64_t>(mip.offset, image.pixels.size());
    const uint64_t size = std::min<uint64_t>(mip.size, image.pixels.size() - start);
    const uint8_t* level = image.pixels.data() + start;
    const uint32_t w = mip.width, h = mip.height;
    if (image.format == Image::Format::Bgra8) {
        std::vector<uint8_t> out(total);
        if (size != 0)
            std::memcpy(out.data(), level, std::min<uint64_t>(size, out.size()));
        return out;
    }
    using RowDecoder = bool (*)(const uint8_t*, uint64_t, uint32_t, uint32_t, uint64_t, uint8_t*);
    RowDecoder decodeRow = image.format == Image::Format::Dxt1   ? decodeBlockRow<Image::Format::Dxt1>
                           : image.format == Image::Format::Dxt3 ? decodeBlockRow<Image::Format::Dxt3>
                                                                 : decodeBlockRow<Image::Format::Dxt5>;
#ifdef VRN_DXT_SSSE3
    if (path == Path::Ssse3)
        decodeRow = image.format == Image::Format::Dxt1   ? decodeBlockRowSsse3<Image::Format::Dxt1>
                    : image.format == Image::Format::Dxt3 ? decodeBlockRowSsse3<Image::Format::Dxt3>
                                                          : decodeBlockRowSsse3<Image::Format::Dxt5>;
#else
    (void)path;
#endif
    // Each row of blocks is decoded into a strip that stays in cache and then appended: the pixels go to
    // the result once, instead of a cleared buffer being written over. Where the data ends early the rest
    // of the picture is zeros.
    std::vector<uint8_t> out;
    out.reserve(total);
    const uint64_t stride = uint64_t(w) * 4;
    std::vector<uint8_t> strip(4 * stride);
    for (uint64_t by = 0; by * 4 < h; ++by) {
        const uint64_t lines = std::min<uint64_t>(4, h - by * 4);
        const bool complete = decodeRow(level, size, w, h, by, strip.data());
        if (!complete) {
            // The row's blocks before the end of the data are kept; the strip still holds the row above
            // where the others would be, so decode the row again over zeros.
            std::fill(strip.begin(), strip.end(), uint8_t{0});
            decodeRow(level, size, w, h, by, strip.data());
        }
        out.insert(out.end(), strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(lines * stride));
        if (!complete)
            break;
    }
    out.resize(total);
    return out;
}

} // namespace dxt

std::vector<uint8_t> decompressDxt(const Image& image)
{
    return dxt::decompress(image, dxt::available(dxt::Path::Ssse3) ? dxt::Path::Ssse3 : dxt::Path::Portable);
}

} // namespace vrn::assets
