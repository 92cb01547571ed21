/*
 * Turns picture names into premultiplied pixel blocks and remembers the outcome, failures
 * included. A request is tried as a glyph of the game font, then as an atlas cell, then as a whole
 * picture, and the first that yields pixels wins. Decoded files are cached apart from finished
 * pictures, so many cells can be cut from one decoded atlas. The game font is cut into cells by
 * its magenta separators, and the symbol groups then assign code points to those cells.
 */
#include "ui/image_cache.hpp"

#include "assets/file_helpers.hpp"
#include "assets/image.hpp"
#include "platform/file_lookup.hpp"

#include <algorithm>
#include <exception>
#include <limits>

namespace vrn::ui {

namespace {

// Atlas cells are this many pixels on a side.
constexpr uint32_t atlasCell = 64;
constexpr int firstSymbolCode = 8483;
constexpr int symbolsPerRow = 25;

// Red and blue are both 255 here, so the test holds whichever of them comes first in memory.
bool isMagenta(const uint8_t* pixel)
{
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255;
}

// There is always at least one field, so callers may read the first without a check. Empty fields
// are kept: ",a" gives an empty field and "a".
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Width and height from a TGA header, so that a picture too large is refused before it is decoded.
bool tgaTooLarge(const std::vector<uint8_t>& bytes)
{
    // Shorter than a TGA header: no size can be read, and the decoder gets to judge the bytes.
    if (bytes.size() < 18)
        return false;
    // The sizes are 16-bit little-endian: bytes 0 and 8 mean 2048.
    const uint32_t width = bytes[12] | (bytes[13] << 8);
    const uint32_t height = bytes[14] | (bytes[15] << 8);
    return width > ImageCache::maxSide || height > ImageCache::maxSide;
}

// Copies a rectangle of four-byte pixels into a tightly packed buffer. It does no bounds check, so
// the caller must pass a rectangle that lies inside the source.
void copyBlock(const std::vector<uint8_t>& from, uint32_t fromWidth, uint32_t x, uint32_t y, uint32_t width,
               uint32_t height, std::vector<uint8_t>& to)
{
    to.resize(uint64_t(width) * height * 4);
    for (uint32_t row = 0; row < height; ++row) {
        const uint64_t start = (uint64_t(y + row) * fromWidth + x) * 4;
        std::copy_n(from.begin() + ptrdiff_t(start), uint64_t(width) * 4,
                    to.begin() + ptrdiff_t(uint64_t(row) * width * 4));
    }
}

} // namespace

void ImageCache::setFontSymbols(std::vector<ui::FontSymbolGroup> groups)
{
    groups_ = std::move(groups);
    // The old assignments go at once, but the decoded font file stays cached, so cutting again
    // does not read it anew.
    glyphCells_.clear();
    fontCut_ = false;
}

const UiImage* ImageCache::get(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // Width 0 marks a name that failed before.
    if (auto it = images_.find(name); it != images_.end())
        return it->second.width != 0 ? &it->second : nullptr;
    // The entry is made before the work, so each early way out leaves a remembered failure. Map
    // nodes do not move, so pointers handed out earlier stay valid.
    UiImage& entry = images_[name];

    bool glyph = false;
    if (name.size() >= 5 && name.starts_with("font:")) {
        glyph = glyphImage(parseLeadingInt(std::string_view(name).substr(5)), entry);
        // A failed glyph may already have written pixels and a size. They are wiped, or the width
        // tests below would take them for a finished picture.
        if (!glyph)
            entry = UiImage{};
    }
    const bool opaque = name.size() >= 7 && name.starts_with("opaque:");
    // For a finished glyph the text is empty, which gives one empty field and skips both file
    // branches.
    const std::string spec = glyph ? std::string() : opaque ? name.substr(7) : name;
    const std::vector<std::string> fields = splitFields(spec);

    if (fields.size() >= 5) {
        if (const Decoded* atlas = load(fields[2])) {
            // Column and row count from 1 and smaller values are raised to the first cell: column
            // 3 starts at pixel 128.
            const uint64_t left = uint64_t(std::max(parseLeadingInt(fields[3]) - 1, 0)) * atlasCell;
            const uint64_t top = uint64_t(std::max(parseLeadingInt(fields[4]) - 1, 0)) * atlasCell;
            // The cell must lie wholly inside the atlas; otherwise the name goes on to the whole
            // picture below.
            if (left + atlasCell <= atlas->width && top + atlasCell <= atlas->height) {
                copyBlock(atlas->pixels, atlas->width, uint32_t(left), uint32_t(top), atlasCell, atlasCell,
                          entry.pixels);
                entry.width = entry.height = atlasCell;
            }
        }
    }
    // A name that begins with a comma has its picture path in the second field, other names in the
    // first.
    const std::string& source = fields.size() >= 2 && fields[0].empty() ? fields[1] : fields[0];
    if (entry.width == 0 && !source.empty()) {
        if (const Decoded* picture = load(source)) {
            entry.pixels = picture->pixels;
            entry.width = picture->width;
            entry.height = picture->height;
        }
    }
    if (entry.width == 0)
        return nullptr;

    // Colours are premultiplied, rounding down: 200 at alpha 128 becomes 100. The opaque variant
    // sets alpha first, so its colours keep their full value.
    for (size_t i = 0; i + 3 < entry.pixels.size(); i += 4) {
        uint8_t* p = &entry.pixels[i];
        if (opaque)
            p[3] = 255;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
    }
    // Counted only for pictures that succeeded, so the first one gets `firstTextureKey` + 1.
    entry.textureKey = ++keyCounter_ + firstTextureKey;
    return &entry;
}

std::vector<uint8_t> ImageCache::readAsset(const std::string& path, const std::string& key) const
{
    if (auto location = resolver_->resolveKey(key))
        return resolver_->read(*location);
    // The game's resource folder lies beside its asset folders.
    if (key.starts_with("resource/")) {
        // Searches the parent of each root with the path as given, not the normalised key; the
        // first root that has the file wins.
        for (const auto& root : resolver_->roots())
            if (auto file =
                    platform::findPathIgnoringCase(root.parent_path(), path, platform::PathKind::File))
                return assets::readFileBytes(*file);
    }
    return {};
}

const ImageCache::Decoded* ImageCache::load(const std::string& path)
{
    try {
        const std::string key = assets::AssetResolver::normalizeKey(path);
        if (auto it = files_.find(key); it != files_.end())
            return it->second.width != 0 ? &it->second : nullptr;
        // Stays empty on each failure below, which is what stops a second attempt at the same
        // file.
        Decoded& entry = files_[key];
        const std::vector<uint8_t> bytes = readAsset(path, key);
        if (bytes.empty())
            return nullptr;
        const bool dds = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "DDS ");
        if (!dds && tgaTooLarge(bytes))
            return nullptr;
        const assets::Image image = dds ? assets::decodeDds(bytes) : assets::decodeTga(bytes);
        // Checked again on the decoded size, since DDS files have not passed the header test.
        if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide)
            return nullptr;
        entry.pixels = decompressDxt(image);
        entry.width = image.width;
        entry.height = image.height;
        return &entry;
    } catch (const std::exception&) {
        // A damaged or unreadable file is a missing picture; its empty entry keeps it from being read again.
        return nullptr;
    }
}

