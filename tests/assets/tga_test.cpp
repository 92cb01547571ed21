/*
 * Builds TGA files in memory, decodes them and checks the BGRA pixels, the mip levels, the alpha
 * flag and the errors. Pictures go through the image writer and back, so row order, packing and
 * depth vary in the file while the expected pixels stay the same or change by a known rule. Where
 * a special header is needed, a test sets the file's fields first and then asks for its bytes.
 * Levels below the first are computed by the decoder from the one stored picture.
 */
#include "assets/binary_reader.hpp"
#include "assets/image.hpp"
#include "image_writer.hpp"

#include <gtest/gtest.h>
#include <random>

namespace iw = vrn::imagewriter;

namespace {

// The odd factors keep pixels distinct for up to 256 of them, so a misplaced one is noticed. Alpha
// stays 255 because 24-bit files cannot store it.
std::vector<iw::Bgra> pattern(uint32_t count)
{
    std::vector<iw::Bgra> pixels;
    for (uint32_t i = 0; i < count; ++i)
        pixels.push_back({uint8_t(i * 7), uint8_t(i * 13 + 1), uint8_t(i * 29 + 2), 255});
    return pixels;
}

// Goes through the level's own offset and pitch, so an error in the level table shows up as wrong
// pixels.
iw::Bgra pixelAt(const vrn::assets::Image& image, size_t level, uint32_t x, uint32_t y)
{
    const auto& mip = image.mips[level];
    const uint8_t* p = image.pixels.data() + mip.offset + uint64_t(y) * mip.rowPitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Collects rows from the top down, the order in which the tests list their pictures.
std::vector<iw::Bgra> level0(const vrn::assets::Image& image)
{
    std::vector<iw::Bgra> pixels;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            pixels.push_back(pixelAt(image, 0, x, y));
    return pixels;
}

void expectParseError(const iw::Bytes& file, const std::string& text, uint64_t offset)
{
    try {
        vrn::assets::decodeTga(file);
        ADD_FAILURE() << "expected " << text;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(e.what(), text);
        EXPECT_EQ(e.offset, offset) << text;
    }
}

} // namespace

TEST(Tga, MipChainSizesAndLayout)
{
    struct Case
    {
        uint16_t w, h;
        std::vector<std::pair<uint32_t, uint32_t>> levels;
    };
    // Sides are halved rounding down, but not below 1, until both are 1: 5x2 goes to 2x1, and 3x3
    // straight to 1x1.
    const Case cases[] = {
        {1, 1, {{1, 1}}},
        {4, 1, {{4, 1}, {2, 1}, {1, 1}}},
        {3, 3, {{3, 3}, {1, 1}}},
        {5, 2, {{5, 2}, {2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const auto image =
            vrn::assets::decodeTga(iw::tgaImage(c.w, c.h, pattern(c.w * c.h), 32, 0x20, false).bytes());
        EXPECT_EQ(image.format, vrn::assets::Image::Format::Bgra8);
        ASSERT_EQ(image.mips.size(), c.levels.size()) << c.w << "x" << c.h;
        uint64_t offset = 0;
        for (size_t k = 0; k < c.levels.size(); ++k) {
            const auto& mip = image.mips[k];
            EXPECT_EQ(mip.width, c.levels[k].first);
            EXPECT_EQ(mip.height, c.levels[k].second);
            EXPECT_EQ(mip.rowPitch, 4 * mip.width);
            // Levels follow each other without gaps: for 5x2 they take 40, 8 and 4 bytes and start
            // at 0, 40 and 48.
            EXPECT_EQ(mip.offset, offset);
            EXPECT_EQ(mip.size, 4ull * mip.width * mip.height);
            offset += mip.size;
        }
        EXPECT_EQ(image.pixels.size(), offset);
    }
}

TEST(Tga, BoxFilterRoundsAndDropsOddEdge)
{
    // In a 3-wide picture the indices 0, 1, 3 and 4 are the top-left square; pixel 8 would change
    // the average if it were let in.
    std::vector<iw::Bgra> pixels(9, {0, 0, 0, 255});
    // Only the top-left 2x2 reaches the 1x1 level of a 3x3 image.
    pixels[0] = {10, 0, 255, 0};
    pixels[1] = {11, 1, 255, 0};
    pixels[3] = {12, 2, 255, 255};
    pixels[4] = {12, 2, 254, 255};
    pixels[8] = {200, 200, 200, 200};
    const auto image = vrn::assets::decodeTga(iw::tgaImage(3, 3, pixels, 32, 0x28, false).bytes());
    ASSERT_EQ(image.mips.size(), 2u);
    // The added 2 rounds to nearest. Red shows it, 1021 >> 2 = 255 where plain division gives 254,
    // and so does alpha, 128 instead of 127.
    const iw::Bgra expected{(10 + 11 + 12 + 12 + 2) >> 2, (0 + 1 + 2 + 2 + 2) >> 2, (255 * 3 + 254 + 2) >> 2,
                            (0 + 0 + 255 + 255 + 2) >> 2};
    EXPECT_EQ(pixelAt(image, 1, 0, 0), expected);

    // A dimension of 1 repeats its single row: 2x1 -> 1x1 averages the two pixels with themselves.
    const auto strip =
        vrn::assets::decodeTga(iw::tgaImage(2, 1, {{0, 0, 0, 255}, {3, 3, 3, 255}}, 32, 0x20, false).bytes());
    EXPECT_EQ(pixelAt(strip, 1, 0, 0), (iw::Bgra{2, 2, 2, 255}));
}

TEST(Tga, OrientationBitsGiveTheSamePicture)
{
    const auto picture = pattern(12);
    // Bit 0x20 says that the top row is stored first. The writer gets the same picture both times
    // and orders the rows to suit the bit.
    const auto topDown = vrn::assets::decodeTga(iw::tgaImage(4, 3, picture, 24, 0x20, false).bytes());
    const auto bottomUp = vrn::assets::decodeTga(iw::tgaImage(4, 3, picture, 24, 0x00, false).bytes());
    EXPECT_EQ(level0(topDown), picture);
    EXPECT_EQ(level0(bottomUp), picture);
    // This includes the smaller levels. The filter drops the last of 3 rows, so rows must be put
    // in order before the levels are made.
    EXPECT_EQ(topDown.pixels, bottomUp.pixels);

    // The same file bytes read with the mirror bit set come out with each row reversed.
    auto file = iw::tgaImage(4, 3, picture, 24, 0x20, false);
    // Set after the rows were laid out, so the stored pixels do not change: 0x20 for top-down plus
    // 0x10 for mirrored.
    file.descriptor = 0x30;
    const auto mirrored = level0(vrn::assets::decodeTga(file.bytes()));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(mirrored[y * 4 + x], picture[y * 4 + 3 - x]);
}

TEST(Tga, EveryPixelDepthBecomesBgraAndAttributeBitsGiveAlpha)
{
    // 16-bit 5:5:5: without attribute bits the top bit is ignored, with them a clear bit means transparent.
    const std::vector<iw::Bgra> two{{255, 255, 255, 0}, {8, 16, 248, 255}};
    auto opaque = vrn::assets::decodeTga(iw::tgaImage(2, 1, two, 16, 0x20, false).bytes());
    EXPECT_FALSE(opaque.hasAlpha);
    EXPECT_EQ(pixelAt(opaque, 0, 0, 0), (iw::Bgra{255, 255, 255, 255}));
    // Five bits widen by repeating their top bits, (v << 3) | (v >> 2), so 31 gives 255 and the
    // 248 put in comes back as 255.
    EXPECT_EQ(pixelAt(opaque, 0, 1, 0), (iw::Bgra{(1 << 3) | 0, (2 << 3) | 0, (31 << 3) | 7, 255}));
    // The descriptor's low bits count the attribute bits. One is declared here, and that turns the
    // top bit of the pixel into alpha.
    auto keyed = vrn::assets::decodeTga(iw::tgaImage(2, 1, two, 16, 0x21, false).bytes());
    EXPECT_TRUE(keyed.hasAlpha);
    EXPECT_EQ(pixelAt(keyed, 0, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(keyed, 0, 1, 0).a, 255);

    // Eight attribute bits are declared, yet alphas that are all 255 count as opaque; a single 254
    // is enough to set the flag.
    EXPECT_FALSE(vrn::assets::decodeTga(iw::tgaImage(2, 2, pattern(4), 32, 0x28, false).bytes()).hasAlpha);
    auto translucent = pattern(4);
    translucent[3].a = 254;
    EXPECT_TRUE(vrn::assets::decodeTga(iw::tgaImage(2, 2, translucent, 32, 0x28, false).bytes()).hasAlpha);

    // Grey: one byte gives an opaque grey, two bytes grey and alpha.
    auto grey8 = vrn::assets::decodeTga(iw::tgaImage(1, 1, {{77, 0, 0, 255}}, 8, 0x20, false, true).bytes());
    EXPECT_EQ(pixelAt(grey8, 0, 0, 0), (iw::Bgra{77, 77, 77, 255}));
    auto grey16 = vrn::assets::decodeTga(iw::tgaImage(1, 1, {{77, 0, 0, 9}}, 16, 0x20, false, true).bytes());
    EXPECT_EQ(pixelAt(grey16, 0, 0, 0), (iw::Bgra{77, 77, 77, 9}));
}

TEST(Tga, RunAndRawPacketsExpandIntoTheirPixels)
{
    iw::TgaFile file;
    file.imageType = 10;
    file.width = 8;
    file.height = 1;
    file.depth = 24;
    const iw::Bytes red{0, 0, 255};
    const auto run = iw::tgaRun(4, red);
    // The top bit marks a run and the low seven hold the count less one, so 0x80 | 3 repeats one
    // colour four times.
    ASSERT_EQ(run[0], 0x83);
    const auto raw = iw::tgaRaw({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    ASSERT_EQ(raw[0], 0x03);
    file.data = run;
    file.data.insert(file.data.end(), raw.begin(), raw.end());
    const auto image = vrn::assets::decodeTga(file.bytes());
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(pixelAt(image, 0, x, 0), (iw::Bgra{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 0, 4, 0), (iw::Bgra{1, 2, 3, 255}));
    EXPECT_EQ(pixelAt(image, 0, 7, 0), (iw::Bgra{10, 11, 12, 255}));

    // A packet that reaches past the last pixel is cut there without error.
    file.width = 2;
    // The run of 4 is cut to 2 pixels and the raw packet behind it is left over.
    EXPECT_EQ(level0(vrn::assets::decodeTga(file.bytes())),
              (std::vector<iw::Bgra>{{0, 0, 255, 255}, {0, 0, 255, 255}}));

    // The writer's own packing round-trips through the decoder at every depth.
    std::vector<iw::Bgra> picture(40, {5, 6, 7, 255});
    for (uint32_t i = 10; i < 25; ++i)
        picture[i] = {uint8_t(8 * i), uint8_t(i), uint8_t(3 * i), 255};
    for (uint8_t depth : {24, 32}) {
        const auto packed = vrn::assets::decodeTga(iw::tgaImage(8, 5, picture, depth, 0x00, true).bytes());
        EXPECT_EQ(level0(packed), picture) << int(depth);
    }
}

TEST(Tga, ColourMappedIndicesAreNotRebased)
{
    iw::TgaFile file;
    file.mapType = 1;
    file.imageType = 1;
    // The 16 stored entries stand for indices 4 to 19. Index 4 picks the first of them, while 0, 3
    // and 200 fall outside and give transparent black, not an error.
    file.mapFirst = 4;
    file.mapLength = 16;
    file.mapEntryBits = 24;
    file.width = 4;
    file.height = 1;
    file.depth = 8;
    file.id = "id!";
    for (uint8_t i = 0; i < 16; ++i)
        file.map.insert(file.map.end(), {uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3)});
    file.data = {0, 3, 4, 200};
    const auto image = vrn::assets::decodeTga(file.bytes());
    EXPECT_EQ(pixelAt(image, 0, 0, 0), (iw::Bgra{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 0, 1, 0), (iw::Bgra{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 0, 2, 0), (iw::Bgra{1, 2, 3, 255}));
    EXPECT_EQ(pixelAt(image, 0, 3, 0), (iw::Bgra{0, 0, 0, 0}));
    // The pixels outside the map set the flag, although 24-bit entries carry no alpha.
    EXPECT_TRUE(image.hasAlpha);

    // 16-bit entries of an 8-bit image stay opaque whatever their top bit says.
    file.mapEntryBits = 16;
    file.descriptor = 0x21;
    // These are 16 two-byte entries with a clear top bit. With descriptor 0x21 a 16-bit pixel like
    // that would be transparent, but a map entry is not.
    file.map.assign(32, 0);
    file.data = {4, 4, 4, 4};
    EXPECT_EQ(pixelAt(vrn::assets::decodeTga(file.bytes()), 0, 0, 0), (iw::Bgra{0, 0, 0, 255}));

    // A true-colour image with a colour map skips the map unread.
    auto plain = iw::tgaImage(1, 1, {{1, 2, 3, 255}}, 24, 0x20, false);
    plain.mapType = 1;
    plain.mapLength = 2;
    // A 15-bit entry takes two whole bytes, so 4 bytes must be skipped; fewer would let 0xEE show
    // up as colour.
    plain.mapEntryBits = 15;
    plain.map = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(pixelAt(vrn::assets::decodeTga(plain.bytes()), 0, 0, 0), (iw::Bgra{1, 2, 3, 255}));
}

// Header faults are reported at a header byte, 2 for the image type and 16 for the pixel size.
// Missing pixels are reported where the data end, or where the pixels should begin if that lies
// further on.
TEST(Tga, DamagedHeadersAndShortPixelsFailWithTheirOffset)
{
    EXPECT_EQ(iw::TgaFile{}.bytes().size(), 18u); // the fixed header
    const auto good = iw::tgaImage(4, 4, pattern(16), 24, 0x20, false).bytes();
    expectParseError(iw::Bytes(good.begin(), good.begin() + 17), "TGA: too short", 0);

    auto typeZero = good;
    typeZero[2] = 0;
    expectParseError(typeZero, "TGA: unsupported image type", 2);
    auto noWidth = good;
    // A zero width is reported like a bad image type, at byte 2 and not at 12.
    noWidth[12] = noWidth[13] = 0;
    expectParseError(noWidth, "TGA: unsupported image type", 2);

    expectParseError(iw::tgaImage(1, 1, pattern(1), 8, 0x20, false).bytes(), "TGA: unsupported pixel size",
                     16);
    auto mappedWithoutMap = iw::tgaImage(1, 1, pattern(1), 8, 0x20, false);
    mappedWithoutMap.imageType = 1;
    expectParseError(mappedWithoutMap.bytes(), "TGA: unsupported pixel size", 16);

    // Cut inside the pixels: the first missing byte is the end of the data.
    expectParseError(iw::Bytes(good.begin(), good.end() - 5), "TGA: truncated", good.size() - 5);

    // An ID longer than the file: the pixels begin beyond the data.
    auto longId = iw::tgaImage(1, 1, pattern(1), 24, 0x20, false).bytes();
    longId[0] = 200;
    // The header's 18 bytes plus an ID of 200 give 218, while the file has 21.
    expectParseError(longId, "TGA: truncated", 218);

    // A run-length file that stops after a packet header.
    auto rle = iw::tgaImage(4, 1, pattern(4), 24, 0x20, true).bytes();
    rle.resize(rle.size() - 3);
    expectParseError(rle, "TGA: truncated", rle.size());
}

TEST(Tga, HugeHeaderIsRefusedBeforeAllocating)
{
    // 65535 x 65535 x 4 bytes would be 17 GB; the data behind the header is checked before the buffer exists.
    for (uint8_t type : {2, 10}) {
        iw::TgaFile file;
        file.imageType = type;
        file.width = file.height = 65535;
        file.depth = 32;
        // Read as type 10 this is one complete run of 128 pixels, far short of the 4 billion
        // claimed; as type 2 it is just five bytes of pixels. Both fail at the end of the data, 18
        // + 5 = 23.
        file.data = {0x80 | 127, 1, 2, 3, 4};
        const auto bytes = file.bytes();
        expectParseError(bytes, "TGA: truncated", bytes.size());
    }
}

TEST(Tga, DamagedFilesFailCleanly)
{
    // Random damage to headers and packets: a decoded image or a ParseError, never anything else.
    std::mt19937 random(4242);
    const std::vector<iw::Bytes> files = {
        iw::tgaImage(9, 5, pattern(45), 24, 0x20, true).bytes(),
        iw::tgaImage(6, 6, pattern(36), 16, 0x01, false).bytes(),
        iw::tgaImage(4, 4, pattern(16), 32, 0x30, true).bytes(),
    };
    for (const auto& original : files) {
        for (int round = 0; round < 300; ++round) {
            iw::Bytes bytes = original;
            // Hits may land on pixels and packet headers as well as the file header, and every
            // third round also cuts the file, possibly to nothing.
            for (int hit = 0; hit < 3; ++hit)
                bytes[random() % bytes.size()] = uint8_t(random());
            if (round % 3 == 0)
                bytes.resize(random() % bytes.size());
            try {
                const auto image = vrn::assets::decodeTga(bytes);
                // The last level must end exactly where the buffer does, which also relies on a
                // decoded image having at least one level.
                EXPECT_EQ(image.pixels.size(), image.mips.back().offset + image.mips.back().size);
            } catch (const vrn::assets::ParseError&) {
            }
        }
    }
}
