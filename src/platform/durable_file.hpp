#pragma once
// Files whose bytes must be on the disk before anything relies on them: a replaced save or list is only
// renamed over the old one once its new contents were flushed, so a power cut leaves either file whole.
#include <filesystem>
#include <string_view>

namespace vrn::platform {

// Creates or truncates the file, writes every byte and flushes it to the disk; false on any failure.
bool writeFileFlushed(const std::filesystem::path& path, std::string_view bytes);

// Flushes a folder's entries (a rename inside it) to the disk; best effort.
void flushFolder(const std::filesystem::path& folder);

// A name for a temporary file that no other writer in this or another process picks: `base` followed by
// the process id, a counter and ".tmp".
std::filesystem::path uniqueTemporaryPath(const std::filesystem::path& base);

} // namespace vrn::platform
