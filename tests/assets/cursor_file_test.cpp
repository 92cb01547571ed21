/*
 * Checks cursor decoding by building .cur and .ani files in memory with the cursor writer,
 * damaging some of them, and comparing the decoded result. The first two tests pin the writer's
 * output byte for byte, which gives the later round trips a known layout to rest on. Single images
 * go through decodeCursorImage, and whole files through decodeCursorFile or, from disk,
 * readCursorFile. Expected pixels are listed from the top row in blue, green, red, alpha order,
 * while the sources hold 0xAARRGGBB values or palette indexes.
 */
#include "assets/cursor_file.hpp"
#include "temp_folder.hpp"
#include "tools/cursor_writer/cursor_writer.hpp"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace vrn::render {
namespace {

using tools::AnimatedCursorSource;
using tools::CursorImageSource;

using Pixel = std::array<uint8_t, 4>; // blue, green, red, alpha

// Groups the flat pixel bytes in fours so that a failed comparison is reported per pixel. Adding 3
// to the index, rather than subtracting it from the size, keeps an empty buffer from wrapping
// around.
std::vector<Pixel> pixelsOf(const assets::CursorFrame& frame)
{
    std::vector<Pixel> out;
    for (size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
        out.push_back({frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2], frame.pixels[i + 3]});
    return out;
}

// Takes one index and one mask flag per pixel, row by row from the top. Index 0 is black and 1 is
// white; a true flag marks the pixel as masked. An empty mask is also accepted.
CursorImageSource blackAndWhite(int32_t width, int32_t height, std::vector<uint32_t> indexes,
                                std::vector<bool> mask)
{
    CursorImageSource image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 1;
    image.palette = {0x000000, 0xFFFFFF};
    image.pixels = std::move(indexes);
    image.mask = std::move(mask);
    return image;
}

// Fills the whole image with one colour and leaves the mask empty; tests that need different
// pixels or a mask overwrite those fields afterwards. The width is widened before the
// multiplication, so the product is not computed in 32 bits.
CursorImageSource trueColor(int32_t width, int32_t height, uint16_t bits, uint32_t argb)
{
    CursorImageSource image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    image.pixels.assign(size_t(width) * height, argb);
    return image;
}

// Overwrites four bytes in host byte order, which matches the file format on a little-endian
// machine. The caller must make sure that at + 4 lies within the vector.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(CursorWriter, AStaticCursorIsOneImageWithItsHotspotColoursAndMask)
{
    auto image = blackAndWhite(1, 1, {1}, {false});
    image.hotspotX = 3;
    image.hotspotY = 4;
    // The image offset is 6 + 16 = 22, the file header plus one directory entry. The 56 image
    // bytes are 40 for the header, 8 for two palette entries and 4 for each of the two rows, since
    // rows are padded to four bytes. The leftmost pixel sits in the highest bit, hence 0x80.
    const std::vector<uint8_t> expected{
        0x00, 0x00, 0x02, 0x00, 0x01, 0x00,             // reserved, type 2, one image
        0x01, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, // 1x1, 2 colours, hotspot (3, 4)
        0x38, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, // 56 image bytes at offset 22
        0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // header size 40, width 1
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, // height 2 (colour + mask), 1 plane, 1 bit
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // no compression, image size
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // resolution
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // colours used, important
        0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, // black, white
        0x80, 0x00, 0x00, 0x00,                         // the colour row: index 1
        0x00, 0x00, 0x00, 0x00};                        // the mask row
    EXPECT_EQ(tools::buildCursorFile(image), expected);
}

TEST(CursorWriter, AnAnimatedCursorIsRiffChunksWithOddFramesPadded)
{
    AnimatedCursorSource cursor;
    cursor.frames = {{1, 2, 3}};
    cursor.steps = 2;
    cursor.defaultRate = 6;
    // Sizes leave out a chunk's own 8-byte heading. The list holds 4 + 8 + 3 + 1 = 16 bytes,
    // counting the pad byte that the icon's own size of 3 omits. The outer size is 4 + (8 + 36) +
    // (8 + 16) = 72.
    const std::vector<uint8_t> expected{'R', 'I', 'F', 'F', 72, 0, 0, 0, 'A', 'C', 'O', 'N', 'a', 'n', 'i',
                                        'h', 36, 0, 0, 0, 36, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0,
                                        0, // size, frames, steps
                                           // (data offset 8)
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0,
                                        0, // rate (data offset 28), flags
                                        'L', 'I', 'S', 'T', 16, 0, 0, 0, 'f', 'r', 'a', 'm', 'i', 'c', 'o',
                                        'n', 3, 0, 0, 0, 1, 2, 3, 0}; // odd data gets a pad byte
    EXPECT_EQ(tools::buildAnimatedCursorFile(cursor), expected);
}

TEST(CursorImage, OneBitImageTakesTransparencyFromItsMask)
{
    // Rows from the top; the file stores them bottom first.
    auto image = blackAndWhite(2, 2, {1, 0, 1, 0}, {false, true, true, false});
    image.hotspotX = 1;
    image.hotspotY = 0;
    const auto frame = assets::decodeCursorImage(tools::buildCursorFile(image));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 2);
    EXPECT_EQ(frame->height, 2);
    EXPECT_EQ(frame->hotspotX, 1);
    EXPECT_EQ(frame->hotspotY, 0);
    // The masked black pixel turns clear, but the masked white one at the start of the second row
    // turns opaque black. Unmasked pixels keep their palette colour.
    EXPECT_EQ(pixelsOf(*frame),
              (std::vector<Pixel>{{255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 255}}));
}

