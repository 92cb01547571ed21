#pragma once
// Builds cursor files: a one-image ICO/CUR file (directory, bitmap header, colour table, colour rows and
// mask rows, both stored bottom row first) and an animated RIFF "ACON" file around such files.
#include <cstdint>
#include <optional>
#include <vector>

namespace vrn::tools {

struct CursorImageSource
{
    int32_t width = 0;
    int32_t height = 0; // the image's rows; the bitmap header stores twice this
    uint16_t bitsPerPixel = 32;
    uint16_t type = 2; // 1 icon, 2 cursor
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB entries, for 1, 4 and 8 bits
    uint32_t colorsUsed = 0;       // the header's field; 0 means the full table for the bit count
    // Rows from the top: palette indexes for 1, 4 and 8 bits, 0xAARRGGBB for 24 and 32 bits.
    std::vector<uint32_t> pixels;
    std::vector<bool> mask; // rows from the top, true where the mask bit is 1; empty means all 0
    uint32_t compression = 0;
    std::optional<int32_t> storedHeight; // the header's height field when not 2 * height
};

std::vector<uint8_t> buildCursorFile(const CursorImageSource& image);

struct AnimatedCursorSource
{
    std::vector<std::vector<uint8_t>> frames; // complete ICO/CUR files
    bool withHeader = true;                   // write the "anih" chunk
    uint32_t steps = 0;                       // the header's step count
    uint32_t defaultRate = 10;                // jiffies (1/60 s)
    std::vector<uint32_t> rates;              // a "rate" chunk when not empty
    std::vector<uint32_t> sequence;           // a "seq " chunk when not empty
};

std::vector<uint8_t> buildAnimatedCursorFile(const AnimatedCursorSource& cursor);

} // namespace vrn::tools
