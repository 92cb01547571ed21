#pragma once
// The interface's rich text: the markup of the game's texts (font sizes, bold, italic, underline, colours,
// links, inline pictures), the line breaker that measures with the glyph rasterizer and wraps at a width,
// and the cache of finished layouts. Text is UTF-16, one code unit per wchar_t.
#include "ui/glyph_rasterizer.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::ui {

// A span of the plain text in one style; runs follow each other in text order.
struct TextRun
{
    uint64_t start = 0;
    uint64_t length = 0;
    float size = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint32_t colour = 0; // 0xRRGGBBAA; 0 = the draw colour
};

struct TextLayout
{
    struct PlacedGlyph
    {
        int font = 0;
        uint16_t index = 0;
        float x = 0; // pen, from the layout's left edge
        float y = 0; // baseline, from the layout's top
        float size = 0;
        uint32_t colour = 0;
    };
    struct Underline
    {
        float x0 = 0;
        float x1 = 0;
        float y = 0; // top of the bar
        float height = 0;
        uint32_t colour = 0;
    };
    struct ImagePlace
    {
        uint64_t box = 0; // index into imageBoxes and imageNames
        float x = 0;
        float y = 0; // top
    };
    struct ImageBox
    {
        uint64_t position = 0; // of the picture's U+FFFC in the plain text
        float width = 0;
        float height = 0;
    };

    std::vector<PlacedGlyph> glyphs;
    std::vector<Underline> underlines;
    std::vector<ImagePlace> images;
    float width = 0;
    float height = 0;
    std::vector<ImageBox> imageBoxes;
    std::vector<std::string> imageNames;
};

// The colour of links.
inline constexpr uint32_t linkColour = 0xAFD2F5FF;
// The character that stands for an inline picture in the plain text.
inline constexpr wchar_t pictureCharacter = 0xFFFC;

// The plain text with the tags removed, entities decoded and one U+FFFC per inline picture; appends the
// runs, the pictures' boxes and their names. Never fails: what is not markup is text.
std::wstring parseMarkup(std::wstring_view text, float size, bool bold, const float fontSizes[5],
                         std::vector<TextRun>& runs, std::vector<TextLayout::ImageBox>& boxes,
                         std::vector<std::string>& names);

// Lines of the plain text wrapped at maxWidth, left-aligned (the glyphs, underlines, pictures, width and
// height of the layout). Throws the rasterizer's "no font".
TextLayout breakLines(GlyphRasterizer& rasterizer, const std::wstring& face, std::wstring_view plainText,
                      const std::vector<TextRun>& runs, const std::vector<TextLayout::ImageBox>& boxes,
                      float maxWidth);

// Finished layouts by their whole text, size, wrap width, bold and rich flags; sizes and widths that round
// to the same key share the layout made by the first of them.
class TextLayoutCache
{
public:
    // A layout that `layout` found, for a caller that asks for the same text every frame: `again` finds it
    // without its key for as long as no layout has left the cache since. Another cache's is never taken.
    class Kept
    {
        friend class TextLayoutCache;
        void* entry_ = nullptr;
        uint64_t stamp_ = 0;
    };

    TextLayoutCache() = default;
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The layout, made on first use; stays valid until evicted or cleared.
    const TextLayout& layout(GlyphRasterizer& rasterizer, const std::wstring& face, const float fontSizes[5],
                             std::wstring_view text, float size, bool bold, float maxWidth, bool rich,
                             uint64_t frame, Kept* keep = nullptr);
    // The kept layout, marked used in `frame`; null when layouts have left the cache since it was kept.
    const TextLayout* again(const Kept& kept, uint64_t frame);
    // What tells the kept layout apart from every other entry while `stamp()` stays: null unless it is
    // still in the cache and is `layout`.
    const void* keptEntry(const Kept& kept, const TextLayout& layout) const;
    uint64_t stamp() const { return stamp_; }
    // Drops the layouts not used for more than `unusedFrames` frames before `frame`.
    void evict(uint64_t frame, uint64_t unusedFrames);
    void clear()
    {
        layouts_.clear();
        forgetRecent();
    }
    size_t size() const { return layouts_.size(); }

private:
    struct KeyView
    {
        std::wstring_view text;
        int sizeQuarters = 0;
        uint8_t bold = 0;
        int maxWidth = 0;
        uint8_t rich = 0;
    };
    struct Key
    {
        std::wstring text;
        int sizeQuarters = 0;
        uint8_t bold = 0;
        int maxWidth = 0;
        uint8_t rich = 0;
        KeyView view() const { return {text, sizeQuarters, bold, maxWidth, rich}; }
    };
    struct Less
    {
        using is_transparent = void;
        static bool less(const KeyView& a, const KeyView& b);
        bool operator()(const Key& a, const Key& b) const { return less(a.view(), b.view()); }
        bool operator()(const Key& a, const KeyView& b) const { return less(a.view(), b); }
        bool operator()(const KeyView& a, const Key& b) const { return less(a, b.view()); }
    };
    struct Entry
    {
        TextLayout layout;
        uint64_t lastUsed = 0;
    };

    using Map = std::map<Key, Entry, Less>;
    void forgetRecent();

    static uint64_t nextStamp();

    Map layouts_;
    // Changes (to a value no cache had before) whenever layouts leave, which ends every Kept of before.
    uint64_t stamp_ = nextStamp();
    // Entries found lately, by a hash of their key: a screen asks for the same texts every frame, and one
    // comparison is cheaper than a walk down the map. Emptied whenever entries leave the map.
    std::vector<Map::value_type*> recent_;
};

// round(value), halves away from zero, within the int range.
int roundToInt(double value);

} // namespace vrn::ui
