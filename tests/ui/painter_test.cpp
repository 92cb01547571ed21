// The painter's geometry, batches, clips, texture cache and glyph placement, on the CPU driver.
#include "gpu_test.hpp"
#include "ui/painter.hpp"

#include <cstring>
#include <gtest/gtest.h>

using namespace vrn::render;
using namespace vrn::ui;

namespace {

// Every glyph is a 3 x 5 block one pixel left of the pen and five above the baseline; every character is
// half an em wide. Records the pen offsets it was asked to rasterise at.
class BlockRasterizer : public GlyphRasterizer
{
public:
    // Every name maps to font 0, so layouts made through the painter and glyphs looked up by hand
    // with font 0 share the same cache entries.
    int font(const std::wstring&, bool, bool, bool) override { return 0; }
    const Metrics& metrics(int) const override { return metrics_; }
    std::optional<Glyph> glyphMetrics(int font, uint32_t cp) override { return glyph(font, cp); }
    // The glyph index is the code point itself, which lets the tests ask the painter for glyph 'a'
    // directly. The advance of 0.5 em makes widths easy to work out: two characters at size 10
    // measure 2 * 0.5 * 10 = 10.
    Glyph glyph(int font, uint32_t cp) override { return {font, uint16_t(cp), 0.5f}; }
    float kerning(int, uint16_t, uint16_t) override { return 0; }
    // Called by the painter only when its atlas lacks a glyph at that size and offset, so the
    // length of offsets counts cache misses.
    Bitmap rasterize(int, uint16_t, float, float offsetX) override
    {
        offsets.push_back(offsetX);
        if (side > 0)
            return {0, 0, side, side, std::vector<uint8_t>(size_t(side) * size_t(side), 255)};
        // The bitmap starts at x + 1 and y - 5 from the pen, which is where the + 1 and - 5 in the
        // position checks come from.
        return {1, -5, 3, 5, std::vector<uint8_t>(15, 128)};
    }

