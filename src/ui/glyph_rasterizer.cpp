#include "ui/glyph_rasterizer.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace vrn::ui {

const std::vector<std::wstring> fallbackFaces = {
    L"Segoe UI",
    L"Segoe UI Symbol",
    L"Arial",
    L"Microsoft YaHei",
    L"Malgun Gothic",
    L"Meiryo",
    L"Nirmala UI",
    L"Segoe UI Emoji",
    L"DejaVu Sans",
    L"DejaVu Serif",
    L"Noto Sans CJK SC",
    L"WenQuanYi Zen Hei",
    L"Droid Sans Fallback",
};

// Tried front to back by `font`, so the first one installed decides the look of a missing family.
const std::vector<std::wstring> standInFaces = {L"Segoe UI", L"Arial", L"DejaVu Sans", L"DejaVu Serif"};

namespace {

// Above this a glyph is no interface text; FreeType would still render it, at a large cost.
constexpr float maxRasterSize = 4096.0f;

// Compares two family names without regard to the case of A to Z; other bytes, such as those of
// UTF-8 sequences, must be equal. The four-iterator form of std::equal also compares lengths, so
// "Arial" does not match "Arial Black".
bool sameFamily(const char* found, const std::string& wanted)
{
    return std::equal(wanted.begin(), wanted.end(), found, found + std::char_traits<char>::length(found),
                      [](char a, char b) {
                          auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                          return lower(a) == lower(b);
                      });
}

class FreeTypeRasterizer final : public GlyphRasterizer
{
public:
    FreeTypeRasterizer()
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw std::runtime_error("FreeType is unavailable");
        // A configuration of our own, so that FONTCONFIG_FILE is read when the rasterizer is made.
        config_ = FcInitLoadConfigAndFonts();
        // The destructor does not run when a constructor throws, so the library has to be released
        // here by hand.
        if (!config_) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("FreeType is unavailable");
        }
    }

    ~FreeTypeRasterizer() override
    {
        // Faces belong to the library and go first: FT_Done_FreeType destroys the faces still
        // open, and closing one after that would touch freed memory.
        for (Record& record : records_)
            FT_Done_Face(record.face);
        FcConfigDestroy(config_);
        FT_Done_FreeType(library_);
    }

    int font(const std::wstring& family, bool bold, bool italic, bool allowFallback) override
    {
        const Key key{family, bold, italic};
        if (auto it = fontIndex_.find(key); it != fontIndex_.end())
            return it->second;
        // Only a successful open is remembered. A family that is missing with fallback off is
        // looked up again at the next request.
        if (int opened = open(family, bold, italic); opened >= 0) {
            fontIndex_.emplace(key, opened);
            return opened;
        }
        if (!allowFallback)
            return -1;
        // The recursive call has fallback off, so it goes one level deep and answers -1 instead of
        // throwing.
        for (const std::wstring& face : standInFaces) {
            if (face == family)
                continue;
            if (int index = font(face, bold, italic, false); index >= 0) {
                fontIndex_.emplace(key, index);
                return index;
            }
        }
        throw std::runtime_error("no font");
    }

    const Metrics& metrics(int font) const override { return records_.at(static_cast<size_t>(font)).metrics; }

    std::optional<Glyph> glyphMetrics(int font, uint32_t codePoint) override
    {
        Record& record = records_.at(static_cast<size_t>(font));
        const FT_UInt index = FT_Get_Char_Index(record.face, codePoint);
        // FreeType answers 0 for a code point the face lacks. An index above 0xFFFF would be cut
        // short by the 16-bit field of `Glyph`, so it counts as missing too.
        if (index == 0 || index > 0xFFFF)
            return std::nullopt;
        return Glyph{font, static_cast<uint16_t>(index), advance(record, index)};
    }

    Glyph glyph(int font, uint32_t codePoint) override
    {
        {
            // The inner block ends the life of this reference on purpose: building the fallbacks
            // may append to `records_` and move its elements.
            Record& record = records_.at(static_cast<size_t>(font));
            if (auto it = record.glyphCache.find(codePoint); it != record.glyphCache.end())
                return it->second;
        }
        std::optional<Glyph> found = glyphMetrics(font, codePoint);
        if (!found) {
            // The fallback faces are opened only when a first glyph is missing, so a font that
            // covers its text never pays for them.
            buildFallbacks(font);
            for (int fallback : records_[static_cast<size_t>(font)].fallbacks)
                if ((found = glyphMetrics(fallback, codePoint)))
                    break;
        }
        Record& record = records_[static_cast<size_t>(font)];
        // Nobody has the glyph, so the asked font's index 0 is used with its own advance. This
        // result is cached like a real one, which saves the search through the fallbacks next
        // time.
        if (!found)
            found = Glyph{font, 0, advance(record, 0)};
        // The entry is kept in the asked font's cache even when the glyph comes from a fallback;
        // the `font` field inside tells which face to rasterise with.
        record.glyphCache.emplace(codePoint, *found);
        return *found;
    }

    float kerning(int font, uint16_t left, uint16_t right) override
    {
        Record& record = records_.at(static_cast<size_t>(font));
        if (!record.hasKerning)
            return 0;
        // Packs the pair into one number without collisions, as both halves are 16 bits: left 2
        // and right 5 give 131077.
        const uint32_t key = uint32_t(left) * 65536u + right;
        if (auto it = record.kerningCache.find(key); it != record.kerningCache.end())
            return it->second;
        FT_Vector delta{};
        float value = 0;
        // Unscaled kerning comes in font units, so dividing by the em makes it independent of
        // size. A failed query leaves 0, which is cached as well.
        if (FT_Get_Kerning(record.face, left, right, FT_KERNING_UNSCALED, &delta) == 0)
            value = static_cast<float>(delta.x) / record.metrics.unitsPerEm;
        record.kerningCache.emplace(key, value);
        return value;
    }

    Bitmap rasterize(int font, uint16_t glyphIndex, float size, float offsetX) override
    {
        Record& record = records_.at(static_cast<size_t>(font));
        // Written as a negated range so that a NaN size is refused too, since each comparison with
        // NaN is false.
        if (!(size > 0 && size <= maxRasterSize) || !std::isfinite(offsetX))
            return {};
        FT_Face face = record.face;
        // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel: size 12.5
        // becomes 800.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0)
            return {};
        // The horizontal shift is in 64ths of a pixel, so a quarter pixel is 16. It moves the
        // outline before rendering and so changes the coverage, not just the placement.
        FT_Vector pen{static_cast<FT_Pos>(std::lround(offsetX * 64)), 0};
        FT_Set_Transform(face, nullptr, &pen);
        const bool loaded = FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
                            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
        // The transform stays set on the face, so it is taken back before the failure return;
        // otherwise later loads would inherit the shift.
        FT_Set_Transform(face, nullptr, nullptr);
        if (!loaded)
            return {};
        // This bitmap lives in the face's glyph slot and is overwritten by the next load, hence
        // the copy below.
        const FT_Bitmap& source = face->glyph->bitmap;
        if (source.width == 0 || source.rows == 0 || source.pixel_mode != FT_PIXEL_MODE_GRAY)
            return {};
        Bitmap bitmap;
        bitmap.left = face->glyph->bitmap_left;
        // FreeType counts the top upwards from the baseline while `Bitmap` has y pointing down: 9
        // rows above the baseline become -9.
        bitmap.top = -face->glyph->bitmap_top;
        bitmap.width = static_cast<int>(source.width);
        bitmap.height = static_cast<int>(source.rows);
        bitmap.coverage.resize(size_t(source.width) * source.rows);
        for (unsigned row = 0; row < source.rows; ++row) {
            // Rows lie `pitch` bytes apart, which may be more than the width, so they are copied
            // one by one into a tightly packed buffer.
            const unsigned char* line = source.buffer + ptrdiff_t(row) * source.pitch;
            std::copy(line, line + source.width, bitmap.coverage.begin() + ptrdiff_t(row) * source.width);
        }
        return bitmap;
    }

