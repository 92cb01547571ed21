#pragma once
// Every piece of interface drawing goes through the painter: antialiased shapes, pictures, skins and text
// become coloured, optionally textured triangles in target pixels, grouped into batches by texture and
// clip rectangle and handed to the device's overlay quads once a frame, or earlier when a texture must
// change under batches that still draw from it. Small pictures are kept in the glyph atlas beside the
// glyphs (with a border that repeats their edges, so they sample as from a texture of their own): text
// and the skins and icons under it then share one texture, and a screen takes few batches.
#include "render/gpu_device.hpp"
#include "render/overlay.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/glyph_rasterizer.hpp"
#include "ui/image_cache.hpp"
#include "ui/rich_text.hpp"
#include "ui/theme.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::ui {

struct Rgb
{
    float r = 0;
    float g = 0;
    float b = 0;
};

struct Point
{
    float x = 0;
    float y = 0;
};

// Red in the lowest byte, then green, blue, alpha: the bytes R, G, B, A in memory. Channels clamped to 0..1.
uint32_t packColor(float r, float g, float b, float a);
// Every byte times the factor (fades hairlines).
uint32_t scaleColor(uint32_t colour, float factor);
// Clockwise on screen from the top of the left edge; four points when the radius is 0.
std::vector<Point> roundedRectPath(float x0, float y0, float x1, float y1, float radius);
std::vector<Point> ellipsePath(float cx, float cy, float rx, float ry);
// Per point of a closed outline: the miter offset that reaches one unit out along both adjacent edges.
std::vector<Point> outlineOffsets(const std::vector<Point>& points);

class Painter
{
public:
    using Vertex = render::OverlayVertex;
    using Batch = render::OverlayBatch; // its x0..y1 are the clip rectangle in force when it was started

    struct ClipRect
    {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = 0;
        int32_t y1 = 0;
        bool operator==(const ClipRect&) const = default;
    };

    struct ImageTexture
    {
        std::shared_ptr<render::GpuImage> texture;
        uint64_t revision = ~uint64_t(0);
        uint64_t lastUsedFrame = 0;
        uint64_t lastFlush = ~uint64_t(0);
        uint32_t width = 0;
        uint32_t height = 0;
        // Its place in the glyph atlas (the top-left of its pixels, inside the border) while the atlas's
        // generation is atlasGeneration, at the revision atlasRevision.
        int atlasX = 0;
        int atlasY = 0;
        uint32_t atlasWidth = 0;
        uint32_t atlasHeight = 0;
        uint64_t atlasGeneration = ~uint64_t(0);
        uint64_t atlasRevision = ~uint64_t(0);
    };

    // Pictures up to this size on both sides may be kept in the glyph atlas.
    static constexpr uint32_t atlasPictureSide = 128;

private:
    // Where the glyphs of a kept text went the last time it was drawn (its shadow's or its own).
    struct GlyphQuad
    {
        float x0, y0, x1, y1, u0, v0, u1, v1;
        uint32_t colour; // the glyph's own
    };
    struct PlacedGlyphs
    {
        float x = 0;
        float y = 0;
        float targetWidth = 0; // glyphs off the target were left out
        float targetHeight = 0;
        uint64_t generation = ~uint64_t(0); // of the atlas; all ones: nothing placed
        std::vector<GlyphQuad> quads;
    };

public:
    // What a caller keeps of a text it draws every frame: its layout in the cache, and where the glyphs of
    // the text and its shadow went, so that the same text drawn at the same place again repeats its quads
    // instead of looking every glyph up. Kept beside the caller's item, it costs no search to find.
    class KeptText
    {
    public:
        TextLayoutCache::Kept layout;

    private:
        friend class Painter;
        const void* entry_ = nullptr; // the cache entry the runs were placed for, while stamp_ holds
        uint64_t stamp_ = 0;
        std::array<PlacedGlyphs, 2> runs_;
    };

    static constexpr uint64_t layoutIdleFrames = 240;
    static constexpr uint64_t imageIdleFrames = 600;
    static constexpr uint64_t evictionPeriod = 120;

    // Without a rasterizer of the caller's, the system's fonts; throws "FreeType is unavailable".
    explicit Painter(render::GpuDevice& device, std::unique_ptr<GlyphRasterizer> rasterizer = nullptr);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void beginFrame() { drawing_ = true; }
    void endFrame();
    void flush();
    void setFonts(const std::wstring& face, const float sizes[5]);
    void setImageCache(ImageCache* cache) { imageCache_ = cache; }

