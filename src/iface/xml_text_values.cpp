#include "iface/xml_text_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vrn::iface {
namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The text's leading white space dropped, its optional sign taken off, and the ASCII run that follows
// narrowed: every number syntax the conversions accept lies within that run.
struct NumberText
{
    bool negative = false;
    std::string body;
};

NumberText numberText(std::u16string_view text)
{
    NumberText number;
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    size_t end = i;
    while (end < text.size() && text[end] > 0 && text[end] < 0x80)
        ++end;
    number.body.reserve(end - i);
    for (; i < end; ++i)
        number.body.push_back(static_cast<char>(text[i]));
    return number;
}

// The magnitude of the leading decimal digits; saturated to the maximum when it does not fit 64 bits.
uint64_t decimalMagnitude(const std::string& body)
{
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude, 10);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<uint64_t>::max();
    return error == std::errc{} ? magnitude : 0;
}

bool startsWithHexPrefix(const std::string& body)
{
    return body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
}

// A magnitude too large or too small even for a double: too small when its first significant digit
// comes after the point or its exponent is negative.
bool underflows(const std::string& body)
{
    const size_t exponent = body.find_first_of(startsWithHexPrefix(body) ? "pP" : "eE");
    if (exponent != std::string::npos) {
        const size_t sign = exponent + 1;
        return sign < body.size() && body[sign] == '-';
    }
    const size_t digit = body.find_first_of(startsWithHexPrefix(body) ? "123456789abcdefABCDEF" : "123456789",
                                            startsWithHexPrefix(body) ? 2 : 0);
    const size_t point = body.find('.');
    return point != std::string::npos && (digit == std::string::npos || point < digit);
}

float floatMagnitude(const std::string& body)
{
    const char* first = body.data();
    const char* last = body.data() + body.size();
    auto format = std::chars_format::general;
    if (startsWithHexPrefix(body)) {
        double probe = 0;
        if (std::from_chars(first + 2, last, probe, std::chars_format::hex).ec !=
            std::errc::invalid_argument) {
            first += 2;
            format = std::chars_format::hex;
        }
    }
    float value = 0;
    const auto parsed = std::from_chars(first, last, value, format);
    if (parsed.ec == std::errc{})
        return value;
    if (parsed.ec != std::errc::result_out_of_range)
        return 0;
    // Out of float's range: a double tells overflow from underflow, and keeps a float's denormals.
    double wide = 0;
    if (std::from_chars(first, last, wide, format).ec == std::errc{}) {
        if (std::fabs(wide) > std::numeric_limits<float>::max())
            return HUGE_VALF;
        return static_cast<float>(wide);
    }
    return underflows(body) ? 0.0f : HUGE_VALF;
}

} // namespace

int32_t textToInt32(std::u16string_view text)
{
    const NumberText number = numberText(text);
    const uint64_t magnitude = decimalMagnitude(number.body);
    if (number.negative) {
        constexpr uint64_t limit = uint64_t{1} << 31;
        return magnitude >= limit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    constexpr uint64_t limit = std::numeric_limits<int32_t>::max();
    return magnitude >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

uint32_t textToUnsigned32(std::u16string_view text)
{
    const NumberText number = numberText(text);
    const uint64_t magnitude = decimalMagnitude(number.body);
    if (magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const auto value = static_cast<uint32_t>(magnitude);
    return number.negative ? 0u - value : value;
}

float textToFloat(std::u16string_view text)
{
    const NumberText number = numberText(text);
    // A second sign is no number.
    if (!number.body.empty() && (number.body[0] == '+' || number.body[0] == '-'))
        return 0;
    const float magnitude = floatMagnitude(number.body);
    return number.negative ? -magnitude : magnitude;
}

bool textToBool(std::u16string_view text)
{
    if (text == u"1")
        return true;
    if (text.size() != 4)
        return false;
    constexpr std::u16string_view word = u"true";
    for (size_t i = 0; i < word.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace vrn::iface
