/*
 * Feeds hand-built DXT blocks to the decompressor and compares single pixels with colours and
 * alphas worked out by hand. The decode() helper runs the portable path, the SSSE3 path where
 * available and the default entry point, and requires equal output, so a check on its result holds
 * for all of them. The output is level 0 alone, as BGRA pixels without row padding. The last test
 * has no known answers and relies on that comparison.
 */
#include "assets/dxt_paths.hpp"
#include "assets/image.hpp"
#include "image_writer.hpp"

#include <gtest/gtest.h>
#include <random>

namespace iw = vrn::imagewriter;

namespace {

// The block bytes are not checked against w and h, which lets tests build a level that is too
// short.
vrn::assets::Image blockImage(vrn::assets::Image::Format format, uint32_t w, uint32_t h, iw::Bytes blocks)
{
    vrn::assets::Image image;
    image.format = format;
    image.width = w;
    image.height = h;
    image.mips.push_back({w, h, 0, 0, blocks.size()});
    image.pixels = std::move(blocks);
    return image;
}

// w must be the decoded image's width: with 5 pixels a row, (4, 1) starts at (1 * 5 + 4) * 4 = 36.
iw::Bgra at(const std::vector<uint8_t>& out, uint32_t w, uint32_t x, uint32_t y)
{
    const uint8_t* p = out.data() + (uint64_t(y) * w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Each row of the block gets the indices 0, 1, 2, 3, so a pixel's x is also the palette index it
// shows.
std::vector<uint8_t> ramp()
{
    std::vector<uint8_t> indices;
    for (int i = 0; i < 16; ++i)
        indices.push_back(uint8_t(i % 4));
    return indices;
}

// Every available path, held against the portable one.
std::vector<uint8_t> decode(const vrn::assets::Image& image)
{
    const auto portable = vrn::assets::dxt::decompress(image, vrn::assets::dxt::Path::Portable);
    // SSSE3 instructions would crash the test on a processor without them.
    if (vrn::assets::dxt::available(vrn::assets::dxt::Path::Ssse3)) {
        EXPECT_EQ(vrn::assets::dxt::decompress(image, vrn::assets::dxt::Path::Ssse3), portable);
    }
    EXPECT_EQ(vrn::assets::decompressDxt(image), portable);
    return portable;
}

} // namespace

TEST(Dxt, Dxt1PicksThreeOrFourColoursByEndpointOrderAndTheOthersAlwaysFour)
{
    // Endpoints: c0 = pure red (31, 0, 0), c1 = blue 31 and green 63.
    const uint16_t red = iw::rgb565(31, 0, 0), cyan = iw::rgb565(0, 63, 31);
    const iw::Bgra c0{0, 0, 255, 255}, c1{255, 255, 0, 255};
    // Index 2 is (2 * c0 + c1) / 3 and index 3 is (c0 + 2 * c1) / 3, so red falls from 170 to 85.
    const iw::Bgra third{255 / 3, 255 / 3, 510 / 3, 255}, twoThirds{510 / 3, 510 / 3, 255 / 3, 255};

    // Four-colour mode for Dxt1 when c0 > c1.
    const auto four =
        decode(blockImage(vrn::assets::Image::Format::Dxt1, 4, 4, iw::dxtColourBlock(red, cyan, ramp())));
    EXPECT_EQ(at(four, 4, 0, 0), c0);
    EXPECT_EQ(at(four, 4, 1, 0), c1);
    EXPECT_EQ(at(four, 4, 2, 0), third);
    EXPECT_EQ(at(four, 4, 3, 0), twoThirds);

    // Three-colour mode: equal endpoints too; index 3 is transparent black.
    const auto three =
        decode(blockImage(vrn::assets::Image::Format::Dxt1, 4, 4, iw::dxtColourBlock(cyan, red, ramp())));
    // Index 2 is now the average of both ends, (255 + 0) / 2 = 127 with the remainder dropped.
    EXPECT_EQ(at(three, 4, 2, 1), (iw::Bgra{127, 127, 127, 255}));
    EXPECT_EQ(at(three, 4, 3, 3), (iw::Bgra{0, 0, 0, 0}));
    const auto equal =
        decode(blockImage(vrn::assets::Image::Format::Dxt1, 4, 4, iw::dxtColourBlock(red, red, ramp())));
    EXPECT_EQ(at(equal, 4, 3, 0), (iw::Bgra{0, 0, 0, 0}));

    // Dxt3 and Dxt5 stay in four-colour mode whatever the endpoint order.
    for (auto format : {vrn::assets::Image::Format::Dxt3, vrn::assets::Image::Format::Dxt5}) {
        iw::Bytes block = format == vrn::assets::Image::Format::Dxt3
                              ? iw::dxt3AlphaBlock(std::vector<uint8_t>(16, 15))
                              : iw::dxt5AlphaBlock(255, 255, {});
        const auto colour = iw::dxtColourBlock(cyan, red, ramp());
        block.insert(block.end(), colour.begin(), colour.end());
        const auto out = decode(blockImage(format, 4, 4, block));
        // The blends trade places because cyan is the first endpoint here: index 2 is two thirds
        // cyan.
        EXPECT_EQ(at(out, 4, 2, 0), twoThirds);
        EXPECT_EQ(at(out, 4, 3, 0), third);
    }

    // Endpoint widening drops the remainder: 5-bit 16 -> 131, 6-bit 1 -> 4.
    const auto widened = decode(
        blockImage(vrn::assets::Image::Format::Dxt1, 4, 4, iw::dxtColourBlock(iw::rgb565(16, 1, 0), 0, {})));
    // Uncompressed 16-bit DDS pixels round to nearest instead and turn a 5-bit 16 into 132.
    EXPECT_EQ(at(widened, 4, 0, 0), (iw::Bgra{0, 4, 131, 255}));
}

TEST(Dxt, Dxt3AndDxt5AlphaBlocksGiveEachTexelItsAlpha)
{
    // Multiplying by 17 repeats the nibble in both halves of the byte: 8 becomes 0x88 = 136 and 15
    // becomes 255.
    std::vector<uint8_t> nibbles;
    for (int i = 0; i < 16; ++i)
        nibbles.push_back(uint8_t(i));
    iw::Bytes dxt3 = iw::dxt3AlphaBlock(nibbles);
    const auto colour = iw::dxtColourBlock(0xFFFF, 0, {});
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    const auto out3 = decode(blockImage(vrn::assets::Image::Format::Dxt3, 4, 4, dxt3));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(at(out3, 4, i % 4, i / 4).a, i * 17);

    std::vector<uint8_t> indices;
    for (int i = 0; i < 16; ++i)
        indices.push_back(uint8_t(i % 8));
    struct Case
    {
        uint8_t a0, a1;
        uint8_t table[8];
    };
    // With a0 <= a1 there are four blends in fifths, (4 * 0 + 255) / 5 = 51, then fixed 0 and 255.
    // With a0 > a1 there are six in sevenths, remainder dropped: 6 * 255 / 7 = 218.
    const Case cases[] = {
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {100, 30, {100, 30, 90, 80, 70, 60, 50, 40}},
    };
    for (const Case& c : cases) {
        iw::Bytes dxt5 = iw::dxt5AlphaBlock(c.a0, c.a1, indices);
        dxt5.insert(dxt5.end(), colour.begin(), colour.end());
        const auto out5 = decode(blockImage(vrn::assets::Image::Format::Dxt5, 4, 4, dxt5));
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(at(out5, 4, i % 4, i / 4).a, c.table[i % 8])
                << int(c.a0) << "," << int(c.a1) << " pixel " << i;
            EXPECT_EQ(at(out5, 4, i % 4, i / 4).r, 255);
        }
    }
}

TEST(Dxt, PartialBlocksWriteOnlyTheirInsidePixelsAndShortLevelsFail)
{
    // 5x3 is 2x1 blocks; only the 15 pixels inside the image are written.
    iw::Bytes blocks = iw::dxtColourBlock(iw::rgb565(31, 0, 0), 0, {});
    const auto second = iw::dxtColourBlock(iw::rgb565(0, 0, 31), 0, {});
    blocks.insert(blocks.end(), second.begin(), second.end());
    const auto out = decode(blockImage(vrn::assets::Image::Format::Dxt1, 5, 3, blocks));
    ASSERT_EQ(out.size(), 5u * 3 * 4);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(out, 5, x, y), (iw::Bgra{0, 0, 255, 255}));
        EXPECT_EQ(at(out, 5, 4, y), (iw::Bgra{255, 0, 0, 255}));
    }

    // A level cut before its second block leaves that block's pixels zero.
    blocks.resize(12);
    const auto cut = decode(blockImage(vrn::assets::Image::Format::Dxt1, 8, 4, blocks));
    EXPECT_EQ(at(cut, 8, 0, 0), (iw::Bgra{0, 0, 255, 255}));
    EXPECT_EQ(at(cut, 8, 4, 0), (iw::Bgra{0, 0, 0, 0}));

    // Cut inside a lower row of blocks: the blocks above stay, the missing one is zero there too.
    iw::Bytes three = iw::dxtColourBlock(iw::rgb565(31, 0, 0), 0, {});
    for (const uint16_t colour : {iw::rgb565(0, 63, 0), iw::rgb565(0, 0, 31)}) {
        const auto block = iw::dxtColourBlock(colour, 0, {});
        three.insert(three.end(), block.begin(), block.end());
    }
    const auto lower = decode(blockImage(vrn::assets::Image::Format::Dxt1, 8, 8, three));
    EXPECT_EQ(at(lower, 8, 4, 3), (iw::Bgra{0, 255, 0, 255}));
    EXPECT_EQ(at(lower, 8, 0, 4), (iw::Bgra{255, 0, 0, 255}));
    EXPECT_EQ(at(lower, 8, 4, 4), (iw::Bgra{0, 0, 0, 0}));
    EXPECT_EQ(at(lower, 8, 7, 7), (iw::Bgra{0, 0, 0, 0}));

    // Bgra8 level 0 is copied as it is.
    vrn::assets::Image plain;
    plain.format = vrn::assets::Image::Format::Bgra8;
    plain.width = plain.height = 1;
    plain.mips.push_back({1, 1, 4, 0, 4});
    plain.pixels = {1, 2, 3, 4, 9, 9, 9, 9};
    EXPECT_EQ(decode(plain), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(Dxt, DecodesWhatTheDdsDecoderKeeps)
{
    iw::Bytes data = iw::dxtColourBlock(iw::rgb565(0, 63, 0), iw::rgb565(0, 0, 0), {});
    const auto second = iw::dxtColourBlock(1, 0, {}); // level 1 (2x2), never decoded
    data.insert(data.end(), second.begin(), second.end());
    // Only level 0 is expanded, so 4 * 4 * 4 = 64 bytes are expected although the file holds two
    // levels.
    const auto image = vrn::assets::decodeDds(iw::ddsCompressed("DXT1", 4, 4, 2, data).bytes());
    const auto out = decode(image);
    ASSERT_EQ(out.size(), 64u);
    EXPECT_EQ(at(out, 4, 3, 3), (iw::Bgra{0, 255, 0, 255}));
}

TEST(Dxt, PathsAgreeOnRandomBlocks)
{
    std::mt19937 random(99);
    for (auto format : {vrn::assets::Image::Format::Dxt1, vrn::assets::Image::Format::Dxt3,
                        vrn::assets::Image::Format::Dxt5}) {
        for (auto [w, h] : {std::pair{16u, 16u}, {13u, 7u}, {1u, 1u}, {64u, 4u}}) {
            const uint64_t blockBytes = format == vrn::assets::Image::Format::Dxt1 ? 8 : 16;
            iw::Bytes blocks(((w + 3) / 4) * ((h + 3) / 4) * blockBytes);
            for (auto& b : blocks)
                b = uint8_t(random());
            // Random endpoints cover both orders; every third block gets equal ones as well.
            for (size_t at = format == vrn::assets::Image::Format::Dxt1 ? 0 : 8; at + 4 <= blocks.size();
                 at += 3 * blockBytes) {
                blocks[at] = blocks[at + 2];
                blocks[at + 1] = blocks[at + 3];
            }
            const auto out = decode(blockImage(format, w, h, blocks));
            EXPECT_EQ(out.size(), uint64_t(w) * h * 4);
        }
    }
}
