#pragma once
// The core's serialisation: fields in a fixed order with explicit widths, written either into the
// engine's stream or into a byte buffer (for the checksum and for packing large arrays in one call).
// Reading checks every count against the bytes the stream still holds before it sizes anything.
#include "gamecore/sdk/ZDataStreamBase.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gk {

// A damaged or truncated game-data block.
class DamagedData : public std::runtime_error
{
public:
    explicit DamagedData(const std::string& what) : std::runtime_error("damaged game data: " + what) {}
};

class Writer
{
public:
    explicit Writer(ZDataStreamBase& stream) : stream_(&stream) {}
    // Into a buffer; `checksum` leaves out what each peer keeps for itself (the active player).
    explicit Writer(std::vector<std::uint8_t>& bytes, bool checksum = false)
        : bytes_(&bytes), checksum_(checksum)
    {}

    bool forChecksum() const { return checksum_; }
    void i32(std::int32_t value);
    void u32(std::uint32_t value) { i32(static_cast<std::int32_t>(value)); }
    void u64(std::uint64_t value);
    void u8(std::uint8_t value);
    void flag(bool value) { u8(value ? 1 : 0); }
    void wide(const std::wstring& text);
    void narrow(const std::string& text);
    // A length-prefixed block of bytes packed by the caller.
    void block(const std::vector<std::uint8_t>& bytes);

private:
    ZDataStreamBase* stream_ = nullptr;
    std::vector<std::uint8_t>* bytes_ = nullptr;
    bool checksum_ = false;
};

class Reader
{
public:
    explicit Reader(ZDataStreamBase& stream) : stream_(&stream) {}
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(&bytes) {}

    std::int32_t i32();
    std::uint32_t u32() { return static_cast<std::uint32_t>(i32()); }
    std::uint64_t u64();
    std::uint8_t u8();
    bool flag() { return u8() != 0; }
    std::wstring wide();
    std::string narrow();
    std::vector<std::uint8_t> block(const char* what);
    // The largest count, and the longest block, a reader takes.
    static constexpr int maxCount = 1 << 30;

    // A count of elements that take at least `minBytes` each; refused when the data cannot hold them.
    int count(const char* what, int minBytes, int limit = maxCount);
    // An index into a table of `size` entries, or -1.
    int index(const char* what, int size);
    // A number the rules keep from `low` to `high`: outside, the field is damaged and named.
    std::int32_t ranged(const char* what, std::int32_t low, std::int32_t high);
    std::size_t left() const;

private:
    void need(std::size_t bytes, const char* what) const;

    ZDataStreamBase* stream_ = nullptr;
    const std::vector<std::uint8_t>* bytes_ = nullptr;
    std::size_t position_ = 0;
};

} // namespace gk
