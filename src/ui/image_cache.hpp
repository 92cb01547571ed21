#pragma once
// The interface's pictures by name: asset files (TGA, DDS), 64-pixel cells of atlas pictures, opaque
// variants, and the glyphs of the game font ("font:" and a code point) cut from "res/fonts/gamefont.tga".
// Pictures are decoded once on the CPU and kept for the cache's life, each with its own texture key.
#include "assets/asset_resolver.hpp"
#include "platform/leading_int.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vrn::ui {

// One font-symbol group of the game: its symbol characters and the rows of 25 glyphs it takes in the
// game font.
struct FontSymbolGroup
{
    std::vector<int> codePoints;
    int rows = 0;
};

} // namespace vrn::ui

namespace vrn::ui {

struct UiImage
{
    std::vector<uint8_t> pixels; // blue, green, red, alpha; premultiplied; rows from the top
    uint32_t width = 0;          // 0: no picture
    uint32_t height = 0;
    uint64_t textureKey = 0;
};

class ImageCache
{
public:
    struct GlyphCell
    {
        uint32_t x0 = 0;
        uint32_t y0 = 0;
        uint32_t x1 = 0; // exclusive
        uint32_t y1 = 0;
    };

    // Texture keys of the cache's pictures count up from here.
    static constexpr uint64_t firstTextureKey = uint64_t(1) << 40;
    // Pictures larger than this on a side are refused as damaged.
    static constexpr uint32_t maxSide = 16384;
    static constexpr const char* gameFontPath = "res/fonts/gamefont.tga";

    explicit ImageCache(const assets::AssetResolver& resolver) : resolver_(&resolver) {}
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The picture for a name, or null; a name that failed once is not tried again.
    const UiImage* get(const std::string& name);

    // New symbol groups: the game font is cut again at the next glyph request; pictures already made for
    // "font:" names stay.
    void setFontSymbols(std::vector<ui::FontSymbolGroup> groups);

    const std::map<int, GlyphCell>& glyphCells() const { return glyphCells_; }

private:
    struct Decoded
    {
        std::vector<uint8_t> pixels; // straight alpha
        uint32_t width = 0;
        uint32_t height = 0;
    };

    const Decoded* load(const std::string& path);
    std::vector<uint8_t> readAsset(const std::string& path, const std::string& key) const;
    const Decoded* loadGameFont();
    void cutGameFont(const Decoded& font);
    bool glyphImage(int codePoint, UiImage& out);

    std::map<int, GlyphCell> glyphCells_;
    std::vector<ui::FontSymbolGroup> groups_;
    bool fontCut_ = false;
    const assets::AssetResolver* resolver_;
    std::map<std::string, UiImage> images_;
    std::map<std::string, Decoded> files_;
    uint64_t keyCounter_ = 0;
};

using vrn::platform::parseLeadingInt;

} // namespace vrn::ui