TEST(CursorImage, ThirtyTwoBitAlphaDecidesWhetherTheMaskCounts)
{
    // Masked pixels: any colour channel (red alone too) makes them opaque black, black makes them clear.
    auto noAlpha = trueColor(4, 1, 32, 0);
    noAlpha.pixels = {0x00112233, 0x00110000, 0x00000000, 0x00000000};
    noAlpha.mask = {false, true, true, false};
    // No pixel has a non-zero alpha byte, so the mask decides and unmasked pixels come out fully
    // opaque, even where the stored alpha is 0.
    auto frame = assets::decodeCursorImage(tools::buildCursorFile(noAlpha));
    ASSERT_TRUE(frame);
    EXPECT_EQ(pixelsOf(*frame),
              (std::vector<Pixel>{{0x33, 0x22, 0x11, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 255}}));

    auto someAlpha = trueColor(3, 1, 32, 0);
    // A single non-zero alpha, here 1, makes the stored alpha count for the whole image. The mask
    // is then ignored: the first pixel is masked but keeps its colour, and the last is unmasked
    // but clear.
    someAlpha.pixels = {0x01112233, 0x00445566, 0x00000000};
    someAlpha.mask = {true, true, false};
    frame = assets::decodeCursorImage(tools::buildCursorFile(someAlpha));
    ASSERT_TRUE(frame);
    EXPECT_EQ(pixelsOf(*frame),
              (std::vector<Pixel>{{0x33, 0x22, 0x11, 1}, {0x66, 0x55, 0x44, 0}, {0, 0, 0, 0}}));

    // With 24 bits there is no alpha to consult, so the mask applies and the masked coloured pixel
    // becomes opaque black.
    auto rgb = trueColor(1, 2, 24, 0x00ABCDEF);
    rgb.mask = {true, false};
    frame = assets::decodeCursorImage(tools::buildCursorFile(rgb));
    ASSERT_TRUE(frame);
    EXPECT_EQ(pixelsOf(*frame), (std::vector<Pixel>{{0, 0, 0, 255}, {0xEF, 0xCD, 0xAB, 255}}));
}

