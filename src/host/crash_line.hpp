#pragma once
// A line of the crash report, built in a fixed buffer with the C runtime's number formats, because the
// report is written from a signal handler where printf may not be used. Text past the capacity is dropped.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrn::host {

class CrashLine
{
public:
    static constexpr std::size_t capacity = 1024;

    CrashLine& text(std::string_view part);
    // Upper-case hexadecimal with at least `minDigits` digits ("%08lX" with 8).
    CrashLine& hexUpper(std::uint64_t value, int minDigits);
    // Lower-case hexadecimal ("%llx").
    CrashLine& hexLower(std::uint64_t value);
    // A pointer as this runtime's "%p" prints it: "0x" and lower-case digits, "(nil)" for null.
    CrashLine& pointer(std::uintptr_t value);
    // A decimal number padded with blanks on the right to `width` ("%-2d" with 2).
    CrashLine& decimalLeft(long long value, int width);

    std::string_view view() const { return {buffer_, size_}; }
    void clear() { size_ = 0; }

private:
    CrashLine& digits(std::uint64_t value, unsigned base, const char* alphabet, int minDigits);

    char buffer_[capacity];
    std::size_t size_ = 0;
};

} // namespace vrn::host
