/*
 * Builds DDS files in memory with the image writer, decodes them and compares format, level table,
 * pixel bytes and errors with values worked out here. Compressed files must come through with
 * their blocks untouched, while uncompressed pixels are turned into 8-bit BGRA, so sizes in the
 * file and in the image differ only for the second kind. The last test damages headers at random
 * and accepts either a consistent image or a ParseError.
 */
#include "assets/binary_reader.hpp"
#include "assets/image.hpp"
#include "image_writer.hpp"

#include <gtest/gtest.h>
#include <random>

namespace iw = vrn::imagewriter;

namespace {

// The step of 31 is odd, so the pattern (7, 38, 69, ...) repeats only after 256 bytes and data
// copied from a slightly wrong place shows up.
iw::Bytes filler(uint64_t n)
{
    iw::Bytes bytes(n);
    for (uint64_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    return bytes;
}

// For 16x8 at 8 bytes a block this gives 64 + 16 + 8 + 8 + 8 = 104: the last three levels do not
// fill a block, yet cost a whole one.
uint64_t chainBytes(uint32_t w, uint32_t h, uint32_t levels, uint32_t blockBytes)
{
    uint64_t total = 0;
    // Each side stops at 1 on its own. Asking for more levels than the chain has would keep adding
    // 1x1 blocks, so callers pass the true count.
    for (uint32_t k = 0; k < levels; ++k, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        total += iw::dxtLevelBytes(w, h, blockBytes);
    return total;
}

void expectParseError(const iw::Bytes& file, const std::string& text, uint64_t offset)
{
    try {
        vrn::assets::decodeDds(file);
        ADD_FAILURE() << "expected " << text;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(e.what(), text);
        EXPECT_EQ(e.offset, offset) << text;
    }
}

} // namespace

TEST(Dds, BlockFormatsKeepTheirBlocks)
{
    struct Case
    {
        const char* code;
        vrn::assets::Image::Format format;
        uint32_t blockBytes;
    };
    // DXT2 and DXT4 share the block layouts of DXT3 and DXT5 and are reported under those formats.
    const Case cases[] = {
        {"DXT1", vrn::assets::Image::Format::Dxt1, 8},  {"DXT2", vrn::assets::Image::Format::Dxt3, 16},
        {"DXT3", vrn::assets::Image::Format::Dxt3, 16}, {"DXT4", vrn::assets::Image::Format::Dxt5, 16},
        {"DXT5", vrn::assets::Image::Format::Dxt5, 16},
    };
    for (const Case& c : cases) {
        // The writer wants a reference to a five-character array, a length the table's pointer has
        // lost, so the letters are copied in front of a zero.
        char code[5] = {};
        std::copy(c.code, c.code + 4, code);
        const auto data = filler(chainBytes(16, 8, 5, c.blockBytes));
        const auto image = vrn::assets::decodeDds(
            iw::ddsCompressed(reinterpret_cast<const char(&)[5]>(code), 16, 8, 5, data).bytes());
        EXPECT_EQ(image.format, c.format) << c.code;
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.height, 8u);
        EXPECT_EQ(image.pixels, data);
        ASSERT_EQ(image.mips.size(), 5u);
        const uint32_t sizes[][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
        uint64_t offset = 0;
        for (size_t k = 0; k < 5; ++k) {
            const auto& mip = image.mips[k];
            EXPECT_EQ(mip.width, sizes[k][0]);
            EXPECT_EQ(mip.height, sizes[k][1]);
            // The pitch is that of a row of blocks: 16 wide at 8 bytes a block gives 4 * 8 = 32,
            // and 2 wide still gives 8.
            EXPECT_EQ(mip.rowPitch, c.blockBytes * std::max(1u, (sizes[k][0] + 3) / 4));
            EXPECT_EQ(mip.offset, offset);
            EXPECT_EQ(mip.size, iw::dxtLevelBytes(sizes[k][0], sizes[k][1], c.blockBytes));
            offset += mip.size;
        }
    }
}

TEST(Dds, MipCountsAreCappedByTheChainAndIgnoredWithoutTheirFlag)
{
    // More levels than the chain has are capped at the chain's length.
    const auto capped = vrn::assets::decodeDds(
        iw::ddsCompressed("DXT1", 256, 64, 12, filler(chainBytes(256, 64, 9, 8))).bytes());
    EXPECT_EQ(capped.mips.size(), 9u);
    EXPECT_EQ(capped.mips.back().width, 1u);

    // Without the mip-count flag the count is ignored.
    auto flagless = iw::ddsCompressed("DXT1", 8, 8, 4, filler(chainBytes(8, 8, 4, 8)));
    flagless.flags &= ~0x20000u;
    EXPECT_EQ(vrn::assets::decodeDds(flagless.bytes()).mips.size(), 1u);

    // A missing later level ends the chain; 1x1 and 2x2 levels take one whole block.
    const auto shortChain =
        vrn::assets::decodeDds(iw::ddsCompressed("DXT5", 8, 8, 4, filler(64 + 16 + 8)).bytes());
    // After 64 + 16 bytes the 2x2 level needs 16 more and finds 8; those are dropped, not kept as
    // a partial level.
    EXPECT_EQ(shortChain.mips.size(), 2u);
    EXPECT_EQ(shortChain.pixels.size(), 64u + 16u);
    EXPECT_EQ(iw::dxtLevelBytes(1, 1, 8), 8u);
    EXPECT_EQ(iw::dxtLevelBytes(2, 2, 8), 8u);
    const auto tiny = vrn::assets::decodeDds(iw::ddsCompressed("DXT1", 2, 2, 2, filler(16)).bytes());
    ASSERT_EQ(tiny.mips.size(), 2u);
    EXPECT_EQ(tiny.mips[1].size, 8u);
}

TEST(Dds, UncompressedPixelsAreReadThroughTheirChannelMasks)
{
    // 24-bit, masks 0xFF0000 / 0xFF00 / 0xFF: bytes in the file are blue, green, red.
    const auto rgb24 = vrn::assets::decodeDds(
        iw::ddsRgb(24, 0xFF0000, 0xFF00, 0xFF, 0, false, 2, 1, 0, {1, 2, 3, 4, 5, 6}).bytes());
    EXPECT_EQ(rgb24.format, vrn::assets::Image::Format::Bgra8);
    EXPECT_FALSE(rgb24.hasAlpha);
    EXPECT_EQ(rgb24.pixels, (iw::Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(rgb24.mips[0].rowPitch, 8u);

    // 5:6:5: a full green field gives 255, a 5-bit value of 1 gives (255 + 15) / 31 = 8, 16 gives 132.
    const uint16_t v = iw::rgb565(16, 63, 1);
    const auto rgb16 = vrn::assets::decodeDds(
        iw::ddsRgb(16, 0xF800, 0x07E0, 0x001F, 0, false, 1, 1, 0, {uint8_t(v), uint8_t(v >> 8)}).bytes());
    EXPECT_EQ(rgb16.pixels, (iw::Bytes{8, 255, 132, 255}));

    // The alpha-pixels flag without an alpha mask gives no alpha.
    const auto noMask = vrn::assets::decodeDds(
        iw::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0, true, 1, 1, 0, {1, 2, 3, 4}).bytes());
    EXPECT_FALSE(noMask.hasAlpha);
    EXPECT_EQ(noMask.pixels, (iw::Bytes{1, 2, 3, 255}));
    const auto argb = vrn::assets::decodeDds(
        iw::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true, 1, 1, 0, {1, 2, 3, 4}).bytes());
    EXPECT_TRUE(argb.hasAlpha);
    EXPECT_EQ(argb.pixels, (iw::Bytes{1, 2, 3, 4}));

    // Masks of all 32 bits, and masks with gaps, still land in 0..255.
    const auto full = vrn::assets::decodeDds(
        iw::ddsRgb(32, 0xFFFFFFFF, 0x80000001, 0x0F0, 0, false, 1, 1, 0, {0xFF, 0xFF, 0xFF, 0xFF}).bytes());
    EXPECT_EQ(full.pixels, (iw::Bytes{255, 255, 255, 255}));
    const auto half =
        vrn::assets::decodeDds(iw::ddsRgb(32, 0xFFFFFFFF, 0, 0, 0, false, 1, 1, 0, {0, 0, 0, 0x80}).bytes());
    // Only the top bit of a 32-bit red field is set: 0x80000000 * 255 / 0xFFFFFFFF is just over
    // 127.5 and rounds to 128. The product needs more than 32 bits.
    EXPECT_EQ(half.pixels[2], 128);

    // Mip levels follow each other directly; a short later level ends the chain.
    const auto chain = vrn::assets::decodeDds(
        iw::ddsRgb(16, 0xF800, 0x07E0, 0x001F, 0, false, 4, 4, 3, filler(32 + 8 + 1)).bytes());
    // The 1x1 level needs 2 bytes and finds 1. Offsets count decoded four-byte pixels, so level 1
    // starts at 64 although it starts at 32 in the file's data.
    ASSERT_EQ(chain.mips.size(), 2u);
    EXPECT_EQ(chain.mips[1].offset, 64u);
    EXPECT_EQ(chain.mips[1].size, 16u);
    EXPECT_EQ(chain.pixels.size(), 80u);
}

// A bad magic or size field is reported just behind itself: the header size at 4 gives offset 8.
// Faults judged after the whole header give 0x80, and a read that runs out of data gives the
// position where it began.
TEST(Dds, DamagedHeadersFailWithTheirMessageAndOffset)
{
    EXPECT_EQ(iw::DdsFile{}.bytes().size(), 128u); // the data always starts here
    const auto good = iw::ddsCompressed("DXT1", 4, 4, 0, filler(8)).bytes();
    auto with = [&](uint32_t offset, uint32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    expectParseError(iw::Bytes(good.begin(), good.begin() + 3), "unexpected end of data at offset 0x0", 0);
    expectParseError(iw::Bytes(good.begin(), good.begin() + 100), "unexpected end of data at offset 0x64",
                     100);
    expectParseError(with(0, 0x20534445), "not a DDS file at offset 0x4", 4);
    expectParseError(with(4, 128), "bad DDS header size at offset 0x8", 8);
    expectParseError(with(76, 24), "bad DDS pixel format size at offset 0x50", 0x50);
    expectParseError(with(112, 0x200), "cube maps not supported at offset 0x80", 0x80);
    // Byte 16 holds the width and byte 12 the height, the reverse of their order in the message.
    expectParseError(with(16, 20000), "bad DDS size 20000x4 at offset 0x80", 0x80);
    expectParseError(with(12, 0), "bad DDS size 4x0 at offset 0x80", 0x80);
    expectParseError(with(84, iw::fourCC("DXT6")), "unsupported DDS FourCC at offset 0x80", 0x80);
    expectParseError(with(80, 0x40), "unsupported DDS pixel format at offset 0x80", 0x80);
    // Level 0 must be complete: 7 of its 8 bytes are an error, whereas a short later level merely
    // ends the chain.
    expectParseError(iw::Bytes(good.begin(), good.end() - 1), "truncated DDS data at offset 0x80", 0x80);
    expectParseError(iw::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0, false, 2, 2, 0, filler(15)).bytes(),
                     "truncated DDS data at offset 0x80", 0x80);
    expectParseError(iw::ddsRgb(8, 0xE0, 0x1C, 0x3, 0, false, 1, 1, 0, filler(1)).bytes(),
                     "unsupported DDS pixel format at offset 0x80", 0x80);
}

TEST(Dds, DamagedFilesFailCleanly)
{
    std::mt19937 random(777);
    const std::vector<iw::Bytes> files = {
        iw::ddsCompressed("DXT5", 16, 8, 5, filler(chainBytes(16, 8, 5, 16))).bytes(),
        iw::ddsRgb(16, 0xF800, 0x07E0, 0x001F, 0, false, 4, 4, 3, filler(32 + 8 + 2)).bytes(),
    };
    for (const auto& original : files) {
        for (int round = 0; round < 300; ++round) {
            iw::Bytes bytes = original;
            // Hits stay within the 128 header bytes; the data suffer only from the cut in every
            // third round, which may leave an empty file.
            for (int hit = 0; hit < 2; ++hit)
                bytes[random() % 128] = uint8_t(random());
            if (round % 3 == 0)
                bytes.resize(random() % bytes.size());
            try {
                const auto image = vrn::assets::decodeDds(bytes);
                uint64_t total = 0;
                for (const auto& mip : image.mips)
                    total += mip.size;
                // Whatever the header claimed, the levels must add up to the stored bytes and
                // level 0 must expand to four bytes a pixel. A ParseError from either call is
                // accepted; another exception fails the test.
                EXPECT_EQ(image.pixels.size(), total);
                EXPECT_EQ(vrn::assets::decompressDxt(image).size(), uint64_t(image.width) * image.height * 4);
            } catch (const vrn::assets::ParseError&) {
            }
        }
    }
}