TEST(CursorImage, PaletteIndexesBeyondTheTableStayBlack)
{
    for (const uint16_t bits : {4, 8}) {
        CursorImageSource image;
        image.width = 3;
        image.height = 1;
        image.bitsPerPixel = bits;
        image.palette = {0x0000FF, 0x00FF00};
        // The pixel rows follow right after two palette entries. A reader that assumed a full
        // 16-entry table at 4 bits would start 14 * 4 = 56 bytes too late.
        image.colorsUsed = 2;
        // Index 3 fits in the pixel's bits but lies past the two entries, so it must give opaque
        // black rather than read the bytes behind the table.
        image.pixels = {1, 0, 3};
        const auto frame = assets::decodeCursorImage(tools::buildCursorFile(image));
        ASSERT_TRUE(frame) << bits;
        EXPECT_EQ(pixelsOf(*frame), (std::vector<Pixel>{{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}))
            << bits;
    }
}

TEST(CursorImage, IconsAndOddHeightsAreRead)
{
    auto icon = trueColor(4, 32, 32, 0xFF000000);
    icon.type = 1;
    icon.hotspotX = 1;  // an icon's planes field
    icon.hotspotY = 32; // and its bit count
    // The stored height covers colour and mask rows together, normally 64 here. Halving 65 rounds
    // down to 32, so the odd row is dropped.
    icon.storedHeight = 65;
    const auto frame = assets::decodeCursorImage(tools::buildCursorFile(icon));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->height, 32);
    EXPECT_EQ(frame->hotspotX, 1);
    EXPECT_EQ(frame->hotspotY, 32);
}

TEST(CursorImage, RefusesWhatItCannotUse)
{
    const auto valid = tools::buildCursorFile(trueColor(2, 2, 32, 0xFF000000));
    // Offset of the bitmap header: 6 bytes of file header plus one 16-byte directory entry.
    const size_t header = 22;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the valid file, so changes do not add up and a refusal
    // can be traced to a single field.
    const auto patched = [&](const char* what, auto&& change) {
        auto bytes = valid;
        change(bytes);
        cases.push_back({what, std::move(bytes)});
    };
    auto compressed = trueColor(2, 2, 32, 0);
    compressed.compression = 1;
    cases.push_back({"compression", tools::buildCursorFile(compressed)});
    auto topDown = trueColor(2, 2, 32, 0);
    // A negative height means rows stored from the top, and that order is refused rather than
    // flipped.
    topDown.storedHeight = -4;
    cases.push_back({"top-down", tools::buildCursorFile(topDown)});
    cases.push_back({"width 257", tools::buildCursorFile(trueColor(257, 1, 32, 0))});
    cases.push_back({"empty", {}});
    cases.push_back({"short", std::vector<uint8_t>(valid.begin(), valid.begin() + 21)});
    patched("16 bits", [&](auto& b) { b[header + 14] = 16; });
    patched("reserved", [&](auto& b) { b[1] = 1; });
    patched("no images", [&](auto& b) { b[4] = 0; });
    // Offset 18 holds the image's position. Adding the 64 image bytes in 32 bits would wrap to 48,
    // inside the file, so a range check must not overflow.
    patched("image past the end", [&](auto& b) { putU32(b, 18, 0xFFFFFFF0); });
    patched("byte count past the end", [&](auto& b) { putU32(b, 14, 0xFFFFFFFF); });
    // The file keeps all its bytes, but the declared count becomes 63 where header, colour and
    // mask need 40 + 16 + 8 = 64. The declared count must therefore be respected as well as the
    // file size.
    patched("mask past the byte count", [&](auto& b) { putU32(b, 14, uint32_t(b.size() - header - 1)); });
    patched("header too small", [&](auto& b) { putU32(b, header, 39); });
    patched("huge header", [&](auto& b) { putU32(b, header, 0xFFFFFFFF); });
    auto palette = blackAndWhite(1, 1, {0}, {});
    // In 32 bits, 40 + 4 * 0xFFFFFFFF wraps to 36, which would look like a small header and table.
    palette.colorsUsed = 0xFFFFFFFF;
    cases.push_back({"huge colour table", tools::buildCursorFile(palette)});

    for (const Case& c : cases)
        EXPECT_FALSE(assets::decodeCursorImage(c.bytes)) << c.what;
}

