/*
 * Turns the bytes of a cursor or icon file into BGRA frames plus a list of timed steps. The file
 * reader loads the bytes and passes them to the file decoder, which either treats them as one
 * still image or walks the RIFF chunks and hands each icon chunk to the same image decoder.
 * Nothing is shared between calls: views point into the caller's bytes, and only pixels, steps and
 * hotspots are copied out. Bad input gives an empty optional, and the field readers return 0 past
 * the end, so the decoders must check sizes before using raw pointers.
 */
#include "assets/cursor_file.hpp"

#include "assets/file_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

namespace vrn::assets {
namespace {

// Every offset and size below is 64-bit: the file's own u32 fields cannot overflow a sum.
uint32_t readU32(std::span<const uint8_t> bytes, uint64_t at)
{
    // Testing the offset first keeps the subtraction from wrapping when it lies past the end.
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t readU16(std::span<const uint8_t> bytes, uint64_t at)
{
    if (at > bytes.size() || bytes.size() - at < 2)
        return 0;
    uint16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

bool hasTag(std::span<const uint8_t> bytes, uint64_t at, std::string_view tag)
{
    // Compares exactly four bytes, so the tag must hold at least four characters.
    return at <= bytes.size() && bytes.size() - at >= 4 && std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

// Both views point into the walked bytes; the "anih" branch relies on this to turn a data pointer
// back into a file offset.
struct Chunk
{
    std::span<const uint8_t> id;
    std::span<const uint8_t> data;
};

// Walks RIFF chunks (id, u32 size, data, a pad byte after odd sizes) until a header or data would run
// past the end.
template <typename Visit> void walkChunks(std::span<const uint8_t> bytes, uint64_t at, Visit&& visit)
{
    // The start must not exceed the size, or this unsigned subtraction wraps. Callers make sure of
    // it by checking for 12 and 4 bytes first.
    while (bytes.size() - at >= 8) {
        const uint64_t size = readU32(bytes, at + 4);
        const uint64_t dataStart = at + 8;
        if (size > bytes.size() - dataStart)
            return;
        visit(Chunk{bytes.subspan(at, 4), bytes.subspan(dataStart, size)});
        // Odd sizes take a pad byte: size 5 moves on by 8 + 5 + 1 = 14. If the last chunk lacks
        // its pad, the position lands one past the end, which the next test catches before the
        // loop condition can wrap.
        at = dataStart + size + (size & 1);
        if (at > bytes.size())
            return;
    }
}

bool isTag(std::span<const uint8_t> id, std::string_view tag)
{
    return std::memcmp(id.data(), tag.data(), 4) == 0;
}

} // namespace

std::optional<CursorFrame> decodeCursorImage(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 2 && readU16(bytes, 0) != 0)
        return std::nullopt;
    // 22 bytes are the 6-byte directory header and the first 16-byte entry, the only entry used.
    if (bytes.size() < 6 || readU16(bytes, 4) == 0 || bytes.size() < 22)
        return std::nullopt;

    const uint16_t hotspotX = readU16(bytes, 10);
    const uint16_t hotspotY = readU16(bytes, 12);
    const uint64_t imageSize = readU32(bytes, 14);
    const uint64_t imageOffset = readU32(bytes, 18);
    // The 40 header bytes are measured against the file, not against the entry's byte count; a
    // count too small for the header is rejected by the layout check further down.
    if (imageOffset + 40 > bytes.size() || imageOffset + imageSize > bytes.size())
        return std::nullopt;
    // Fields beyond the image's own byte count read as 0.
    const std::span<const uint8_t> image = bytes.subspan(imageOffset, imageSize);

    const uint64_t headerSize = readU32(image, 0);
    const auto width = static_cast<int32_t>(readU32(image, 4));
    // The stored height counts the colour rows and the mask rows together, so 64 means a 32-pixel
    // image. Negative heights fail the range check below.
    const int32_t height = static_cast<int32_t>(readU32(image, 8)) / 2;
    const uint16_t bits = readU16(image, 14);
    const uint32_t compression = readU32(image, 16);
    const uint32_t colorsUsed = readU32(image, 32);
    if (headerSize < 40 || width < 1 || width > 256 || height < 1 || height > 256 || compression != 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;

    uint64_t tableSize = 0;
    // Only indexed images have a colour table; a zero count means the full one, such as 16 entries
    // at 4 bits.
    if (bits <= 8)
        tableSize = (imageSize >= 36 && colorsUsed != 0) ? colorsUsed : (uint64_t{1} << bits);
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    // The mask, at one bit a pixel, follows the same rule.
    const uint64_t colorStride = ((uint64_t(width) * bits + 31) / 32) * 4;
    const uint64_t maskStride = ((uint64_t(width) + 31) / 32) * 4;
    const uint64_t colorStart = headerSize + 4 * tableSize;
    const uint64_t maskStart = colorStart + colorStride * uint64_t(height);
    // The mask comes last, so this one test bounds the header, table, colours and mask for the
    // unchecked pointer reads below.
    if (maskStart + maskStride * uint64_t(height) > imageSize)
        return std::nullopt;

    CursorFrame frame;
    frame.width = width;
    frame.height = height;
    frame.hotspotX = hotspotX;
    frame.hotspotY = hotspotY;
    frame.pixels.assign(uint64_t(width) * uint64_t(height) * 4, 0);

    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row) {
        // Rows are stored bottom first, so the output's top row comes from the last stored one.
        const uint8_t* source = image.data() + colorStart + colorStride * uint64_t(height - 1 - row);
        uint8_t* out = frame.pixels.data() + uint64_t(row) * uint64_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            if (bits >= 24) {
                const uint8_t* pixel = source + uint64_t(x) * (bits / 8);
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
                if (bits == 32) {
                    out[3] = pixel[3];
                    anyAlpha = anyAlpha || pixel[3] != 0;
                }
                continue;
            }
            const uint64_t bitPosition = uint64_t(x) * bits;
            const uint8_t packed = source[bitPosition / 8];
            // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 shifts by 4 and
            // pixel 1 by 0.
            const unsigned shift = 8 - bits - unsigned(bitPosition % 8);
            const uint32_t index = (packed >> shift) & ((1u << bits) - 1);
            // An index past a shortened table leaves the pixel black, as the buffer was cleared.
            if (index < tableSize) {
                const uint8_t* entry = image.data() + headerSize + 4 * uint64_t(index);
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
            }
        }
    }

    // Only images without any alpha of their own take their transparency from the mask.
    if (!anyAlpha) {
        for (int32_t row = 0; row < height; ++row) {
            const uint8_t* mask = image.data() + maskStart + maskStride * uint64_t(height - 1 - row);
            uint8_t* out = frame.pixels.data() + uint64_t(row) * uint64_t(width) * 4;
            for (int32_t x = 0; x < width; ++x, out += 4) {
                const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
                if (!masked) {
                    out[3] = 255;
                } else if (out[0] != 0 || out[1] != 0 || out[2] != 0) {
                    // A set mask bit over a colour other than black means inverting the screen,
                    // which BGRA cannot express, so the pixel becomes opaque black.
                    out[0] = out[1] = out[2] = 0;
                    out[3] = 255;
                } else {
                    out[3] = 0;
                }
            }
        }
    }
    return frame;
}

std::optional<CursorImages> decodeCursorFile(std::span<const uint8_t> bytes)
{
    CursorImages cursor;
    if (!(bytes.size() >= 12 && hasTag(bytes, 0, "RIFF") && hasTag(bytes, 8, "ACON"))) {
        auto frame = decodeCursorImage(bytes);
        if (!frame)
            return std::nullopt;
        cursor.hotspotX = frame->hotspotX;
        cursor.hotspotY = frame->hotspotY;
        cursor.frames.push_back(std::move(*frame));
        cursor.steps.push_back({0, 0});
        return cursor;
    }

    uint32_t steps = 0;
    // Stands only when there is no "anih" chunk; a header cut off by the end of the file gives 0
    // instead.
    uint32_t defaultRate = 10;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
    walkChunks(bytes, 12, [&](const Chunk& chunk) {
        if (isTag(chunk.id, "anih")) {
            // Read from the file, whatever the chunk's own size says.
            const uint64_t start = uint64_t(chunk.data.data() - bytes.data());
            steps = readU32(bytes, start + 8);
            defaultRate = readU32(bytes, start + 28);
        } else if (isTag(chunk.id, "rate") || isTag(chunk.id, "seq ")) {
            std::vector<uint32_t>& values = isTag(chunk.id, "rate") ? rates : sequence;
            for (uint64_t at = 0; at + 4 <= chunk.data.size(); at += 4)
                values.push_back(readU32(chunk.data, at));
        } else if (isTag(chunk.id, "LIST") && chunk.data.size() > 3 && hasTag(chunk.data, 0, "fram")) {
            // Starts at 4 to step over the list's "fram" type.
            walkChunks(chunk.data, 4, [&](const Chunk& sub) {
                if (!isTag(sub.id, "icon"))
                    return;
                // Icons that fail to decode are left out, so frame indices count only the decoded
                // ones.
                if (auto frame = decodeCursorImage(sub.data))
                    cursor.frames.push_back(std::move(*frame));
            });
        }
    });

    if (cursor.frames.empty())
        return std::nullopt;
    const CursorFrame& first = cursor.frames.front();
    for (const CursorFrame& frame : cursor.frames) {
        if (frame.width != first.width || frame.height != first.height)
            return std::nullopt;
    }

    if (steps == 0)
        steps = static_cast<uint32_t>(cursor.frames.size());
    // The header's count is only a number from the file: it is capped, never used to reserve.
    steps = std::min(steps, maxCursorSteps);
    for (uint32_t i = 0; i < steps; ++i) {
        // Steps past the end of the sequence show the frame of their own number; an index without
        // a frame rejects the whole file.
        const uint32_t frame = i < sequence.size() ? sequence[i] : i;
        if (frame >= cursor.frames.size())
            return std::nullopt;
        // A rate of 10 becomes 10000 / 60 = 166 ms.
        const uint32_t rate = i < rates.size() ? rates[i] : defaultRate;
        // Jiffies are 1/60 s; the product wraps in 32 bits as the format's readers always have.
        cursor.steps.push_back({frame, static_cast<uint32_t>(rate * 1000u) / 60u});
    }
    cursor.hotspotX = first.hotspotX;
    cursor.hotspotY = first.hotspotY;
    return cursor;
}

std::optional<CursorImages> readCursorFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = vrn::assets::readFileBytes(path);
    } catch (const std::exception&) {
        // An unreadable file is simply an empty one: the window falls back to the default cursor.
    }
    // Empty bytes fail the image decoder's size check, so an unreadable file gives an empty
    // result.
    return decodeCursorFile(bytes);
}

} // namespace vrn::assets
