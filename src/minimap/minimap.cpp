/*
 * Turns the game core's map into one BC1 image. build sizes the buffer with imageSize, fills a
 * grid with one plotColor per plot and hands it to encodeImage, which picks a grid cell for each
 * pixel and passes 16 pixels at a time to encodeBlock. The buffer must have its full size before
 * encoding starts, because blocks are written at computed offsets and nothing grows it. The only
 * thing kept between builds is the caller's vector.
 */
#include "minimap/minimap.hpp"

#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"

#include <algorithm>
#include <array>

namespace vrn::minimap {

namespace {

uint32_t channel(uint32_t color, int index)
{
    return (color >> (8 * index)) & 0xFFu;
}

// RGB565 with red in the top five bits, the order BC1 decoders read, so that red stays red.
uint16_t pack565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r & 0xF8u) << 8 | (g & 0xFCu) << 3 | b >> 3);
}

// Spreads the 5 and 6 bit values over 0 to 255 again, so that encodeBlock compares them with
// pixels on one scale. The grey 128, 128, 128 packs to 0x8410 and comes back as 131, 129, 131.
std::array<uint32_t, 3> unpack565(uint16_t packed)
{
    const uint32_t r = packed >> 11;
    const uint32_t g = (packed >> 5) & 0x3Fu;
    const uint32_t b = packed & 0x1Fu;
    return {r * 255 / 31, g * 255 / 63, b * 255 / 31};
}

} // namespace

int32_t imageSize(int32_t renderSize)
{
    // Both bounds are multiples of 4, so rounding down after the clamp cannot leave the range: 0
    // gives 4, 1023 gives 1020, 5000 gives 4096.
    const int32_t size = std::clamp(renderSize, int32_t{4}, maxSize);
    return size - size % 4;
}

uint32_t plotColor(std::span<const uint32_t> terrainColors, int32_t terrain, bool water, bool hills,
                   bool peak)
{
    uint32_t color = 0;
    if (terrain >= 0 && static_cast<size_t>(terrain) < terrainColors.size())
        color = terrainColors[static_cast<size_t>(terrain)];
    else
        color = water ? waterColor : landColor;
    // Tested before hills, so a plot flagged as both is drawn as a peak.
    if (peak)
        return peakColor;
    if (hills) {
        uint32_t darker = 0xFF000000u;
        // Each channel is scaled apart and shifted afterwards, so no remainder spills into its
        // neighbour: 200 becomes 160. Alpha is opaque whatever the table's colour holds.
        for (int c = 0; c < 3; ++c)
            darker |= channel(color, c) * 4 / 5 << (8 * c);
        return darker;
    }
    return color;
}

void encodeBlock(std::span<const uint32_t, 16> colors, uint8_t* block)
{
    std::array<uint32_t, 3> low{255, 255, 255};
    std::array<uint32_t, 3> high{0, 0, 0};
    for (uint32_t color : colors) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], channel(color, c));
            high[c] = std::max(high[c], channel(color, c));
        }
    }
    const uint16_t hi = pack565(high[0], high[1], high[2]);
    const uint16_t lo = pack565(low[0], low[1], low[2]);
    // The larger value goes first because BC1 reads color0 > color1 as the mode with two blended
    // colours; in the other order index 3 would mean transparent black.
    const uint16_t color0 = std::max(hi, lo);
    const uint16_t color1 = std::min(hi, lo);

    uint32_t indices = 0;
    // When both ends pack to the same value the indices stay 0, and all 16 pixels show color0.
    if (color0 != color1) {
        const std::array<uint32_t, 3> e0 = unpack565(color0);
        const std::array<uint32_t, 3> e1 = unpack565(color1);
        std::array<std::array<uint32_t, 3>, 4> palette{e0, e1, {}, {}};
        for (int c = 0; c < 3; ++c) {
            palette[2][c] = (2 * e0[c] + e1[c]) / 3;
            palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
        }
        for (size_t k = 0; k < 16; ++k) {
            uint32_t best = 0;
            uint32_t bestDistance = UINT32_MAX;
            for (uint32_t entry = 0; entry < 4; ++entry) {
                uint32_t distance = 0;
                for (int c = 0; c < 3; ++c) {
                    const int32_t d = static_cast<int32_t>(channel(colors[k], c)) -
                                      static_cast<int32_t>(palette[entry][static_cast<size_t>(c)]);
                    distance += static_cast<uint32_t>(d * d);
                }
                // On a tie the lower entry stays. The largest distance is 3 * 255 * 255 = 195075,
                // far from overflowing.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = entry;
                }
            }
            indices |= best << (2 * k);
        }
    }
    block[0] = static_cast<uint8_t>(color0);
    block[1] = static_cast<uint8_t>(color0 >> 8);
    block[2] = static_cast<uint8_t>(color1);
    block[3] = static_cast<uint8_t>(color1 >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void encodeImage(std::span<const uint32_t> grid, int32_t width, int32_t height, int32_t size,
                 std::span<uint8_t> image)
{
    const int32_t blocks = size / 4;
    std::array<uint32_t, 16> colors{};
    for (int32_t by = 0; by < blocks; ++by) {
        for (int32_t bx = 0; bx < blocks; ++bx) {
            for (int32_t j = 0; j < 4; ++j) {
                const int64_t py = 4 * by + j;
                // Flips the picture, as plot row 0 belongs at the bottom. With height 4 and size
                // 8, pixel rows 0 and 1 read plot row 3, and pixel row 7 reads row 0.
                const int64_t y = height - 1 - py * height / size;
                for (int32_t i = 0; i < 4; ++i) {
                    const int64_t px = 4 * bx + i;
                    const int64_t x = px * width / size;
                    colors[static_cast<size_t>(j * 4 + i)] = grid[static_cast<size_t>(y * width + x)];
                }
            }
            const size_t offset =
                (static_cast<size_t>(by) * static_cast<size_t>(blocks) + static_cast<size_t>(bx)) * 8;
            encodeBlock(colors, image.data() + offset);
        }
    }
}

uint8_t* build(std::vector<uint8_t>& image, std::span<const uint32_t> terrainColors)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const int32_t size = imageSize(globals.getDefineINT("MINIMAP_RENDER_SIZE"));
    // Half a byte per pixel: 8 bytes for each 16 pixels. A resize may move the buffer, so a
    // pointer returned by an earlier build may no longer hold.
    image.resize(static_cast<size_t>(size) * static_cast<size_t>(size) / 2);

    const GkMap& map = globals.getMap();
    const int32_t width = map.getGridWidth();
    const int32_t height = map.getGridHeight();
    if (width < 1 || height < 1)
        return image.data();

    // Cells that no plot fills stay black.
    std::vector<uint32_t> grid(static_cast<size_t>(width) * static_cast<size_t>(height), opaqueBlack);
    const int32_t plots = map.numPlots();
    for (int32_t i = 0; i < plots; ++i) {
        const GkPlot* plot = map.plotByIndex(i);
        if (plot == nullptr)
            continue;
        const int32_t x = plot->getX();
        const int32_t y = plot->getY();
        if (x < 0 || x >= width || y < 0 || y >= height)
            continue;
        grid[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = plotColor(
            terrainColors, plot->getTerrainType(), plot->isWater(), plot->isHills(), plot->isPeak());
    }
    encodeImage(grid, width, height, size, image);
    return image.data();
}

} // namespace vrn::minimap
