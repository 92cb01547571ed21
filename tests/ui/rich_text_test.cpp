/*
 * Checks how marked-up text becomes plain text with style runs and picture boxes, how that is laid
 * out into positioned glyphs, and how finished layouts are cached. A stub rasterizer with fixed
 * advances makes the expected positions simple sums, and one last test runs the same path over
 * real fonts. The cache calls take a frame number, which marks a layout as used and which evict
 * later compares, so the numbers within a test must not go backwards.
 */
#include "pinned_fonts.hpp"
#include "platform/text.hpp"
#include "ui/rich_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace vrn::ui;

namespace {

// Exact widths: every character is half an em wide, 'W', ideographs and characters beyond U+FFFF a whole
// em; the pair A V kerns by a tenth of an em. Ideographs come from a fallback font with taller metrics.
class StubRasterizer : public GlyphRasterizer
{
public:
    // font() returns 0 to 3 for the four styles, so 4 cannot collide with any of them.
    static constexpr int fallbackFont = 4;

    int font(const std::wstring&, bool bold, bool italic, bool) override
    {
        return (bold ? 2 : 0) + (italic ? 1 : 0);
    }
    // Metrics go by the font that the glyph came from, so one ideograph is enough to make its line
    // taller. The reference points into the stub, which has to outlive its use.
    const Metrics& metrics(int font) const override { return font == fallbackFont ? tall : regular; }
    // Never gives nullopt, so the layouts over this stub do not meet a character without a glyph.
    std::optional<Glyph> glyphMetrics(int font, uint32_t cp) override { return glyph(font, cp); }
    Glyph glyph(int font, uint32_t cp) override
    {
        // The returned font is the fallback whatever style was asked for. The last value is the
        // advance in em: 10 px at size 10.
        if (cp >= 0x4E00 && cp <= 0x9FFF)
            return {fallbackFont, uint16_t(cp), 1.0f};
        // The index keeps only the low 16 bits, so U+1F600 becomes 0xF600, which the wrapping
        // cases expect to read back.
        return {font, uint16_t(cp & 0xFFFF), cp == 'W' || cp > 0xFFFF ? 1.0f : 0.5f};
    }
    // In em like the advances, so at size 10 the pair moves 1 px closer: the glyphs of "AVA" start
    // at 0, 5 - 1 = 4 and 9.
    float kerning(int, uint16_t left, uint16_t right) override
    {
        return left == 'A' && right == 'V' ? -0.1f : 0;
    }
    // The layout tests look at positions and not at pixels, so an empty bitmap will do.
    Bitmap rasterize(int, uint16_t, float, float) override { return {}; }

    // The first two values are the parts above and below the baseline. At size 10 they give 8 + 2
    // = 10 px a line here and 10 + 3 = 13 px for the taller font below.
    Metrics regular{0.8f, 0.2f, 0.0f, 0.1f, 0.05f, 1000};
    Metrics tall{1.0f, 0.3f, 0.0f, 0.1f, 0.05f, 1000};
};

// Sizes that <font=N> selects by index from 0, so <font=3> gives 16 and <font=9> is out of range
// and stays as text. Entry 2, 14, is also the height expected for rich text without characters.
const float fontSizes[5] = {10, 12, 14, 16, 22};

// Writes each run as start+length:size, then its style letters and colour, with a space after it.
// "1+1:16bi " is one character at position 1 in size 16, bold and italic. A colour of 0 is left
// out because it means that the run has none of its own.
std::string describeRuns(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs) {
        out += fmt::format("{}+{}:{}{}{}{}", r.start, r.length, r.size, r.bold ? "b" : "",
                           r.italic ? "i" : "", r.underline ? "u" : "");
        if (r.colour)
            out += fmt::format("#{:08X}", r.colour);
        out += ' ';
    }
    return out;
}

