/*
 * Turns the bytes of a TGA file into a Bgra8 image with its full mip chain. The header is checked
 * first and yields the offsets that the palette and pixel steps work from. Pixels are then
 * expanded in the file's own order, turned top row first, scanned for alpha and halved repeatedly
 * into smaller levels. Each step relies on the checks of the ones before it, so their order
 * matters. Unsupported or truncated input ends in a ParseError carrying a byte offset.
 */
#include "assets/binary_reader.hpp"
#include "assets/image.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace vrn::assets {

namespace {

[[noreturn]] void tgaFail(const char* text, uint64_t offset)
{
    throw ParseError(std::string("TGA: ") + text, offset);
}

// The values equal the low three bits of the header's image type, and readHeader's range check
// relies on ColourMapped being the lowest and Grey the highest.
enum Kind : uint8_t
{
    ColourMapped = 1,
    TrueColour = 2,
    Grey = 3,
};

// A view of the file plus the header fields that decide how a pixel is read. It doesn't own the
// bytes, so they must outlive it.
struct TgaSource
{
    std::span<const uint8_t> data;
    uint8_t kind = 0;
    uint8_t depth = 0;
    // The low four bits decide whether 16-bit pixels carry alpha; 0x10 and 0x20 give the origin
    // used by topDownLeftToRight.
    uint8_t descriptor = 0;

    // Reads one pixel of n bytes at p as B, G, R, A.
    std::array<uint8_t, 4> pixel(uint64_t p, uint32_t n) const
    {
        const uint64_t used = n == 1 ? 1 : n == 2 ? 2 : n == 4 ? 4 : 3;
        // Comparing p with the size first keeps the subtraction from wrapping, and subtracting
        // avoids an overflow in p + used.
        if (p > data.size() || data.size() - p < used)
            tgaFail("truncated", std::max<uint64_t>(p, data.size()));
        const uint8_t* b = data.data() + p;
        if (n == 1)
            return {b[0], b[0], b[0], 255};
        if (n == 2 && kind == Grey)
            return {b[0], b[0], b[0], b[1]};
        if (n == 2) {
            const uint32_t v = b[0] | (b[1] << 8);
            // Spreads five bits over eight by repeating the top bits below, so 0 stays 0, 16
            // becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255.
            auto widen = [](uint32_t f) { return static_cast<uint8_t>((f << 3) | (f >> 2)); };
            // Bit 15 counts as alpha only at depth 16 with a nonzero low nibble in the descriptor;
            // a 15-bit image stays opaque whatever that bit holds.
            const bool clear = depth == 16 && (descriptor & 0x0F) != 0 && (v & 0x8000) == 0;
            return {widen(v & 31), widen((v >> 5) & 31), widen((v >> 10) & 31), uint8_t(clear ? 0 : 255)};
        }
        return {b[0], b[1], b[2], n == 4 ? b[3] : uint8_t(255)};
    }

    uint8_t indexByte(uint64_t p) const
    {
        if (p >= data.size())
            tgaFail("truncated", p);
        return data[p];
    }
};

// One level from its predecessor: a 2x2 box filter whose taps are clamped to the source's edges.
std::vector<uint8_t> halve(const uint8_t* src, uint32_t w, uint32_t h, uint32_t& nw, uint32_t& nh)
{
    // Odd sizes round down but never reach 0: 5 becomes 2, and 1 stays 1.
    nw = std::max(1u, w / 2);
    nh = std::max(1u, h / 2);
    std::vector<uint8_t> out(uint64_t(nw) * nh * 4);
    for (uint32_t y = 0; y < nh; ++y) {
        // The clamp matters when a side is 1: both taps then land on row 0, which counts twice, so
        // the divisor stays 4.
        const uint64_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (uint32_t x = 0; x < nw; ++x) {
            const uint64_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const uint8_t* a = src + (y0 * w + x0) * 4;
            const uint8_t* b = src + (y0 * w + x1) * 4;
            const uint8_t* c = src + (y1 * w + x0) * 4;
            const uint8_t* d = src + (y1 * w + x1) * 4;
            uint8_t* o = out.data() + (uint64_t(y) * nw + x) * 4;
            for (int k = 0; k < 4; ++k)
                o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) >> 2);
        }
    }
    return out;
}

