#include "render/png_writer.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <vector>

namespace vrn::render {
namespace {

// The file read back as blue, green, red, alpha with libpng's own reader.
std::vector<uint8_t> readPng(const std::filesystem::path& path, uint32_t& width, uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(PngWriter, WritesBgraPixelsAsAnRgbaPngThatReadsBackTheSame)
{
    vrn::test::TempFolder folder;
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < 3 * 2; ++i)
        pixels.insert(pixels.end(), {uint8_t(10 * i), uint8_t(100 + i), uint8_t(200 + i), uint8_t(255 - i)});
    const auto path = folder.path() / "shot.png";
    folder.write("shot.png", "old contents");
    writePng(path, pixels, 3, 2);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(readPng(path, width, height), pixels);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // no temporary left
}

TEST(PngWriter, AFailedWriteThrowsAndLeavesNothingBehind)
{
    vrn::test::TempFolder folder;
    const std::vector<uint8_t> pixels(4 * 4, 0x80);
    EXPECT_THROW(writePng(folder.path() / "missing" / "shot.png", pixels, 2, 2), std::runtime_error);
    // Fewer bytes than the size says is refused before anything is written.
    EXPECT_THROW(writePng(folder.path() / "short.png", pixels, 3, 2), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace vrn::render
