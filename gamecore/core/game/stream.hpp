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

// The checksum's hash of the state: its numbers taken a word at a time, bytes gathered four to a word. The
// words go round four lanes of multiply-and-mix, so consecutive words never wait on each other; every word
// changes its lane for good (each step is one-to-one), and the lanes are folded together at the end.
class StateHash
{
public:
    void word(std::uint32_t value)
    {
        flush();
        mix(value);
    }
    void byte(std::uint8_t value)
    {
        pending_ |= std::uint32_t{value} << (8 * pendingBytes_);
        if (++pendingBytes_ == 4)
            flush();
    }
    // Many words at once, two to a mix: every one of them still changes the hash.
    void words(const std::uint32_t* data, std::size_t count);
    void bytes(const std::uint8_t* data, std::size_t size);
    std::uint32_t value();

private:
    static constexpr std::uint64_t prime = 0x100000001B3ull;
    void mix(std::uint32_t value)
    {
        std::uint64_t& lane = lanes_[next_];
        lane = (lane ^ value) * prime;
        next_ = (next_ + 1) & 3u;
    }
    void flush()
    {
        if (pendingBytes_ == 0)
            return;
        mix(pending_);
        pending_ = 0;
        pendingBytes_ = 0;
    }

    std::uint64_t lanes_[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                               0xC2B2AE3D27D4EB4Full};
    unsigned next_ = 0;
    std::uint32_t pending_ = 0;
    unsigned pendingBytes_ = 0;
};

class Writer
{
public:
    explicit Writer(ZDataStreamBase& stream) : stream_(&stream) {}
    // Into a buffer (packing large arrays in one call).
    explicit Writer(std::vector<std::uint8_t>& bytes) : bytes_(&bytes) {}
    // Into the checksum's hash, leaving out what each peer keeps for itself (the active player, the log).
    explicit Writer(StateHash& hash) : hash_(&hash) {}

    bool forChecksum() const { return hash_ != nullptr; }
    // The checksum's words go straight into the hash: it takes every number of the state each turn.
    void i32(std::int32_t value)
    {
        if (hash_ != nullptr)
            hash_->word(static_cast<std::uint32_t>(value));
        else
            put(value);
    }
    void u32(std::uint32_t value) { i32(static_cast<std::int32_t>(value)); }
    // Numbers the checksum takes in one go (only for the checksum: a save writes its fields one by one).
    void checksumWords(const std::uint32_t* data, std::size_t count) { hash_->words(data, count); }
    void u64(std::uint64_t value);
    void u8(std::uint8_t value)
    {
        if (hash_ != nullptr)
            hash_->byte(value);
        else
            putByte(value);
    }
    void flag(bool value) { u8(value ? 1 : 0); }
    void wide(const std::wstring& text);
    void narrow(const std::string& text);
    // A length-prefixed block of bytes packed by the caller.
    void block(const std::vector<std::uint8_t>& bytes);

private:
    void put(std::int32_t value);
    void putByte(std::uint8_t value);

    ZDataStreamBase* stream_ = nullptr;
    std::vector<std::uint8_t>* bytes_ = nullptr;
    StateHash* hash_ = nullptr;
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
    // `what` names the elements in the plural, without an article ("units", "steps of a unit's path").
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
