#pragma once
// Numbers in command-line text, read the way the standard conversions read them (leading blanks and a sign
// allowed, trailing text ignored), with the standard conversions' exception texts, and never through the
// C locale.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vrn::host {

// Like std::stoi: std::invalid_argument "invalid stoi argument", std::out_of_range "stoi argument out of
// range".
int stoiText(std::wstring_view text);

// Like std::stoul with a 32-bit unsigned long: a negative value wraps, a magnitude above 32 bits is out of
// range.
uint32_t stoulText(std::wstring_view text);

// Like std::stod.
double stodText(std::wstring_view text);

// A cursor for scanf-like formats such as "%ux%u": each scan skips leading blanks and reads one number,
// or nothing when no number stands there.
class NumberScanner
{
public:
    explicit NumberScanner(std::wstring_view text) : text_(text) {}

    std::optional<int32_t> scanInt();
    std::optional<uint32_t> scanUnsigned();
    std::optional<float> scanFloat();
    // Matches one literal character (no blanks skipped).
    bool literal(wchar_t c);
    // Nothing but blanks is left.
    bool atEnd() const;

private:
    std::optional<uint64_t> scanMagnitude(bool& negative);

    std::wstring_view text_;
    size_t position_ = 0;
};

} // namespace vrn::host
