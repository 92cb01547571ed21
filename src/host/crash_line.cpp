/*
 * Appends text and numbers to a fixed buffer without allocating or calling the C library's
 * formatting. Each append goes through text() or a padding loop with the same capacity check, so
 * size_ never passes capacity, and returns the line for chaining.
 */
#include "host/crash_line.hpp"

namespace vrn::host {

CrashLine& CrashLine::text(std::string_view part)
{
    for (char c : part) {
        if (size_ == capacity)
            break;
        buffer_[size_++] = c;
    }
    return *this;
}

CrashLine& CrashLine::digits(std::uint64_t value, unsigned base, const char* alphabet, int minDigits)
{
    // Room for 64 binary digits, so a 64-bit value fits in any base; the digits come out lowest
    // first and are reversed below.
    char reversed[64];
    int count = 0;
    // Runs at least once, so zero still gives one digit.
    do {
        reversed[count++] = alphabet[value % base];
        value /= base;
    } while (value != 0);
    while (count < minDigits && count < static_cast<int>(sizeof(reversed)))
        reversed[count++] = '0';
    char ordered[64];
    for (int i = 0; i < count; ++i)
        ordered[i] = reversed[count - 1 - i];
    return text({ordered, static_cast<std::size_t>(count)});
}

CrashLine& CrashLine::hexUpper(std::uint64_t value, int minDigits)
{
    return digits(value, 16, "0123456789ABCDEF", minDigits);
}

CrashLine& CrashLine::hexLower(std::uint64_t value)
{
    return digits(value, 16, "0123456789abcdef", 1);
}

CrashLine& CrashLine::pointer(std::uintptr_t value)
{
    if (value == 0)
        return text("(nil)");
    return text("0x").hexLower(value);
}

CrashLine& CrashLine::decimalLeft(long long value, int width)
{
    const std::size_t start = size_;
    if (value < 0)
        text("-");
    // Negated as unsigned because -value would overflow for the lowest long long.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    digits(magnitude, 10, "0123456789", 1);
    // The sign counts towards the width: -5 with width 4 becomes "-5" and two blanks.
    while (size_ - start < static_cast<std::size_t>(width) && size_ < capacity)
        buffer_[size_++] = ' ';
    return *this;
}

} // namespace vrn::host