private:
    struct Key
    {
        std::wstring family;
        bool bold = false;
        bool italic = false;
        bool operator<(const Key& other) const
        {
            return std::tie(family, bold, italic) < std::tie(other.family, other.bold, other.italic);
        }
    };

    struct Record
    {
        FT_Face face = nullptr;
        Metrics metrics;
        bool bold = false;
        bool italic = false;
        bool hasKerning = false;
        bool fallbacksBuilt = false;
        // Indices and not pointers, so they survive the growth of `records_`.
        std::vector<int> fallbacks;
        std::unordered_map<uint32_t, Glyph> glyphCache;
        std::unordered_map<uint32_t, float> kerningCache;
    };

    // Unscaled advance divided by the em: 1024 units in an em of 2048 give 0.5. A failed query
    // gives 0.
    static float advance(const Record& record, FT_UInt index)
    {
        FT_Fixed units = 0;
        if (FT_Get_Advance(record.face, index, FT_LOAD_NO_SCALE, &units) != 0)
            return 0;
        return static_cast<float>(units) / record.metrics.unitsPerEm;
    }

    // fontconfig always answers with some font: the answer counts only when one of its family names is
    // the family asked for.
    int open(const std::wstring& family, bool bold, bool italic)
    {
        const std::string name = platform::utf8FromWide(family);
        if (name.empty())
            return -1;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions fill in the pattern from the configuration and the defaults, and
        // fontconfig expects them before a match.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return -1;

        bool familyMatches = false;
        FcChar8* found = nullptr;
        // A font can list several family names, for instance one per language, so each of them is
        // compared.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
            if (sameFamily(reinterpret_cast<const char*>(found), name))
                familyMatches = true;
        FcChar8* file = nullptr;
        int faceIndex = 0;
        FT_Face face = nullptr;
        if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
            if (FT_New_Face(library_, reinterpret_cast<const char*>(file), faceIndex, &face) != 0)
                face = nullptr;
        }
        // `file` points into the match, so the match may be released only after the face has been
        // opened.
        FcPatternDestroy(match);
        if (!face)
            return -1;
        // The metrics below divide by the em, so a face that reports 0 is closed again, as is one
        // without scalable outlines.
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            return -1;
        }

        Record record;
        record.face = face;
        // Kept as a float so that the divisions are not done in integers. With em 2000, ascender
        // 1900, descender -500 and height 2500, the ascent is 0.95, the descent 0.25 and the line
        // gap 0.05.
        const float em = face->units_per_EM;
        record.metrics.unitsPerEm = em;
        record.metrics.ascent = face->ascender / em;
        record.metrics.descent = -face->descender / em;
        record.metrics.lineGap = (face->height - face->ascender + face->descender) / em;
        record.metrics.underlineOffset = -face->underline_position / em;
        record.metrics.underlineThickness = face->underline_thickness / em;
        record.bold = bold;
        record.italic = italic;
        record.hasKerning = FT_HAS_KERNING(face);
        // May move the other records, so a reference into `records_` taken before this call is no
        // longer valid.
        records_.push_back(std::move(record));
        return static_cast<int>(records_.size() - 1);
    }

    void buildFallbacks(int font)
    {
        if (records_[static_cast<size_t>(font)].fallbacksBuilt)
            return;
        records_[static_cast<size_t>(font)].fallbacksBuilt = true;
        const bool bold = records_[static_cast<size_t>(font)].bold;
        const bool italic = records_[static_cast<size_t>(font)].italic;
        // Collected in a local list because `font` can append to `records_` during the loop; for
        // the same reason the record is indexed afresh each time. The font itself and faces
        // already listed are skipped.
        std::vector<int> fallbacks;
        for (const std::wstring& face : fallbackFaces)
            if (int index = this->font(face, bold, italic, false);
                index >= 0 && index != font && std::ranges::find(fallbacks, index) == fallbacks.end())
                fallbacks.push_back(index);
        records_[static_cast<size_t>(font)].fallbacks = std::move(fallbacks);
    }

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    // Records are appended and not removed before destruction, so an index stays valid for the
    // rasterizer's life.
    std::vector<Record> records_; // a font index is a position here
    std::map<Key, int> fontIndex_;
};

} // namespace

std::unique_ptr<GlyphRasterizer> GlyphRasterizer::create()
{
    return std::make_unique<FreeTypeRasterizer>();
}

} // namespace vrn::ui