TEST(RichText, MarkupBecomesPlainTextRunsAndPictureBoxes)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* plain;
        // Starts and lengths count characters of the plain text, after tags and entities have been
        // replaced.
        const char* runs;
        const char* boxes = ""; // "w x h name" per picture
    };
    // Tag names ignore case but entities do not, so &AMP; stays. Missing colour components count
    // as 255: <color=10> gives 0A FF FF FF. 300 is clamped to FF, and the minus of -5 has no
    // effect, giving 05. Four zeros equal "no colour". Closing tags without an opening one vanish,
    // and </b> does not end a link. Shadow and outline tags vanish without splitting the run.
    const Case cases[] = {
        {L"<b>bold</b> and <i>italic</i>", L"bold and italic", "0+4:12b 4+5:12 9+6:12i "},
        {L"a<font=3bi>b</font>c", L"abc", "0+1:12 1+1:16bi 2+1:12 "},
        {L"a<font=9>b", L"a<font=9>b", "0+10:12 "},
        {L"<FONT=2>x", L"x", "0+1:14 "},
        {L"1 &lt; 2 &AMP; 3", L"1 < 2 &AMP; 3", "0+13:12 "},
        {L"&quot;&apos;&gt;&amp;", L"\"'>&", "0+4:12 "},
        {L"<color=255,0,0>red</color>", L"red", "0+3:12#FF0000FF "},
        {L"<color=10>x", L"x", "0+1:12#0AFFFFFF "},
        {L"<color=300,-5>x", L"x", "0+1:12#FF05FFFF "},
        {L"<color=99999999999999999999>x", L"x", "0+1:12#FFFFFFFF "},
        {L"<color=0,0,0,0>x", L"x", "0+1:12 "},
        {L"<color=>x", L"x", "0+1:12#FFFFFFFF "},
        {L"</b></b>x", L"x", "0+1:12 "},
        {L"<link=3>x</b>y", L"xy", "0+2:12#AFD2F5FF "},
        {L"<u>a</u>b", L"ab", "0+1:12u 1+1:12 "},
        {L"<img=Art/Icon.dds size=24>", L"\xFFFC", "0+1:12 ", "24x24 art/icon.dds;"},
        {L"<img=a.dds>", L"\xFFFC", "0+1:12 ", "15x15 a.dds;"},
        {L"<img=font:8483>", L"\xFFFC", "0+1:12 ", "15.75x15 font:8483;"},
        {L"<img=x size=1>", L"\xFFFC", "0+1:12 ", "4x4 x;"},
        {L"<img=x size=-9999999999>", L"\xFFFC", "0+1:12 ", "4x4 x;"},
        {L"<img=\x00E9t>", L"\xFFFC", "0+1:12 ", "15x15 ?t;"},
        {L"<img=>x", L"<img=>x", "0+7:12 "},
        {L"a<>b", L"a<>b", "0+4:12 "},
        {L"a<b", L"a<b", "0+3:12 "},
        {L"x<", L"x<", "0+2:12 "},
        {L"<shadow>a</shadow><outline=1>b</outline>", L"ab", "0+2:12 "},
        {L"<font=1>", L"", ""},
    };
    for (const Case& c : cases) {
        std::vector<TextRun> runs;
        std::vector<TextLayout::ImageBox> boxes;
        std::vector<std::string> names;
        const std::wstring plain = parseMarkup(c.text, 12, false, fontSizes, runs, boxes, names);
        std::string boxText;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Each picture leaves one placeholder character in the plain text, and the box's
            // position is its index there. boxes and names run in parallel.
            EXPECT_EQ(plain[boxes[i].position], pictureCharacter);
            boxText += fmt::format("{}x{} {};", boxes[i].width, boxes[i].height, names[i]);
        }
        const std::string label = vrn::platform::utf8FromWide(c.text);
        EXPECT_EQ(plain, c.plain) << label;
        EXPECT_EQ(describeRuns(runs), c.runs) << label;
        // At text size 12 a picture without a size is 15 px square, and a font symbol is 15.75 px
        // wide. Given sizes have a floor of 4 px, negative ones included. Names are lowercased,
        // and a character outside ASCII becomes "?".
        EXPECT_EQ(boxText, c.boxes) << label;
    }
}

// The lines of a layout as the characters of their glyphs (the stub's glyph index is the code unit).
std::vector<std::wstring> lines(const TextLayout& layout)
{
    std::vector<std::wstring> out;
    // Optional, so that the first glyph opens a line whatever its y is. Blank lines have no glyphs
    // and do not appear in the result: "a\n\nb" gives two strings, and only the layout's height of
    // 30 shows the third line.
    std::optional<float> baseline;
    for (const auto& g : layout.glyphs) {
        if (!baseline || g.y != *baseline)
            out.emplace_back();
        baseline = g.y;
        out.back() += wchar_t(g.index);
    }
    return out;
}

