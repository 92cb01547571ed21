#pragma once
// The bounded little-endian cursor that every binary format reader goes through: no read passes the end
// of the span, and every failure names the offset where it happened.
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vrn::assets {

class ParseError : public std::runtime_error
{
public:
    ParseError(const std::string& message, uint64_t offset) : std::runtime_error(message), offset(offset) {}

    uint64_t offset;
};

class BinaryReader
{
public:
    BinaryReader(const uint8_t* data, uint64_t size) : data(data), size(size) {}
    explicit BinaryReader(std::span<const uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

    uint64_t remaining() const { return size - position; }

    // The fixed-width reads are defined here so that format readers, which call them for every field,
    // get them inlined.
    void skip(uint64_t n)
    {
        require(n);
        position += n;
    }
    uint8_t u8()
    {
        require(1);
        return data[position++];
    }
    uint16_t u16() { return scalar<uint16_t>(); }
    uint32_t u32() { return scalar<uint32_t>(); }
    uint64_t u64() { return scalar<uint64_t>(); }
    float f32() { return scalar<float>(); }

    // Bytes up to the next line feed (consumed, not returned); at most 256 bytes.
    std::string line() { return std::string(lineText()); }
    // The same, viewed in place.
    std::string_view lineText();

    // A u32 length, then that many bytes; a length above maxLength fails before anything is read.
    std::string sizedString(uint64_t maxLength) { return std::string(sizedText(maxLength)); }
    // The same, viewed in place. Inline: model formats read a name for nearly every record.
    std::string_view sizedText(uint64_t maxLength)
    {
        const uint32_t length = u32();
        if (length > maxLength) [[unlikely]]
            failLength(length);
        require(length);
        const std::string_view result(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return result;
    }

    // The next n bytes, viewed in place.
    std::span<const uint8_t> bytes(uint64_t n)
    {
        require(n);
        std::span<const uint8_t> view(data + position, n);
        position += n;
        return view;
    }

    // Fails with "array length exceeds remaining data" unless count elements of elementSize bytes remain;
    // the product is formed in 64 bits so that no count can wrap it into a small number.
    void requireArray(uint64_t count, uint64_t elementSize) const
    {
        if (elementSize != 0 && count > remaining() / elementSize)
            fail("array length exceeds remaining data");
    }

    // Checks a count of list entries before the list is sized. Each entry takes at least smallestInFile
    // bytes in the file; an entry may take far more memory than that (strings, nested lists), so the list
    // may also hold at most maxListGrowth bytes of memory for every byte left, whatever the count says.
    template <class Entry> void requireEntries(uint64_t count, uint64_t smallestInFile) const
    {
        constexpr uint64_t smallestForMemory = (sizeof(Entry) + maxListGrowth - 1) / maxListGrowth;
        requireArray(count, smallestInFile > smallestForMemory ? smallestInFile : smallestForMemory);
    }

    // Sizes a list for count entries, checked as requireEntries does: once, without the slack of growing.
    template <class List> void sizeList(List& list, uint64_t count, uint64_t smallestInFile) const
    {
        requireEntries<typename List::value_type>(count, smallestInFile);
        list.resize(count);
    }

    static constexpr uint64_t maxListGrowth = 8;

    // Throws ParseError "<message> at offset 0x<position>".
    [[noreturn]] void fail(std::string_view message) const;

    const uint8_t* data;
    uint64_t size;
    uint64_t position = 0;

private:
    [[noreturn]] void failLength(uint32_t length) const;

    void require(uint64_t n) const
    {
        if (remaining() < n) [[unlikely]]
            fail("unexpected end of data");
    }

    // Little-endian on every host these readers run on (checked in the source file).
    template <class T> T scalar()
    {
        require(sizeof(T));
        T value;
        std::memcpy(&value, data + position, sizeof(T));
        position += sizeof(T);
        return value;
    }
};

} // namespace vrn::assets
