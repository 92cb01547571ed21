/*
 * Paints plot marks, per-plot overlays and the go-to path as 2D shapes over the map. The three
 * draw functions check the map first, then turn plot positions into pixels through projectPlot,
 * which adds the ground's height and hands over to project. A point with no place on the screen
 * comes back empty, and the shape that needs it is left out. Within each function later passes
 * cover earlier ones, so the order of the loops is the stacking order.
 */
#include "window/map_marks.hpp"

#include "platform/text.hpp"

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace vrn::window {

namespace {

// How far above the ground each kind of mark floats, in world units.
constexpr float fillLift = 2;
constexpr float outlineLift = 3;
constexpr float labelLift = 0.4f; // of a plot
constexpr float stackIconLift = 0.5f;
// Beyond this many plots of camera distance the per-plot overlays are not drawn.
constexpr float overlayDistancePlots = 32;
constexpr float screenMargin = 40;
const ui::Rgb boxColour{0.05f, 0.06f, 0.08f};
const ui::Rgb black{0, 0, 0};
const ui::Rgb yieldColours[3] = {{0.55f, 0.95f, 0.35f}, {0.75f, 0.8f, 0.95f}, {1.0f, 0.85f, 0.2f}};

// Packs the colour into 24 bits, red lowest, so that marks can be compared exactly: {1, 0.5, 0}
// gives 255 + 127 * 256 = 32767. Alpha is left out, so marks that differ only in opacity share a
// key. Channels must lie within 0 to 1, or they spill into their neighbours.
int colourKey(const PlotMark& m)
{
    return int(m.r * 255) | int(m.g * 255) << 8 | int(m.b * 255) << 16;
}

// The margin keeps an icon whose centre has just left the frame but whose edge still shows.
bool onScreen(const ui::Point& p, const MapProjection& view)
{
    return p.x > -screenMargin && p.y > -screenMargin && p.x < view.width + screenMargin &&
           p.y < view.height + screenMargin;
}

// Scale 1 at 12 plots of distance and 0.75 at 16, held at 1.4 when near and at 0.6 from 20 plots
// on. Reads view.map unchecked, so the caller must have tested it.
float sizeFactor(const MapProjection& view)
{
    return std::clamp(12 * view.map->plotSize / view.distance, 0.6f, 1.4f);
}

} // namespace

std::optional<ui::Point> MapProjection::project(float x, float y, float z) const
{
    const float span = map ? float(map->width) * map->plotSize : 0;
    if (map && map->wrapX && span > 0) {
        // Whole map widths at once, never a loop: the copy of the map nearest the camera.
        float offset = std::fmod(x - target[0], span);
        // fmod leaves an offset between minus and plus one span; this folds it into half a span
        // either way. With a span of 100 and the target at 95, x = 5 gives -90, then 10, and is
        // drawn at 105.
        if (offset > span / 2)
            offset -= span;
        else if (offset < -span / 2)
            offset += span;
        // A point already within half a map keeps its exact x, free of the rounding that the
        // subtraction and addition would bring.
        if (std::abs(x - target[0]) > span / 2)
            x = target[0] + offset;
    }
    const render::Matrix& m = viewProj;
    const float cx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float cy = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float cw = x * m[3] + y * m[7] + z * m[11] + m[15];
    // Rejects points at or behind the eye, and NaN, before the division.
    if (!(cw > 0))
        return std::nullopt;
    return ui::Point{(cx / cw * 0.5f + 0.5f) * width, (0.5f - cy / cw * 0.5f) * height};
}

// Needs a map, which the draw functions check before they call it. The ground is sampled at the x
// passed in, before project shifts it to the nearest copy; without groundHeight it counts as 0.
std::optional<ui::Point> MapProjection::projectPlot(float px, float py, float lift) const
{
    const float size = map->plotSize, x = px * size, y = py * size;
    return project(x, y, (groundHeight ? groundHeight(x, y) : 0) + lift);
}

void drawPlotMarks(ui::Painter& painter, const MapProjection& view, std::span<const PlotMark> marks,
                   std::span<const PlotLabel> labels)
{
    if (!view.map || view.map->width <= 0 || (marks.empty() && labels.empty()))
        return;
    const int32_t W = view.map->width;
    // In order around the plot, so the polygon does not cross itself.
    static constexpr float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const PlotMark& m : marks) {
        if (!m.fill)
            continue;
        std::vector<ui::Point> quad;
        for (const auto& c : corners)
            if (const auto p = view.projectPlot(float(m.x) + c[0], float(m.y) + c[1], fillLift))
                quad.push_back(*p);
        // A plot with a corner behind the eye is skipped whole, as three points would give a wrong
        // shape. The colour is multiplied by alpha before packing.
        if (quad.size() == 4)
            painter.fillPolygon(quad, ui::packColor(m.r * m.alpha, m.g * m.alpha, m.b * m.alpha, m.alpha));
    }
    // Filled completely before any outline is drawn, so whether a side is shared does not depend
    // on the order of the marks.
    std::set<std::tuple<int, int32_t, int32_t, int32_t>> outlined; // colour, group, x, y
    for (const PlotMark& m : marks)
        if (m.border)
            outlined.insert({colourKey(m), m.group, m.x, m.y});
    // Each side: its two corners and the neighbour across it.
    static constexpr int sides[4][6] = {
        {0, 0, 1, 0, 0, -1}, {1, 0, 1, 1, 1, 0}, {1, 1, 0, 1, 0, 1}, {0, 1, 0, 0, -1, 0}};
    // Marks with fill were done above; each of the others becomes either an outline or, without
    // border, a ring.
    for (const PlotMark& m : marks) {
        if (m.fill)
            continue;
        const ui::Rgb colour{m.r, m.g, m.b};
        const float strong = std::min(m.alpha + 0.2f, 1.0f);
        if (m.border) {
            for (const auto& s : sides) {
                int32_t nx = m.x + s[4];
                // West of column 0 on a map 80 wide: -1 % 80 is -1, plus 80 is 79. Without this an
                // area across the seam would show a line there. Only x wraps; y is compared as it
                // is.
                if (view.map->wrapX)
                    nx = ((nx % W) + W) % W;
                // A side shared with a plot of the same colour and group is interior. Two adjacent
                // plots thus get six sides around them and none between; a different group keeps
                // the line.
                if (outlined.contains({colourKey(m), m.group, nx, m.y + s[5]}))
                    continue;
                // Uses the mark's own x and not the wrapped nx; project picks the copy of the map.
                const auto a = view.projectPlot(float(m.x + s[0]), float(m.y + s[1]), outlineLift);
                const auto b = view.projectPlot(float(m.x + s[2]), float(m.y + s[3]), outlineLift);
                if (!a || !b)
                    continue;
                // The wider dark line goes first and shows as a rim on both sides of the coloured
                // one.
                painter.drawLine(a->x, a->y, b->x, b->y, black, m.alpha * 0.35f, 4);
                painter.drawLine(a->x, a->y, b->x, b->y, colour, strong, 2);
            }
            continue;
        }
        const auto centre = view.projectPlot(float(m.x) + 0.5f, float(m.y) + 0.5f, outlineLift);
        // A point 0.35 plots from the centre along x, which gives the ring its radius on the
        // screen and makes it shrink with distance.
        const auto edge = view.projectPlot(float(m.x) + 0.85f, float(m.y) + 0.5f, outlineLift);
        if (!centre || !edge)
            continue;
        const float rx = std::abs(edge->x - centre->x), ry = rx * 0.6f;
        painter.strokeEllipse(centre->x, centre->y, rx, ry, black, m.alpha * 0.4f, 5);
        painter.strokeEllipse(centre->x, centre->y, rx, ry, colour, strong, 2.5f);
    }
    for (const PlotLabel& label : labels) {
        const auto at =
            view.projectPlot(float(label.x) + 0.5f, float(label.y) + 0.5f, view.map->plotSize * labelLift);
        if (!at || label.text.empty())
            continue;
        const ui::TextLayout& text =
            painter.layoutText(platform::wideFromUtf8(label.text), 12, true, 4096, false);
        // The box follows the measured width, with 6 pixels to spare on each side.
        const float tw = text.width;
        painter.fillRect(at->x - (tw + 12) / 2, at->y - 10, at->x + (tw + 12) / 2, at->y + 10, boxColour,
                         0.75f, 4);
        painter.drawText(text, at->x - tw / 2, at->y - 8, {label.r, label.g, label.b}, 1, true);
    }
}

