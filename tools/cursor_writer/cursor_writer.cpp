/*
 * Appends bytes front to back into plain vectors, low byte first, to make a one-image cursor file
 * or an animation around several. Any size or offset that precedes its data forces the order of
 * work: the bitmap is built before the directory that states its length, and the RIFF body before
 * its size field. The animated builder copies its frames in as they stand, so each must already be
 * a finished file. No state is kept between calls.
 */
#include "tools/cursor_writer/cursor_writer.hpp"

#include <stdexcept>
#include <string_view>

namespace vrn::tools {
namespace {

void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, std::string_view tag)
{
    out.insert(out.end(), tag.begin(), tag.end());
}

// The size field counts the data alone, while the pad byte keeps the next chunk on an even offset.
// Three data bytes give 4 + 4 + 3 + 1 = 12 bytes with a stored size of 3.
void putChunk(std::vector<uint8_t>& out, std::string_view tag, const std::vector<uint8_t>& data)
{
    putTag(out, tag);
    putU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
}

std::vector<uint8_t> u32Values(const std::vector<uint32_t>& values)
{
    std::vector<uint8_t> out;
    for (const uint32_t value : values)
        putU32(out, value);
    return out;
}

} // namespace

std::vector<uint8_t> buildCursorFile(const CursorImageSource& image)
{
    const uint32_t bits = image.bitsPerPixel;
    const auto width = static_cast<uint32_t>(image.width);
    const auto height = static_cast<uint32_t>(image.height);
    // The index row * width + x used below stays inside pixels because of this check.
    if (image.pixels.size() != size_t(width) * height)
        throw std::invalid_argument("cursor image: pixel count does not match its size");

    std::vector<uint8_t> bitmap;
    putU32(bitmap, 40);
    putU32(bitmap, width);
    // The doubled height covers the colour rows and mask rows together. A storedHeight changes
    // this field alone; the rows written still follow image.height.
    putU32(bitmap, static_cast<uint32_t>(image.storedHeight.value_or(image.height * 2)));
    putU16(bitmap, 1);
    putU16(bitmap, image.bitsPerPixel);
    putU32(bitmap, image.compression);
    putU32(bitmap, 0); // image size: may be 0 for uncompressed bitmaps
    putU32(bitmap, 0);
    putU32(bitmap, 0);
    putU32(bitmap, image.colorsUsed);
    putU32(bitmap, 0);
    // Each entry is written as blue, green, red and a zero byte. The entry count comes from
    // palette itself, not from colorsUsed.
    for (const uint32_t color : image.palette)
        putU32(bitmap, color & 0xFFFFFF);

    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, so (120 + 31) / 32
    // = 4 units, or 16 bytes.
    const size_t colorStride = ((size_t(width) * bits + 31) / 32) * 4;
    for (uint32_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint32_t row = height - 1 - fileRow; // bottom row first
        std::vector<uint8_t> line(colorStride, 0);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t value = image.pixels[size_t(row) * width + x];
            if (bits >= 24) {
                for (uint32_t b = 0; b < bits / 8; ++b)
                    line[x * (bits / 8) + b] = static_cast<uint8_t>(value >> (8 * b));
            } else {
                // Indexes are packed from the high bits down. At 4 bits, pixel 0 gets shift 4 and
                // pixel 1 gets shift 0, sharing one byte.
                const size_t bitPosition = size_t(x) * bits;
                const unsigned shift = 8 - bits - bitPosition % 8;
                line[bitPosition / 8] |= static_cast<uint8_t>((value & ((1u << bits) - 1)) << shift);
            }
        }
        bitmap.insert(bitmap.end(), line.begin(), line.end());
    }
    // The mask has its own stride at one bit per pixel, and its rows are written as zeros even
    // when no mask is given.
    const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    for (uint32_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint32_t row = height - 1 - fileRow;
        std::vector<uint8_t> line(maskStride, 0);
        for (uint32_t x = 0; x < width && !image.mask.empty(); ++x) {
            if (image.mask[size_t(row) * width + x])
                line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        bitmap.insert(bitmap.end(), line.begin(), line.end());
    }

    std::vector<uint8_t> out;
    putU16(out, 0);
    putU16(out, image.type);
    putU16(out, 1);
    out.push_back(static_cast<uint8_t>(width)); // 256 is stored as 0
    out.push_back(static_cast<uint8_t>(height));
    // 4 bits give 16 colours; 8 bits give 256, which wraps to 0 in the byte.
    out.push_back(bits <= 8 ? static_cast<uint8_t>(1u << bits) : 0);
    out.push_back(0);
    putU16(out, image.hotspotX);
    putU16(out, image.hotspotY);
    putU32(out, static_cast<uint32_t>(bitmap.size()));
    // The bitmap starts after the 6-byte file header and one 16-byte directory entry.
    putU32(out, 22);
    out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

std::vector<uint8_t> buildAnimatedCursorFile(const AnimatedCursorSource& cursor)
{
    std::vector<uint8_t> body;
    putTag(body, "ACON");
    if (cursor.withHeader) {
        std::vector<uint8_t> header;
        // The header's own size: nine 32-bit fields.
        putU32(header, 36);
        putU32(header, static_cast<uint32_t>(cursor.frames.size()));
        putU32(header, cursor.steps);
        putU32(header, 0); // width, height, bit count, planes: unused for icon frames
        putU32(header, 0);
        putU32(header, 0);
        putU32(header, 0);
        putU32(header, cursor.defaultRate);
        putU32(header, 1); // frames are icons
        putChunk(body, "anih", header);
    }
    if (!cursor.rates.empty())
        putChunk(body, "rate", u32Values(cursor.rates));
    if (!cursor.sequence.empty())
        putChunk(body, "seq ", u32Values(cursor.sequence));

    // The list type is part of the chunk's data, so the LIST size includes its four bytes.
    std::vector<uint8_t> frames;
    putTag(frames, "fram");
    for (const auto& frame : cursor.frames)
        putChunk(frames, "icon", frame);
    putChunk(body, "LIST", frames);

    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // The size excludes the RIFF tag and this field. Padded chunks keep the body even, so no final
    // pad is needed.
    putU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace vrn::tools
