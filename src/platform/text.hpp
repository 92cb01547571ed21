#pragma once
// Every conversion between the engine's text forms lives here. Wide text is UTF-16 held one code unit
// per wchar_t (whatever wchar_t's width), narrow text is UTF-8, and file-system paths are UTF-8 on disk.
#include <filesystem>
#include <string>
#include <string_view>

namespace vrn::platform {

// UTF-16 units to UTF-8. Surrogate pairs combine; an unpaired surrogate, or a value above U+10FFFF,
// becomes U+FFFD, so the result is always valid UTF-8.
std::string utf8FromWide(std::wstring_view wide);

// UTF-8 to UTF-16 units. Malformed sequences become U+FFFD; code points above U+FFFF become pairs.
std::wstring wideFromUtf8(std::string_view utf8);
// The same into `out`, whose storage is reused (text converted every frame).
void wideFromUtf8(std::string_view utf8, std::wstring& out);

// The UTF-16 units of one wide character, written to `units`; returns how many (1 or 2). A value above
// U+FFFF (a code point held whole, as Linux's 32-bit wchar_t can) becomes a surrogate pair, a value that
// names no code point U+FFFD; every other value is its own unit, a lone surrogate included.
// Inline: streams of wide text call them once a character.
inline int utf16Units(wchar_t character, char16_t (&units)[2])
{
    const auto value = static_cast<char32_t>(character);
    if (value <= 0xFFFF) {
        units[0] = static_cast<char16_t>(value);
        return 1;
    }
    if (value > 0x10FFFF) {
        units[0] = u'\uFFFD';
        return 1;
    }
    const char32_t offset = value - 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

// The code point of a high and a low surrogate, or 0 when the two are no such pair.
inline char32_t joinSurrogates(char16_t high, char16_t low)
{
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
        return 0;
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

// Outside text (a save's mod name, a peer's name) made safe for one line of a terminal or a menu: every
// control character is escaped (\n, \t, \xHH; those of the C1 range and direction overrides as
// \u{HHHH}), bytes that are no UTF-8 show as \xHH, and past `maxCharacters` characters the rest of the
// text becomes "...". Backslashes stay as they are: mod names are folder paths that hold them.
std::string escapedForLine(std::string_view text, size_t maxCharacters);

// A path's text as UTF-8 (the form every message prints).
std::string pathUtf8(const std::filesystem::path& path);

// A path from wide (UTF-16) text, such as a command-line argument or a value read from the game core.
std::filesystem::path pathFromWide(std::wstring_view wide);

// A path's text as UTF-16 units.
std::wstring pathWide(const std::filesystem::path& path);

} // namespace vrn::platform