void drawPlotOverlays(ui::Painter& painter, ui::ImageCache* images, const MapProjection& view,
                      const PlotOverlayOptions& options)
{
    if (!(options.showYields || options.showResources || options.showUnitIcons))
        return;
    const mapview::MapSnapshot* map = view.map;
    if (!map || map->width <= 0 || view.distance > overlayDistancePlots * map->plotSize)
        return;
    // Must come after the check of the map above, since sizeFactor reads it.
    const float s = sizeFactor(view);
    for (int32_t y = 0; y < map->height; ++y) {
        for (int32_t x = 0; x < map->width; ++x) {
            const size_t index = size_t(y) * size_t(map->width) + size_t(x);
            // Plots are stored row by row. If the list is shorter than width times height, this
            // ends the row, and the later rows end at their first plot.
            if (index >= map->plots.size())
                break;
            const mapview::MapSnapshot::Plot& plot = map->plots[index];
            if (options.fogOfWar && !plot.revealed)
                continue;
            const auto at = view.projectPlot(float(x) + 0.5f, float(y) + 0.5f, 0);
            if (!at || !onScreen(*at, view))
                continue;
            const float t = at->x, u = at->y;
            // A negative bonus means none, and the upper check guards the list of buttons. A
            // missing picture skips only the icon; the yields still follow.
            if (options.showResources && images && plot.bonus >= 0 &&
                size_t(plot.bonus) < map->bonusButtons.size()) {
                if (const ui::UiImage* picture = images->get(map->bonusButtons[size_t(plot.bonus)])) {
                    painter.fillRect(t - 13 * s - 2, u - 31 * s - 2, t + 13 * s + 2, u - 5 * s + 2, black,
                                     0.55f, 4);
                    // A square of 26 * s whose lower edge lies 5 * s above the plot's centre, on a
                    // backing two pixels larger.
                    painter.drawImage(picture->textureKey, *picture, picture->width, picture->height, 0,
                                      t - 13 * s, u - 31 * s, t + 13 * s, u - 5 * s, 1);
                }
            }
            if (!options.showYields)
                continue;
            int shown = 0;
            for (const uint8_t amount : plot.yields)
                shown += amount > 0;
            const float f = 11 * s;
            // Starts half the block's height above the centre: at s = 1 two yields start 12.1
            // pixels up, and each line moves down by the same 12.1.
            float line = u - f * 0.5f * float(shown) * 1.1f;
            for (size_t k = 0; k < 3; ++k) {
                const int amount = plot.yields[k];
                if (amount <= 0 || options.yieldSymbols[k].empty())
                    continue;
                std::wstring text;
                // Up to four the symbol is repeated; from five on a number stands before a single
                // one, so 3 gives three symbols and 7 gives "7" and one.
                if (amount < 5)
                    for (int i = 0; i < amount; ++i)
                        text += options.yieldSymbols[k];
                else
                    text = platform::wideFromUtf8(std::to_string(amount)) + options.yieldSymbols[k];
                const ui::TextLayout& laid = painter.layoutText(text, f, true, 4096, true);
                painter.drawText(laid, t - laid.width / 2, line, yieldColours[k], 1, true);
                line += f * 1.1f;
            }
        }
    }
    // Units get a pass of their own after all plots, so their icons lie over the yields and
    // resources of neighbouring plots too.
    if (!options.showUnitIcons || !images)
        return;
    for (const mapview::MapSnapshot::UnitStack& stack : map->unitStacks) {
        if (stack.button.empty())
            continue;
        const size_t index = size_t(stack.y) * size_t(map->width) + size_t(stack.x);
        // Under fog a stack needs a plot that is visible now, and one outside the list is hidden.
        // The index is checked before it is used.
        if (options.fogOfWar && (index >= map->plots.size() || !map->plots[index].visible))
            continue;
        const auto at =
            view.projectPlot(float(stack.x) + 0.5f, float(stack.y) + 0.5f, map->plotSize * stackIconLift);
        if (!at || !onScreen(*at, view))
            continue;
        const ui::UiImage* picture = images->get(stack.button);
        if (!picture)
            continue;
        // Grey stands for an owner outside the player list.
        ui::Rgb owner{0.5f, 0.5f, 0.5f};
        if (stack.visualOwner >= 0 && size_t(stack.visualOwner) < map->players.size()) {
            const auto& p = map->players[size_t(stack.visualOwner)].primary;
            owner = {p[0], p[1], p[2]};
        }
        const float t = at->x, u = at->y;
        // Shows as a frame of two pixels in the owner's colour around the icon.
        painter.fillRect(t - 12 * s - 2, u - 12 * s - 2, t + 12 * s + 2, u + 12 * s + 2, owner, 0.9f, 3);
        painter.drawImage(picture->textureKey, *picture, picture->width, picture->height, 0, t - 12 * s,
                          u - 12 * s, t + 12 * s, u + 12 * s, 1);
    }
}