using Bgra = std::array<uint8_t, 4>;

// The fixed 18-byte header; `pixelsAt` is where the pixel data starts, after the id and the colour map.
struct TgaHeader
{
    uint8_t mapType = 0;
    uint32_t mapFirst = 0;
    uint32_t mapLength = 0;
    uint32_t mapEntryBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool runLength = false;
    uint64_t mapAt = 0;
    uint64_t pixelsAt = 0;
};

TgaHeader readHeader(std::span<const uint8_t> file, TgaSource& src)
{
    // Every fixed header field read below lies within these 18 bytes.
    if (file.size() < 18)
        tgaFail("too short", 0);
    const uint8_t* h = file.data();
    TgaHeader header;
    header.mapType = h[1];
    const uint8_t imageType = h[2];
    header.mapFirst = h[3] | (h[4] << 8);
    header.mapLength = h[5] | (h[6] << 8);
    header.mapEntryBytes = (h[7] + 7u) / 8;
    header.width = h[12] | (h[13] << 8);
    header.height = h[14] | (h[15] << 8);

    // Masking with 7 folds the run-length types onto the plain ones, so 10 gives kind 2,
    // TrueColour. The caller's src is filled here, so this must run before readPalette and
    // readPixels.
    src = TgaSource{file, uint8_t(imageType & 7), h[16], h[17]};
    if (src.kind < ColourMapped || src.kind > Grey || header.width == 0 || header.height == 0)
        tgaFail("unsupported image type", 2);
    header.runLength = imageType >= 9;
    const bool depthOk = src.kind == ColourMapped ? src.depth == 8 && header.mapType != 0
                         : src.kind == Grey
                             ? src.depth == 8 || src.depth == 16
                             : src.depth == 15 || src.depth == 16 || src.depth == 24 || src.depth == 32;
    if (!depthOk)
        tgaFail("unsupported pixel size", 16);

    header.mapAt = 18 + uint64_t(h[0]);
    // A colour map is skipped whenever one is present, even if the image is not colour-mapped and
    // readPalette ignores it.
    header.pixelsAt =
        header.mapAt + (header.mapType != 0 ? uint64_t(header.mapLength) * header.mapEntryBytes : 0);
    return header;
}

// The colour map of a colour-mapped image, indexed from 0 (entries before the map's first are clear).
std::vector<Bgra> readPalette(const TgaHeader& header, const TgaSource& src)
{
    std::vector<Bgra> palette;
    if (header.mapType == 0 || src.kind != ColourMapped)
        return palette;
    // Sized to include the entries before the first, so pixel indices need no offset: first 16 and
    // length 240 give 256 entries, with 0 to 15 clear.
    palette.assign(header.mapFirst + header.mapLength, {0, 0, 0, 0});
    uint64_t p = header.mapAt;
    for (uint32_t i = 0; i < header.mapLength; ++i, p += header.mapEntryBytes)
        palette[header.mapFirst + i] = src.pixel(p, header.mapEntryBytes);
    return palette;
}

