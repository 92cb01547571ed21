/*
 * Checks font lookup, glyph fallback, kerning and rasterizing against real DejaVu faces. Each test
 * makes its own rasterizer and starts with font(), whose number the other calls take and which is
 * -1 when no font is found. glyph() then gives an index together with the font it belongs to, and
 * the two must be used as a pair because a fallback face may have supplied the glyph.
 */
#include "pinned_fonts.hpp"

#include <gtest/gtest.h>

using vrn::ui::GlyphRasterizer;

namespace {

TEST(GlyphRasterizer, FontsAreOpenedOncePerFamilyBoldAndItalic)
{
    auto fonts = vrn::test::pinnedRasterizer();
    const int sans = fonts->font(L"DejaVu Sans", false, false, false);
    // A failed lookup would give -1, which must not be passed on to the calls below.
    ASSERT_GE(sans, 0);
    EXPECT_EQ(fonts->font(L"DejaVu Sans", false, false, false), sans);
    const int bold = fonts->font(L"DejaVu Sans", true, false, false);
    const int italic = fonts->font(L"DejaVu Sans", false, true, false);
    EXPECT_NE(bold, sans);
    EXPECT_NE(italic, sans);
    EXPECT_NE(italic, bold);
    // Bold letters are wider than regular ones.
    EXPECT_GT(fonts->glyph(bold, 'm').advance, fonts->glyph(sans, 'm').advance);

    const auto& metrics = fonts->metrics(sans);
    // No pixel size is passed, so these are fractions of an em. Ascent and descent are both
    // positive distances from the baseline.
    EXPECT_GT(metrics.ascent, 0.5f);
    EXPECT_GT(metrics.descent, 0.1f);
    EXPECT_GT(metrics.underlineOffset, 0.0f);
    EXPECT_GT(metrics.underlineThickness, 0.0f);
}

// fontconfig answers every request with some font; a family that is not installed must not be taken
// for the font it substitutes.
TEST(GlyphRasterizer, MissingFamiliesAreReplacedOnlyWithFallbackAllowed)
{
    auto fonts = vrn::test::pinnedRasterizer();
    EXPECT_EQ(fonts->font(L"No Such Family", false, false, false), -1);
    EXPECT_EQ(fonts->font(L"Segoe UI", false, false, false), -1);
    const int standIn = fonts->font(L"No Such Family", false, false, true);
    EXPECT_EQ(standIn, fonts->font(L"DejaVu Sans", false, false, false));
    EXPECT_EQ(fonts->font(L"No Such Family", false, false, false), standIn) << "remembered under its name";
}

TEST(GlyphRasterizer, GlyphsComeFromTheFontThenTheFallbackFacesThenTheMissingShape)
{
    auto fonts = vrn::test::pinnedRasterizer();
    const int serif = fonts->font(L"DejaVu Serif", false, false, false);
    const int sans = fonts->font(L"DejaVu Sans", false, false, false);
    ASSERT_GE(serif, 0);

    const auto own = fonts->glyph(serif, 'A');
    EXPECT_EQ(own.font, serif);
    EXPECT_NE(own.index, 0);
    EXPECT_GT(own.advance, 0.3f);

    // The chess king is in the sans face only.
    EXPECT_FALSE(fonts->glyphMetrics(serif, 0x2654));
    // glyphMetrics() looks in the given font alone, while glyph() goes on to the fallback faces
    // and reports which one answered.
    const auto borrowed = fonts->glyph(serif, 0x2654);
    EXPECT_EQ(borrowed.font, sans);
    EXPECT_NE(borrowed.index, 0);

    // Neither face has this character. The result is index 0 of the requested font, with an
    // advance, so the text still leaves room for it.
    const auto missing = fonts->glyph(serif, 0x0904);
    EXPECT_EQ(missing.font, serif);
    EXPECT_EQ(missing.index, 0);
    EXPECT_GT(missing.advance, 0.0f);
}

TEST(GlyphRasterizer, KerningPairsAreReadPerEm)
{
    auto fonts = vrn::test::pinnedRasterizer();
    const int sans = fonts->font(L"DejaVu Sans", false, false, false);
    const auto a = fonts->glyph(sans, 'A');
    const auto v = fonts->glyph(sans, 'V');
    // Takes glyph indices, not characters. A negative value pulls the pair together.
    const float pair = fonts->kerning(sans, a.index, v.index);
    EXPECT_LT(pair, 0.0f);
    EXPECT_GT(pair, -0.5f);
    EXPECT_EQ(fonts->kerning(sans, a.index, v.index), pair);
}

TEST(GlyphRasterizer, BitmapsArePlacedAgainstThePen)
{
    auto fonts = vrn::test::pinnedRasterizer();
    const int sans = fonts->font(L"DejaVu Sans", false, false, false);
    // A glyph without ink gives an empty bitmap, not one filled with zeros.
    const auto space = fonts->rasterize(sans, fonts->glyph(sans, ' ').index, 16, 0);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_TRUE(space.coverage.empty());

    const auto h = fonts->glyph(sans, 'H').index;
    const auto upright = fonts->rasterize(sans, h, 20, 0);
    ASSERT_GT(upright.width, 0);
    EXPECT_EQ(upright.coverage.size(), size_t(upright.width) * upright.height);
    // top is measured down from the baseline, so ink above it is negative. Adding the height gives
    // the bottom edge, which for an H should be about 0.
    EXPECT_LT(upright.top, -10) << "an H stands above the baseline";
    EXPECT_GE(upright.top + upright.height, -1);
    EXPECT_GE(upright.left, 0);
    EXPECT_EQ(*std::max_element(upright.coverage.begin(), upright.coverage.end()), 255);

    // Half a pixel of pen offset moves the ink, not the reference point.
    const auto shifted = fonts->rasterize(sans, h, 20, 0.5f);
    double inkUpright = 0, inkShifted = 0, massUpright = 0, massShifted = 0;
    for (int y = 0; y < upright.height; ++y)
        for (int x = 0; x < upright.width; ++x) {
            const double c = upright.coverage[size_t(y) * upright.width + x];
            // Weights each pixel's centre by its coverage, measured from the pen. left has to be
            // included, because a shift can show up there, in the coverage, or in both.
            inkUpright += c * (upright.left + x + 0.5);
            massUpright += c;
        }
    for (int y = 0; y < shifted.height; ++y)
        for (int x = 0; x < shifted.width; ++x) {
            const double c = shifted.coverage[size_t(y) * shifted.width + x];
            inkShifted += c * (shifted.left + x + 0.5);
            massShifted += c;
        }
    // Dividing by the total coverage gives the centre of the ink, which should move by the half
    // pixel within 0.2.
    EXPECT_NEAR(inkShifted / massShifted - inkUpright / massUpright, 0.5, 0.2);

    // Zero and negative sizes give an empty bitmap.
    EXPECT_EQ(fonts->rasterize(sans, h, 0, 0).width, 0);
    EXPECT_EQ(fonts->rasterize(sans, h, -3, 0).width, 0);
}

} // namespace
