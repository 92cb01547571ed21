#include "render/png_writer.hpp"

#include "assets/file_helpers.hpp"
#include "platform/text.hpp"

#include <fmt/format.h>
#include <png.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrn::render {

namespace {

struct Encoder
{
    std::string bytes;
    std::string error;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* encoder = static_cast<Encoder*>(png_get_io_ptr(png));
    encoder->bytes.append(reinterpret_cast<const char*>(data), length);
}

void ignoreFlush(png_structp)
{}

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    static_cast<Encoder*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{}

// The encoder's state lives in this frame only, with nothing that has a destructor between setjmp and
// the calls that may jump back to it.
bool encode(Encoder& encoder, const std::vector<png_bytep>& rows, uint32_t width, uint32_t height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder, onError, onWarning);
    if (!png) {
        encoder.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (encoder.error.empty())
            encoder.error = "out of memory";
        return false;
    }
    png_set_write_fn(png, &encoder, appendBytes, ignoreFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are taken while a game waits on them: the fastest deflate level keeps a full-window
    // picture to a small share of the time of the default level, for files about a sixth larger.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePng(const std::filesystem::path& path, std::span<const uint8_t> pixels, uint32_t width,
              uint32_t height)
{
    const uint64_t stride = uint64_t(width) * 4;
    if (width == 0 || height == 0 || pixels.size() < stride * height)
        throw std::runtime_error(fmt::format("cannot write {}: {} bytes for {}x{} pixels",
                                             platform::pathUtf8(path), pixels.size(), width, height));
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.data() + y * stride);
    Encoder encoder;
    if (!encode(encoder, rows, width, height))
        throw std::runtime_error(
            fmt::format("cannot write {}: PNG encoding failed: {}", platform::pathUtf8(path), encoder.error));
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(std::random_device()());
    assets::writeFileReplacing(path, encoder.bytes, temporary);
}

} // namespace vrn::render
