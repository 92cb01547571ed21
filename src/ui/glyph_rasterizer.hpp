#pragma once
// The interface's font back end: faces found by family, bold and italic, their per-em metrics, glyphs
// with fallback faces, kerning, and single glyphs rasterised to 8-bit coverage. The text layout measures
// through this interface only, so its rules can be checked against a rasterizer with exact widths.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrn::ui {

class GlyphRasterizer
{
public:
    // Per em; `underlineOffset` is positive below the baseline.
    struct Metrics
    {
        float ascent = 0;
        float descent = 0;
        float lineGap = 0;
        float underlineOffset = 0;
        float underlineThickness = 0;
        float unitsPerEm = 0;
    };

    struct Glyph
    {
        int font = 0;       // the font that has the glyph: the one asked for or a fallback
        uint16_t index = 0; // 0 is the font's missing-glyph shape
        float advance = 0;  // per em
    };

    // Placed relative to the pen on the baseline, y down; all zero for a glyph without pixels.
    struct Bitmap
    {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage; // width * height, rows top down
    };

    // Fonts of the system, found through fontconfig (FONTCONFIG_FILE chooses another configuration) and
    // rasterised by FreeType. Throws std::runtime_error "FreeType is unavailable".
    static std::unique_ptr<GlyphRasterizer> create();

    virtual ~GlyphRasterizer() = default;

    // The font index of the family; with fallback a missing family is answered by the first installed
    // face of the stand-in list (and remembered under the family asked for), without it -1.
    // Throws std::runtime_error "no font" when no stand-in is installed either.
    virtual int font(const std::wstring& family, bool bold, bool italic, bool allowFallback) = 0;
    virtual const Metrics& metrics(int font) const = 0;
    // Empty when the font itself has no glyph for the code point.
    virtual std::optional<Glyph> glyphMetrics(int font, uint32_t codePoint) = 0;
    // The font's glyph, else the first fallback face's, else the font's missing-glyph shape.
    virtual Glyph glyph(int font, uint32_t codePoint) = 0;
    // Adjustment of the left glyph's advance, per em.
    virtual float kerning(int font, uint16_t left, uint16_t right) = 0;
    virtual Bitmap rasterize(int font, uint16_t glyphIndex, float size, float offsetX) = 0;
};

// Faces asked for a code point the font lacks, in order: the design's faces first, then the faces a
// Linux system carries.
extern const std::vector<std::wstring> fallbackFaces;
// Faces that stand in for a family that is not installed, in order.
extern const std::vector<std::wstring> standInFaces;

} // namespace vrn::ui
