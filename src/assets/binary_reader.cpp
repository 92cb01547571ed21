#include "assets/binary_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace vrn::assets {

static_assert(std::endian::native == std::endian::little, "the binary readers assume a little-endian host");

std::string_view BinaryReader::lineText()
{
    constexpr uint64_t maxLine = 256;
    const char* start = reinterpret_cast<const char*>(data + position);
    const uint64_t window = std::min(remaining(), maxLine + 1);
    // memchr must not see the null data of an empty span, even for no bytes.
    const void* end = window == 0 ? nullptr : std::memchr(start, '\n', window);
    if (end == nullptr) {
        // A line longer than the limit fails on its first byte past it; a shorter one where the data ends.
        position += window;
        fail(window > maxLine ? "line too long" : "unexpected end of data");
    }
    const std::string_view result(start, size_t(static_cast<const char*>(end) - start));
    position += result.size() + 1;
    return result;
}

void BinaryReader::failLength(uint32_t length) const
{
    fail(fmt::format("string length {} too large", length));
}

void BinaryReader::fail(std::string_view message) const
{
    throw ParseError(fmt::format("{} at offset 0x{:X}", message, position), position);
}

} // namespace vrn::assets