void drawPath(ui::Painter& painter, const MapProjection& view, std::span<const PathStep> path, bool reachable)
{
    if (path.empty() || !view.map || view.map->width <= 0)
        return;
    const ui::Rgb colour = reachable ? ui::Rgb{0.95f, 0.95f, 0.85f} : ui::Rgb{1.0f, 0.3f, 0.25f};
    // Keeps one entry for each step, empty where projection failed, so that indices match those of
    // path.
    std::vector<std::optional<ui::Point>> at;
    at.reserve(path.size());
    for (const PathStep& step : path)
        at.push_back(view.projectPlot(float(step.x) + 0.5f, float(step.y) + 0.5f, fillLift));
    // Lines appear only for a reachable path, and a segment with a missing end is left out without
    // breaking the rest.
    if (reachable)
        for (size_t i = 1; i < path.size(); ++i) {
            if (!at[i - 1] || !at[i])
                continue;
            painter.drawLine(at[i - 1]->x, at[i - 1]->y, at[i]->x, at[i]->y, black, 0.6f, 5);
            painter.drawLine(at[i - 1]->x, at[i - 1]->y, at[i]->x, at[i]->y, colour, 0.95f, 2.5f);
        }
    // Starts at 1 because the first step is where the path begins; a path of one step draws
    // nothing.
    for (size_t i = 1; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        // Marks the last step of each turn and the end. For turns 1, 1, 2, 2, 3 these are steps 1,
        // 3 and 4. Testing last first keeps path[i + 1] inside the list.
        if (!at[i] || !(last || path[i].turn != path[i + 1].turn))
            continue;
        const float r = last ? 11.0f : 9.0f;
        // A stroke as wide as the circle's diameter also covers its middle, giving the number a
        // dark ground.
        painter.strokeEllipse(at[i]->x, at[i]->y, r, r, {0.05f, 0.06f, 0.1f}, 0.85f, 2 * r);
        painter.strokeEllipse(at[i]->x, at[i]->y, r, r, colour, 0.95f, 1.5f);
        // An unreachable path shows its circles in red, without turn numbers.
        if (reachable) {
            const ui::TextLayout& text = painter.layoutText(
                platform::wideFromUtf8(std::to_string(path[i].turn)), 13, true, 4096, false);
            painter.drawText(text, at[i]->x - text.width / 2, at[i]->y - 8, colour, 1, true);
        }
    }
}

} // namespace vrn::window
