/*
 * Turns pixels into TGA bytes. tgaImage walks the picture in file order, encodes each pixel with
 * tgaPixel, and stores the result either plainly or as packets from tgaRun and tgaRaw. The TgaFile
 * it returns can still be edited before bytes() writes the header and the variable parts.
 */
#include "image_writer.hpp"

namespace vrn::imagewriter {

namespace {

void put16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace

// The fixed header takes 18 bytes; the id, map and data follow in that order. The id length has
// one byte, so an id must not exceed 255 characters.
Bytes TgaFile::bytes() const
{
    Bytes out;
    out.push_back(uint8_t(id.size()));
    out.push_back(mapType);
    out.push_back(imageType);
    put16(out, mapFirst);
    put16(out, mapLength);
    out.push_back(mapEntryBits);
    put16(out, 0); // x origin
    put16(out, 0); // y origin
    put16(out, width);
    put16(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes tgaPixel(Bgra p, uint8_t depth, bool grey)
{
    switch (depth) {
    case 8:
        return {p.b};
    case 15:
    case 16:
        if (grey)
            return {p.b, p.a};
        else {
            // Each channel keeps its top five bits: full blue with alpha 255 gives 0x801F, stored
            // as 1F 80.
            const uint16_t v =
                uint16_t((p.b >> 3) | (p.g >> 3) << 5 | (p.r >> 3) << 10 | (p.a >= 128 ? 0x8000 : 0));
            return {uint8_t(v), uint8_t(v >> 8)};
        }
    case 24:
        return {p.b, p.g, p.r};
    default:
        return {p.b, p.g, p.r, p.a};
    }
}

// The count must be 1 to 128, as its low seven bits hold count - 1: three pixels give 0x82.
Bytes tgaRun(uint32_t count, const Bytes& pixel)
{
    Bytes out{uint8_t(0x80 | (count - 1))};
    out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// Takes 1 to 128 pixels; the clear top bit marks a raw packet, so three pixels give 0x02.
Bytes tgaRaw(const std::vector<Bytes>& pixels)
{
    Bytes out{uint8_t(pixels.size() - 1)};
    for (const Bytes& p : pixels)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// topDown must hold at least width * height pixels, since it is indexed without a check.
TgaFile tgaImage(uint16_t width, uint16_t height, const std::vector<Bgra>& topDown, uint8_t depth,
                 uint8_t descriptor, bool rle, bool grey)
{
    TgaFile file;
    file.width = width;
    file.height = height;
    file.depth = depth;
    file.descriptor = descriptor;
    file.imageType = uint8_t((grey ? 3 : 2) + (rle ? 8 : 0));

    std::vector<Bytes> ordered;
    for (uint32_t row = 0; row < height; ++row) {
        // With bit 0x20 clear the bottom row comes first: at height 4, file row 0 reads y = 3. Bit
        // 0x10 mirrors columns likewise.
        const uint32_t y = (descriptor & 0x20) ? row : height - 1 - row;
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t x = (descriptor & 0x10) ? width - 1 - column : column;
            ordered.push_back(tgaPixel(topDown[y * width + x], depth, grey));
        }
    }
    if (!rle) {
        for (const Bytes& p : ordered)
            file.data.insert(file.data.end(), p.begin(), p.end());
        return file;
    }
    // Greedy packing, allowed to cross rows: equal neighbours become runs, the rest raw packets.
    size_t i = 0;
    // Pixels A A B C C become a run of two A, a raw B and a run of two C. A run stops at 128, so
    // 130 equal pixels give runs of 128 and 2.
    while (i < ordered.size()) {
        size_t same = 1;
        while (i + same < ordered.size() && same < 128 && ordered[i + same] == ordered[i])
            ++same;
        if (same > 1) {
            const Bytes packet = tgaRun(uint32_t(same), ordered[i]);
            file.data.insert(file.data.end(), packet.begin(), packet.end());
            i += same;
            continue;
        }
        // The raw packet ends before a pixel that equals its successor, leaving that pair to start
        // a run on the next pass.
        std::vector<Bytes> raw;
        while (i < ordered.size() && raw.size() < 128 &&
               (i + 1 >= ordered.size() || ordered[i + 1] != ordered[i]))
            raw.push_back(ordered[i++]);
        if (raw.empty())
            raw.push_back(ordered[i++]);
        const Bytes packet = tgaRaw(raw);
        file.data.insert(file.data.end(), packet.begin(), packet.end());
    }
    return file;
}

} // namespace vrn::imagewriter
