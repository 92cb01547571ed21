/*
 * Writes small pictures to a temporary folder and checks that the PNG reads back unchanged, that
 * an existing file is replaced, and that failures throw without leaving files.
 */
#include "render/png_writer.hpp"
#include "png_file.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace vrn::render {
namespace {

TEST(PngWriter, WritesBgraPixelsAsAnRgbaPngThatReadsBackTheSame)
{
    vrn::test::TempFolder folder;
    std::vector<uint8_t> pixels;
    // The four channels differ within a pixel, so swapped channels would show: pixel 5 is 50, 105,
    // 205, 250.
    for (uint32_t i = 0; i < 3 * 2; ++i)
        pixels.insert(pixels.end(), {uint8_t(10 * i), uint8_t(100 + i), uint8_t(200 + i), uint8_t(255 - i)});
    const auto path = folder.path() / "shot.png";
    folder.write("shot.png", "old contents");
    writePng(path, pixels, 3, 2);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(vrn::test::readPngBgra(path, width, height), pixels);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // no temporary left
}

TEST(PngWriter, AFailedWriteThrowsAndLeavesNothingBehind)
{
    vrn::test::TempFolder folder;
    // 16 bytes are just enough for 2x2, so the first write fails only for its missing folder. 3x2
    // would need 24.
    const std::vector<uint8_t> pixels(4 * 4, 0x80);
    EXPECT_THROW(writePng(folder.path() / "missing" / "shot.png", pixels, 2, 2), std::runtime_error);
    // Fewer bytes than the size says is refused before anything is written.
    EXPECT_THROW(writePng(folder.path() / "short.png", pixels, 3, 2), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace vrn::render