std::vector<uint8_t> frameOf(int32_t size, uint32_t argb, uint16_t hotspot = 0)
{
    auto image = trueColor(size, size, 32, argb);
    image.hotspotX = hotspot;
    image.hotspotY = hotspot;
    return tools::buildCursorFile(image);
}

TEST(AnimatedCursor, StepsFramesAndDurations)
{
    struct Case
    {
        const char* what;
        // The initialisers below follow the member order: frames, whether a header is written,
        // step count, default rate, per-step rates, frame sequence. Rates are in sixtieths of a
        // second, so 10 gives 10 * 1000 / 60 = 166 ms, rounded down.
        AnimatedCursorSource source;
        std::vector<assets::CursorImages::Step> steps;
    };
    const auto three = std::vector<std::vector<uint8_t>>{frameOf(2, 0xFF0000FF, 1), frameOf(2, 0xFF00FF00),
                                                         frameOf(2, 0xFFFF0000)};
    // Without a header the rate falls back to 10, and a step count of 0 gives one step per frame.
    // In the third case the two rates cover the first two steps, giving 16 and 116 ms, and the
    // rest use the default. When the middle frame cannot be decoded, the later one moves down to
    // index 1.
    std::vector<Case> cases{
        {"no header", {three, false, 0, 10, {}, {}}, {{0, 166}, {1, 166}, {2, 166}}},
        {"rate 0", {three, true, 0, 0, {}, {}}, {{0, 0}, {1, 0}, {2, 0}}},
        {"rates and sequence",
         {three, true, 4, 10, {1, 7}, {2, 2, 0, 1}},
         {{2, 16}, {2, 116}, {0, 166}, {1, 166}}},
        {"one frame", {{frameOf(2, 0xFF000000)}, true, 1, 60, {}, {}}, {{0, 1000}}},
        {"undecodable frame left out",
         {{three[0], {1, 2, 3}, three[2]}, true, 0, 10, {}, {}},
         {{0, 166}, {1, 166}}},
        // 0xFFFFFFFF jiffies wrap in 32 bits before the division.
        {"wrapping rate",
         {{three[0]}, true, 1, 0xFFFFFFFF, {}, {}},
         {{0, uint32_t(0xFFFFFFFFu * 1000u) / 60u}}},
    };

    for (const Case& c : cases) {
        const auto cursor = assets::decodeCursorFile(tools::buildAnimatedCursorFile(c.source));
        ASSERT_TRUE(cursor) << c.what;
        // The sizes must match before the loop indexes both lists; a mismatch ends the test here.
        ASSERT_EQ(cursor->steps.size(), c.steps.size()) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(cursor->steps[i].frame, c.steps[i].frame) << c.what << " step " << i;
            EXPECT_EQ(cursor->steps[i].durationMs, c.steps[i].durationMs) << c.what << " step " << i;
        }
    }

    const auto cursor =
        assets::decodeCursorFile(tools::buildAnimatedCursorFile({three, true, 0, 10, {}, {}}));
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->frames.size(), 3u);
    // The first of the three frames has hotspot (1, 1) and the others (0, 0), so the cursor's
    // hotspot comes from the first.
    EXPECT_EQ(cursor->hotspotX, 1);
    EXPECT_EQ(cursor->hotspotY, 1);
    EXPECT_EQ(pixelsOf(cursor->frames[1])[0], (Pixel{0, 255, 0, 255}));
}

