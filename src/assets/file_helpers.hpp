#pragma once
// Small helpers shared by every subsystem that reads the game's files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::assets {

// The whole file; throws std::runtime_error "cannot open <path>" or "cannot read <path>".
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

// Replaces the file's contents without ever leaving half a file: the bytes go to `temporary` (beside the
// file) and are flushed to the disk, the write is checked after closing (a full disk may only show when
// the last buffer is flushed), and only then is the temporary file renamed over the file. On failure the
// temporary file is removed and the old file stays; throws std::runtime_error "cannot write <temporary>" or
// the file-system error of "rename".
void writeFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        const std::filesystem::path& temporary);

// 'A'-'Z' become 'a'-'z'; every other byte stays as it is.
std::string toLowerAscii(std::string text);

// The path's text as UTF-8.
std::string toUtf8(const std::filesystem::path& path);

} // namespace vrn::assets