TEST(RichText, TextWrapsIntoLinesAtTheWidthWithItsPenPositions)
{
    struct Case
    {
        // Some literals below are split in two because a \x escape takes in as many hex digits as
        // follow, and would otherwise swallow a letter such as the b of the next line.
        const wchar_t* text;
        float width;
        std::vector<std::wstring> lines;
        // Spaces at a line's end hang over the limit and still count. "a - b" at 17 px breaks
        // after "a- ", which measures 4 * 5 = 20. Tab stops lie 40 px apart, so "a\tb" puts b at
        // 40 and ends at 45.
        float layoutWidth;
        // Sum of the line heights, so "ab" above an ideograph gives 10 + 13 = 23. A final newline
        // adds an empty line, and empty text still has the height of one.
        float height;
        std::vector<float> xs = {}; // glyph pen positions, when checked
    };
    // Size 10 throughout: 5 px a character, 10 px a line, 13 px for a line with an ideograph of the fallback.
    const Case cases[] = {
        {L"abcdefgh", 20, {L"abcd", L"efgh"}, 20, 20},
        {L"W", 4, {L"W"}, 10, 10},
        {L"well-known", 27, {L"well-", L"known"}, 25, 20},
        {L"a - b", 17, {L"a-", L"b"}, 20, 20},
        {L"ab -cd", 17, {L"ab", L"-cd"}, 15, 20},
        {L"\x4E00\x4E8C\x4E09\x4E94", 25, {L"\x4E00\x4E8C", L"\x4E09\x4E94"}, 20, 26},
        {L"ab\x4E00", 12, {L"ab", L"\x4E00"}, 10, 23},
        {L"ab", 100, {L"ab"}, 10, 10},
        {L"ab\n", 100, {L"ab"}, 10, 20},
        {L"a\r\nb", 100, {L"a", L"b"}, 5, 20},
        {L"a\n\nb", 100, {L"a", L"b"}, 5, 30},
        {L"a\x2028"
         L"b\x2029"
         L"c\x0085"
         L"d",
         100,
         {L"a", L"b", L"c", L"d"},
         5,
         40},
        {L"a\xD83D\xDE00"
         L"b",
         100,
         {L"a\xF600"
          L"b"},
         20,
         10,
         {0, 5, 15}},
        {L"a\xD83D", 100, {L"a\xD83D"}, 10, 10},
        {L"a\tb", 100, {L"ab"}, 45, 10, {0, 40}},
        {L"ab\t\tc", 50, {L"ab", L"c"}, 80, 20},
        {L"ab   ", 10, {L"ab"}, 25, 10},
        {L"AVA", 100, {L"AVA"}, 14, 10, {0, 4, 9}},
        {L"", 100, {}, 0, 10},
    };
    StubRasterizer stub;
    const std::wstring face = L"Any";
    for (const Case& c : cases) {
        // A new cache for each case, so that no layout can come from an earlier one. The returned
        // reference points into it.
        TextLayoutCache cache;
        const TextLayout& layout = cache.layout(stub, face, fontSizes, c.text, 10, false, c.width, false, 1);
        const std::string label = vrn::platform::utf8FromWide(c.text);
        EXPECT_EQ(lines(layout), c.lines) << label;
        EXPECT_FLOAT_EQ(layout.width, c.layoutWidth) << label;
        EXPECT_FLOAT_EQ(layout.height, c.height) << label;
        // An empty xs means that the case does not check pen positions.
        if (!c.xs.empty()) {
            std::vector<float> xs;
            for (const auto& g : layout.glyphs)
                xs.push_back(g.x);
            EXPECT_EQ(xs, c.xs) << label;
        }
    }
}

