/*
 * Checks how the minimap image is made, from its size and the colour of one plot up to a finished
 * DXT1 image. The plain tests call the steps imageSize(), plotColor() and encodeBlock() directly.
 * The fixture tests set a define and lay out a map on a fake core, then let build() write the
 * whole image. One of them decodes the result again, so encoder and decoder must agree on the
 * order of blocks, rows and channels.
 */
#include "assets/image.hpp"
#include "fake_core.hpp"
#include "minimap/minimap.hpp"

#include <array>
#include <gtest/gtest.h>

namespace {

namespace minimap = vrn::minimap;

// Red sits in the low byte and alpha is full: rgb(200, 100, 50) is 0xFF3264C8.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | b << 16 | g << 8 | r;
}

TEST(Minimap, SizeIsAMultipleOfFourWithinItsBounds)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {2, 4}, {-5, 4}, {4, 4}, {7, 4}, {130, 128}, {4097, 4096}, {1 << 30, 4096},
    };
    for (auto [define, size] : cases)
        EXPECT_EQ(minimap::imageSize(define), size) << define;
}

TEST(Minimap, PlotsTakeTheirTerrainsColourElseWaterOrLandWithHillsDarker)
{
    const std::array<uint32_t, 2> table = {rgb(200, 100, 50), rgb(1, 2, 3)};
    struct Case
    {
        int32_t terrain;
        bool water, hills, peak;
        uint32_t color;
    };
    // The table has two entries, so terrains 2, -1 and 9 fall outside it. Hills keep four fifths
    // of each channel (200, 100, 50 becomes 160, 80, 40), and a peak overrides both table and
    // hills.
    const Case cases[] = {
        {0, false, false, false, rgb(200, 100, 50)},
        {0, true, false, false, rgb(200, 100, 50)}, // the table wins over the water colour
        {2, true, false, false, minimap::waterColor},
        {-1, false, false, false, minimap::landColor},
        {0, false, true, false, rgb(160, 80, 40)},
        {9, false, true, false, rgb(102, 102, 102)},
        {0, false, true, true, minimap::peakColor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minimap::plotColor(table, c.terrain, c.water, c.hills, c.peak), c.color) << c.terrain;
}

TEST(Minimap, BlocksOfOneColourNeedNoIndicesAndTwoColoursUseTheirEnds)
{
    std::array<uint32_t, 16> colors;
    std::array<uint8_t, 8> block{};

    colors.fill(rgb(40, 90, 140));
    minimap::encodeBlock(colors, block.data());
    EXPECT_EQ(block[0] | block[1] << 8, block[2] | block[3] << 8);
    EXPECT_EQ(block[4] | block[5] | block[6] | block[7], 0);

    for (size_t k = 0; k < 16; ++k)
        colors[k] = k % 3 == 0 ? rgb(255, 255, 255) : rgb(0, 0, 0);
    minimap::encodeBlock(colors, block.data());
    EXPECT_EQ(block[0] | block[1] << 8, 0xFFFF);
    EXPECT_EQ(block[2] | block[3] << 8, 0x0000);
    // Each pixel has two bits, the first pixel lowest: the first row 0, 1, 1, 0 gives the byte
    // 0x14. The cast keeps a high last byte from being shifted into the sign bit of an int.
    const uint32_t indices =
        block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ((indices >> (2 * k)) & 3u, k % 3 == 0 ? 0u : 1u) << k;
}

class MinimapOfTheMap : public testing::Test
{
protected:
    fake::Core core;
};

TEST_F(MinimapOfTheMap, SurvivesARoundTripThroughTheDecoder)
{
    // Two by two plots on an 8 x 8 image: each plot fills one block, the highest plot row at the top.
    core.defines["MINIMAP_RENDER_SIZE"] = 8;
    // The hills plot keeps terrain 0, so its red of 250 becomes 200 in the check below.
    core.makeMap(2, 2);
    core.plot(0, 1)->water = true;
    core.plot(0, 1)->terrain = 7;
    core.plot(1, 1)->peak = true;
    core.plot(0, 0)->hills = true;
    core.plot(1, 0)->terrain = 1;
    const std::array<uint32_t, 2> table = {rgb(250, 0, 0), rgb(0, 200, 0)};

    std::vector<uint8_t> bytes;
    const uint8_t* first = minimap::build(bytes, table);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(first, bytes.data());

    vrn::assets::Image image;
    image.format = vrn::assets::Image::Format::Dxt1;
    image.width = 8;
    image.height = 8;
    image.mips.push_back({8, 8, 16, 0, 32});
    image.pixels = bytes;
    const std::vector<uint8_t> bgra = vrn::assets::decompressDxt(image);
    ASSERT_EQ(bgra.size(), 8u * 8u * 4u);

    // The decoder gives blue first while the packed colour has red lowest, hence p[2] against the
    // low byte. Red and blue keep five bits and green six, so green is held to half the tolerance.
    auto expectPixel = [&](int x, int y, uint32_t color, const char* what) {
        const uint8_t* p = &bgra[static_cast<size_t>((y * 8 + x) * 4)];
        EXPECT_NEAR(p[2], color & 0xFF, 8) << what << " red";
        EXPECT_NEAR(p[1], (color >> 8) & 0xFF, 4) << what << " green";
        EXPECT_NEAR(p[0], (color >> 16) & 0xFF, 8) << what << " blue";
    };
    expectPixel(1, 1, minimap::waterColor, "water");
    expectPixel(6, 2, minimap::peakColor, "peak");
    expectPixel(0, 7, rgb(200, 0, 0), "hills");
    expectPixel(5, 4, rgb(0, 200, 0), "grassland");
    const uint8_t* water = &bgra[0];
    EXPECT_GT(water[0], water[2]) << "blue water decodes blue";
}

TEST_F(MinimapOfTheMap, AnEmptyMapOnlyGrowsTheImageAndAllLandLeavesNoBlockBlack)
{
    std::vector<uint8_t> bytes(3, 0xAB);
    core.defines["MINIMAP_RENDER_SIZE"] = 2;
    minimap::build(bytes, {});
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0, 0, 0, 0, 0})); // no map: grown, not drawn

    core.defines["MINIMAP_RENDER_SIZE"] = 130;
    core.makeMap(3, 5);
    // The buffer is resized to the image, not appended to: 130 rounds down to 128, and 32 x 32
    // blocks of 8 bytes make 8192, with the earlier 8 included.
    minimap::build(bytes, {});
    EXPECT_EQ(bytes.size(), 8192u);
    // Every plot is land: no block is black.
    for (size_t block = 0; block < bytes.size(); block += 8)
        ASSERT_NE(bytes[block] | bytes[block + 1] << 8, 0) << block;
}

} // namespace
