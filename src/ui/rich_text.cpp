/*
 * Turns a string, with or without tags, into positioned glyphs, underline bars and pictures, and
 * keeps the results for reuse. parseMarkup strips the tags and yields plain text with its runs and
 * picture boxes; breakLines measures that text into cells, chooses where each line ends and places
 * the lines from top to bottom. TextLayoutCache::layout drives both when it has no entry, after
 * trying a hashed table of pointers into its map and then the map itself. Those pointers and the
 * Kept handles are usable only while no entry leaves the map, so a removal must be followed by
 * forgetRecent, which empties the table and changes the stamp.
 */
#include "ui/rich_text.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace vrn::ui {

int roundToInt(double value)
{
    // NaN compares false with everything, so it would pass both range checks below and reach the
    // cast.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    // Converting a double outside the int range is undefined, so the limits, and with them the
    // infinities, are handled before the cast.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// ---- markup ----

namespace {

struct Style
{
    float size = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
};

// Folds ASCII letters only and leaves other units alone, independent of the locale.
wchar_t lowerUnit(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool isDigitUnit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Up to four decimal numbers separated by anything else, each clamped to 0..255; missing ones are 255.
uint32_t markupColour(std::wstring_view values)
{
    int channels[4] = {255, 255, 255, 255};
    size_t i = 0;
    for (int& channel : channels) {
        while (i < values.size() && !isDigitUnit(values[i]))
            ++i;
        if (i == values.size())
            break;
        int value = 0;
        // The cap at 256 stops long digit strings from overflowing while their digits are still
        // consumed: "300" goes 3, 30, 256 and is stored as 255.
        for (; i < values.size() && isDigitUnit(values[i]); ++i)
            value = std::min(256, value * 10 + (values[i] - L'0'));
        channel = std::min(255, value);
    }
    // The first number lands in the top byte: "255,0,0" gives 0xFF0000FF, the absent fourth
    // channel being opaque.
    return uint32_t(channels[0]) << 24 | uint32_t(channels[1]) << 16 | uint32_t(channels[2]) << 8 |
           uint32_t(channels[3]);
}

// A number as wcstol reads it (blanks, a sign, digits; 0 when there are none), kept within a range that
// no picture size reaches.
long markupNumber(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long value = 0;
    // Capping at each digit keeps the product below about ten million, which fits even a 32-bit
    // long.
    for (; i < text.size() && isDigitUnit(text[i]); ++i)
        value = std::min(1000000L, value * 10 + (text[i] - L'0'));
    return negative ? -value : value;
}

// Compared with the original text, not the lowered copy, so entities match in lower case only.
const std::pair<std::wstring_view, wchar_t> entities[] = {
    {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}, {L"&apos;", L'\''},
};

// One pass over marked-up text: tags change the style and colour stacks or add pictures, everything else is
// text, appended to the run of the current style and colour.
class MarkupParser
{
public:
    // The output vectors are held by reference and fontSizes by pointer, so they must outlive the
    // parser. Runs already in the vector are left untouched; starts and box positions count from
    // the beginning of this text.
    MarkupParser(float size, bool bold, const float fontSizes[5], std::vector<TextRun>& runs,
                 std::vector<TextLayout::ImageBox>& boxes, std::vector<std::string>& names)
        : fontSizes_(fontSizes), runs_(runs), boxes_(boxes), names_(names),
          firstRun_(runs.size()), styles_{Style{size, uint8_t(bold), 0, 0}}
    {}

    std::wstring parse(std::wstring_view text)
    {
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == L'<' && i + 1 < text.size()) {
                const size_t close = text.find(L'>', i + 1);
                // When a tag is refused, only its "<" becomes text and scanning resumes right
                // after it. In "<x<b>" the candidate "x<b" is refused, "<x" is kept as text, and
                // "<b>" is then found as a tag.
                if (close != std::wstring_view::npos && applyTag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            i += appendCharacter(text.substr(i));
        }
        // Moves the result out, so one parser serves one text.
        return std::move(plain_);
    }

private:
    // False for a tag that is not markup, which then stays in the text.
    bool applyTag(std::wstring_view original)
    {
        // Tags match in any case because of this lowered copy. Picture names are taken from it
        // too, so they come out in lower case. The views into it die with this call; whatever is
        // kept must be copied.
        std::wstring tag(original);
        std::ranges::transform(tag, tag.begin(), lowerUnit);
        const std::wstring_view t = tag;
        const size_t n = t.size();
        if (t.starts_with(L"font="))
            return pushFont(t.substr(5));
        // All style tags share one stack, so a closing tag undoes the latest style whichever tag
        // opened it: in "<b><i>x</b>y" the y is still bold. The bottom entry is never popped,
        // because back() is read for every character.
        if (t == L"/font" || t == L"font" || t == L"/b" || t == L"/i" || t == L"/u") {
            if (styles_.size() > 1)
                styles_.pop_back();
        } else if (t == L"b" || t == L"i" || t == L"u") {
            // Starting from a copy of the current style lets nested tags add up, so "<b><i>" is
            // both bold and italic.
            Style next = styles_.back();
            (t == L"b" ? next.bold : t == L"i" ? next.italic : next.underline) = 1;
            styles_.push_back(next);
        } else if (t.starts_with(L"color=")) {
            colours_.push_back(markupColour(t.substr(6)));
        } else if (t.starts_with(L"img=") && n > 4) {
            // A bare "img=" without a name fails the length test and ends up as text.
            addPicture(t);
        } else if (t == L"/color" || t == L"/link") {
            if (colours_.size() > 1)
                colours_.pop_back();
        } else if (t.starts_with(L"link=") && n > 4) {
            // A link changes only the colour; its target is not kept. It shares the colour stack
            // with "color=", so either closing tag pops whichever colour came last.
            colours_.push_back(linkColour);
        } else if (t == L"/img" || t.starts_with(L"shadow") ||
                   (n > 6 && (t.starts_with(L"/shadow") || t.starts_with(L"outline"))) ||
                   t.starts_with(L"/outline")) {
            // Known, and drawn no differently.
        } else {
            return false;
        }
        return true;
    }

    // "font=" followed by a size digit 0 to 4 and the letters of its faces ("b", "i").
    bool pushFont(std::wstring_view rest)
    {
        if (rest.empty() || rest[0] < L'0' || rest[0] > L'4')
            return false;
        const std::wstring_view faces = rest.substr(1);
        // Bold and italic come only from the letters and replace the current ones, while underline
        // carries over: "font=2" inside "<b>" is not bold until it is closed.
        styles_.push_back(
            Style{fontSizes_[rest[0] - L'0'], uint8_t(faces.find(L'b') != std::wstring_view::npos),
                  uint8_t(faces.find(L'i') != std::wstring_view::npos), styles_.back().underline});
        return true;
    }

    // "img=name", with an optional "size=" in twelfths of the font size: a run of one picture character.
    void addPicture(std::wstring_view t)
    {
        // The name runs from after "img=" to the first space, or to the end of the tag.
        const size_t space = t.find(L' ', 4);
        const std::wstring_view nameUnits =
            t.substr(4, space == std::wstring_view::npos ? t.size() - 4 : space - 4);
        std::string name;
        for (wchar_t unit : nameUnits)
            name += unit < 128 ? static_cast<char>(unit) : '?';
        const float top = styles_.back().size;
        float width = 1.25f * top;
        float height = width;
        // An explicit size makes the picture square: "size=18" in a 24 font gives 18 * 24 / 12 =
        // 36. Zero, negative or unreadable numbers end at the minimum of 4.
        if (const size_t sizeAt = t.find(L"size="); sizeAt != std::wstring_view::npos) {
            const long number = markupNumber(t.substr(sizeAt + 5));
            width = height = std::max(4.0f, static_cast<float>(number) * top / 12.0f);
        } else if (name.starts_with("font:")) {
            // Slightly wider than tall: in a 16 font the picture is 21 wide and 20 high.
            width = 1.25f * top * 21.0f / 20.0f;
        }
        // The run's start and the box's position are both read from the length of plain_, so they
        // must be recorded before the picture character is appended.
        appendRun(1, 0);
        boxes_.push_back(TextLayout::ImageBox{plain_.size(), width, height});
        names_.push_back(std::move(name));
        plain_ += pictureCharacter;
    }

    // The first character of `text` (an entity counts as one), in a new run when the style or colour
    // changed; the units it took.
    size_t appendCharacter(std::wstring_view text)
    {
        const Style& top = styles_.back();
        // The size test comes first so that back() is not read on an empty vector, and so that
        // text is never added to a run that was there before this parse.
        if (runs_.size() == firstRun_ || runs_.back().size != top.size || runs_.back().bold != top.bold ||
            runs_.back().italic != top.italic || runs_.back().underline != top.underline ||
            runs_.back().colour != colours_.back())
            appendRun(0, colours_.back());
        wchar_t c = text[0];
        size_t consumed = 1;
        if (c == L'&') {
            // The decoded character goes straight to the output and is not scanned again, so
            // "&lt;b>" shows as "<b>" instead of opening bold. An "&" that starts no known entity
            // stays as it is.
            for (const auto& [entity, character] : entities) {
                if (text.starts_with(entity)) {
                    c = character;
                    consumed = entity.size();
                    break;
                }
            }
        }
        plain_ += c;
        ++runs_.back().length;
        return consumed;
    }

    void appendRun(uint64_t length, uint32_t colour)
    {
        const Style& top = styles_.back();
        runs_.push_back(
            TextRun{plain_.size(), length, top.size, top.bold, top.italic, top.underline, colour});
    }

    const float* fontSizes_;
    std::vector<TextRun>& runs_;
    std::vector<TextLayout::ImageBox>& boxes_;
    std::vector<std::string>& names_;
    const size_t firstRun_;
    // The bottom entry is the style the caller passed in.
    std::vector<Style> styles_;
    // The bottom entry 0 stands for the draw colour, used outside colour and link tags.
    std::vector<uint32_t> colours_{0};
    std::wstring plain_;
};

} // namespace

std::wstring parseMarkup(std::wstring_view text, float size, bool bold, const float fontSizes[5],
                         std::vector<TextRun>& runs, std::vector<TextLayout::ImageBox>& boxes,
                         std::vector<std::string>& names)
{
    return MarkupParser(size, bold, fontSizes, runs, boxes, names).parse(text);
}

// ---- line breaking ----

namespace {

constexpr char32_t lineFeed = 10, carriageReturn = 13, tab = 9, nextLine = 0x85, lineSeparator = 0x2028,
                   paragraphSeparator = 0x2029, ideographicSpace = 0x3000;
// Text without runs is measured in this size.
constexpr float defaultSize = 14;
// Inline pictures sit this share of their height above the baseline.
constexpr float pictureAscent = 0.82f;
// Tab stops stand every this many font sizes from the line start.
constexpr float tabSizes = 4;

bool isHardBreak(char32_t c)
{
    return c == lineFeed || c == carriageReturn || c == nextLine || c == lineSeparator ||
           c == paragraphSeparator;
}

// Characters in these ranges allow a line break before and after them without any space.
bool isWide(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Other blanks, such as the no-break space, are not listed, so they are drawn as glyphs and give
// no chance to wrap.
bool isSpace(char32_t c)
{
    return c == U' ' || c == ideographicSpace;
}

// One measured character, which may cover two code units (a surrogate pair or CR LF). `run` points
// into the caller's runs or at the breaker's default run, so both must outlive the cells.
struct Cell
{
    char32_t codePoint = 0;
    const TextRun* run = nullptr;
    int font = 0;
    uint16_t glyph = 0;
    // Stays false for pictures, tabs and hard breaks, which keeps them out of kerning.
    bool hasGlyph = false;
    bool picture = false;
    uint64_t box = 0;
    float advance = 0;
    float ascent = 0;
    float descent = 0;
    float gap = 0;
    float underlineOffset = 0;
    float underlineThickness = 0;
};

// The next tab stop after x; a size of 0 has no tab stops and advances nothing.
float nextTabStop(float x, float size)
{
    const float step = tabSizes * size;
    // Written as a negation so that a NaN step is caught as well.
    if (!(step > 0))
        return x;
    // With size 14 the stops are 56 apart: x = 0 goes to 56, and both 56 and 60 go to 112. The
    // small addition makes a position that rounding left just short of a stop count as being on
    // it.
    return (std::floor(x / step + 1e-4f) + 1) * step;
}

// Measures the whole text once, then places it line by line. It keeps references to the rasterizer
// and the face name, which must outlive it.
class LineBreaker
{
public:
    LineBreaker(GlyphRasterizer& rasterizer, const std::wstring& face) : rasterizer_(rasterizer), face_(face)
    {}

    int font(bool bold, bool italic)
    {
        int& slot = fonts_[bold][italic];
        // Each bold and italic combination is requested from the rasterizer once, on first need;
        // -1 marks one not asked for yet.
        if (slot < 0)
            slot = rasterizer_.font(face_, bold, italic, true);
        return slot;
    }

    // Walks the text once while the run and box indices only move forward, so both lists must be
    // in text order.
    std::vector<Cell> measure(std::wstring_view plain, const std::vector<TextRun>& runs,
                              const std::vector<TextLayout::ImageBox>& boxes)
    {
        std::vector<Cell> cells;
        cells.reserve(plain.size());
        size_t runIndex = 0;
        size_t boxIndex = 0;
        for (size_t i = 0; i < plain.size();) {
            Cell cell;
            // Runs and boxes are addressed in code units, not cells, so the position of the first
            // unit is kept for the lookups below.
            const size_t first = i;
            char32_t cp = static_cast<char16_t>(plain[i]);
            size_t units = 1;
            if (i + 1 < plain.size()) {
                // A surrogate without its partner stays a cell of its own. CR LF is merged into
                // one cell so that it breaks the line once, not twice.
                if (char32_t joined = platform::joinSurrogates(char16_t(plain[i]), char16_t(plain[i + 1]))) {
                    cp = joined;
                    units = 2;
                } else if (cp == carriageReturn && plain[i + 1] == L'\n') {
                    units = 2;
                }
            }
            i += units;
            cell.codePoint = cp;
            // Advances to the last run that starts at or before this character; the final run also
            // covers everything after it.
            while (runIndex + 1 < runs.size() && runs[runIndex + 1].start <= first)
                ++runIndex;
            cell.run = runs.empty() ? &defaultRun_ : &runs[runIndex];
            const float size = cell.run->size;
            cell.font = font(cell.run->bold, cell.run->italic);
            const auto& metrics = rasterizer_.metrics(cell.font);
            cell.ascent = size * metrics.ascent;
            cell.descent = size * metrics.descent;
            cell.gap = size * metrics.lineGap;
            cell.underlineOffset = size * metrics.underlineOffset;
            cell.underlineThickness = std::max(size * metrics.underlineThickness, 1.0f);

            while (boxIndex < boxes.size() && boxes[boxIndex].position < first)
                ++boxIndex;
            // Boxes match by position, not by character, so a U+FFFC without a box is measured as
            // an ordinary glyph.
            if (boxIndex < boxes.size() && boxes[boxIndex].position == first) {
                const auto& box = boxes[boxIndex];
                cell.picture = true;
                cell.box = boxIndex;
                cell.advance = box.width;
                // Ascent and descent add up to the box height, which place relies on to find the
                // picture's top: a height of 20 splits into 16.4 and 3.6.
                cell.ascent = pictureAscent * box.height;
                cell.descent = (1 - pictureAscent) * box.height;
                cell.gap = cell.underlineOffset = cell.underlineThickness = 0;
            } else if (cp != tab && !isHardBreak(cp)) {
                const GlyphRasterizer::Glyph g = rasterizer_.glyph(cell.font, cp);
                const int runFont = cell.font;
                cell.font = g.font;
                cell.glyph = g.index;
                cell.hasGlyph = true;
                cell.advance = size * g.advance;
                // The glyph may come from another font than the run's, and the line must then make
                // room for that font. The underline values stay those of the run's font, so the
                // bar does not jump within a word.
                if (g.font != runFont) {
                    const auto& fallback = rasterizer_.metrics(g.font);
                    cell.ascent = size * fallback.ascent;
                    cell.descent = size * fallback.descent;
                    cell.gap = size * fallback.lineGap;
                }
                // Kerning is added to the previous cell's advance, which moves this glyph. It
                // applies only within one run and one font, and not when either glyph index is 0.
                if (!cells.empty()) {
                    Cell& previous = cells.back();
                    if (!previous.picture && previous.run == cell.run && previous.font == cell.font &&
                        previous.hasGlyph && previous.glyph != 0 && cell.glyph != 0)
                        previous.advance += size * rasterizer_.kerning(cell.font, previous.glyph, cell.glyph);
                }
            }
            cells.push_back(cell);
        }
        return cells;
    }

    // Places the cells from start up to end as one line below what the layout already holds. The
    // first pass finds the tallest extents, because the baseline must be known before anything is
    // placed.
    void place(const std::vector<Cell>& cells, size_t start, size_t end, TextLayout& layout)
    {
        float ascent = 0, descent = 0, gap = 0;
        for (size_t i = start; i < end; ++i) {
            // A hard break counts towards the line's height only when it is alone there; otherwise
            // the visible cells decide.
            if (isHardBreak(cells[i].codePoint) && !cells[i].picture && end - start > 1)
                continue;
            ascent = std::max(ascent, cells[i].ascent);
            descent = std::max(descent, cells[i].descent);
            gap = std::max(gap, cells[i].gap);
        }
        // layout.height is the bottom of the previous line, so lines must be placed in order.
        const float baseline = layout.height + ascent;
        float x = 0;
        for (size_t i = start; i < end; ++i) {
            const Cell& cell = cells[i];
            const float before = x;
            if (cell.picture) {
                layout.images.push_back(
                    {cell.box, x, baseline - pictureAscent * (cell.ascent + cell.descent)});
                x += cell.advance;
            } else if (isHardBreak(cell.codePoint)) {
                continue;
            } else if (cell.codePoint == tab) {
                x = nextTabStop(x, cell.run->size);
            } else if (isSpace(cell.codePoint)) {
                // Spaces move the pen without producing a glyph, yet still reach the underline
                // step below.
                x += cell.advance;
            } else {
                layout.glyphs.push_back(
                    {cell.font, cell.glyph, x, baseline, cell.run->size, cell.run->colour});
                x += cell.advance;
            }
            if (cell.run->underline) {
                // A bar is extended only by the same run on the same line. The exact float
                // comparison works because x1 was stored from the very value that `before` now
                // holds.
                const bool merge = i > start && cells[i - 1].run == cell.run && !layout.underlines.empty() &&
                                   layout.underlines.back().x1 == before;
                if (merge)
                    layout.underlines.back().x1 = x;
                else
                    layout.underlines.push_back({before, x, baseline + cell.underlineOffset,
                                                 cell.underlineThickness, cell.run->colour});
            }
        }
        // Trailing spaces and tabs are included, so the width can exceed the wrap width.
        layout.width = std::max(layout.width, x);
        layout.height += ascent + descent + gap;
    }

private:
    GlyphRasterizer& rasterizer_;
    const std::wstring& face_;
    int fonts_[2][2] = {{-1, -1}, {-1, -1}};
    TextRun defaultRun_{0, 0, defaultSize, 0, 0, 0, 0};
};

} // namespace

TextLayout breakLines(GlyphRasterizer& rasterizer, const std::wstring& face, std::wstring_view plainText,
                      const std::vector<TextRun>& runs, const std::vector<TextLayout::ImageBox>& boxes,
                      float maxWidth)
{
    LineBreaker breaker(rasterizer, face);
    TextLayout layout;
    const std::vector<Cell> cells = breaker.measure(plainText, runs, boxes);
    // Empty text still takes up one line's height, with a width of 0.
    if (cells.empty()) {
        const TextRun run = runs.empty() ? TextRun{0, 0, defaultSize, 0, 0, 0, 0} : runs.front();
        const auto& metrics = rasterizer.metrics(breaker.font(run.bold, run.italic));
        layout.height = run.size * (metrics.ascent + metrics.descent + metrics.lineGap);
        return layout;
    }

    size_t start = 0;
    while (start < cells.size()) {
        float width = 0;
        // The index where the next line could begin; equal to start while no such place has been
        // found.
        size_t opportunity = start;
        size_t end = cells.size();
        for (size_t i = start; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            const char32_t cp = cell.codePoint;
            // The break belongs to the line it ends, and the next line starts after it.
            if (!cell.picture && isHardBreak(cp)) {
                end = i + 1;
                break;
            }
            const bool wide = isWide(cp);
            if (wide && i > start)
                opportunity = i;
            // Tabs and spaces are never tested against the width, so they hang over the edge
            // instead of opening the next line.
            if (!cell.picture && cp == tab) {
                width = nextTabStop(width, cell.run->size);
                opportunity = i + 1;
                continue;
            }
            if (!cell.picture && isSpace(cp)) {
                width += cell.advance;
                opportunity = i + 1;
                continue;
            }
            // The first cell is accepted however wide it is, so every line advances and the outer
            // loop ends. The 0.01 absorbs rounding. With cells of 10 and a limit of 50, "aaa bbb"
            // overflows at the second b (60) and falls back to index 4, so "bbb" starts the next
            // line. Without an earlier opportunity the word is cut at this cell.
            if (i > start && width + cell.advance > maxWidth + 0.01f) {
                end = opportunity > start ? opportunity : i;
                break;
            }
            width += cell.advance;
            if (wide) {
                opportunity = i + 1;
            } else if (cp == U'-' && i + 1 < cells.size()) {
                const char32_t next = cells[i + 1].codePoint;
                if (!isSpace(next) && next != tab)
                    opportunity = i + 1;
            }
        }
        breaker.place(cells, start, end, layout);
        start = end;
    }
    // A final hard break opens one more, empty line that the loop never places, so its height is
    // added here: "a" plus a line feed is two lines high.
    const Cell& last = cells.back();
    if (!last.picture && isHardBreak(last.codePoint))
        layout.height += last.ascent + last.descent + last.gap;
    return layout;
}

// ---- the cache ----

bool TextLayoutCache::Less::less(const KeyView& a, const KeyView& b)
{
    // Lookups use a view of the key, so finding an entry does not copy the text.
    if (int order = a.text.compare(b.text); order != 0)
        return order < 0;
    return std::tie(a.sizeQuarters, a.bold, a.maxWidth, a.rich) <
           std::tie(b.sizeQuarters, b.bold, b.maxWidth, b.rich);
}

const TextLayout& TextLayoutCache::layout(GlyphRasterizer& rasterizer, const std::wstring& face,
                                          const float fontSizes[5], std::wstring_view text, float size,
                                          bool bold, float maxWidth, bool rich, uint64_t frame, Kept* keep)
{
    // Sizes are keyed in quarters and widths in whole units: 12.0 and 12.1 both give 48. The face,
    // the font sizes and the rasterizer are not part of the key, so a change in those needs
    // clear() before the cache can reflect it.
    const KeyView key{text, roundToInt(double(size) * 4), uint8_t(bold), roundToInt(maxWidth), uint8_t(rich)};
    constexpr size_t recentSlots = 4096;
    if (recent_.empty())
        recent_.assign(recentSlots, nullptr);
    // The hash only picks a slot. The full key is compared below, so a collision costs a map
    // lookup and never returns the wrong layout.
    uint64_t hash = 0xCBF29CE484222325ull ^ uint64_t(uint32_t(key.sizeQuarters)) ^ uint64_t(key.bold) << 33 ^
                    uint64_t(uint32_t(key.maxWidth)) << 34 ^ uint64_t(key.rich) << 63;
    for (wchar_t unit : text)
        hash = (hash ^ uint64_t(unit)) * 0x100000001B3ull;
    // Folding in the upper half matters because the remainder uses only the low 12 bits, while
    // bold, width and rich were mixed in above bit 32. The reference is kept so that the slot can
    // be filled at the end.
    Map::value_type*& slot = recent_[(hash ^ hash >> 32) % recentSlots];
    if (slot) {
        const Key& known = slot->first;
        if (known.sizeQuarters == key.sizeQuarters && known.bold == key.bold &&
            known.maxWidth == key.maxWidth && known.rich == key.rich &&
            std::wstring_view(known.text) == text) {
            slot->second.lastUsed = frame;
            if (keep) {
                keep->entry_ = slot;
                keep->stamp_ = stamp_;
            }
            return slot->second.layout;
        }
    }
    auto it = layouts_.find(key);
    if (it == layouts_.end()) {
        // The entry is completed before it is inserted, so an exception from the line breaker
        // leaves the map unchanged.
        Entry entry;
        std::vector<TextRun> runs;
        std::wstring plain;
        if (rich) {
            plain = parseMarkup(text, size, bold, fontSizes, runs, entry.layout.imageBoxes,
                                entry.layout.imageNames);
        } else {
            plain = text;
            runs.push_back(TextRun{0, text.size(), size, uint8_t(bold), 0, 0, 0});
        }
        TextLayout lines = breakLines(rasterizer, face, plain, runs, entry.layout.imageBoxes, maxWidth);
        // Moved field by field because the picture boxes and names are already in the entry, and
        // `lines` comes back without them.
        entry.layout.glyphs = std::move(lines.glyphs);
        entry.layout.underlines = std::move(lines.underlines);
        entry.layout.images = std::move(lines.images);
        entry.layout.width = lines.width;
        entry.layout.height = lines.height;
        it = layouts_
                 .emplace(Key{std::wstring(text), key.sizeQuarters, key.bold, key.maxWidth, key.rich},
                          std::move(entry))
                 .first;
    }
    it->second.lastUsed = frame;
    // Map nodes do not move when others are inserted, so this pointer stays good until the entry
    // is erased. It replaces whatever shared the slot.
    slot = &*it;
    if (keep) {
        keep->entry_ = slot;
        keep->stamp_ = stamp_;
    }
    return it->second.layout;
}

const TextLayout* TextLayoutCache::again(const Kept& kept, uint64_t frame)
{
    // The stamp must be checked before entry_ is followed, since the entry may have been freed.
    if (!kept.entry_ || kept.stamp_ != stamp_)
        return nullptr;
    Entry& entry = static_cast<Map::value_type*>(kept.entry_)->second;
    entry.lastUsed = frame;
    return &entry.layout;
}

const void* TextLayoutCache::keptEntry(const Kept& kept, const TextLayout& layout) const
{
    if (!kept.entry_ || kept.stamp_ != stamp_)
        return nullptr;
    const Entry& entry = static_cast<const Map::value_type*>(kept.entry_)->second;
    // Compares addresses, not contents, and does not mark the entry as used.
    return &entry.layout == &layout ? kept.entry_ : nullptr;
}

uint64_t TextLayoutCache::nextStamp()
{
    // One counter serves all caches, so no two share a stamp and a Kept from another cache fails
    // the check. The first value handed out is 1, so the 0 of a fresh Kept never matches.
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

// Needed after every removal from the map: the slots would otherwise point at freed entries, and
// old Kept handles would still pass the stamp check.
void TextLayoutCache::forgetRecent()
{
    std::fill(recent_.begin(), recent_.end(), nullptr);
    stamp_ = nextStamp();
}

void TextLayoutCache::evict(uint64_t frame, uint64_t unusedFrames)
{
    // An entry last used in frame 100 with 60 unused frames allowed survives frame 160 and goes in
    // 161. Adding on the right avoids an unsigned wrap when lastUsed is later than frame. When
    // nothing is erased, the table and the Kept handles remain valid.
    if (std::erase_if(layouts_,
                      [&](const auto& entry) { return frame > entry.second.lastUsed + unusedFrames; }))
        forgetRecent();
}

} // namespace vrn::ui