    void setTexture(render::GpuImage* texture);
    void pushClip(float x0, float y0, float x1, float y1);
    void popClip();

    void fillPolygon(const std::vector<Point>& points, uint32_t colour);
    void strokePath(const std::vector<Point>& points, float thickness, uint32_t colour);
    void fillRect(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha, float cornerRadius);
    void strokeRect(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha, float cornerRadius,
                    float thickness);
    void fillCircle(float cx, float cy, float r, const Rgb& rgb, float alpha);
    void strokeEllipse(float cx, float cy, float rx, float ry, const Rgb& rgb, float alpha, float thickness);
    void drawLine(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha, float thickness);
    void drawImage(uint64_t key, const UiImage& image, uint32_t width, uint32_t height, uint64_t revision,
                   float x0, float y0, float x1, float y1, float alpha);
    // The part (sx0, sy0)-(sx1, sy1) of the image, in image pixels, into the target rectangle. The bytes
    // are four a pixel, blue, green, red, alpha, premultiplied.
    void drawImageRegion(uint64_t key, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                         uint64_t revision, float x0, float y0, float x1, float y1, float sx0, float sy0,
                         float sx1, float sy1, float alpha);
    void drawImageRegion(uint64_t key, const UiImage& image, uint32_t width, uint32_t height,
                         uint64_t revision, float x0, float y0, float x1, float y1, float sx0, float sy0,
                         float sx1, float sy1, float alpha);
    void drawTexture(render::GpuImage* texture, float x0, float y0, float x1, float y1, float alpha);

    // Text.
    const TextLayout& layoutText(std::wstring_view text, float size, bool bold, float maxWidth, bool rich,
                                 TextLayoutCache::Kept* keep = nullptr);
    // A layout kept by layoutText, or null when it may have left the cache since.
    const TextLayout* layoutAgain(const TextLayoutCache::Kept& kept)
    {
        return layouts_.again(kept, frameCount_);
    }
    const GlyphAtlas::Entry& glyph(int font, uint16_t glyphIndex, float size, int quarter);
    void drawGlyphs(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha,
                    bool useRunColours);
    // A layout of the painter's cache kept by the caller draws again from where its glyphs went the last
    // time it was drawn at the same place.
    void drawText(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha, bool shadow,
                  KeptText* kept = nullptr);
    // align 0: x is the left edge, 1: the centre, 2: the right edge. Returns the width.
    float drawTextLine(std::wstring_view text, float x, float y, float size, const Rgb& rgb, float alpha,
                       bool bold, int align, bool shadow);
    // Rich text wrapped to the width, with a shadow. Returns the height.
    float drawTextBox(std::wstring_view text, float x, float y, float maxWidth, float size, bool bold,
                      const Rgb& rgb, float alpha);

    // Skins.
    void drawSkin(const Theme::Skin& skin, float x0, float y0, float x1, float y1, float alpha);
    void drawSkinPicture(const Theme::ImageRegion& region, float x0, float y0, float x1, float y1,
                         float alpha);

    // Colour of text shadows and the factor on their alpha; a caller that changes them puts back black and
    // 0.8 afterwards.
    Rgb shadowColour{0, 0, 0};
    float shadowAlpha = 0.8f;

    render::GpuDevice& device() { return device_; }
    GlyphRasterizer& rasterizer() { return *rasterizer_; }
    bool drawing() const { return drawing_; }
    float targetWidth() const;
    float targetHeight() const;
    std::span<const Vertex> vertices() const { return {vertexBegin_, vertexEnd_}; }
    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<ClipRect>& clips() const { return clips_; }
    uint64_t flushCount() const { return flushCount_; }
    uint64_t frameCount() const { return frameCount_; }
    const std::wstring& face() const { return face_; }
    const float* fontSizes() const { return fontSizes_; }
    const std::map<uint64_t, ImageTexture>& imageTextures() const { return imageTextures_; }
    const TextLayoutCache& layouts() const { return layouts_; }
    const std::shared_ptr<render::GpuImage>& glyphAtlas() const { return glyphAtlas_; }

private:
    class AtlasTarget;

