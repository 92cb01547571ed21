/*
 * Reads numbers from wide text in the manner of the C library: leading blanks and a sign are
 * accepted, and reading stops at the first character that does not fit. Two helpers do the
 * parsing, one for integers and one for floating point, and report problems as data. The free
 * functions turn those reports into exceptions, while the scanner turns a missing number into an
 * empty result and keeps its position for the next call.
 */
#include "host/number_text.hpp"

#include <charconv>
#include <cwctype>
#include <limits>
#include <stdexcept>
#include <string>

namespace vrn::host {
namespace {

struct Integer
{
    bool negative = false;
    bool overflow = false;
    uint64_t magnitude = 0;
    // Zero can mark a missing number because the position after a digit is at least 1.
    size_t end = 0; // position after the last digit; 0 when there was no digit
};

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

size_t skipBlanks(std::wstring_view text, size_t position)
{
    while (position < text.size() && std::iswspace(static_cast<wint_t>(text[position])))
        ++position;
    return position;
}

// Blanks, an optional sign, then decimal digits; the magnitude saturates instead of wrapping.
Integer readInteger(std::wstring_view text, size_t position)
{
    Integer result;
    position = skipBlanks(text, position);
    if (position < text.size() && (text[position] == L'+' || text[position] == L'-'))
        result.negative = text[position++] == L'-';
    const size_t firstDigit = position;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        const uint64_t digit = static_cast<uint64_t>(text[position] - L'0');
        // Tests before multiplying, as the product itself could wrap. With 1844674407370955161
        // read so far, a 5 still fits and gives the largest 64-bit value, but a 6 sets the flag.
        // The flag stays set, and the loop goes on so that the end lies behind all the digits.
        if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            result.overflow = true;
        else
            result.magnitude = result.magnitude * 10 + digit;
    }
    if (position > firstDigit)
        result.end = position;
    return result;
}

// The longest prefix that can belong to a floating-point number, in ASCII, with its blanks skipped.
std::string floatPrefix(std::wstring_view text, size_t& position)
{
    position = skipBlanks(text, position);
    std::string ascii;
    // Each wide character taken becomes exactly one char, so an offset in the result is also an
    // offset in the text. Blanks, control characters and anything beyond ASCII end the prefix.
    for (size_t i = position; i < text.size() && text[i] > L' ' && text[i] < 0x7F; ++i)
        ascii += static_cast<char>(text[i]);
    return ascii;
}

struct Float
{
    double value = 0;
    std::errc error = std::errc::invalid_argument;
    size_t consumed = 0;
};

// Reads the sign and "0x" by hand, because from_chars accepts neither a plus sign nor the hex
// prefix. "-0x1p3" is read as "1p3" in hex format, giving 8, and becomes -8 at the end.
Float readFloat(std::string_view ascii)
{
    Float result;
    size_t start = 0;
    bool negative = false;
    if (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) {
        negative = ascii[0] == '-';
        start = 1;
    }
    auto format = std::chars_format::general;
    size_t digits = start;
    if (ascii.size() > start + 2 && ascii[start] == '0' &&
        (ascii[start + 1] == 'x' || ascii[start + 1] == 'X')) {
        format = std::chars_format::hex;
        digits = start + 2;
    }
    const char* first = ascii.data() + digits;
    const char* last = ascii.data() + ascii.size();
    // from_chars takes a minus sign of its own; after the sign (or "0x") already read, one would make a
    // second sign that the standard conversion refuses.
    std::from_chars_result parsed{first, std::errc::invalid_argument};
    if (first == last || (*first != '-' && *first != '+'))
        parsed = std::from_chars(first, last, result.value, format);
    const auto [end, error] = parsed;
    if (error == std::errc::invalid_argument && format == std::chars_format::hex) {
        // "0x" followed by no hex digits: the number is the "0" alone.
        result.value = 0;
        result.error = std::errc();
        result.consumed = start + 1;
    } else {
        result.error = error;
        // Measured from the start of the text, so the sign and the prefix count as consumed: 6 for
        // "-0x1p3".
        result.consumed = static_cast<size_t>(end - ascii.data());
    }
    if (negative)
        result.value = -result.value;
    return result;
}

} // namespace

