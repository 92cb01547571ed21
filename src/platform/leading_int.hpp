#pragma once
// Whole numbers at the start of outside text (data files, theme values, item texts), read the way the
// C library's strtol reads base 10 but without its locale and without overflow: leading blanks, an
// optional sign, the digits up to the first other character; a value past the int32 range saturates and
// no digits at all read as 0.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace vrn::platform {

template <class Char> std::int32_t parseLeadingInt(std::basic_string_view<Char> text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == Char(' ') || (text[i] >= Char('\t') && text[i] <= Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        negative = text[i++] == Char('-');
    // One past the largest magnitude is enough to saturate either way, and keeps the sum in range.
    constexpr std::int64_t cap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= Char('0') && text[i] <= Char('9'); ++i)
        value = std::min<std::int64_t>(cap, value * 10 + (text[i] - Char('0')));
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

inline std::int32_t parseLeadingInt(std::string_view text)
{
    return parseLeadingInt<char>(text);
}

inline std::int32_t parseLeadingInt(std::u16string_view text)
{
    return parseLeadingInt<char16_t>(text);
}

} // namespace vrn::platform