    ClipRect currentClip() const;
    void polygonInto(const std::vector<Point>& points, uint32_t colour);
    void band(const std::vector<Point>& points, const std::vector<Point>& offsets, bool closed, float a,
              uint32_t colourA, float b, uint32_t colourB);
    void strokeBands(const std::vector<Point>& points, const std::vector<Point>& offsets, bool closed,
                     float thickness, uint32_t colour);
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              uint32_t colour);
    // Room for `count` more vertices, written by the caller; the last batch's count is the caller's too.
    Vertex* take(size_t count)
    {
        if (size_t(vertexLimit_ - vertexEnd_) < count)
            grow(count);
        Vertex* at = vertexEnd_;
        vertexEnd_ += count;
        return at;
    }
    void grow(size_t count);
    void releaseRoom();
    void drawGlyphRun(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha,
                      bool useRunColours, bool keepGlyphs, bool reuseGlyphs, PlacedGlyphs* placed);
    void drawSkinLayer(const Theme::SkinLayer& layer, float x0, float y0, float x1, float y1, float alpha);
    // Where a picture's pixels are: texture coordinates are (x + picture x) / divX and (y + picture y) /
    // divY.
    struct ImagePlace
    {
        render::GpuImage* texture = nullptr;
        float x = 0;
        float y = 0;
        float divX = 1;
        float divY = 1;
    };
    // The image's texture, made or updated as the revision asks (after a flush when pending batches draw
    // its old pixels), and made the current batch's; no texture when it cannot be made. Only draws that
    // sample inside the picture (`inside`) may take it from the glyph atlas.
    ImagePlace readyImage(uint64_t key, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                          uint64_t revision, bool inside);
    // The picture in the glyph atlas, placed and uploaded as needed; false when it cannot be.
    bool readyAtlasImage(ImageTexture& entry, std::span<const uint8_t> bytes, uint32_t width, uint32_t height,
                         uint64_t revision);

    render::GpuDevice& device_;
    std::unique_ptr<GlyphRasterizer> rasterizer_;
    bool drawing_ = false;
    // The pending vertices, written straight into mapped transfer memory of the device (a room) that
    // flush hands to drawQuads as it is: a busy screen's vertices are megabytes a frame, too many to copy.
    Vertex* vertexBegin_ = nullptr;
    Vertex* vertexEnd_ = nullptr;
    Vertex* vertexLimit_ = nullptr;
    // Vertices flushed so far this frame and in all of the last frame: the size of the next room.
    size_t frameVertices_ = 0;
    size_t lastFrameVertices_ = 0;
    std::vector<Batch> batches_;
    std::vector<ClipRect> clips_;
    uint64_t flushCount_ = 0;
    std::wstring face_ = L"Segoe UI";
    float fontSizes_[5] = {10, 12, 14, 16, 22};
    TextLayoutCache layouts_;
    uint64_t frameCount_ = 0;
    std::map<uint64_t, ImageTexture> imageTextures_;
    std::shared_ptr<render::GpuImage> glyphAtlas_;
    GlyphAtlas atlas_;
    std::unique_ptr<AtlasTarget> atlasTarget_;
    ImageCache* imageCache_ = nullptr;
    float imageAlpha_ = 1;
    // Glyphs drawn recently, in front of the atlas's ordered map: a screen draws the same few glyphs
    // thousands of times a frame.
    struct RecentGlyph
    {
        uint64_t key = ~uint64_t(0);
        uint64_t generation = 0;
        const GlyphAtlas::Entry* entry = nullptr;
    };
    std::vector<RecentGlyph> recentGlyphs_ = std::vector<RecentGlyph>(1024);
    // The texture entry of the last picture drawn: the cells of a skin come one after another.
    uint64_t lastImageKey_ = 0;
    ImageTexture* lastImage_ = nullptr;
    // The glyphs of a text's shadow, looked up again for the text itself only when its quarter-pixel
    // position differs (or the atlas started over in between).
    struct ResolvedGlyph
    {
        const GlyphAtlas::Entry* entry = nullptr;
        int quarter = 0;
    };
    std::vector<ResolvedGlyph> resolved_;
    uint64_t resolvedGeneration_ = ~uint64_t(0);
    // Reused from shape to shape, so a frame of fills allocates nothing once warm.
    std::vector<Point> path_;
    std::vector<Point> offsets_;
    std::vector<uint8_t> bordered_; // a picture with its border, on its way into the atlas
};

} // namespace vrn::ui