    std::vector<float> offsets;
    // A side of 1000 is used to fill the glyph atlas with four glyphs, so that a fifth forces it
    // to start over.
    int side = 0; // when set, every glyph is a square this large

private:
    Metrics metrics_{0.8f, 0.2f, 0.0f, 0.1f, 0.05f, 1000};
};

TEST(PainterPaths, CornersAndSegmentsFollowTheRadius)
{
    struct Case
    {
        float x1, y1, radius;
        size_t points;
    };
    // With n segments a corner has n + 1 points, so a path has 4 * (n + 1). Radius 30 on the large
    // square gives 4 * 13 = 52. On the 10 x 40 rectangle the radius falls to 5 and n to 5, giving
    // 4 * 6 = 24. Zero and negative radii both leave the four bare corners.
    const Case cases[] = {
        {100, 100, 0, 4},    // a plain rectangle
        {100, 100, 3, 20},   // n = 2 + 2: five points a corner
        {400, 400, 30, 52},  // 2 + 20 lowered to 12
        {10, 40, 30, 4 * 6}, // clamped to half the shorter side: r 5, n 5
        {100, 100, -2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundedRectPath(0, 0, c.x1, c.y1, c.radius).size(), c.points) << c.radius;
    // Radius 30 is again clamped to 5, so each corner has six points: indices 0 to 5 run from (0,
    // 5) on the left edge to (5, 0) on the top edge.
    const auto corner = roundedRectPath(0, 0, 10, 40, 30);
    EXPECT_NEAR(corner.front().x, 0, 1e-5);
    EXPECT_NEAR(corner.front().y, 5, 1e-5) << "starts on the left edge";
    EXPECT_NEAR(corner[5].x, 5, 1e-5);
    EXPECT_NEAR(corner[5].y, 0, 1e-5) << "clockwise on screen: up to the top edge first";

    // The point count follows the radii rather than being fixed, and the 12 points at radius 4 are
    // what the vertex count of fillCircle below relies on.
    EXPECT_EQ(ellipsePath(0, 0, 4, 4).size(), 12u);
    EXPECT_EQ(ellipsePath(0, 0, 100, 100).size(), 96u);
    EXPECT_EQ(ellipsePath(0, 0, 20, 10).size(), 30u);
    // The path starts at angle zero, on the right: 5 + 4 = 9.
    EXPECT_NEAR(ellipsePath(5, 5, 4, 4).front().x, 9, 1e-5);

    // Miter offsets reach one unit out along both edges, for either orientation.
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The same corners in the opposite order; an offset taken from edge direction alone would flip
    // inwards for one of the two.
    const std::vector<Point> reversed(square.rbegin(), square.rend());
    for (const auto& path : {square, reversed}) {
        const auto offsets = outlineOffsets(path);
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_NEAR(std::abs(offsets[i].x), 1, 1e-5);
            EXPECT_NEAR(std::abs(offsets[i].y), 1, 1e-5);
            // Corners at x = 0 must move left and those at x = 10 right. Comparing the two
            // conditions checks both sides with one line.
            EXPECT_EQ(offsets[i].x < 0, path[i].x == 0) << "points out of the polygon";
        }
    }

    // Red sits in the lowest byte and alpha in the highest. Alpha 2 is clamped to 1, hence FF, and
    // 0.5 * 255 = 127.5 rounds up to 80 hex.
    EXPECT_EQ(packColor(1, 0.5f, 0, 2), 0xFF0080FFu);
    EXPECT_EQ(packColor(-1, 0, 0, 0), 0u);
    // All four channels shrink together, alpha included, as premultiplied colours need: FF becomes
    // 80 and 80 becomes 40.
    EXPECT_EQ(scaleColor(0xFF0080FF, 0.5f), 0x80004080u);
}

// Gives each test a painter on a 64 x 64 device whose frame has been started, while the painter's
// own frame is left for the test to begin. The block rasteriser stays reachable so that tests can
// count its calls and change its glyph size.
class PainterTest : public test::GpuTest
{
protected:
    void SetUp() override
    {
        start(64, 64);
        device->startFrame();
        auto fonts = std::make_unique<BlockRasterizer>();
        // The raw pointer has to be taken before the move. The painter owns the rasteriser from
        // then on, so the pointer is good only while the painter lives.
        rasterizer = fonts.get();
        painter = std::make_unique<Painter>(*device, std::move(fonts));
    }
    void TearDown() override
    {
        // The painter holds a reference to the device, so it has to go before the base class tears
        // its part down.
        painter.reset();
        GpuTest::TearDown();
    }

    static UiImage picture(uint32_t width, uint32_t height, uint8_t grey)
    {
        UiImage image;
        image.width = width;
        image.height = height;
        // Widening to size_t comes first so that the product is not computed in 32 bits. Alpha
        // gets the same value as the colours, which keeps the picture valid as premultiplied grey.
        image.pixels.assign(size_t(width) * height * 4, grey);
        return image;
    }

