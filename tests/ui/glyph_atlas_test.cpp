/*
 * Runs the glyph atlas against a fake rasterizer and a recording target, so that placement can be
 * checked with plain arithmetic. A first request for a glyph rasterizes it, finds room on a shelf
 * and uploads it; a repeated one is answered from the cache. The fake takes its bitmap size from
 * the arguments, so a call to glyph() with font 20 and glyph 100 asks for a box 100 wide and 20
 * high.
 */
#include "ui/glyph_atlas.hpp"

#include <gtest/gtest.h>
#include <vector>

using vrn::ui::GlyphAtlas;
using vrn::ui::GlyphRasterizer;

namespace {

// Bitmaps whose width is the glyph index and whose height is the font number, all of coverage 128.
class BoxRasterizer : public GlyphRasterizer
{
public:
    int font(const std::wstring&, bool, bool, bool) override { return 0; }
    const Metrics& metrics(int) const override { return metrics_; }
    std::optional<Glyph> glyphMetrics(int, uint32_t) override { return std::nullopt; }
    Glyph glyph(int font, uint32_t) override { return {font, 0, 0}; }
    float kerning(int, uint16_t, uint16_t) override { return 0; }
    Bitmap rasterize(int font, uint16_t glyph, float, float) override
    {
        // Counts real rasterizing, so a cache hit shows as an unchanged number.
        ++calls;
        Bitmap b{1, -font, glyph, font, {}};
        // Glyph 0 keeps its height but has no width and no coverage, like a blank.
        if (glyph > 0)
            b.coverage.assign(size_t(glyph) * size_t(font), 128);
        return b;
    }
    int calls = 0;

private:
    Metrics metrics_;
};

struct RecordingTarget : GlyphAtlas::Target
{
    void create() override { ++creates; }
    void upload(int x, int y, int width, int height, std::span<const uint8_t> coverage) override
    {
        uploads.push_back({x, y, width, height});
        // One byte is enough because the fake coverage is uniform; -1 means nothing was uploaded.
        lastByte = coverage.empty() ? 0 : coverage[0];
    }
    void flush() override { ++flushes; }

    int creates = 0;
    int flushes = 0;
    std::vector<std::vector<int>> uploads;
    int lastByte = -1;
};

TEST(GlyphAtlas, ShelvesFillAcrossThenDownOnePixelApart)
{
    BoxRasterizer fonts;
    RecordingTarget target;
    GlyphAtlas atlas;
    // Glyphs 100 wide and 20 high: 20 fit a shelf (20 * 101 = 2020), the 21st would end at 2121.
    for (uint16_t i = 0; i < 21; ++i)
        atlas.glyph(fonts, target, 20, 100, 10.0f + i, 0);
    ASSERT_EQ(target.uploads.size(), 21u);
    EXPECT_EQ(target.uploads[19], (std::vector<int>{19 * 101, 0, 100, 20}));
    // The next shelf starts one pixel below the 20-pixel row, at 21.
    EXPECT_EQ(target.uploads[20], (std::vector<int>{0, 21, 100, 20}));
    EXPECT_EQ(target.creates, 1);
    EXPECT_EQ(target.lastByte, 170) << "coverage 128 is drawn darker";

    // In quarters, 10.1 is 40.4 and rounds to 40, the same as 10.0.
    const auto& again = atlas.glyph(fonts, target, 20, 100, 10.1f, 0);
    EXPECT_EQ(again.atlasX, 0) << "sizes that round to the same quarter share the glyph";
    EXPECT_EQ(fonts.calls, 21);
}

TEST(GlyphAtlas, AFullAtlasIsFlushedAndStartsOver)
{
    BoxRasterizer fonts;
    RecordingTarget target;
    GlyphAtlas atlas;
    // 1000-pixel-high glyphs: two shelves fit (0 and 1001), the third would end past 2047.
    atlas.glyph(fonts, target, 1000, 10, 12, 0);
    // Beside the first glyph this would end at 11 + 2040 = 2051, so it opens the second shelf.
    atlas.glyph(fonts, target, 1000, 2040, 12, 0);
    EXPECT_EQ(target.uploads.back(), (std::vector<int>{0, 1001, 2040, 1000}));
    // Differs from the previous call only in the last argument, which is enough to make it a
    // separate entry.
    const auto& third = atlas.glyph(fonts, target, 1000, 2040, 12, 1);
    EXPECT_EQ(target.flushes, 1);
    EXPECT_EQ(third.atlasX, 0);
    EXPECT_EQ(third.atlasY, 0);
    EXPECT_EQ(atlas.size(), 1u) << "every earlier entry is forgotten";
}

TEST(GlyphAtlas, GlyphsWithoutPixelsOrTooLargeAreNotPlaced)
{
    BoxRasterizer fonts;
    RecordingTarget target;
    GlyphAtlas atlas;
    EXPECT_EQ(atlas.glyph(fonts, target, 5, 0, 12, 0).width, 0);
    EXPECT_EQ(atlas.glyph(fonts, target, 5, 2048, 12, 0).width, 0);
    EXPECT_EQ(atlas.glyph(fonts, target, 2048, 3, 12, 0).width, 0);
    EXPECT_EQ(atlas.glyph(fonts, target, 2048, 3, 12, 0).top, -2048) << "cached with its offsets";
    // Four requests but three rasterizings: glyphs that are not placed are remembered too.
    EXPECT_EQ(fonts.calls, 3);
    EXPECT_EQ(target.creates, 0);
    EXPECT_TRUE(target.uploads.empty());
}

TEST(GlyphAtlas, CoverageIsRemappedToBrightenMidTones)
{
    // Both ends stay fixed, so empty stays empty and solid stays solid.
    EXPECT_EQ(GlyphAtlas::remapCoverage(0), 0);
    EXPECT_EQ(GlyphAtlas::remapCoverage(128), 170);
    EXPECT_EQ(GlyphAtlas::remapCoverage(255), 255);
}

} // namespace