// The pixels as B, G, R, A in the file's order, plain or run-length.
std::vector<uint8_t> readPixels(const TgaHeader& header, const TgaSource& src,
                                const std::vector<Bgra>& palette)
{
    const std::span<const uint8_t> file = src.data;
    uint64_t pos = header.pixelsAt;
    const uint64_t pixelCount = uint64_t(header.width) * header.height;
    const uint32_t bytesPerPixel = (src.depth + 7) / 8;
    // The pixel buffer is sized from the header, so the header's claim is held against the data first: a
    // plain image needs every pixel's bytes, a run-length one at least a header and a value per 128 pixels.
    const uint64_t available = pos < file.size() ? file.size() - pos : 0;
    // For 300 pixels of 3 bytes, a plain image needs 900 bytes; a run-length one needs at least 3
    // packets of 4 bytes, 12 in all.
    const uint64_t needed =
        header.runLength ? (pixelCount + 127) / 128 * (1 + bytesPerPixel) : pixelCount * bytesPerPixel;
    if (available < needed)
        tgaFail("truncated", std::max<uint64_t>(pos, file.size()));

    auto read = [&](uint64_t p) {
        if (src.kind == ColourMapped) {
            const uint8_t index = src.indexByte(p);
            // An index beyond the palette gives a clear pixel instead of an error.
            return index < palette.size() ? palette[index] : Bgra{0, 0, 0, 0};
        }
        return src.pixel(p, bytesPerPixel);
    };

    std::vector<uint8_t> fileOrder(pixelCount * 4);
    auto store = [&](uint64_t i, const Bgra& v) { std::memcpy(&fileOrder[i * 4], v.data(), 4); };
    if (!header.runLength) {
        for (uint64_t i = 0; i < pixelCount; ++i, pos += bytesPerPixel)
            store(i, read(pos));
        return fileOrder;
    }
    uint64_t i = 0;
    while (i < pixelCount) {
        // The earlier size check is only a lower bound for run-length data, so each packet header
        // is checked again, as is each value through read.
        if (pos >= file.size())
            tgaFail("truncated", pos);
        const uint8_t run = file[pos++];
        // The low seven bits hold the count less one, so 0x83 repeats one value 4 times. Packets
        // may cross rows, but clipping to the remaining pixels keeps store inside the buffer.
        const uint64_t count = std::min<uint64_t>((run & 127) + 1, pixelCount - i);
        if (run & 0x80) {
            const auto value = read(pos);
            for (uint64_t k = 0; k < count; ++k)
                store(i++, value);
            pos += bytesPerPixel;
        } else {
            for (uint64_t k = 0; k < count; ++k, pos += bytesPerPixel)
                store(i++, read(pos));
        }
    }
    return fileOrder;
}

// The file's pixels turned top row first, left to right, as the descriptor's origin bits say.
std::vector<uint8_t> topDownLeftToRight(const std::vector<uint8_t>& fileOrder, uint32_t width,
                                        uint32_t height, uint8_t descriptor)
{
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    std::vector<uint8_t> level(fileOrder.size());
    for (uint32_t y = 0; y < height; ++y) {
        // In a bottom-up file of height 4, output row 0 comes from file row 3.
        const uint64_t fileRow = topDown ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x) {
            const uint64_t fileColumn = rightToLeft ? width - 1 - x : x;
            std::memcpy(&level[(uint64_t(y) * width + x) * 4], &fileOrder[(fileRow * width + fileColumn) * 4],
                        4);
        }
    }
    return level;
}

bool anyTranslucent(const std::vector<uint8_t>& bgra)
{
    for (size_t i = 3; i < bgra.size(); i += 4) {
        if (bgra[i] != 255)
            return true;
    }
    return false;
}

// The level and every smaller one down to 1x1, appended to the image.
void appendMips(Image& image, std::vector<uint8_t> level)
{
    uint32_t w = image.width, h = image.height;
    while (true) {
        // The offset is the buffer's size before this level is appended, so the entry must be
        // pushed before the insert.
        image.mips.push_back({w, h, 4 * w, image.pixels.size(), level.size()});
        image.pixels.insert(image.pixels.end(), level.begin(), level.end());
        if (w == 1 && h == 1)
            break;
        uint32_t nw, nh;
        // halve returns a new buffer, so the old level stays readable until the assignment
        // replaces it. Each side halves until it is 1, which ends the loop: 5x2, 2x1, 1x1.
        level = halve(level.data(), w, h, nw, nh);
        w = nw;
        h = nh;
    }
}

} // namespace

Image decodeTga(std::span<const uint8_t> file)
{
    TgaSource src;
    const TgaHeader header = readHeader(file, src);
    const std::vector<Bgra> palette = readPalette(header, src);
    std::vector<uint8_t> level =
        topDownLeftToRight(readPixels(header, src, palette), header.width, header.height, src.descriptor);

    Image image;
    image.format = Image::Format::Bgra8;
    image.width = header.width;
    image.height = header.height;
    // Must come before the level is moved into appendMips.
    image.hasAlpha = anyTranslucent(level);
    appendMips(image, std::move(level));
    return image;
}

} // namespace vrn::assets