TEST(RichText, UnderlinesMergeWithinARunAndPicturesSitOnTheBaseline)
{
    StubRasterizer stub;
    const std::wstring face = L"Any";
    TextLayoutCache cache;
    const auto& bars = cache.layout(stub, face, fontSizes, L"<u>a b</u>c<u>d</u>", 10, false, 500, true, 1);
    // The bar runs through the space: "a b" covers 0 to 15 as one underline. c takes 15 to 20
    // without any, so d starts a second one at 20.
    ASSERT_EQ(bars.underlines.size(), 2u);
    EXPECT_FLOAT_EQ(bars.underlines[0].x0, 0);
    EXPECT_FLOAT_EQ(bars.underlines[0].x1, 15);
    EXPECT_FLOAT_EQ(bars.underlines[1].x0, 20);
    EXPECT_FLOAT_EQ(bars.underlines[1].x1, 25);
    EXPECT_FLOAT_EQ(bars.underlines[0].y, 8 + 1) << "baseline plus the underline offset";
    // The stub's thickness of 0.05 em would be half a pixel at size 10.
    EXPECT_FLOAT_EQ(bars.underlines[0].height, 1) << "at least one pixel";

    const auto& picture =
        cache.layout(stub, face, fontSizes, L"a<img=Art/X.dds size=24>b", 12, false, 500, true, 1);
    ASSERT_EQ(picture.images.size(), 1u);
    ASSERT_EQ(picture.imageNames, std::vector<std::string>{"art/x.dds"});
    // A picture stands with 82 % of its height above the baseline. For 24 px that is 19.68 above
    // and 4.32 below, more than the text's 9.6 and 2.4 at size 12, so the picture alone sets the
    // line's height and its top is at 0.
    const float baseline = 0.82f * 24;
    EXPECT_FLOAT_EQ(picture.images[0].x, 6);
    EXPECT_NEAR(picture.images[0].y, 0, 1e-4);
    // a ends at 6 and the picture is 24 px wide, so b starts at 30. b is glyph 1 because the
    // picture makes no glyph.
    EXPECT_FLOAT_EQ(picture.glyphs[1].x, 30);
    EXPECT_NEAR(picture.glyphs[1].y, baseline, 1e-4);
    EXPECT_NEAR(picture.height, 24, 1e-4);

    // Rich text without characters has no run: the default size gives its height.
    EXPECT_FLOAT_EQ(cache.layout(stub, face, fontSizes, L"<b>", 10, false, 500, true, 1).height, 14);
}

