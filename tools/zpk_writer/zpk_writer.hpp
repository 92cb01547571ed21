#pragma once
// Builds ZPK archives: a header, an index of entries (names stored with every byte shifted up by one,
// padded to four bytes) and the entries' data after the index.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrn::tools {

struct ZpkSource
{
    std::string name; // stored as given: any case, '\' or '/'
    std::vector<uint8_t> data;
    uint64_t reserved = 0;
};

// The archive's bytes, data laid out after the index in the entries' order.
std::vector<uint8_t> buildZpk(const std::vector<ZpkSource>& entries);

// Writes buildZpk(entries) to path through a temporary file, so a failed build leaves no half archive.
void writeZpk(const std::filesystem::path& path, const std::vector<ZpkSource>& entries);

// Every regular file below folder, named by its path relative to folder with '\' separators (the way
// the game's archives name them), in sorted order, with prefix put before each name.
std::vector<ZpkSource> collectFolder(const std::filesystem::path& folder, const std::string& prefix = {});

} // namespace vrn::tools
