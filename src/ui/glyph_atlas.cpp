/*
 * Caches rasterized glyphs in a square texture, packed left to right in rows. A lookup that misses
 * rasterizes the glyph, reserves room and uploads it. When the texture is full, everything is
 * dropped and the generation number rises, so positions taken earlier no longer hold.
 */
#include "ui/glyph_atlas.hpp"

#include "ui/rich_text.hpp"

#include <algorithm>

namespace vrn::ui {

uint8_t GlyphAtlas::remapCoverage(uint8_t value)
{
    // Lifts the middle tones and keeps both ends: 0 stays 0, 128 becomes 170 and 255 stays 255.
    const double f = value / 255.0;
    return static_cast<uint8_t>(static_cast<int>(f * 2 / (f + 1) * 255 + 0.5));
}

const GlyphAtlas::Entry& GlyphAtlas::glyph(GlyphRasterizer& rasterizer, Target& target, int font,
                                           uint16_t glyph, float size, int quarter)
{
    const Key key{quarter, roundToInt(double(size) * 4), glyph, font};
    if (auto it = entries_.find(key); it != entries_.end())
        return it->second;

    GlyphRasterizer::Bitmap bitmap = rasterizer.rasterize(font, glyph, size, float(quarter) * 0.25f);
    Entry entry{bitmap.left, bitmap.top, 0, 0, 0, 0};
    int x = 0, y = 0;
    // A glyph without pixels or room is cached with zero size, so it is not rasterized again on
    // each lookup.
    if (bitmap.width > 0 && reserve(target, bitmap.width, bitmap.height, x, y)) {
        std::ranges::transform(bitmap.coverage, bitmap.coverage.begin(), remapCoverage);
        target.upload(x, y, bitmap.width, bitmap.height, bitmap.coverage);
        entry = Entry{bitmap.left, bitmap.top, bitmap.width, bitmap.height, x, y};
    }
    // Inserted only after reserve, which may clear the map.
    return entries_.emplace(key, entry).first->second;
}

bool GlyphAtlas::reserve(Target& target, int width, int height, int& x, int& y)
{
    if (width <= 0 || height <= 0 || width >= side || height >= side)
        return false;
    if (!created_) {
        target.create();
        created_ = true;
    }
    if (x_ + width + 1 > side) {
        y_ += shelf_ + 1;
        shelf_ = 0;
        x_ = 0;
    }
    if (y_ + height + 1 > side) {
        // Pending text still draws the old contents; the pixels stay until overwritten.
        target.flush();
        entries_.clear();
        ++generation_;
        x_ = y_ = shelf_ = 0;
    }
    x = x_;
    y = y_;
    x_ += width + 1;
    shelf_ = std::max(shelf_, height);
    return true;
}

} // namespace vrn::ui