    BlockRasterizer* rasterizer = nullptr;
    std::unique_ptr<Painter> painter;
};

TEST_F(PainterTest, ShapesShareBatchesUntilTheTextureOrClipChanges)
{
    const Rgb red{1, 0, 0};
    painter->fillRect(0, 0, 10, 10, red, 1, 0);
    EXPECT_TRUE(painter->vertices().empty()) << "nothing is drawn outside a frame";
    painter->beginFrame();

    painter->fillRect(0, 0, 10, 10, red, 1, 0);
    // Four points make two triangles for the inside, and each of the four edges adds a quad of
    // antialiasing fringe: 6 + 24 = 30.
    EXPECT_EQ(painter->vertices().size(), 3u * 2 + 6 * 4);
    painter->fillRect(5, 5, 5, 10, red, 1, 0); // no width: nothing
    painter->strokeRect(5, 5, 5, 10, red, 1, 0, 2);
    // Each of the four edges takes three quads, a core with a fringe on either side: 3 * 4 * 6 =
    // 72 more vertices.
    EXPECT_EQ(painter->vertices().size(), 30u + 3 * 4 * 6) << "a zero-width rectangle is still outlined";
    ASSERT_EQ(painter->batches().size(), 1u);

    const UiImage grey = picture(2, 2, 200);
    painter->drawImage(7, grey, 2, 2, 1, 0, 0, 4, 4, 1);
    painter->fillCircle(20, 20, 4, red, 1);
    // The picture needs a texture and the circle none, so each change starts a new batch: fills,
    // picture, fills.
    ASSERT_EQ(painter->batches().size(), 3u);
    // Twelve points give ten triangles inside and twelve fringe quads, 30 + 72 = 102 vertices.
    EXPECT_EQ(painter->batches()[2].count, 3u * 10 + 6 * 12) << "a circle of radius 4 has 12 segments";

    const size_t before = painter->vertices().size();
    painter->drawLine(0, 0, 10, 0, red, 1, 0.5f);
    // Below one pixel there is no room for a core, so the width is expressed as opacity: 0.5
    // pixels wide is drawn at half strength.
    EXPECT_EQ(painter->vertices().size() - before, 12u) << "a thin line is its two fringes";
    uint32_t core = 0;
    // The vertex stores its colour as four bytes; copying them into an integer allows a comparison
    // with the packed form.
    std::memcpy(&core, painter->vertices()[before + 2].color.data(), 4);
    EXPECT_EQ(core, scaleColor(packColor(1, 0, 0, 1), 0.5f)) << "and fainter";
    painter->drawLine(0, 0, 10, 0, red, 1, 3);
    EXPECT_EQ(painter->vertices().size() - before, 12u + 18);
    // Half the width is 1.5, and the fringe straddles that edge by half a pixel each way: 1.5 +
    // 0.5 = 2 outside and 1.5 - 0.5 = 1 inside.
    EXPECT_NEAR(painter->vertices()[before + 12].pos[1], 2, 1e-5) << "outer edge 2 pixels out";
    EXPECT_NEAR(painter->vertices()[before + 14].pos[1], 1, 1e-5) << "core edge 1 pixel out";
    // A line without length has no direction to offset its edges along, so it must add nothing and
    // the count stays at 12 + 18 = 30.
    painter->drawLine(0, 0, 0, 0, red, 1, 3);
    EXPECT_EQ(painter->vertices().size() - before, 30u);

    painter->pushClip(10.4f, 10.5f, 100.5f, 50.49f);
    // Clip edges round to the nearest pixel with halves going up: 10.5 becomes 11 and 50.49
    // becomes 50.
    EXPECT_EQ(painter->clips().back(), (Painter::ClipRect{10, 11, 101, 50}));
    painter->pushClip(0, 0, 20, 20);
    // A nested clip is intersected with the one around it, taking the larger of the left and top
    // edges and the smaller of the right and bottom ones, so it can never widen the outer clip.
    EXPECT_EQ(painter->clips().back(), (Painter::ClipRect{10, 11, 20, 20}));
    painter->fillRect(0, 0, 10, 10, red, 1, 0);
    // The rectangle ends at x = 10, where the clip begins, yet it still gets a batch: clipping is
    // carried by the batch and not applied to the vertices beforehand.
    EXPECT_EQ(painter->batches().back().x1, 20);
    painter->popClip();
    painter->popClip();
    painter->popClip(); // more pops than pushes are harmless

    const uint64_t flushes = painter->flushCount();
    painter->endFrame();
    EXPECT_EQ(painter->flushCount(), flushes + 1);
    EXPECT_TRUE(painter->batches().empty());
    EXPECT_TRUE(painter->clips().empty());
    // Clips pushed outside a frame are dropped, so none can leak into the next one.
    painter->pushClip(0, 0, 1, 1);
    EXPECT_TRUE(painter->clips().empty());
}

TEST_F(PainterTest, ImagesUploadOncePerRevisionAfterFlushingTheirOldPixels)
{
    const UiImage grey = picture(2, 2, 200), bigger = picture(4, 2, 100);
    painter->beginFrame();
    painter->drawImage(7, grey, 2, 2, 1, 0, 0, 4, 4, 1);
    const GpuImage* first = painter->imageTextures().at(7).texture.get();
    const uint64_t flushes = painter->flushCount();
    painter->drawImage(7, grey, 2, 2, 1, 4, 0, 8, 4, 1);
    EXPECT_EQ(painter->flushCount(), flushes) << "the same revision draws from the cached texture";
    // Only the revision has changed. The new pixels overwrite the same texture, so quads already
    // queued must be drawn first or they would show the new picture.
    painter->drawImage(7, grey, 2, 2, 2, 8, 0, 12, 4, 1);
    EXPECT_EQ(painter->flushCount(), flushes + 1) << "a pending batch drew the old revision";
    EXPECT_EQ(painter->imageTextures().at(7).texture.get(), first);
    // The revision stays at 2 while the size changes from 2 x 2 to 4 x 2; the size alone must
    // cause another upload.
    painter->drawImage(7, bigger, 4, 2, 2, 0, 0, 4, 4, 1);
    EXPECT_EQ(painter->flushCount(), flushes + 2);
    EXPECT_EQ(painter->imageTextures().at(7).atlasWidth, 4u);

    UiImage shortImage = picture(2, 2, 1);
    // Leaves 15 of the 16 bytes that a 2 x 2 picture needs.
    shortImage.pixels.pop_back();
    const size_t vertices = painter->vertices().size();
    painter->drawImage(8, shortImage, 2, 2, 1, 0, 0, 4, 4, 1);
    painter->drawImage(0, grey, 2, 2, 1, 0, 0, 4, 4, 1);
    EXPECT_FALSE(painter->imageTextures().contains(8)) << "too few bytes: not drawn";
    // Of the two calls only the one with key 0 adds a quad, so zero is a key like the others.
    EXPECT_EQ(painter->vertices().size(), vertices + 6);
    painter->endFrame();

    // Unused for more than 600 frames, a texture goes at the next multiple of 120; key 0 stays.
    for (int frame = 1; frame < 600; ++frame) {
        // Together with the frame above this makes 600 frames. Key 7 was last drawn in the first
        // of them, so at 600 it has been idle for 599, which is not yet enough.
        painter->beginFrame();
        painter->endFrame();
    }
    EXPECT_TRUE(painter->imageTextures().contains(7));
    for (int frame = 600; frame < 720; ++frame) {
        // Carries on to frame 720, the next multiple of 120, where key 7 has been idle for 719
        // frames.
        painter->beginFrame();
        painter->endFrame();
    }
    EXPECT_FALSE(painter->imageTextures().contains(7));
    EXPECT_TRUE(painter->imageTextures().contains(0));
}

// Checks how pen positions become pixels: x snaps to quarters, so that one glyph needs at most
// four bitmaps per size, and y snaps to whole pixels.
TEST_F(PainterTest, GlyphsLandOnQuarterPixelsAcrossAndWholePixelsDown)
{
    TextLayout layout;
    layout.glyphs.push_back({0, 'a', 10.9f, 7.4f, 12, 0});
    layout.glyphs.push_back({0, 'a', 3.3f, 7.6f, 12, 0xFF000080});
    layout.underlines.push_back({0, 5, 9, 1, 0});
    painter->beginFrame();
    painter->drawGlyphs(layout, 0, 0, {1, 1, 1}, 1, true);
    // 10.9 rounds to 11.0, offset 0, and 3.3 to 3.25, offset 0.25. The same character at two
    // offsets is two atlas entries.
    ASSERT_EQ(rasterizer->offsets, (std::vector<float>{0.0f, 0.25f}));
    const auto v = painter->vertices();
    ASSERT_GE(v.size(), 12u);
    EXPECT_EQ(v[0].pos[0], 11 + 1) << "10.9 is the next pixel at quarter 0";
    EXPECT_EQ(v[0].pos[1], 7 - 5);
    // 7.6 rounds down the screen to 8, whereas 7.4 above stayed at 7.
    EXPECT_EQ(v[6].pos[1], 8 - 5);
    // A run's colour is read as red, green, blue, alpha from the highest byte: red FF with alpha
    // 80. Premultiplying gives 255 * 128 / 255 = 128 for red. This is not the byte order of
    // packColor.
    EXPECT_EQ(v[6].color, (std::array<uint8_t, 4>{128, 0, 0, 128})) << "the run's own colour, faded";
    EXPECT_EQ(painter->batches().front().texture, painter->glyphAtlas().get());
    EXPECT_EQ(painter->glyphAtlas()->format, ImageBgra8) << "pictures share the atlas";
    EXPECT_EQ(painter->batches().back().texture, nullptr) << "underlines are fills";

    // Cached: the same glyph at the same quarter is not rasterised again.
    painter->drawGlyphs(layout, 0, 0, {1, 1, 1}, 1, true);
    EXPECT_EQ(rasterizer->offsets.size(), 2u);

    // Text lines align on their x; the shadow draws first, one pixel down and right.
    const size_t before = painter->vertices().size();
    const float width = painter->drawTextLine(L"ab", 40, 0, 10, {1, 1, 1}, 1, false, 2, true);
    EXPECT_EQ(width, 10);
    // Alignment 2 ends the line at x, so it starts at 40 - 10 = 30. One pixel more is the bitmap's
    // own offset and one the shadow's.
    EXPECT_EQ(painter->vertices()[before].pos[0], 40 - 10 + 1 + 1);
    // Two shadow glyphs of six vertices each come before the text proper, so its first vertex is
    // 12 further on.
    EXPECT_EQ(painter->vertices()[before + 12].pos[0], 40 - 10 + 1);
    painter->endFrame();
    EXPECT_EQ(painter->drawTextLine(L"ab", 0, 0, 10, {1, 1, 1}, 1, false, 0, false), 0)
        << "nothing outside a frame";
}

TEST_F(PainterTest, GlyphsAreRasterisedAgainAfterTheAtlasStartsOver)
{
    rasterizer->side = 1000; // two glyphs a shelf, two shelves
    painter->beginFrame();
    for (wchar_t c : std::wstring_view(L"abcd"))
        painter->glyph(0, uint16_t(c), 12, 0);
    EXPECT_EQ(painter->glyph(0, 'a', 12, 0).atlasX, 0);
    // Glyphs are kept one pixel apart, so the second shelf starts at 1000 + 1.
    EXPECT_EQ(painter->glyph(0, 'd', 12, 0).atlasY, 1001);
    // The two lookups just above were answered from the cache; four glyphs have cost four bitmaps.
    EXPECT_EQ(rasterizer->offsets.size(), 4u);
    const uint64_t flushes = painter->flushCount();
    const auto& fifth = painter->glyph(0, 'e', 12, 0);
    EXPECT_EQ(painter->flushCount(), flushes + 1) << "pending text drew the old atlas first";
    EXPECT_EQ(fifth.atlasY, 0);
    const auto& again = painter->glyph(0, 'a', 12, 0);
    // The fifth bitmap was e and the sixth is a again, which now lies second on the first shelf,
    // beside e.
    EXPECT_EQ(rasterizer->offsets.size(), 6u) << "forgotten with the rest";
    EXPECT_EQ(again.atlasX, 1001);
    painter->endFrame();
}

TEST_F(PainterTest, TextLooksItsGlyphsUpAgainWhenTheAtlasStartedOverDuringItsShadow)
{
    rasterizer->side = 1000; // four glyphs fill the atlas
    painter->beginFrame();
    const TextLayout& layout = painter->layoutText(L"abcde", 12, false, 4096, false);
    // The shadow pass places a to d, then e starts the atlas over. The text pass adds a, b and c
    // beside e, d starts it over again, and e follows: 5 + 5 bitmaps. A pass that reused the
    // shadow's positions would show the wrong pixels.
    painter->drawText(layout, 0, 0, {1, 1, 1}, 1, true);
    // The shadow's a to d went with the atlas when e started it over: the text rasterises all five again,
    // and its d starts it over once more, so that only d and e are pending, d at the origin.
    EXPECT_EQ(rasterizer->offsets.size(), 10u);
    const auto v = painter->vertices();
    // Starting over flushes what was queued, so only the quads of d and e remain: 2 * 6 vertices.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].uv[0], 0);
    EXPECT_EQ(v[6].uv[0], 1001.0f / GlyphAtlas::side);
    painter->endFrame();
}

TEST_F(PainterTest, AKeptTextDrawnAgainGivesTheQuadsItWouldGiveLookedUpAfresh)
{
    rasterizer->side = 1000; // four glyphs fill the atlas
    painter->beginFrame();
    Painter::KeptText kept;
    const TextLayout& layout = painter->layoutText(L"ab", 12, false, 4096, false, &kept.layout);
    // Returns the raw bytes of the vertices one draw adds, so that two draws can be compared
    // exactly. It relies on no queued vertices being flushed during the draw, since the count
    // taken before would then be too large.
    auto drawn = [&](float x, const Rgb& rgb, Painter::KeptText* with) {
        const size_t before = painter->vertices().size();
        painter->drawText(layout, x, 5, rgb, 1, true, with);
        const auto v = painter->vertices();
        std::vector<uint8_t> bytes(size_t(v.size() - before) * sizeof(Painter::Vertex));
        std::memcpy(bytes.data(), v.data() + before, bytes.size());
        return bytes;
    };
    const auto first = drawn(10.3f, {1, 1, 1}, &kept);
    ASSERT_EQ(first.size(), 4 * 6 * sizeof(Painter::Vertex)) << "two glyphs and their shadows";
    EXPECT_EQ(drawn(10.3f, {1, 1, 1}, &kept), first);
    // 10.3 snaps to 10.25 and 10.55 to 10.5, so the kept quads cannot merely be shifted: the
    // glyphs need other bitmaps. These two bring the atlas to its four glyphs.
    EXPECT_EQ(drawn(10.55f, {1, 0, 0}, &kept), drawn(10.55f, {1, 0, 0}, nullptr)) << "another place";
    EXPECT_EQ(drawn(10.55f, {0, 1, 0}, &kept), drawn(10.55f, {0, 1, 0}, nullptr)) << "another colour";
    // The atlas starts over: the glyphs are placed again, where they are now.
    for (wchar_t c : std::wstring_view(L"cdef"))
        painter->glyph(0, uint16_t(c), 12, 0);
    // The atlas was full, so c started it over and c to f fill it again. The next draw must
    // rasterise a and b anew; kept quads would point at other glyphs. The flush also emptied the
    // queue, so drawn counts from zero.
    const size_t rasterised = rasterizer->offsets.size();
    const auto after = drawn(10.55f, {0, 1, 0}, &kept);
    EXPECT_GT(rasterizer->offsets.size(), rasterised);
    EXPECT_EQ(after, drawn(10.55f, {0, 1, 0}, nullptr));
    painter->endFrame();
}

TEST_F(PainterTest, AKeptTextGivenAnotherLayoutDrawsThatLayoutsGlyphs)
{
    painter->beginFrame();
    Painter::KeptText kept;
    auto drawn = [&](const TextLayout& layout, Painter::KeptText* with) {
        const size_t before = painter->vertices().size();
        painter->drawText(layout, 3, 5, {1, 1, 1}, 1, true, with);
        const auto v = painter->vertices();
        return std::vector<Painter::Vertex>(v.begin() + std::ptrdiff_t(before), v.end());
    };
    // Sizes are compared first because memcmp reads as many bytes as the first vector holds.
    auto same = [](const std::vector<Painter::Vertex>& a, const std::vector<Painter::Vertex>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
    };
    const TextLayout& ab = painter->layoutText(L"ab", 12, false, 4096, false, &kept.layout);
    // Fills the handle with the quads of ab; without this draw there would be nothing stale for
    // the next one to reuse wrongly.
    drawn(ab, &kept);
    // The item's text changed: the same place, the same kept handle, another entry of the cache.
    const TextLayout& xyz = painter->layoutText(L"xyz", 12, false, 4096, false, &kept.layout);
    EXPECT_TRUE(same(drawn(xyz, &kept), drawn(xyz, nullptr)));
    // A layout the handle does not vouch for is drawn as it is, and leaves what was placed alone.
    EXPECT_TRUE(same(drawn(ab, &kept), drawn(ab, nullptr)));
    // Drawing ab in between must not have replaced the quads kept for xyz.
    EXPECT_TRUE(same(drawn(xyz, &kept), drawn(xyz, nullptr)));
    painter->endFrame();
}

TEST_F(PainterTest, AFrameBeyondItsFirstRoomKeepsEveryVertexAndDrawsThemAll)
{
    const int cells = 32 * 32;
    // The second frame checks that drawing still works once the vertex storage has grown.
    for (int frame = 0; frame < 2; ++frame) {
        device->startFrame();
        painter->beginFrame();
        for (int i = 0; i < cells; ++i) {
            // Integer arithmetic lays the cells out in rows of 32, each two pixels square, which
            // covers the 64 x 64 target exactly.
            const float x = float(i % 32 * 2), y = float(i / 32 * 2);
            painter->fillRect(x, y, x + 2, y + 2, i == 0 ? Rgb{0, 1, 0} : Rgb{1, 0, 0}, 1, 0);
        }
        const auto v = painter->vertices();
        // 1024 rectangles of 30 vertices each, 30720 in all, with none lost while the storage
        // grows.
        ASSERT_EQ(v.size(), size_t(cells) * 30) << frame;
        EXPECT_EQ(v[0].color, (std::array<uint8_t, 4>{0, 255, 0, 255}))
            << "the first rectangle's, copied along";
        // The last cell starts at x = 62, and its fringe reaches half a pixel beyond that.
        EXPECT_NEAR(v.back().pos[0], 62 - 0.5f, 1e-5) << "the last fringe of the last rectangle";
        painter->endFrame();
        int32_t w = 0, h = 0;
        const auto pixels = device->readPixels(w, h);
        // Pixels read back as blue, green, red, alpha. The centre of pixel 1 is at 1.5, just where
        // the fringes of the red neighbours have faded to nothing, so the green is pure.
        EXPECT_EQ(pixel(pixels, w, 1, 1), (std::array<int, 4>{0, 255, 0, 255})) << frame;
        EXPECT_EQ(pixel(pixels, w, 62, 62), (std::array<int, 4>{0, 0, 255, 255})) << frame;
    }
}

// Small pictures lie in the glyph atlas beside other pictures and glyphs; stretched, they must still look
// exactly as drawn from a texture of their own, edges included, and share the text's batch.
TEST_F(PainterTest, APictureInTheAtlasLooksAsFromItsOwnTexture)
{
    UiImage checks = picture(3, 3, 0);
    for (size_t i = 0; i < checks.pixels.size(); i += 4) {
        // An odd width makes the alternation carry over from row to row, giving a true
        // chequerboard.
        const uint8_t value = (i / 4) % 2 ? 255 : 40;
        checks.pixels[i] = value;
        checks.pixels[i + 1] = uint8_t(255 - value);
        checks.pixels[i + 3] = 255;
    }
    const std::span<const uint8_t> bytes(checks.pixels);
    const std::shared_ptr<GpuImage> own = device->createImage(3, 3, 1, 1, ImageBgra8, {&bytes, 1});
    ASSERT_TRUE(own);
    const UiImage white = picture(5, 5, 255); // a bright neighbour in the atlas that must not bleed in
    painter->beginFrame();
    painter->drawImage(2, white, 5, 5, 1, 0, 40, 5, 45, 1);
    // Three texels over 29 pixels is no whole factor, so sampling falls between texels and would
    // reveal neighbours in the atlas.
    painter->drawImage(1, checks, 3, 3, 1, 0, 0, 29, 29, 1);
    // The same size, moved by exactly 32 pixels, so each pixel samples the same spot of the
    // picture as its twin on the left.
    painter->drawTexture(own.get(), 32, 0, 61, 29, 1);
    EXPECT_EQ(painter->batches().front().texture, painter->glyphAtlas().get());
    EXPECT_EQ(painter->batches().size(), 2u) << "both pictures in one batch, the own texture in another";
    painter->endFrame();
    int32_t w = 0, h = 0;
    const auto pixels = device->readPixels(w, h);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
            ASSERT_EQ(pixel(pixels, w, x, y), pixel(pixels, w, x + 32, y)) << x << "," << y;
    // Guards against the comparison above passing on two blank areas: column 0 shows the dark
    // texel and column 14 the bright middle one.
    EXPECT_NE(pixel(pixels, w, 0, 0), pixel(pixels, w, 14, 0)) << "the picture is there";
}

TEST_F(PainterTest, SkinsNineSliceTheirPicturesAndSqueezeTheMargins)
{
    Theme::Picture picture{0x7E00000000000001, std::vector<uint8_t>(24 * 24 * 4, 255), 24, 24, "p"};
    Theme::SkinLayer layer;
    layer.image = {&picture, 0, 0, 24, 24};
    std::fill_n(layer.margin, 4, 8.0f);
    painter->beginFrame();

    painter->drawSkin({layer}, 0, 0, 40, 40, 1);
    EXPECT_EQ(painter->vertices().size(), 9u * 6);
    // The bottom-right cell: screen (32..40), picture (16..24), where the picture lies in the atlas.
    const Painter::ImageTexture& placed = painter->imageTextures().at(picture.id);
    ASSERT_EQ(painter->batches().back().texture, painter->glyphAtlas().get());
    const float side = float(GlyphAtlas::side);
    // Cells go row by row, so index 8 is the last, and the third vertex of a quad is its
    // bottom-right corner.
    const auto& corner = painter->vertices()[8 * 6 + 2];
    EXPECT_EQ(corner.pos, (std::array<float, 2>{40, 40}));
    EXPECT_EQ(corner.uv, (std::array<float, 2>{(placed.atlasX + 24) / side, (placed.atlasY + 24) / side}));
    // The quad's first vertex is its top left, where the right margin begins in the picture: 24 -
    // 8 = 16.
    EXPECT_EQ(painter->vertices()[8 * 6].uv[0], (placed.atlasX + 16) / side);

    // Narrower than both margins: half the width each, no middle column.
    size_t before = painter->vertices().size();
    painter->drawSkin({layer}, 0, 0, 10, 40, 1);
    // Margins of 8 + 8 do not fit into 10, so each becomes 5. Three rows of two columns remain.
    EXPECT_EQ(painter->vertices().size() - before, 6u * 6);
    EXPECT_EQ(painter->vertices()[before + 1].pos[0], 5);

    // Hidden sides leave the centre; indents that meet draw nothing, not even the fill.
    Theme::SkinLayer centreOnly = layer;
    centreOnly.sidesVisible = false;
    centreOnly.centreMode = Theme::Fill;
    centreOnly.centreAlpha = 0.5f;
    before = painter->vertices().size();
    painter->drawSkin({centreOnly}, 0, 0, 40, 40, 1);
    // 30 vertices are the filled rectangle with its fringe and 6 the centre quad.
    EXPECT_EQ(painter->vertices().size() - before, 30u + 6);
    Theme::SkinLayer indented = centreOnly;
    // Indents of 20 from either side use up the whole width of 40.
    indented.indent[0] = indented.indent[2] = 20;
    before = painter->vertices().size();
    painter->drawSkin({indented}, 0, 0, 40, 40, 1);
    EXPECT_EQ(painter->vertices().size(), before);

    // Fixed with no margins: the picture unscaled and centred.
    Theme::SkinLayer fixed = layer;
    fixed.centreMode = Theme::Fixed;
    std::fill_n(fixed.margin, 4, 0.0f);
    before = painter->vertices().size();
    painter->drawSkin({fixed}, 0, 0, 41, 30, 1);
    ASSERT_EQ(painter->vertices().size() - before, 6u);
    // The offset is rounded to whole pixels: (41 - 24) / 2 = 8.5 goes to 9 across, and (30 - 24) /
    // 2 = 3 down.
    EXPECT_EQ(painter->vertices()[before].pos, (std::array<float, 2>{9, 3})) << "round(20.5 - 12)";
    painter->endFrame();
}

} // namespace
