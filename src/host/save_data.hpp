#pragma once
// The encodings inside a save file: the game data's zlib stream and its MD5 digest.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vrn::host {

// No game of this engine comes near this much serialised state; a stream that inflates past it is a
// damaged or hostile save, refused before it can exhaust memory.
inline constexpr uint64_t maxGameDataBytes = uint64_t{256} << 20;

// Appends the game data as chunks (a u32 byte count, then the bytes) of one zlib stream at level 6 that
// is sync-flushed and never finished, then a u32 0. Throws "deflateInit failed".
void deflateGameData(std::span<const uint8_t> bytes, std::vector<uint8_t>& output);

// Inflates a sync-flushed (or finished) zlib stream. Throws "inflateInit failed",
// "corrupt compressed data in save", or "save game data is larger than <limit> bytes".
std::vector<uint8_t> inflateGameData(std::span<const uint8_t> compressed, uint64_t limit = maxGameDataBytes);

// 32 lower-case hexadecimal characters.
std::string md5Hex(std::span<const uint8_t> bytes);

} // namespace vrn::host
