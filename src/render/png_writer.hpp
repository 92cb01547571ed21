#pragma once
// PNG files from read-back pixels (blue, green, red, alpha; rows from the top).
#include <cstdint>
#include <filesystem>
#include <span>

namespace vrn::render {

// Writes an 8-bit RGBA PNG through a temporary file beside `path` that is renamed over it, so a failed
// write never leaves half a file. Throws std::runtime_error naming what failed.
void writePng(const std::filesystem::path& path, std::span<const uint8_t> pixels, uint32_t width,
              uint32_t height);

} // namespace vrn::render
