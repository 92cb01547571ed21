#pragma once
// Small helpers shared by every subsystem that reads the game's files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrn {

// The whole file; throws std::runtime_error "cannot open <path>" or "cannot read <path>".
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

// 'A'-'Z' become 'a'-'z'; every other byte stays as it is.
std::string toLowerAscii(std::string text);

// The path's text as UTF-8.
std::string toUtf8(const std::filesystem::path& path);

} // namespace vrn
