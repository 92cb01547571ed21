#pragma once
// The minimap image the game core asks for: one colour per plot, scaled to a square and compressed to
// BC1 (DXT1) blocks of 8 bytes, block rows from the top of the image. Colours are 32-bit values with
// red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31.
#include <cstdint>
#include <span>
#include <vector>

namespace vrn::minimap {

inline constexpr uint32_t opaqueBlack = 0xFF000000u;
inline constexpr uint32_t waterColor = 0xFF8C5A28u;
inline constexpr uint32_t landColor = 0xFF808080u;
inline constexpr uint32_t peakColor = 0xFFBFBFBFu;
// The largest side the image is built with, whatever the game's defines ask: a side of 4096 is already
// 8 MiB of blocks.
inline constexpr int32_t maxSize = 4096;

// The side of the square image for the game's MINIMAP_RENDER_SIZE: at least 4, at most maxSize, a
// multiple of 4.
int32_t imageSize(int32_t renderSize);

// The colour of one plot: its terrain's colour when the table has one, else the water or land colour;
// peaks are light grey and hills a fifth darker.
uint32_t plotColor(std::span<const uint32_t> terrainColors, int32_t terrain, bool water, bool hills,
                   bool peak);

// Compresses 16 colours (4 x 4, row by row) into one BC1 block.
void encodeBlock(std::span<const uint32_t, 16> colors, uint8_t* block);

// Scales a grid of width x height plot colours (row-major, plot row 0 first) to a size x size image,
// the top image row showing the highest plot row, and compresses it into `image` (size * size / 2 bytes).
void encodeImage(std::span<const uint32_t> grid, int32_t width, int32_t height, int32_t size,
                 std::span<uint8_t> image);

// Rebuilds `image` from the game core's map and returns its first byte. With an empty map the image
// keeps its bytes (zeros where it grew).
uint8_t* build(std::vector<uint8_t>& image, std::span<const uint32_t> terrainColors);

} // namespace vrn::minimap
