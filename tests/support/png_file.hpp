#pragma once
// A PNG file read back as blue, green, red, alpha bytes with libpng's own reader, for tests that check
// what a run or a writer left on disk. Its user links libpng.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vrn::test {

// The pixels row by row, and the picture's size; empty (and the size untouched) when the file is no PNG.
inline std::vector<uint8_t> readPngBgra(const std::filesystem::path& path, uint32_t& width, uint32_t& height)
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

} // namespace vrn::test
