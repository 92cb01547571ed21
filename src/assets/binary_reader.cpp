#include "assets/binary_reader.hpp"

#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace vrn {

static_assert(std::endian::native == std::endian::little, "the binary readers assume a little-endian host");

void BinaryReader::skip(uint64_t n)
{
    require(n);
    position += n;
}

uint8_t BinaryReader::u8()
{
    require(1);
    return data[position++];
}

uint16_t BinaryReader::u16()
{
    require(2);
    uint16_t value;
    std::memcpy(&value, data + position, sizeof value);
    position += sizeof value;
    return value;
}

uint32_t BinaryReader::u32()
{
    require(4);
    uint32_t value;
    std::memcpy(&value, data + position, sizeof value);
    position += sizeof value;
    return value;
}

uint64_t BinaryReader::u64()
{
    require(8);
    uint64_t value;
    std::memcpy(&value, data + position, sizeof value);
    position += sizeof value;
    return value;
}

float BinaryReader::f32()
{
    return std::bit_cast<float>(u32());
}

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

std::string BinaryReader::sizedString(uint64_t maxLength)
{
    const uint32_t length = u32();
    if (length > maxLength)
        fail(fmt::format("string length {} too large", length));
    require(length);
    std::string result(reinterpret_cast<const char*>(data + position), length);
    position += length;
    return result;
}

std::span<const uint8_t> BinaryReader::bytes(uint64_t n)
{
    require(n);
    std::span<const uint8_t> view(data + position, n);
    position += n;
    return view;
}

void BinaryReader::fail(std::string_view message) const
{
    throw ParseError(fmt::format("{} at offset 0x{:X}", message, position), position);
}

} // namespace vrn