// Text after the digits is ignored, so "12abc" gives 12; no digits and a value out of range throw
// different exceptions.
int stoiText(std::wstring_view text)
{
    const Integer number = readInteger(text, 0);
    if (number.end == 0)
        throw std::invalid_argument("invalid stoi argument");
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const uint64_t limit = number.negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (number.overflow || number.magnitude > limit)
        throw std::out_of_range("stoi argument out of range");
    // Negated in 64 bits, since 2147483648 does not fit an int before the sign is applied.
    return number.negative ? static_cast<int>(-static_cast<int64_t>(number.magnitude))
                           : static_cast<int>(number.magnitude);
}

uint32_t stoulText(std::wstring_view text)
{
    const Integer number = readInteger(text, 0);
    if (number.end == 0)
        throw std::invalid_argument("invalid stoul argument");
    if (number.overflow || number.magnitude > std::numeric_limits<uint32_t>::max())
        throw std::out_of_range("stoul argument out of range");
    const auto value = static_cast<uint32_t>(number.magnitude);
    // A minus sign wraps modulo 2^32, as in the C conversion: "-1" gives 4294967295. The range
    // check above looks at the magnitude alone.
    return number.negative ? 0u - value : value;
}

double stodText(std::wstring_view text)
{
    size_t position = 0;
    const Float number = readFloat(floatPrefix(text, position));
    if (number.error == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stod argument");
    if (number.error == std::errc::result_out_of_range)
        throw std::out_of_range("stod argument out of range");
    return number.value;
}

// The position moves only when a digit was found. After a failure it still stands before the
// blanks and the sign, so the caller can try something else there.
std::optional<uint64_t> NumberScanner::scanMagnitude(bool& negative)
{
    const Integer number = readInteger(text_, position_);
    if (number.end == 0)
        return std::nullopt;
    position_ = number.end;
    negative = number.negative;
    return number.magnitude;
}

std::optional<int32_t> NumberScanner::scanInt()
{
    bool negative = false;
    const auto magnitude = scanMagnitude(negative);
    if (!magnitude)
        return std::nullopt;
    // Keeps the low 32 bits instead of refusing larger numbers: "4294967297" gives 1 and
    // "4294967295" gives -1.
    const auto low = static_cast<uint32_t>(*magnitude);
    return static_cast<int32_t>(negative ? 0u - low : low);
}

std::optional<uint32_t> NumberScanner::scanUnsigned()
{
    bool negative = false;
    const auto magnitude = scanMagnitude(negative);
    if (!magnitude)
        return std::nullopt;
    const auto low = static_cast<uint32_t>(*magnitude);
    return negative ? 0u - low : low;
}

// Works on a copy of the position, so a failed read does not even skip the blanks. A range error
// still counts as a number read, and the position moves past it.
std::optional<float> NumberScanner::scanFloat()
{
    size_t position = position_;
    const Float number = readFloat(floatPrefix(text_, position));
    if (number.error == std::errc::invalid_argument)
        return std::nullopt;
    position_ = position + number.consumed;
    return static_cast<float>(number.value);
}

// Skips no blanks, unlike the number reads: after the 3 in "3 ,4" a comma does not match until the
// blank is taken.
bool NumberScanner::literal(wchar_t c)
{
    if (position_ < text_.size() && text_[position_] == c) {
        ++position_;
        return true;
    }
    return false;
}

// Trailing spaces and tabs are allowed, but a line break counts as remaining text. The position is
// left alone.
bool NumberScanner::atEnd() const
{
    for (size_t i = position_; i < text_.size(); ++i)
        if (text_[i] != L' ' && text_[i] != L'\t')
            return false;
    return true;
}

} // namespace vrn::host