const ImageCache::Decoded* ImageCache::loadGameFont()
{
    const Decoded* font = load(gameFontPath);
    if (!font)
        return nullptr;
    if (!fontCut_) {
        // Set before the cut, so a font that yields no cells is not cut again until new groups
        // arrive.
        fontCut_ = true;
        cutGameFont(*font);
    }
    return font;
}

void ImageCache::cutGameFont(const Decoded& font)
{
    const uint32_t width = font.width;
    const uint32_t height = font.height;
    auto pixel = [&](uint32_t x, uint32_t y) { return &font.pixels[(uint64_t(y) * width + x) * 4]; };

    std::vector<std::pair<uint32_t, uint32_t>> bands; // [start, end)
    uint32_t start = 0;
    // Runs one past the last row so that the picture's lower edge closes a band. Full magenta rows
    // separate bands: with rows 0 and 21 magenta, the band is [1, 21).
    for (uint32_t y = 0; y <= height; ++y) {
        bool separator = y == height;
        if (!separator) {
            separator = true;
            for (uint32_t x = 0; x < width && separator; ++x)
                separator = isMagenta(pixel(x, y));
        }
        if (separator) {
            if (y > start)
                bands.emplace_back(start, y);
            start = y + 1;
        }
    }
    if (bands.empty())
        return;
    const uint32_t glyphHeight = bands.back().second - bands.back().first;
    size_t firstGlyphBand = 0;
    // The last band sets the glyph height and the glyphs start at the first band just as tall. The
    // loop needs no bound because the last band itself matches.
    while (bands[firstGlyphBand].second - bands[firstGlyphBand].first != glyphHeight)
        ++firstGlyphBand;

    std::vector<GlyphCell> cells;
    for (size_t b = firstGlyphBand; b < bands.size(); ++b) {
        const auto [y0, y1] = bands[b];
        const uint64_t bandHeight = y1 - y0;
        uint32_t x0 = 0;
        for (uint32_t x = 0; x <= width; ++x) {
            bool separator = x == width;
            if (!separator) {
                uint64_t magenta = 0;
                for (uint32_t y = y0; y < y1; ++y)
                    magenta += isMagenta(pixel(x, y));
                // A column separates cells when at least four fifths of it is magenta: 16 of 20
                // pixels are enough. Integers keep the limit exact.
                separator = 5 * magenta >= 4 * bandHeight;
            }
            if (separator) {
                if (x > x0)
                    cells.push_back({x0, y0, x, y1});
                x0 = x + 1;
            }
        }
    }

    int64_t offset = 0;
    for (const ui::FontSymbolGroup& group : groups_) {
        if (!group.codePoints.empty()) {
            // A group's base is its smallest code rounded down to a multiple of 25, but not below
            // 8483. For 8483 the rounding gives 8475, so the base is 8483 and the code takes the
            // group's first cell; for 8552 the base is 8550 and the code takes the third.
            const int smallest = *std::ranges::min_element(group.codePoints);
            const int64_t base =
                std::max<int64_t>(firstSymbolCode, int64_t(symbolsPerRow) * (smallest / symbolsPerRow));
            for (int codePoint : group.codePoints) {
                const int64_t cell = offset + (codePoint - base);
                // Codes that fall outside the cut cells get no glyph; a code listed twice keeps
                // its last cell.
                if (cell >= 0 && cell < int64_t(cells.size()))
                    glyphCells_.insert_or_assign(codePoint, cells[size_t(cell)]);
            }
        }
        // Added for a group without codes too, as its rows still take up space: 2 rows move the
        // next group on by 50 cells.
        offset += int64_t(symbolsPerRow) * group.rows;
    }
}

bool ImageCache::glyphImage(int codePoint, UiImage& out)
{
    const Decoded* font = loadGameFont();
    if (!font)
        return false;
    // Looked up only after the font is loaded, because loading is what fills the cells.
    auto it = glyphCells_.find(codePoint);
    if (it == glyphCells_.end())
        return false;
    const GlyphCell& cell = it->second;
    copyBlock(font->pixels, font->width, cell.x0, cell.y0, cell.x1 - cell.x0, cell.y1 - cell.y0, out.pixels);
    out.width = cell.x1 - cell.x0;
    out.height = cell.y1 - cell.y0;
    // Looks at the alpha bytes alone: a cell with no visible pixel counts as a missing glyph.
    for (size_t i = 3; i < out.pixels.size(); i += 4)
        if (out.pixels[i] != 0)
            return true;
    return false;
}

} // namespace vrn::ui
