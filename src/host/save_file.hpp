#pragma once
// The save-file container: a version, the mod the game belongs to, the game core's setup block, the game
// data as one zlib stream, the scripts' save text and the game data's MD5 digest. Filling a record from
// the game core and restoring the game core from one belong to the game session; this file only moves
// records to and from disk.
#include "assets/binary_reader.hpp"
#include "host/save_data.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrn::host {

inline constexpr int32_t saveVersion = 302;
// A mod name read from a save is shown in lines and the menu at most this long.
inline constexpr size_t maxModNameShown = 80;

struct SaveRecord
{
    int32_t version = saveVersion;
    // The mod name of the session that saved; empty without a mod.
    std::string mod;
    // The game core's setup block, as the init core serialised it.
    std::vector<uint8_t> initCore;
    // Uncompressed: the game, the map, the teams, the players and the statistics, in this order.
    std::vector<uint8_t> gameData;
    // What the game's scripts returned on saving; any bytes.
    std::string python;
    // As read from a file (32 hexadecimal characters); the writer computes its own.
    std::string digest;
};

// Writes the container to a temporary file of its own beside `path` (`path` + ".<pid>-<n>.tmp"), flushes it
// to the disk and renames it over `path`, so a failed save leaves any old file whole. Throws
// "cannot write <temporary path>" or a std::filesystem::filesystem_error for "rename".
void writeSaveFile(const SaveRecord& record, const std::filesystem::path& path);

// Reads and checks a container: its structure, the game data's inflation (at most
// gameDataLimitFor(its compressed size, gameDataLimit) bytes, else "<file name>: its game data inflates
// past <limit> bytes from <n> compressed bytes; the save is damaged") and its digest. Throws
// std::runtime_error with the reason (for example "save file truncated").
SaveRecord readSaveFile(const std::filesystem::path& path, uint64_t gameDataLimit = maxGameDataBytes);

// A u32 length, then that many bytes. Throws "save file truncated" or "bad string length in save".
std::string readSaveString(vrn::assets::BinaryReader& reader);

// The first line of a save's probe report.
std::string saveSummary(const std::filesystem::path& path, const SaveRecord& record);

} // namespace vrn::host