TEST(AnimatedCursor, InconsistentFilesAreRefusedAndStepsAreCapped)
{
    const auto frames = std::vector<std::vector<uint8_t>>{frameOf(2, 0xFF000000), frameOf(2, 0xFF000000),
                                                          frameOf(2, 0xFF000000)};
    // The sequence names frame 5 of three. The whole file is refused, not just that step.
    EXPECT_FALSE(assets::decodeCursorFile(tools::buildAnimatedCursorFile({frames, true, 0, 10, {}, {0, 5}})));
    // Frames of 2x2 and 3x3 pixels cannot share one cursor.
    EXPECT_FALSE(assets::decodeCursorFile(
        tools::buildAnimatedCursorFile({{frameOf(2, 0), frameOf(3, 0)}, true, 0, 10, {}, {}})));
    EXPECT_FALSE(assets::decodeCursorFile(tools::buildAnimatedCursorFile({{}, true, 0, 10, {}, {}})));
    // A step count of four billion is refused at the first step past the frames, never reserved.
    EXPECT_FALSE(assets::decodeCursorFile(
        tools::buildAnimatedCursorFile({{frames[0]}, true, 0xFFFFFFFF, 10, {}, {}})));

    // The sequence gives all 5000 steps a valid frame, so the excess is cut off at the limit
    // instead of causing a refusal.
    const auto capped = assets::decodeCursorFile(
        tools::buildAnimatedCursorFile({{frames[0]}, true, 5000, 10, {}, std::vector<uint32_t>(5000, 0)}));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->steps.size(), assets::maxCursorSteps);

    // The frame list cut short: its chunk runs past the end of the file, so no frame is read.
    auto cut = tools::buildAnimatedCursorFile({frames, true, 0, 10, {}, {}});
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(assets::decodeCursorFile(cut));
}

TEST(AnimatedCursor, UnknownChunksWithOddSizesAreSkippedWithTheirPadByte)
{
    auto bytes = tools::buildAnimatedCursorFile({{frameOf(2, 0xFF000000)}, true, 1, 30, {}, {}});
    const std::vector<uint8_t> junk{'j', 'u', 'n', 'k', 3, 0, 0, 0, 'x', 'y', 'z', 0};
    // Offset 12 is just past the RIFF heading and form type, ahead of the animation header. The
    // reader must move 8 + 3 + 1 bytes; without the pad byte it would read the next chunk's name
    // one byte early. The outer size is left as it was.
    bytes.insert(bytes.begin() + 12, junk.begin(), junk.end());
    const auto cursor = assets::decodeCursorFile(bytes);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->steps.size(), 1u);
    EXPECT_EQ(cursor->steps[0].durationMs, 500u);
}

TEST(CursorFile, StaticFilesGiveOneStepAndFilesAreReadFromDisk)
{
    test::TempFolder folder;
    auto image = trueColor(3, 3, 32, 0xFF102030);
    image.hotspotX = 2;
    image.hotspotY = 1;
    const auto cursor = assets::readCursorFile(folder.write("Arrow.cur", tools::buildCursorFile(image)));
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->frames.size(), 1u);
    ASSERT_EQ(cursor->steps.size(), 1u);
    EXPECT_EQ(cursor->steps[0].frame, 0u);
    EXPECT_EQ(cursor->hotspotX, 2);
    EXPECT_EQ(cursor->hotspotY, 1);
    // Index 8 is the last of the 3x3 pixels, and at() throws if fewer were decoded.
    EXPECT_EQ(pixelsOf(cursor->frames[0]).at(8), (Pixel{0x30, 0x20, 0x10, 0xFF}));

    // A missing file and one with foreign content both give an empty result instead of an
    // exception.
    EXPECT_FALSE(assets::readCursorFile(folder.path() / "missing.cur"));
    EXPECT_FALSE(assets::readCursorFile(folder.write("text.cur", "not a cursor")));
}

} // namespace
} // namespace vrn::render