TEST(RichText, LayoutsAreSharedByRoundedKeysAndEvictedWhenUnused)
{
    StubRasterizer stub;
    const std::wstring face = L"Any";
    TextLayoutCache cache;
    // Sharing is tested by address, so a layout must stay where it is in memory while others are
    // added to the cache.
    const TextLayout* first = &cache.layout(stub, face, fontSizes, L"abc", 12.1f, false, 100.4f, false, 1);
    // 12.1 and 12.0 both round to 12, and 100.4 and 99.5 both to 100. The frame, 1 or 5, is no
    // part of the key.
    EXPECT_EQ(&cache.layout(stub, face, fontSizes, L"abc", 12.0f, false, 99.5f, false, 5), first);
    EXPECT_NE(&cache.layout(stub, face, fontSizes, L"abc", 12.0f, true, 100, false, 5), first);
    EXPECT_NE(&cache.layout(stub, face, fontSizes, L"abc", 12.0f, false, 100, true, 5), first);
    EXPECT_NE(&cache.layout(stub, face, fontSizes, L"abcd", 12.0f, false, 100, false, 5), first);
    // A width far beyond the range of an int must still give a usable key.
    cache.layout(stub, face, fontSizes, L"huge", 12.0f, false, 1e30f, false, 5);
    EXPECT_EQ(cache.size(), 5u);
    cache.layout(stub, face, fontSizes, L"abc", 12.0f, false, 100, false, 300);
    // Drops layouts unused for more than 240 frames. Four were last used at frame 5, 295 frames
    // ago; the plain "abc" was used at 300 just above and stays.
    cache.evict(300, 240);
    EXPECT_EQ(cache.size(), 1u);
    // What was evicted is made again on its next use, and the kept layout is still found.
    EXPECT_EQ(cache.layout(stub, face, fontSizes, L"abcd", 12.0f, false, 100, false, 301).glyphs.size(), 4u);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.layout(stub, face, fontSizes, L"abc", 12.0f, false, 100, false, 301).glyphs.size(), 3u);
    cache.clear();
    // After clear() the same key has to make a new layout; a leftover shortcut to the old one
    // would point at freed memory.
    cache.layout(stub, face, fontSizes, L"abc", 12.0f, false, 100, false, 302);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(RichText, AKeptLayoutIsFoundAgainAndKeptInUseUntilLayoutsLeaveTheCache)
{
    StubRasterizer stub;
    const std::wstring face = L"Any";
    TextLayoutCache cache, other;
    TextLayoutCache::Kept kept, nothing;
    // The optional last argument receives a Kept, with which again() can return the layout without
    // the text and the other key values.
    const TextLayout* made = &cache.layout(stub, face, fontSizes, L"abc", 12, false, 100, false, 1, &kept);
    // Never used again, so the eviction below has a layout to remove.
    cache.layout(stub, face, fontSizes, L"old", 12, false, 100, false, 1);
    // A Kept that was never filled gives null and not some arbitrary layout.
    EXPECT_EQ(cache.again(nothing, 1), nullptr);
    EXPECT_EQ(other.again(kept, 1), nullptr) << "another cache's";
    // again() takes the frame because finding a layout this way also counts as using it.
    EXPECT_EQ(cache.again(kept, 300), made);
    TextLayoutCache::Kept recent;
    EXPECT_EQ(&cache.layout(stub, face, fontSizes, L"abc", 12, false, 100, false, 300, &recent), made);
    EXPECT_EQ(cache.again(recent, 300), made) << "kept when found among the recent layouts too";
    cache.evict(300, 240);
    EXPECT_EQ(cache.size(), 1u) << "found again means used";
    // "abc" itself is still in the cache, but one eviction makes each earlier Kept stale, so
    // callers must be ready for null and call layout() again.
    EXPECT_EQ(cache.again(kept, 301), nullptr) << "a layout left, so keys are looked up again";
    // The full lookup finds the same layout and renews kept, so again() works on the next line.
    EXPECT_EQ(&cache.layout(stub, face, fontSizes, L"abc", 12, false, 100, false, 301, &kept), made);
    EXPECT_EQ(cache.again(kept, 301), made);
    cache.clear();
    EXPECT_EQ(cache.again(kept, 302), nullptr);
}

// The whole path over real fonts: bold and italic faces, colours, links, a picture of the game font and
// an ideograph that the pinned faces lack, drawn with the missing-glyph shape.
TEST(RichText, RealFontsLayOutStyledText)
{
    auto fonts = vrn::test::pinnedRasterizer();
    const std::wstring face = L"DejaVu Sans";
    TextLayoutCache cache;
    const auto& layout = cache.layout(
        *fonts, face, fontSizes,
        L"<b>Bold</b> <i>it</i> <color=255,0,0>red</color> <link=1>link</link> <img=font:8483> \x4E00 \x2654",
        14, false, 120, true, 1);
    EXPECT_GT(layout.height, 2 * 14.0f) << "wrapped to several lines";
    EXPECT_LE(layout.width, 121.0f);
    // Font numbers belong to the rasterizer, so the test asks for them. This relies on the same
    // face and style giving the same number that the layout received.
    const int regular = fonts->font(face, false, false, false);
    const int bold = fonts->font(face, true, false, false);
    const int italic = fonts->font(face, false, true, false);
    std::map<int, int> byFont;
    std::map<uint32_t, int> byColour;
    for (const auto& g : layout.glyphs) {
        ++byFont[g.font];
        ++byColour[g.colour];
    }
    // One glyph a character: 4 for "Bold", 2 for "it", then by colour 3 for "red" and 4 for
    // "link".
    EXPECT_EQ(byFont[bold], 4);
    EXPECT_EQ(byFont[italic], 2);
    EXPECT_EQ(byColour[0xFF0000FF], 3);
    EXPECT_EQ(byColour[linkColour], 4);
    ASSERT_EQ(layout.imageNames, std::vector<std::string>{"font:8483"});
    EXPECT_EQ(layout.images.size(), 1u);
    // Glyph index 0 is a font's missing-glyph shape. It has to come from the regular face, the
    // style in force where the ideograph stands.
    bool missingShape = false;
    for (const auto& g : layout.glyphs)
        missingShape |= g.index == 0 && g.font == regular;
    EXPECT_TRUE(missingShape);
}

} // namespace
