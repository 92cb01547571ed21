#pragma once
// The packing of glyph bitmaps (and of small pictures the painter puts beside them) into the one texture
// that all interface text draws from: shelf by shelf, one pixel apart, restarting from the top-left corner
// after a flush when a glyph does not fit. The texture itself belongs to the painter; the atlas reaches it
// through `Target`.
#include "ui/glyph_rasterizer.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <tuple>

namespace vrn::ui {

class GlyphAtlas
{
public:
    static constexpr int side = 2048;

    // Where the glyphs go: the texture (made zero-filled on first use), uploads into it, and the flush
    // that draws what is pending before the atlas starts over.
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual void create() = 0;
        virtual void upload(int x, int y, int width, int height, std::span<const uint8_t> coverage) = 0;
        virtual void flush() = 0;
    };

    struct Key
    {
        int quarter = 0;      // horizontal pen offset in quarter pixels, 0..3
        int sizeQuarters = 0; // round(size * 4)
        uint16_t glyph = 0;
        int font = 0;
        bool operator<(const Key& other) const
        {
            return std::tie(font, glyph, sizeQuarters, quarter) <
                   std::tie(other.font, other.glyph, other.sizeQuarters, other.quarter);
        }
    };

    // As the rasterizer's bitmap; width and height 0 for a glyph that is not in the atlas.
    struct Entry
    {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int atlasX = 0;
        int atlasY = 0;
    };

    // The glyph's place, rasterised and uploaded on first use; valid until the atlas next starts over.
    const Entry& glyph(GlyphRasterizer& rasterizer, Target& target, int font, uint16_t glyph, float size,
                       int quarter);

    // A free rectangle of the texture for something else than a glyph, made on first use like the glyphs'
    // places; valid until the atlas next starts over (which a reservation may do). False when it can never
    // fit.
    bool reserve(Target& target, int width, int height, int& x, int& y);

    // Thin strokes are drawn darker: f -> 2f / (f + 1); 0 and 255 stay.
    static uint8_t remapCoverage(uint8_t value);

    size_t size() const { return entries_.size(); }
    // Counts the restarts: entries handed out before the last one are gone.
    uint64_t generation() const { return generation_; }

private:
    std::map<Key, Entry> entries_;
    bool created_ = false;
    int x_ = 0;     // next free x on the current shelf
    int y_ = 0;     // top of the current shelf
    int shelf_ = 0; // height of the tallest glyph on the current shelf
    uint64_t generation_ = 0;
};

} // namespace vrn::ui
