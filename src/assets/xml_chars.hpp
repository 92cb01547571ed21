#pragma once
// Byte and character classes shared by the XML parser and the node tree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwctype>

namespace vrn::assets::xml {

enum ByteClass : uint8_t
{
    nameByte = 1,   // letters, digits, '_', ':', '-', '.'
    spaceByte = 2,  // what std::isspace accepts in the default locale
    markupByte = 4, // '<' and '&', which end a run of text
};

constexpr std::array<uint8_t, 256> makeByteClasses()
{
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == ':' || c == '-' || c == '.';
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        classes[c] = static_cast<uint8_t>((name ? nameByte : 0) | (space ? spaceByte : 0) |
                                          (c == '<' || c == '&' ? markupByte : 0));
    }
    return classes;
}

inline constexpr std::array<uint8_t, 256> byteClasses = makeByteClasses();

inline bool isNameByte(uint8_t b)
{
    return byteClasses[b] & nameByte;
}

inline bool isSpaceByte(uint8_t b)
{
    return byteClasses[b] & spaceByte;
}

// std::iswspace, answered from the table for ASCII (where every locale agrees) so the common case
// costs no library call.
inline bool isWideSpace(char16_t c)
{
    if (c < 0x80)
        return isSpaceByte(static_cast<uint8_t>(c));
    return std::iswspace(static_cast<std::wint_t>(c)) != 0;
}

} // namespace vrn::assets::xml

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrn::assets::xml {

// The index of the first byte from pos on that equals a or b (size when there is none). nonAscii is set
// when a byte from 0x80 up was passed on the way.
inline uint64_t findEither(const uint8_t* data, uint64_t pos, uint64_t size, uint8_t a, uint8_t b,
                           bool& nonAscii)
{
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    while (size - pos >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, wantA), _mm_cmpeq_epi8(bytes, wantB))));
        const auto tops = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (hits) {
            const int at = __builtin_ctz(hits);
            nonAscii |= ((tops & ((1u << at) - 1)) | high) != 0;
            return pos + static_cast<uint64_t>(at);
        }
        high |= tops;
        pos += 16;
    }
#endif
    for (; pos < size; ++pos) {
        const uint8_t byte = data[pos];
        if (byte == a || byte == b)
            break;
        high |= byte & 0x80u;
    }
    nonAscii = nonAscii || high != 0;
    return pos;
}

// The index of the first byte from pos on that is not white space (size when there is none; pos itself
// when it already lies past size). The indentation between elements is a run of this kind on every line.
inline uint64_t findNonSpace(const uint8_t* data, uint64_t pos, uint64_t size)
{
#if defined(__SSE2__)
    // White space is ' ' or a byte from '\t' to '\r': after subtracting '\t', the latter are the bytes
    // no larger than 4 unsigned.
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i controlSpan = _mm_set1_epi8('\r' - '\t');
    const __m128i blank = _mm_set1_epi8(' ');
    while (pos + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i fromTab = _mm_sub_epi8(bytes, tab);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, controlSpan), fromTab);
        const __m128i space = _mm_or_si128(control, _mm_cmpeq_epi8(bytes, blank));
        const auto other = static_cast<unsigned>(~_mm_movemask_epi8(space)) & 0xFFFFu;
        if (other)
            return pos + static_cast<uint64_t>(__builtin_ctz(other));
        pos += 16;
    }
#endif
    while (pos < size && isSpaceByte(data[pos]))
        ++pos;
    return pos;
}

// ASCII bytes as the same UTF-16 units, sixteen at a time where the machine allows: texts and values are
// mostly short ASCII runs, and a unit-by-unit loop is the largest part of storing them.
inline void widenAscii(const uint8_t* in, size_t count, char16_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (count - i >= 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        i += 8;
    }
    if (i < count && count >= 8) {
        // The last eight bytes at once, overlapping units already written.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + count - 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 8), _mm_unpacklo_epi8(bytes, zero));
        return;
    }
    if (count >= 4) {
        // Four to seven bytes: the first four and the last four, overlapping in the middle.
        const auto widen4 = [&zero](const uint8_t* from, char16_t* to) {
            int32_t word;
            std::memcpy(&word, from, 4);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero));
        };
        widen4(in, out);
        widen4(in + count - 4, out + count - 4);
        return;
    }
#endif
    for (; i < count; ++i)
        out[i] = in[i];
}

} // namespace vrn::assets::xml
