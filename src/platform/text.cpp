/*
 * Converts text between UTF-8 and UTF-16 one code point at a time: a decoding step reads the next
 * code point and an append step writes it in the other form. Input that encodes no character turns
 * into U+FFFD instead of stopping the conversion. The path functions are thin layers over the same
 * two conversions, and the line escaper uses the same decoder to tell broken bytes from real
 * characters.
 */
#include "platform/text.hpp"

#include <cstdint>
#include <fmt/format.h>

namespace vrn::platform {
namespace {

constexpr char32_t replacementChar = 0xFFFD;

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The caller passes only real code points, since nothing is checked here. The lead byte holds the
// top bits and each later byte six more: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::wstring& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
    } else {
        // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives
        // D83D and DE00.
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; malformed input yields U+FFFD and consumes one byte.
char32_t decodeUtf8(std::string_view text, size_t& pos)
{
    const auto lead = static_cast<uint8_t>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int follow = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; a smaller result is an overlong form, such
    // as C0 80 for zero, and is refused below.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        follow = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return replacementChar;
    }
    // A separate cursor, so that a failure leaves `pos` just after the lead byte and the next call
    // looks at the following bytes afresh.
    size_t at = pos;
    for (int i = 0; i < follow; ++i, ++at) {
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80)
            return replacementChar;
        cp = (cp << 6) | (static_cast<uint8_t>(text[at]) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return replacementChar;
    pos = at;
    return cp;
}

// Characters that reorder or hide the text around them on a terminal or in a menu line.
bool isFormatControl(char32_t cp)
{
    return (cp >= 0x80 && cp < 0xA0) || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::string escapedForLine(std::string_view text, size_t maxCharacters)
{
    std::string out;
    size_t characters = 0;
    for (size_t pos = 0; pos < text.size(); ++characters) {
        // Tested before decoding, so text of exactly `maxCharacters` characters gets no dots. An
        // escape counts as one character however long it prints.
        if (characters == maxCharacters) {
            out += "...";
            break;
        }
        const size_t start = pos;
        const char32_t cp = decodeUtf8(text, pos);
        // A U+FFFD really present in the text takes three bytes, so only a one-byte result from a
        // byte of 0x80 or more marks broken input.
        const bool malformed =
            cp == replacementChar && pos - start == 1 && static_cast<uint8_t>(text[start]) >= 0x80;
        if (malformed)
            out += fmt::format("\\x{:02X}", static_cast<uint8_t>(text[start]));
        else if (cp == '\n')
            out += "\\n";
        else if (cp == '\t')
            out += "\\t";
        else if (cp < 0x20 || cp == 0x7F)
            out += fmt::format("\\x{:02X}", static_cast<unsigned>(cp));
        else if (isFormatControl(cp))
            out += fmt::format("\\u{{{:04X}}}", static_cast<unsigned>(cp));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

std::string utf8FromWide(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    // A value above U+FFFF is no UTF-16 unit, but one that is a code point (a wide literal written with
    // Linux's 32-bit wchar_t) still names its character; anything larger names none.
    for (size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char32_t>(wide[i]);
        if (isHighSurrogate(unit) && i + 1 < wide.size() &&
            isLowSurrogate(static_cast<char32_t>(wide[i + 1]))) {
            // Steps over the low half too, so the loop does not meet it again as an unpaired
            // surrogate.
            const auto low = static_cast<char32_t>(wide[++i]);
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit) || unit > 0x10FFFF) {
            appendUtf8(out, replacementChar);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::wstring wideFromUtf8(std::string_view utf8)
{
    std::wstring out;
    wideFromUtf8(utf8, out);
    return out;
}

void wideFromUtf8(std::string_view utf8, std::wstring& out)
{
    out.clear();
    // Each byte yields at most one unit (four bytes make at most two), so the appends never
    // outgrow this.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        appendUtf16(out, decodeUtf8(utf8, pos));
}

std::string pathUtf8(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path pathFromWide(std::wstring_view wide)
{
    return std::filesystem::path(utf8FromWide(wide));
}

// Bytes in the path that are not UTF-8 become U+FFFD, so such a path cannot be rebuilt from the
// result.
std::wstring pathWide(const std::filesystem::path& path)
{
    return wideFromUtf8(path.native());
}

} // namespace vrn::platform
