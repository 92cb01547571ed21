#include "assets/binary_reader.hpp"

#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace vrn::assets {

static_assert(std::endian::native == std::endian::little, "the binary readers assume a little-endian host");

std::string BinaryReader::line()
{
    constexpr size_t maxLine = 256;
    std::string result;
    while (true) {
        require(1);
        const char byte = static_cast<char>(data[position++]);
        if (byte == '\n')
            return result;
        if (result.size() == maxLine)
            fail("line too long");
        result += byte;
    }
}

std::string_view BinaryReader::sizedText(uint64_t maxLength)
{
    const uint32_t length = u32();
    if (length > maxLength)
        fail(fmt::format("string length {} too large", length));
    require(length);
    std::string_view result(reinterpret_cast<const char*>(data + position), length);
    position += length;
    return result;
}

void BinaryReader::fail(std::string_view message) const
{
    throw ParseError(fmt::format("{} at offset 0x{:X}", message, position), position);
}

} // namespace vrn::assets
