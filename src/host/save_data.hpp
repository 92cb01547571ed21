#pragma once
// The encodings inside a save file: the game data's zlib stream and its MD5 digest.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrn::host {

// No game of this engine comes near this much serialised state; a stream that inflates past it is a
// damaged or hostile save, refused before it can exhaust memory.
inline constexpr uint64_t maxGameDataBytes = uint64_t{256} << 20;

// Appends the game data as chunks (a u32 byte count, then the bytes) of one zlib stream at level 6 that
// is sync-flushed and never finished, then a u32 0. Throws "deflateInit failed".
void deflateGameData(std::span<const uint8_t> bytes, std::vector<uint8_t>& output);

// Game data compresses a few dozen times over (a huge world after 300 turns: 1.3 MB from 39 KB; a fresh
// one, mostly blank, 86 times) and the largest game stays far below the floor; a run of zeros deflates
// more than a thousandfold. The digest covers the inflated bytes, so it
// cannot be checked first: a stream is refused once it inflates past what its compressed size can
// plausibly hold, and so holds at most that much before the refusal.
inline constexpr uint64_t gameDataFloorBytes = uint64_t{32} << 20;
inline constexpr uint64_t gameDataInflationRatio = 64;

// The most that `compressedBytes` of game data may inflate to: the floor, or the compressed size times
// the ratio, never above `cap`.
uint64_t gameDataLimitFor(uint64_t compressedBytes, uint64_t cap = maxGameDataBytes);

// Game data that inflates past its limit.
class GameDataTooLarge : public std::runtime_error
{
public:
    explicit GameDataTooLarge(uint64_t limit);
    uint64_t limit() const { return limit_; }

private:
    uint64_t limit_;
};

// Inflates a sync-flushed (or finished) zlib stream; the result's memory never grows past `limit`.
// Throws "inflateInit failed", "corrupt compressed data in save", or GameDataTooLarge ("save game data
// is larger than <limit> bytes").
std::vector<uint8_t> inflateGameData(std::span<const uint8_t> compressed, uint64_t limit = maxGameDataBytes);

// 32 lower-case hexadecimal characters.
std::string md5Hex(std::span<const uint8_t> bytes);

} // namespace vrn::host
