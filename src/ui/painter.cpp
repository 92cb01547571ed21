/*
 * Turns shapes, text, pictures and skins into triangles, written straight into vertex room lent by
 * the device and grouped into batches that share one texture and one clip. A draw first calls
 * setTexture, which opens or continues a batch, then takes room, adds the count to the last batch
 * and writes the vertices; flush hands everything to the device. Glyphs and small pictures share
 * one atlas, whose generation tells whether remembered places still hold. flushCount_ tells
 * whether a texture is used by batches still waiting, so that it is not changed under them.
 * endFrame flushes, resets the frame's state and now and then drops idle cache entries.
 */
#include "ui/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace vrn::ui {

namespace {

// Divides texel positions in the atlas to give texture coordinates from 0 to 1.
constexpr float atlasSide = float(GlyphAtlas::side);

// Rounds a clip edge to the nearest pixel, halves upwards: 2.5 gives 3 and -2.5 gives -2. Values
// beyond the int32_t range stop at its ends.
int32_t roundClip(float value)
{
    // The sum is made in double: in float, the value just below 0.5 plus 0.5 would round up to 1.
    const double rounded = std::floor(double(value) + 0.5);
    // The comparison is negated so that NaN lands here as well. A cast of NaN or of a value out of
    // range would be undefined.
    if (!(rounded > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

// std::floor without a call into the maths library where the target has no rounding instruction. Values
// of 2^23 and more are whole already (and infinities and NaN come back as they are).
float floorOf(float value)
{
    // Negated so that NaN returns here too; what goes on is small enough for the cast to int32_t.
    if (!(std::fabs(value) < 8388608.0f))
        return value;
    // The cast cuts towards zero, which is one too high for negative fractions: -1.25 becomes -1,
    // which is greater than -1.25, so the result is -2.
    const float truncated = float(int32_t(value));
    return truncated > value ? truncated - 1 : truncated;
}

// One vertex, written in place.
void put(render::OverlayVertex& out, float x, float y, float u, float v, uint32_t colour)
{
    out.pos = {x, y};
    out.uv = {u, v};
    std::memcpy(out.color.data(), &colour, 4); // the bytes R, G, B, A on a little-endian machine
}

// Two triangles over the rectangle: (x0, y0), (x1, y0), (x1, y1) and (x0, y0), (x1, y1), (x0, y1).
void putQuad(render::OverlayVertex* out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
             float v1, uint32_t colour)
{
    put(out[0], x0, y0, u0, v0, colour);
    put(out[1], x1, y0, u1, v0, colour);
    put(out[2], x1, y1, u1, v1, colour);
    // Written again rather than copied: mapped memory of a GPU is slow or uncached to read back.
    put(out[3], x0, y0, u0, v0, colour);
    put(out[4], x1, y1, u1, v1, colour);
    put(out[5], x0, y1, u0, v1, colour);
}

// The smallest room asked for, and the most vertices one room (and one drawQuads) takes.
constexpr size_t smallestRoom = 4096;
// Keeps a room below half of what 32 bits can count in bytes, so vertex counts and byte sizes both
// fit in uint32_t.
constexpr size_t largestRoom = (UINT32_MAX / 2) / sizeof(render::OverlayVertex);

// Halves go away from zero, so -2.5 gives -3 where roundClip gives -2. Used to put centred
// pictures on whole pixels.
float roundHalfAway(float value)
{
    return std::round(value);
}

// Colours are multiplied by their alpha before packing, as the atlas texels are: pure red at alpha
// 0.5 becomes the bytes 128, 0, 0, 128.
uint32_t premultiplied(const Rgb& rgb, float alpha)
{
    return packColor(rgb.r * alpha, rgb.g * alpha, rgb.b * alpha, alpha);
}

// A 0xRRGGBBAA colour of a text run, faded by the draw alpha.
uint32_t runColour(uint32_t colour, float alpha)
{
    // The low byte is the run's own alpha and combines with the draw's. For 0xFF000080 drawn at
    // alpha 0.5, k is 128 / 255 * 0.5, about 0.251, so red and alpha both pack to 64.
    const float k = float(colour & 0xFF) / 255.0f * alpha;
    return packColor(float(colour >> 24) / 255.0f * k, float((colour >> 16) & 0xFF) / 255.0f * k,
                     float((colour >> 8) & 0xFF) / 255.0f * k, k);
}

// Fills out with a closed contour, clockwise on screen where y grows downwards, starting at the
// left end of the top left corner. The radius is cut to half the shorter side, so opposite corners
// cannot overlap. A zero, negative or NaN radius gives the four plain corners.
void roundedRectInto(std::vector<Point>& out, float x0, float y0, float x1, float y1, float radius)
{
    out.clear();
    const float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    if (!(r > 0)) {
        out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        return;
    }
    // Steps per corner grow with the radius and stop at 12. A radius of 6 gives n = 6, so 7 points
    // a corner and 28 in all; from radius 15 on it is 13 a corner and 52 in all.
    const int n = 2 + int(std::min(std::floor(r / 1.5f), 10.0f));
    const Point centres[4] = {{x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
    out.reserve(size_t(4 * (n + 1)));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j <= n; ++j) {
            // Each corner sweeps a quarter turn, beginning where the one before ended. The first
            // starts at pi, pointing left, and ends pointing up, since a negative sine means a
            // smaller y.
            const double angle = std::numbers::pi * (1 + i / 2.0 + j / (2.0 * n));
            out.push_back(
                {centres[i].x + r * float(std::cos(angle)), centres[i].y + r * float(std::sin(angle))});
        }
    }
}

// Fills out with points evenly spread by angle around the ellipse, beginning at its right end.
void ellipseInto(std::vector<Point>& out, float cx, float cy, float rx, float ry)
{
    out.clear();
    const double larger = 1.5 * std::max(rx, ry);
    // One and a half points per pixel of the larger radius, held between 12 and 96: radius 20
    // gives 30 points. The limits are tested before the cast, so NaN gives 12 and a huge radius
    // never reaches the conversion.
    const int n = !(larger >= 12) ? 12 : larger >= 96 ? 96 : int(larger);
    out.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n;
        out.push_back({cx + rx * float(std::cos(angle)), cy + ry * float(std::sin(angle))});
    }
}

// Gives each point of a closed contour the vector that moves both edges meeting there outwards by
// one pixel. Fills and strokes scale these vectors to place their soft edges. The result has as
// many entries as points; out must be another vector than points, because it is reset first.
void offsetsInto(const std::vector<Point>& points, std::vector<Point>& out)
{
    const size_t count = points.size();
    out.assign(count, Point{});
    if (count == 0)
        return;
    // Twice the signed area of the contour. Its sign tells the winding, and d turns the normals
    // outwards whichever way the points run. For a clockwise rectangle on screen the sum is
    // positive and the top edge's normal is (0, -1), which is up.
    double s = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    const float d = s >= 0 ? 1.0f : -1.0f;
    auto normal = [&](size_t i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::hypot(dx, dy);
        // An edge too short to have a direction gives a zero normal rather than a division by
        // almost nothing.
        return len <= 1e-6f ? Point{} : Point{dy * d / len, -dx * d / len};
    };
    // The edge into the first point is the closing one, from the last point back to it.
    Point previous = normal(count - 1);
    for (size_t i = 0; i < count; ++i) {
        const Point n = normal(i);
        Point m{n.x + previous.x, n.y + previous.y};
        const float length = std::hypot(m.x, m.y);
        // Normals that cancel out, as where the path turns straight back, have no middle
        // direction; the outgoing edge's normal stands in.
        m = length < 1e-4f ? n : Point{m.x / length, m.y / length};
        // k is the cosine of the angle between the edge normal and the middle direction, and
        // dividing by it keeps the edges a full pixel away. At a square top left corner m is
        // (-0.707, -0.707) and k is 0.707, giving (-1, -1). The floor of 0.25 limits spikes at
        // sharp corners to a length of 4.
        const float k = std::max(n.x * m.x + n.y * m.y, 0.25f);
        out[i] = {m.x / k, m.y / k};
        previous = n;
    }
}

} // namespace

// Packs channels of 0 to 1 with red in the lowest byte and alpha in the highest, clamped and
// rounded: 0.5 gives 128. Nothing is multiplied by alpha here; callers pass premultiplied
// channels.
uint32_t packColor(float r, float g, float b, float a)
{
    auto byte = [](float channel) {
        const float clamped = channel > 0 ? (channel < 1 ? channel : 1.0f) : 0.0f; // NaN gives 0
        return uint32_t(clamped * 255 + 0.5f);
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

// Scales all four bytes alike, alpha included, so a premultiplied colour stays consistent while it
// fades. A byte of 128 at factor 0.5 gives 64; results above 255 stop there.
uint32_t scaleColor(uint32_t colour, float factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float scaled = float((colour >> shift) & 0xFF) * factor + 0.5f;
        out |= uint32_t(std::clamp(scaled, 0.0f, 255.0f)) << shift;
    }
    return out;
}

// This and the next two functions return a vector of their own. The painter's shapes call the Into
// forms with path_ and offsets_ instead, which reuse their memory from shape to shape.
std::vector<Point> roundedRectPath(float x0, float y0, float x1, float y1, float radius)
{
    std::vector<Point> out;
    roundedRectInto(out, x0, y0, x1, y1, radius);
    return out;
}

std::vector<Point> ellipsePath(float cx, float cy, float rx, float ry)
{
    std::vector<Point> out;
    ellipseInto(out, cx, cy, rx, ry);
    return out;
}

std::vector<Point> outlineOffsets(const std::vector<Point>& points)
{
    std::vector<Point> out;
    offsetsInto(points, out);
    return out;
}

// The glyph atlas's texture, made on first use; uploads go in before the draws recorded after them.
class Painter::AtlasTarget : public GlyphAtlas::Target
{
public:
    explicit AtlasTarget(Painter& painter) : painter_(painter) {}

    // Four bytes a pixel, as pictures are: a glyph's coverage c is the premultiplied white (c, c, c, c),
    // which the overlay's colour times the texel turns into exactly what coverage times the colour was.
    void create() override
    {
        // The atlas starts fully transparent, so texels that nothing has been uploaded to draw
        // nothing.
        const std::vector<uint8_t> zeros(size_t(GlyphAtlas::side) * GlyphAtlas::side * 4, 0);
        const std::span<const uint8_t> level(zeros);
        // If no image comes back, glyphAtlas_ stays null. upload, readyAtlasImage and drawGlyphRun
        // test for that and go without the atlas.
        painter_.glyphAtlas_ = painter_.device_.createImage(GlyphAtlas::side, GlyphAtlas::side, 1, 1,
                                                            render::ImageBgra8, {&level, 1});
        if (painter_.glyphAtlas_)
            painter_.glyphAtlas_->coverage = 0;
    }
    void upload(int x, int y, int width, int height, std::span<const uint8_t> coverage) override
    {
        if (!painter_.glyphAtlas_)
            return;
        // texels_ is a member so that its memory serves from one glyph to the next. A coverage of
        // 128 becomes the texel (128, 128, 128, 128).
        texels_.resize(coverage.size() * 4);
        for (size_t i = 0; i < coverage.size(); ++i)
            std::memset(texels_.data() + 4 * i, coverage[i], 4);
        painter_.device_.updateImage(*painter_.glyphAtlas_, uint32_t(x), uint32_t(y), uint32_t(width),
                                     uint32_t(height), texels_);
    }
    // Lets the atlas have the waiting quads drawn. This can happen in the middle of a glyph or
    // picture lookup, so code that looks something up must not count on its batch still being
    // there afterwards.
    void flush() override { painter_.flush(); }

private:
    Painter& painter_;
    std::vector<uint8_t> texels_;
};

// A null rasterizer is replaced by one from GlyphRasterizer::create. The device must outlive the
// painter, whose destructor still returns room to it. The atlas target only stores its reference
// to the painter here, so it may be given one that is still being built.
Painter::Painter(render::GpuDevice& device, std::unique_ptr<GlyphRasterizer> rasterizer)
    : device_(device), rasterizer_(rasterizer ? std::move(rasterizer) : GlyphRasterizer::create()),
      atlasTarget_(std::make_unique<AtlasTarget>(*this))
{}

Painter::~Painter()
{
    // Vertices not yet flushed are dropped, not drawn; only their room goes back to the device.
    releaseRoom();
}

// A target size set on the device wins; zero means none is set, and the device's own size counts.
// The height is chosen by itself in the same way.
float Painter::targetWidth() const
{
    return float(device_.targetWidth ? device_.targetWidth : device_.width);
}

float Painter::targetHeight() const
{
    return float(device_.targetHeight ? device_.targetHeight : device_.height);
}

// ---- frame, batches and clips ----

void Painter::endFrame()
{
    // The flush comes first because it adds the last vertices to frameVertices_, which is then
    // kept as the size hint for grow. Clearing the clips afterwards means an unpopped clip cannot
    // reach into the next frame; recorded batches carry copies of their clip anyway.
    flush();
    lastFrameVertices_ = frameVertices_;
    frameVertices_ = 0;
    drawing_ = false;
    clips_.clear();
    ++frameCount_;
    // The caches are swept only on every evictionPeriod-th frame, so an idle entry may outlive its
    // limit by up to that many frames.
    if (frameCount_ % evictionPeriod != 0)
        return;
    layouts_.evict(frameCount_, layoutIdleFrames);
    // lastImage_ points into imageTextures_ and would dangle if its entry were erased below.
    lastImage_ = nullptr;
    // Entries under key 0 stay however long they are idle.
    std::erase_if(imageTextures_, [&](const auto& entry) {
        return entry.first != 0 && frameCount_ - entry.second.lastUsedFrame > imageIdleFrames;
    });
}

// Draws the recorded batches and starts afresh. The device must see the batches before the room
// they index is released, and the vertices are counted before releaseRoom resets the pointers.
// flushCount_ goes up even when nothing was recorded, which makes every lastFlush stored earlier
// out of date.
void Painter::flush()
{
    if (!batches_.empty())
        device_.drawQuads(vertices(), batches_);
    frameVertices_ += size_t(vertexEnd_ - vertexBegin_);
    releaseRoom();
    batches_.clear();
    ++flushCount_;
}

// Gives the room back along with the number of vertices written in it. The pointers become null,
// so a second call does nothing and the next vertices need a new room.
void Painter::releaseRoom()
{
    if (vertexBegin_)
        device_.releaseOverlayRoom(vertexBegin_, uint32_t(vertexEnd_ - vertexBegin_));
    vertexBegin_ = vertexEnd_ = vertexLimit_ = nullptr;
}

// Moves the vertices written so far into a larger room with space for count more. There must be a
// batch already, since the full-room branch copies the last one; that is one reason setTexture
// comes before taking room.
void Painter::grow(size_t count)
{
    if (count > largestRoom)
        throw std::length_error("Painter: too many vertices for one draw");
    size_t used = size_t(vertexEnd_ - vertexBegin_);
    if (used + count > largestRoom) {
        // What is pending is drawn now, and the batch goes on in a room of its own.
        const Batch last = batches_.back();
        // last is a copy because the flush empties batches_. The new batch keeps its texture and
        // clip but starts at vertex 0 of a new room, so the caller can add to batches_.back() as
        // if nothing had happened.
        flush();
        batches_.push_back({last.texture, 0, 0, last.x0, last.y0, last.x1, last.y1});
        used = 0;
    }
    // As many as the last frame drew, less what this frame has drawn, with a little to spare.
    const size_t expected = lastFrameVertices_ + lastFrameVertices_ / 8;
    // If the last frame drew 8000 vertices, 9000 are expected; with 3000 already flushed in this
    // frame, the hint is 6000. Once the frame passes the expectation, the hint is 0 rather than a
    // wrapped difference.
    const size_t hint = expected > frameVertices_ ? expected - frameVertices_ : 0;
    const size_t capacity = size_t(vertexLimit_ - vertexBegin_);
    // Doubling keeps the number of moves small when the hint falls short: a full room of 4096
    // asked for 6 more becomes 8192.
    const size_t want = std::min(std::max({used + count, 2 * capacity, hint, smallestRoom}), largestRoom);
    const std::span<Vertex> room = device_.overlayRoom(uint32_t(want));
    // The device may lend less than was wanted, as long as this draw fits; vertexLimit_ follows
    // what was really lent.
    if (room.size() < used + count)
        throw std::length_error("Painter: no room for the vertices");
    // The copy has to come before releaseRoom gives the old memory back. Batches stay valid
    // because they store offsets from the start of the room, not pointers.
    if (used)
        std::memcpy(room.data(), vertexBegin_, used * sizeof(Vertex));
    releaseRoom();
    vertexBegin_ = room.data();
    vertexEnd_ = vertexBegin_ + used;
    vertexLimit_ = vertexBegin_ + room.size();
}

// Setting the same face and sizes again is free. A real change drops all layouts, because they
// were made with the old fonts.
void Painter::setFonts(const std::wstring& face, const float sizes[5])
{
    if (face == face_ && std::equal(sizes, sizes + 5, fontSizes_))
        return;
    face_ = face;
    std::copy(sizes, sizes + 5, fontSizes_);
    layouts_.clear();
}

// The innermost clip, already cut by those around it, or the whole target when there is none.
Painter::ClipRect Painter::currentClip() const
{
    if (!clips_.empty())
        return clips_.back();
    return {0, 0, int32_t(targetWidth()), int32_t(targetHeight())};
}

// Makes later vertices use this texture, null for plain shapes, and the current clip. Only the
// last batch is compared, so batches are never reordered and later draws stay on top. A changed
// clip takes effect here, at the next draw, not in pushClip or popClip.
void Painter::setTexture(render::GpuImage* texture)
{
    const ClipRect clip = currentClip();
    if (!batches_.empty()) {
        const Batch& last = batches_.back();
        if (last.texture == texture && last.x0 == clip.x0 && last.y0 == clip.y0 && last.x1 == clip.x1 &&
            last.y1 == clip.y1)
            return;
    }
    // The batch starts at the next free vertex with a count of 0; whoever writes vertices adds to
    // the count.
    batches_.push_back({texture, uint32_t(vertexEnd_ - vertexBegin_), 0, clip.x0, clip.y0, clip.x1, clip.y1});
}

void Painter::pushClip(float x0, float y0, float x1, float y1)
{
    if (!drawing_)
        return;
    // Rounded before the intersection, so neighbouring clips that share an edge meet on the same
    // pixel.
    ClipRect clip{roundClip(x0), roundClip(y0), roundClip(x1), roundClip(y1)};
    if (!clips_.empty()) {
        const ClipRect& top = clips_.back();
        // A nested clip can only shrink the one around it: 50 to 200 inside 0 to 100 leaves 50 to
        // 100. popClip brings the outer one back unchanged.
        clip = {std::max(clip.x0, top.x0), std::max(clip.y0, top.y0), std::min(clip.x1, top.x1),
                std::min(clip.y1, top.y1)};
    }
    clips_.push_back(clip);
}

void Painter::popClip()
{
    if (!clips_.empty())
        clips_.pop_back();
}

// ---- shapes ----

void Painter::fillPolygon(const std::vector<Point>& points, uint32_t colour)
{
    if (points.size() < 3)
        return;
    // The order matters: polygonInto adds to the last batch and reads offsets_, so both must be
    // ready before it runs.
    setTexture(nullptr);
    offsetsInto(points, offsets_);
    polygonInto(points, colour);
}

// Draws a solid inside, pulled in by half a pixel, and around it a rim one pixel wide that fades
// to nothing; this smooths the edge without multisampling. offsets_ must hold the offsets of these
// very points. The inside is a fan from point 0, which suits convex contours.
void Painter::polygonInto(const std::vector<Point>& points, uint32_t colour)
{
    const size_t count = points.size();
    auto inner = [&](size_t i) {
        return Point{points[i].x - 0.5f * offsets_[i].x, points[i].y - 0.5f * offsets_[i].y};
    };
    auto outer = [&](size_t i) {
        return Point{points[i].x + 0.5f * offsets_[i].x, points[i].y + 0.5f * offsets_[i].y};
    };
    // A fan of count - 2 triangles plus a quad per edge: four points take 3 * 2 + 6 * 4 = 30
    // vertices.
    const size_t total = 3 * (count - 2) + 6 * count;
    // Taking room can flush and start the batch anew, so batches_.back() is read only afterwards,
    // when it is the batch these vertices belong to. The same order holds wherever vertices are
    // taken.
    Vertex* out = take(total);
    batches_.back().count += uint32_t(total);
    const Point q0 = inner(0);
    for (size_t i = 2; i < count; ++i, out += 3) {
        const Point a = inner(i - 1), b = inner(i);
        put(out[0], q0.x, q0.y, 0, 0, colour);
        put(out[1], a.x, a.y, 0, 0, colour);
        put(out[2], b.x, b.y, 0, 0, colour);
    }
    // The rim's outer vertices have colour 0, fully transparent. With premultiplied colours the
    // blend between colour and 0 fades evenly, without a dark fringe.
    for (size_t i = 0; i < count; ++i, out += 6) {
        const size_t j = (i + 1) % count;
        const Point qi = inner(i), qj = inner(j), ei = outer(i), ej = outer(j);
        put(out[0], qi.x, qi.y, 0, 0, colour);
        put(out[1], qj.x, qj.y, 0, 0, colour);
        put(out[2], ej.x, ej.y, 0, 0, 0);
        put(out[3], qi.x, qi.y, 0, 0, colour); // written again, not read back: see putQuad
        put(out[4], ej.x, ej.y, 0, 0, 0);
        put(out[5], ei.x, ei.y, 0, 0, 0);
    }
}

// Draws a strip along the path between a and b times the offsets, blending from colourA to colourB
// across it. Positive distances lie outwards on a closed path. There must be at least one point,
// because count - 1 would wrap for none, and a batch must be open.
void Painter::band(const std::vector<Point>& points, const std::vector<Point>& offsets, bool closed, float a,
                   uint32_t colourA, float b, uint32_t colourB)
{
    const size_t count = points.size();
    const size_t segments = closed ? count : count - 1;
    Vertex* out = take(6 * segments);
    batches_.back().count += uint32_t(6 * segments);
    for (size_t i = 0; i < segments; ++i, out += 6) {
        const size_t j = (i + 1) % count;
        const Point& p = points[i];
        const Point& q = points[j];
        const Point& op = offsets[i];
        const Point& oq = offsets[j];
        const Point pa{p.x + a * op.x, p.y + a * op.y}, qa{q.x + a * oq.x, q.y + a * oq.y};
        const Point pb{p.x + b * op.x, p.y + b * op.y}, qb{q.x + b * oq.x, q.y + b * oq.y};
        put(out[0], pa.x, pa.y, 0, 0, colourA);
        put(out[1], qa.x, qa.y, 0, 0, colourA);
        put(out[2], qb.x, qb.y, 0, 0, colourB);
        put(out[3], pa.x, pa.y, 0, 0, colourA); // written again, not read back: see putQuad
        put(out[4], qb.x, qb.y, 0, 0, colourB);
        put(out[5], pb.x, pb.y, 0, 0, colourB);
    }
}

// Builds a stroke centred on the path from a fading band, a solid core and another fading band.
// For thickness 3, outer is 2 and core is 1: it fades in from 2 to 1, is solid to -1 and fades out
// at -2.
void Painter::strokeBands(const std::vector<Point>& points, const std::vector<Point>& offsets, bool closed,
                          float thickness, uint32_t colour)
{
    // A line thinner than a pixel cannot get narrower than its soft edges, so it gets fainter
    // instead: thickness 0.5 halves the colour.
    if (thickness < 1)
        colour = scaleColor(colour, thickness);
    const float outer = thickness / 2 + 0.5f;
    const float core = std::max(thickness / 2 - 0.5f, 0.0f);
    band(points, offsets, closed, outer, 0, core, colour);
    // At thickness 1 or less the core has no width, and the two fading bands meet at full colour
    // on the path itself.
    if (core > 0)
        band(points, offsets, closed, core, colour, -core, colour);
    band(points, offsets, closed, -core, colour, -outer, 0);
}

// Strokes a closed contour: the last point is joined to the first. Open lines go through
// strokeBands directly, as drawLine does.
void Painter::strokePath(const std::vector<Point>& points, float thickness, uint32_t colour)
{
    if (points.size() < 2 || !(thickness > 0))
        return;
    setTexture(nullptr);
    offsetsInto(points, offsets_);
    strokeBands(points, offsets_, true, thickness, colour);
}

void Painter::fillRect(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha,
                       float cornerRadius)
{
    // The negated comparisons turn away NaN coordinates along with empty and reversed rectangles;
    // the other shapes test in the same way.
    if (!drawing_ || !(x0 < x1) || !(y0 < y1))
        return;
    roundedRectInto(path_, x0, y0, x1, y1, cornerRadius);
    fillPolygon(path_, premultiplied(rgb, alpha));
}

void Painter::strokeRect(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha,
                         float cornerRadius, float thickness)
{
    // Unlike in fillRect, a width or height of zero passes.
    if (!drawing_ || !(x0 <= x1) || !(y0 <= y1))
        return;
    // The stroke lies across the rectangle's edge, half of it on each side. With thickness 2 and a
    // left edge at 10, it is solid from 9.5 to 10.5 and gone at 8.5 and 11.5.
    roundedRectInto(path_, x0, y0, x1, y1, cornerRadius);
    strokePath(path_, thickness, premultiplied(rgb, alpha));
}

void Painter::fillCircle(float cx, float cy, float r, const Rgb& rgb, float alpha)
{
    if (!drawing_ || !(r > 0))
        return;
    ellipseInto(path_, cx, cy, r, r);
    fillPolygon(path_, premultiplied(rgb, alpha));
}

void Painter::strokeEllipse(float cx, float cy, float rx, float ry, const Rgb& rgb, float alpha,
                            float thickness)
{
    if (!drawing_ || !(rx > 0) || !(ry > 0))
        return;
    ellipseInto(path_, cx, cy, rx, ry);
    strokePath(path_, thickness, premultiplied(rgb, alpha));
}

void Painter::drawLine(float x0, float y0, float x1, float y1, const Rgb& rgb, float alpha, float thickness)
{
    const float len = std::hypot(x1 - x0, y1 - y0);
    // Tested before the division by len below. NaN coordinates give a NaN length, which fails here
    // as well.
    if (!drawing_ || !(len >= 1e-4f) || !(thickness > 0))
        return;
    setTexture(nullptr);
    // The unit vector across the line, used at both ends; a line from (0, 0) to (10, 0) has (0,
    // 1). offsetsInto is not used because it treats its points as closed. Only the long sides
    // fade, so the ends are cut straight at the given points.
    const Point n{-(y1 - y0) / len, (x1 - x0) / len};
    path_.assign({{x0, y0}, {x1, y1}});
    offsets_.assign({n, n});
    strokeBands(path_, offsets_, false, thickness, premultiplied(rgb, alpha));
}

// ---- pictures ----

void Painter::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   uint32_t colour)
{
    // The texture must have been set already. take runs before the count is added because it may
    // replace the last batch.
    putQuad(take(6), x0, y0, x1, y1, u0, v0, u1, v1, colour);
    batches_.back().count += 6;
}

void Painter::drawImage(uint64_t key, const UiImage& image, uint32_t width, uint32_t height,
                        uint64_t revision, float x0, float y0, float x1, float y1, float alpha)
{
    // The whole picture is the region from 0 to its width and height in texels.
    drawImageRegion(key, image.pixels, width, height, revision, x0, y0, x1, y1, 0, 0, float(width),
                    float(height), alpha);
}

void Painter::drawImageRegion(uint64_t key, const UiImage& image, uint32_t width, uint32_t height,
                              uint64_t revision, float x0, float y0, float x1, float y1, float sx0, float sy0,
                              float sx1, float sy1, float alpha)
{
    drawImageRegion(key, image.pixels, width, height, revision, x0, y0, x1, y1, sx0, sy0, sx1, sy1, alpha);
}

void Painter::drawImageRegion(uint64_t key, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                              uint64_t revision, float x0, float y0, float x1, float y1, float sx0, float sy0,
                              float sx1, float sy1, float alpha)
{
    // Dividing the size avoids a product that could overflow. A 10 by 10 picture needs 400 bytes:
    // 400 / 4 / 10 is 10 and passes, while 399 gives 9 and is turned away.
    if (!drawing_ || width == 0 || height == 0 || pixels.size() / 4 / width < height)
        return;
    if (!(x0 < x1) || !(y0 < y1) || !(sx0 < sx1) || !(sy0 < sy1))
        return;
    const float w = float(width), h = float(height);
    // A region reaching past the picture would show its neighbours if it were in the atlas, so
    // such a draw needs a texture of its own.
    const bool inside = sx0 >= 0 && sy0 >= 0 && sx1 <= w && sy1 <= h;
    const ImagePlace place = readyImage(key, pixels, width, height, revision, inside);
    if (!place.texture)
        return;
    // place moves a source texel to its spot in the texture and scales it to 0 to 1. In a texture
    // of its own, 32 wide, sx0 = 8 gives 0.25. Alpha goes into all four channels because the
    // texels are premultiplied.
    quad(x0, y0, x1, y1, (place.x + sx0) / place.divX, (place.y + sy0) / place.divY,
         (place.x + sx1) / place.divX, (place.y + sy1) / place.divY, packColor(alpha, alpha, alpha, alpha));
}

// Finds or uploads the picture kept under key, makes its texture current and tells where it lies:
// the origin in texels and the divisors for texture coordinates. An empty place means there is
// nothing to draw with. pixels must already have been checked for size, and the quads should
// follow before any other setTexture.
Painter::ImagePlace Painter::readyImage(uint64_t key, std::span<const uint8_t> pixels, uint32_t width,
                                        uint32_t height, uint64_t revision, bool inside)
{
    // Draws of the same picture in a row skip the map lookup.
    if (!lastImage_ || lastImageKey_ != key) {
        lastImage_ = &imageTextures_[key];
        lastImageKey_ = key;
    }
    ImageTexture& entry = *lastImage_;
    const std::span<const uint8_t> bytes = pixels.first(size_t(width) * height * 4);
    // Small pictures go into the atlas, where they can share a batch with glyphs. If the atlas
    // finds no place, the code below gives the picture its own texture.
    if (inside && width <= atlasPictureSide && height <= atlasPictureSide &&
        readyAtlasImage(entry, bytes, width, height, revision)) {
        entry.lastUsedFrame = frameCount_;
        entry.lastFlush = flushCount_;
        setTexture(glyphAtlas_.get());
        return {glyphAtlas_.get(), float(entry.atlasX), float(entry.atlasY), atlasSide, atlasSide};
    }
    if (!entry.texture || entry.width != width || entry.height != height) {
        // Batches already recorded must draw the pixels that were current when they were recorded.
        if (entry.lastFlush == flushCount_)
            flush();
        // Replacing the texture lets go of the old one, which waiting batches still point to; the
        // flush above covers that too. If creation fails, the null texture makes the next draw try
        // again.
        entry.texture = device_.createImage(width, height, 1, 1, render::ImageBgra8, {&bytes, 1});
        if (entry.texture)
            entry.texture->coverage = 0;
        entry.width = width;
        entry.height = height;
        entry.revision = revision;
    } else if (entry.revision != revision) {
        // The same size with new pixels is updated in place, again only after waiting batches have
        // drawn the old ones.
        if (entry.lastFlush == flushCount_)
            flush();
        device_.updateImage(*entry.texture, 0, 0, width, height, bytes);
        entry.revision = revision;
    }
    if (!entry.texture)
        return {};
    entry.lastUsedFrame = frameCount_;
    // Marks the texture as used by waiting batches, so a change of pixels before the next flush
    // will flush first.
    entry.lastFlush = flushCount_;
    setTexture(entry.texture.get());
    return {entry.texture.get(), 0, 0, float(width), float(height)};
}

// Makes sure the atlas holds this picture at this revision, and returns false if it cannot.
bool Painter::readyAtlasImage(ImageTexture& entry, std::span<const uint8_t> bytes, uint32_t width,
                              uint32_t height, uint64_t revision)
{
    // A new generation means the atlas started over, so the stored position no longer belongs to
    // this picture, even at the same size.
    const bool placed = entry.atlasGeneration == atlas_.generation() && entry.atlasWidth == width &&
                        entry.atlasHeight == height;
    if (placed && entry.atlasRevision == revision)
        return glyphAtlas_ != nullptr;
    // Batches already recorded must draw the pixels that were current when they were recorded.
    if (entry.lastFlush == flushCount_)
        flush();
    if (!placed) {
        int x = 0, y = 0;
        // Two more texels each way leave room for the border. glyphAtlas_ is tested after the
        // call, because reserve gets the target that can create the texture.
        if (!atlas_.reserve(*atlasTarget_, int(width) + 2, int(height) + 2, x, y) || !glyphAtlas_)
            return false;
        // The stored position is that of the picture, inside its border: a place reserved at (100,
        // 40) gives (101, 41), and the upload below starts at (100, 40) again.
        entry.atlasX = x + 1;
        entry.atlasY = y + 1;
        entry.atlasWidth = width;
        entry.atlasHeight = height;
        // Read after reserve, which may itself have started the atlas over.
        entry.atlasGeneration = atlas_.generation();
    }
    // The picture with a border of its own edge pixels: sampling across its edge reads what a texture of
    // its own would clamp to.
    const size_t rowBytes = size_t(width + 2) * 4;
    std::vector<uint8_t>& texels = bordered_;
    texels.resize(rowBytes * (height + 2));
    for (uint32_t row = 0; row < height + 2; ++row) {
        // Border rows repeat the nearest picture row: for height 3, rows 0 to 4 take rows 0, 0, 1,
        // 2 and 2.
        const uint32_t from = std::clamp<uint32_t>(row, 1, height) - 1;
        const uint8_t* in = bytes.data() + size_t(from) * width * 4;
        uint8_t* out = texels.data() + size_t(row) * rowBytes;
        // Each row is its first pixel, the row itself and its last pixel, which fills the corners
        // as well.
        std::memcpy(out, in, 4);
        std::memcpy(out + 4, in, size_t(width) * 4);
        std::memcpy(out + 4 + size_t(width) * 4, in + size_t(width - 1) * 4, 4);
    }
    device_.updateImage(*glyphAtlas_, uint32_t(entry.atlasX - 1), uint32_t(entry.atlasY - 1), width + 2,
                        height + 2, texels);
    entry.atlasRevision = revision;
    return true;
}

void Painter::drawTexture(render::GpuImage* texture, float x0, float y0, float x1, float y1, float alpha)
{
    if (!drawing_ || !texture || !(x0 < x1) || !(y0 < y1))
        return;
    // The batch keeps only the pointer, so the caller must keep the texture alive until the next
    // flush.
    setTexture(texture);
    quad(x0, y0, x1, y1, 0, 0, 1, 1, packColor(alpha, alpha, alpha, alpha));
}

// ---- text ----

const TextLayout& Painter::layoutText(std::wstring_view text, float size, bool bold, float maxWidth,
                                      bool rich, TextLayoutCache::Kept* keep)
{
    // The frame number lets the cache tell idle layouts, which endFrame evicts. The returned
    // reference should therefore not be held across frames or a call to setFonts.
    return layouts_.layout(*rasterizer_, face_, fontSizes_, text, size, bold, maxWidth, rich, frameCount_,
                           keep);
}

// Looks up a glyph at one of four horizontal quarter-pixel positions. A small table of recent
// finds stands before the atlas; keys that share a slot replace each other there.
const GlyphAtlas::Entry& Painter::glyph(int font, uint16_t glyphIndex, float size, int quarter)
{
    // The size is keyed in quarters of a pixel: 13.5 gives 54.
    const int sizeQuarters = roundToInt(double(size) * 4);
    // Sizes beyond 2^24 quarters or fonts beyond 2^20 bypass the front cache.
    if (sizeQuarters < 0 || sizeQuarters >= (1 << 24) || font < 0 || font >= (1 << 20))
        return atlas_.glyph(*rasterizer_, *atlasTarget_, font, glyphIndex, size, quarter);
    // The fields do not overlap: quarter in bits 0 and 1, glyph index in 4 to 19, size in 20 to 43
    // and font from 44 up. The limits tested above are what keep size and font inside their bits.
    const uint64_t key = uint64_t(font) << 44 | uint64_t(sizeQuarters) << 20 | uint64_t(glyphIndex) << 4 |
                         uint64_t(quarter & 3);
    // Multiplied, so that every field reaches the slot's bits (sizes 14 and 16 shared slots when shifted).
    RecentGlyph& recent = recentGlyphs_[(key * 0x9E3779B97F4A7C15ull >> 40) % recentGlyphs_.size()];
    // The generation must match too, because entry pointers do not outlive the atlas starting
    // over.
    if (recent.key == key && recent.generation == atlas_.generation())
        return *recent.entry;
    const GlyphAtlas::Entry& entry =
        atlas_.glyph(*rasterizer_, *atlasTarget_, font, glyphIndex, size, quarter);
    // The generation is read after the lookup, which may have changed it.
    recent = {key, atlas_.generation(), &entry};
    return entry;
}

void Painter::drawGlyphs(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha,
                         bool useRunColours)
{
    drawGlyphRun(layout, x, y, rgb, alpha, useRunColours, false, false, nullptr);
}

// Places and draws the glyphs of a layout, then its underlines. The work is reused at two levels:
// memo holds finished quads from an earlier call, and resolved_ hands atlas entries from the
// shadow's call (keepGlyphs) to the text's call right after it (reuseGlyphs).
void Painter::drawGlyphRun(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha,
                           bool useRunColours, bool keepGlyphs, bool reuseGlyphs, PlacedGlyphs* memo)
{
    const uint32_t colour = premultiplied(rgb, alpha);
    // Runs colour many glyphs in a row: the last conversion is kept.
    uint32_t lastOwn = 0, lastOwnColour = 0;
    // A glyph's own colour of 0 means it has none and takes the draw's colour.
    auto colourOf = [&](uint32_t own) {
        if (!useRunColours || own == 0)
            return colour;
        if (own != lastOwn) {
            lastOwn = own;
            lastOwnColour = runColour(own, alpha);
        }
        return lastOwnColour;
    };
    const size_t count = layout.glyphs.size();
    const uint64_t generation = atlas_.generation();
    const float width = targetWidth(), height = targetHeight();
    // The target size counts because glyphs outside it were left out of the memo. Colour and alpha
    // do not: they are worked out anew for each quad. resolved_ is not filled on this path, so
    // with keepGlyphs it is marked invalid for the call that follows.
    if (memo && memo->generation == generation && memo->x == x && memo->y == y &&
        memo->targetWidth == width && memo->targetHeight == height) {
        // The same glyphs at the same place, still where they were in the atlas: the same quads.
        if (keepGlyphs)
            resolvedGeneration_ = ~uint64_t(0);
        // The number of quads is known, so room for the whole run is taken at once. A memo without
        // quads is valid and draws none.
        if (const size_t quads = memo->quads.size()) {
            setTexture(glyphAtlas_.get());
            Vertex* out = take(6 * quads);
            batches_.back().count += uint32_t(6 * quads);
            for (const GlyphQuad& q : memo->quads) {
                putQuad(out, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, colourOf(q.colour));
                out += 6;
            }
        }
    } else {
        if (memo) {
            // The memo stays invalid until the loop has finished with the atlas unchanged, so a
            // half-filled one is never used.
            memo->generation = ~uint64_t(0);
            memo->quads.clear();
        }
        if (keepGlyphs)
            resolved_.resize(count);
        // Only the count and the generation are checked here; that the entries come from the same
        // layout rests on drawText making both calls in a row.
        reuseGlyphs = reuseGlyphs && resolved_.size() == count && resolvedGeneration_ == generation;
        bool inGlyphBatch = false;
        for (size_t i = 0; i < count; ++i) {
            const TextLayout::PlacedGlyph& placed = layout.glyphs[i];
            const float gx = x + placed.x;
            // A line may run far past the target (a label of thousands of characters): glyphs that cannot
            // reach it are neither looked up nor drawn. A glyph reaches at most two ems from its origin.
            const float reach = 2 * placed.size + 2;
            const float gy = y + placed.y;
            if (gx > width + reach || gx < -reach || gy > height + reach || gy < -reach) {
                // Cleared so that no entry from an earlier layout remains; the next call then
                // looks this glyph up itself.
                if (keepGlyphs)
                    resolved_[i] = {};
                continue;
            }
            float fx = floorOf(gx);
            // The fraction is rounded to quarters: 10.6 gives pixel 10 and quarter 2. 10.9 rounds
            // to quarter 4, which is quarter 0 of pixel 11.
            int q = int((gx - fx) * 4 + 0.5f);
            if (q == 4) {
                fx += 1;
                q = 0;
            }
            const GlyphAtlas::Entry* found = nullptr;
            // The shadow is a whole pixel away, so its quarter normally matches. It is still
            // compared, because adding in float may round the two positions differently.
            if (reuseGlyphs && resolved_[i].quarter == q && resolved_[i].entry)
                found = resolved_[i].entry;
            else
                found = &glyph(placed.font, placed.index, placed.size, q);
            if (keepGlyphs)
                resolved_[i] = {found, q};
            const GlyphAtlas::Entry& e = *found;
            // Glyphs without a picture, such as spaces, draw nothing. The atlas is tested after
            // the lookup, which may be what creates it.
            if (e.width == 0 || !glyphAtlas_)
                continue;
            // The clip cannot change within one call: only a flush (a full atlas) or other work since the
            // last glyph needs a new batch.
            if (!inGlyphBatch || batches_.empty() || batches_.back().texture != glyphAtlas_.get())
                setTexture(glyphAtlas_.get());
            inGlyphBatch = true;
            const float left = fx + float(e.left);
            // Vertically, glyphs snap to whole pixels: 20 + 13.6 gives 34. Only the horizontal
            // position keeps quarters.
            const float top = floorOf(y + placed.y + 0.5f) + float(e.top);
            const GlyphQuad quad{left,
                                 top,
                                 left + float(e.width),
                                 top + float(e.height),
                                 float(e.atlasX) / atlasSide,
                                 float(e.atlasY) / atlasSide,
                                 float(e.atlasX + e.width) / atlasSide,
                                 float(e.atlasY + e.height) / atlasSide,
                                 placed.colour};
            putQuad(take(6), quad.x0, quad.y0, quad.x1, quad.y1, quad.u0, quad.v0, quad.u1, quad.v1,
                    colourOf(quad.colour));
            batches_.back().count += 6;
            if (memo)
                memo->quads.push_back(quad);
        }
        // Entries found before the atlas started over are gone, and so is what a memo would say.
        const bool sameAtlas = atlas_.generation() == generation;
        if (keepGlyphs)
            resolvedGeneration_ = sameAtlas ? generation : ~uint64_t(0);
        if (memo && sameAtlas) {
            memo->x = x;
            memo->y = y;
            memo->targetWidth = width;
            memo->targetHeight = height;
            memo->generation = generation;
        }
    }
    for (const TextLayout::Underline& bar : layout.underlines) {
        // Underlines are not part of the memo and are built on each call, in the shadow's colour
        // for the shadow.
        roundedRectInto(path_, x + bar.x0, y + bar.y, x + bar.x1, y + bar.y + bar.height, 0);
        fillPolygon(path_, colourOf(bar.colour));
    }
}

// Draws the shadow, then the text, then the pictures set into it, each over the one before. With
// kept, the quads of the first two are remembered between calls, the shadow's in slot 0 and the
// text's in slot 1, as long as the layout is still the cache's entry.
void Painter::drawText(const TextLayout& layout, float x, float y, const Rgb& rgb, float alpha, bool shadow,
                       KeptText* kept)
{
    std::array<PlacedGlyphs, 2>* memos = nullptr;
    if (kept) {
        if (const void* entry = layouts_.keptEntry(kept->layout, layout)) {
            // Another entry, or the same address after layouts left the cache: nothing placed holds.
            if (kept->entry_ != entry || kept->stamp_ != layouts_.stamp()) {
                kept->entry_ = entry;
                kept->stamp_ = layouts_.stamp();
                for (PlacedGlyphs& run : kept->runs_)
                    run.generation = ~uint64_t(0);
            }
            memos = &kept->runs_;
        }
    }
    // The shadow is the text one pixel down and right: the glyphs it looks up serve the text too.
    if (shadow)
        drawGlyphRun(layout, x + 1, y + 1, shadowColour, alpha * shadowAlpha, false, true, false,
                     memos ? &(*memos)[0] : nullptr);
    // Entries are reused only if the shadow was drawn just now; otherwise resolved_ may belong to
    // another layout.
    drawGlyphRun(layout, x, y, rgb, alpha, true, false, shadow, memos ? &(*memos)[1] : nullptr);
    imageAlpha_ = alpha;
    if (!imageCache_ || !drawing_)
        return;
    for (const TextLayout::ImagePlace& place : layout.images) {
        // A box index without a matching size or name is skipped.
        if (place.box >= layout.imageBoxes.size() || place.box >= layout.imageNames.size())
            continue;
        const UiImage* image = imageCache_->get(layout.imageNames[place.box]);
        if (!image || image->width == 0 || image->height == 0)
            continue;
        const float iw = float(image->width), ih = float(image->height);
        const float bw = layout.imageBoxes[place.box].width, bh = layout.imageBoxes[place.box].height;
        float dw = 0, dh = 0;
        // Fits the picture into its box without distortion, comparing the two aspect ratios by
        // cross multiplication. A 64 by 32 picture in a 20 by 20 box has 1280 > 640, so it becomes
        // 20 by 10 and is centred with 5 pixels above and below.
        if (iw * bh > ih * bw) {
            dw = bw;
            dh = ih * bw / iw;
        } else {
            dw = iw * bh / ih;
            dh = bh;
        }
        const float left = x + place.x + (bw - dw) / 2, top = y + place.y + (bh - dh) / 2;
        // The revision is always 0, so pixels once uploaded for this key and size count as
        // current.
        drawImage(image->textureKey, *image, image->width, image->height, 0, left, top, left + dw, top + dh,
                  imageAlpha_);
    }
}

// Draws one line and returns its width, or 0 if nothing was drawn. With align 1 the text is
// centred on x, with 2 it ends there, and otherwise it starts there.
float Painter::drawTextLine(std::wstring_view text, float x, float y, float size, const Rgb& rgb, float alpha,
                            bool bold, int align, bool shadow)
{
    if (!drawing_ || text.empty())
        return 0;
    const TextLayout& layout = layoutText(text, size, bold, 4096, false);
    const float w = layout.width;
    if (align == 1)
        x -= w / 2;
    else if (align == 2)
        x -= w;
    drawText(layout, x, y, rgb, alpha, shadow);
    return w;
}

float Painter::drawTextBox(std::wstring_view text, float x, float y, float maxWidth, float size, bool bold,
                           const Rgb& rgb, float alpha)
{
    if (!drawing_ || text.empty())
        return 0;
    // The width is at least 1, even if the caller's box has shrunk to nothing. The text always
    // gets a shadow, and the returned height lets the caller place what comes below.
    const TextLayout& layout = layoutText(text, size, bold, std::max(maxWidth, 1.0f), true);
    drawText(layout, x, y, rgb, alpha, true);
    return layout.height;
}

// ---- skins ----

void Painter::drawSkinPicture(const Theme::ImageRegion& region, float x0, float y0, float x1, float y1,
                              float alpha)
{
    const Theme::Picture* picture = region.picture;
    if (!picture)
        return;
    // The revision is fixed at 1, so a skin picture is uploaded again only if its size changes or
    // its place in the atlas or its idle entry is lost.
    drawImageRegion(picture->id, picture->pixels, picture->width, picture->height, 1, x0, y0, x1, y1,
                    region.x0, region.y0, region.x1, region.y1, alpha);
}

void Painter::drawSkin(const Theme::Skin& skin, float x0, float y0, float x1, float y1, float alpha)
{
    if (!drawing_)
        return;
    // Layers are drawn in order, later ones over earlier ones.
    for (const Theme::SkinLayer& layer : skin)
        drawSkinLayer(layer, x0, y0, x1, y1, alpha);
}

// Draws one layer inside its indents: first the plain fill, then the picture, whole or cut into
// nine cells, and last the separate centre picture.
void Painter::drawSkinLayer(const Theme::SkinLayer& layer, float x0, float y0, float x1, float y1,
                            float alpha)
{
    const float L = x0 + layer.indent[0], T = y0 + layer.indent[1];
    const float R = x1 - layer.indent[2], B = y1 - layer.indent[3];
    if (!(L < R) || !(T < B))
        return;
    if (layer.centreMode == Theme::Fill && layer.centreAlpha > 0)
        fillRect(L, T, R, B, {layer.centreColour[0], layer.centreColour[1], layer.centreColour[2]},
                 layer.centreAlpha * alpha, 0);

    if (const Theme::Picture* picture = layer.image.picture) {
        const Theme::ImageRegion& image = layer.image;
        const float w = image.x1 - image.x0, h = image.y1 - image.y0;
        const float ml = layer.margin[0], mt = layer.margin[1], mr = layer.margin[2], mb = layer.margin[3];
        // Fixed without margins means the picture keeps its own size in the middle. Rounding puts
        // it on a whole pixel, so its texels are not smeared.
        if (layer.centreMode == Theme::Fixed && ml + mt + mr + mb == 0) {
            const float left = roundHalfAway((L + R) / 2 - w / 2), top = roundHalfAway((T + B) / 2 - h / 2);
            drawSkinPicture(image, left, top, left + w, top + h, alpha);
        } else {
            // Margins that do not fit share the space equally: 20 and 20 in a width of 30 become
            // 15 each, and the middle column vanishes. The picture's own margins stay as they are,
            // so the corners are squeezed, not cut.
            float sl = ml, sr = mr, st = mt, sb = mb;
            if (ml + mr > R - L)
                sl = sr = (R - L) / 2;
            if (mt + mb > B - T)
                st = sb = (B - T) / 2;
            // The four lines between the cells, on screen and in the picture. An area from 0 to
            // 100 with margins of 10 and a picture 32 wide gives 0, 10, 90, 100 and 0, 10, 22, 32:
            // corners keep their size while the middle stretches.
            const float columns[4] = {L, L + sl, R - sr, R};
            const float pictureColumns[4] = {image.x0, image.x0 + ml, image.x1 - mr, image.x1};
            const float rows[4] = {T, T + st, B - sb, B};
            const float pictureRows[4] = {image.y0, image.y0 + mt, image.y1 - mb, image.y1};
            const bool sides = layer.sidesVisible;
            const bool* section = layer.sectionVisible; // left, top, right, bottom
            // A corner shows only if both sides that meet there do; the middle shows in every mode
            // but Empty.
            const bool visible[3][3] = {
                {sides && section[0] && section[1], sides && section[1], sides && section[2] && section[1]},
                {sides && section[0], layer.centreMode != Theme::Empty, sides && section[2]},
                {sides && section[0] && section[3], sides && section[3], sides && section[2] && section[3]},
            };
            // The cells are regions of one picture: its texture is made ready with the first cell drawn.
            const uint32_t width = picture->width, height = picture->height;
            // The same test of the pixel count as in drawImageRegion, made once here because the
            // cells call readyImage and quad directly.
            const bool whole = width > 0 && height > 0 && picture->pixels.size() / 4 / width >= height;
            const float pw = float(width), ph = float(height);
            const uint32_t colour = packColor(alpha, alpha, alpha, alpha);
            // Tested for the whole region, so that all cells come from the same texture.
            const bool inside = image.x0 >= 0 && image.y0 >= 0 && image.x1 <= pw && image.y1 <= ph;
            ImagePlace place;
            int ready = whole ? 0 : -1; // -1: nothing to draw the cells with
            for (int row = 0; row < 3 && ready >= 0; ++row) {
                for (int column = 0; column < 3 && ready >= 0; ++column) {
                    if (!visible[row][column])
                        continue;
                    // Cells without any width or height, on screen or in the picture, are skipped.
                    if (!(columns[column] < columns[column + 1]) || !(rows[row] < rows[row + 1]) ||
                        !(pictureColumns[column] < pictureColumns[column + 1]) ||
                        !(pictureRows[row] < pictureRows[row + 1]))
                        continue;
                    if (ready == 0) {
                        // Once is enough: only quads follow, and if one of them runs out of room,
                        // grow goes on with the same texture and clip.
                        place = readyImage(picture->id, picture->pixels, width, height, 1, inside);
                        ready = place.texture ? 1 : -1;
                    }
                    if (ready < 0)
                        break;
                    quad(columns[column], rows[row], columns[column + 1], rows[row + 1],
                         (place.x + pictureColumns[column]) / place.divX,
                         (place.y + pictureRows[row]) / place.divY,
                         (place.x + pictureColumns[column + 1]) / place.divX,
                         (place.y + pictureRows[row + 1]) / place.divY, colour);
                }
            }
        }
    }

    // Drawn over everything else in the layer at its own size, whatever the centre mode.
    if (layer.center.picture) {
        const float cw = layer.center.x1 - layer.center.x0, ch = layer.center.y1 - layer.center.y0;
        const float left = roundHalfAway((L + R) / 2 - cw / 2), top = roundHalfAway((T + B) / 2 - ch / 2);
        drawSkinPicture(layer.center, left, top, left + cw, top + ch, alpha);
    }
}

} // namespace vrn::ui
