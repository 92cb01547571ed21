// City banners and unit flags, painted in 2D over the frame the map view drew, at the screen points of
// their plots; every size follows one label scale that shrinks as the camera draws back.
#include "window/map_labels.hpp"

#include "mapview/map_view_impl.hpp"
#include "platform/text.hpp"
#include "render/gpu_device.hpp"
#include "ui/painter.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace vrn::window {

namespace {

// Camera distances in plots: past 45 nothing is painted, from 22 on the flags go, and from 25 on
// the production text.
constexpr float maxLabelPlots = 45;
constexpr float maxFlagPlots = 22;
constexpr float maxProductionPlots = 25;
constexpr float textWidthLimit = 4096;
constexpr ui::Rgb black{0, 0, 0};
constexpr ui::Rgb white{1, 1, 1};

ui::Rgb rgb(const std::array<float, 3>& c)
{
    return {c[0], c[1], c[2]};
}

struct ScreenPoint
{
    float x = 0;
    float y = 0;
};

// The screen point of a world point through the device's main view; none behind the camera.
std::optional<ScreenPoint> project(const render::Matrix& m, const render::Vec3& p, float width, float height)
{
    // The matrix is stored column by column: its stored row c gives clip coordinate c.
    float clip[4];
    for (size_t c = 0; c < 4; ++c)
        clip[c] = m[4 * c] * p[0] + m[4 * c + 1] * p[1] + m[4 * c + 2] * p[2] + m[4 * c + 3];
    // At or behind the eye the division below would fail or mirror the point to the wrong side.
    if (clip[3] <= 0)
        return std::nullopt;
    // Clip coordinates from -1 to 1 become 0 to the full size; y is flipped because pixel rows
    // count downward from the top.
    return ScreenPoint{(clip[0] / clip[3] + 1) * 0.5f * width, (1 - clip[1] / clip[3]) * 0.5f * height};
}

// A missing point counts as outside. The margins keep a label whose anchor has just left the frame
// while part of it can still show.
bool inside(const std::optional<ScreenPoint>& p, float width, float height, float marginX, float marginY)
{
    return p && p->x > -marginX && p->x < width + marginX && p->y > -marginY && p->y < height + marginY;
}

// The highest screen row of the midpoints of a plot's four sides, lifted as a banner's anchor is.
std::optional<float> farEdgeY(const render::Matrix& m, const mapview::MapView::Impl& v, float x, float y,
                              float P, float W, float H)
{
    // Stays empty when all four midpoints lie behind the camera; the caller then falls back on the
    // anchor's own row. Each midpoint samples its own ground, so a slope moves the edge.
    std::optional<float> top;
    for (const auto& [dx, dy] : {std::pair{0.5f, 0.0f}, {-0.5f, 0.0f}, {0.0f, 0.5f}, {0.0f, -0.5f}}) {
        const float ex = x + dx * P, ey = y + dy * P;
        if (const auto p = project(m, {ex, ey, v.groundHeight(ex, ey) + 0.35f * P}, W, H))
            top = std::min(top.value_or(p->y), p->y);
    }
    return top;
}

} // namespace

// Works in two passes over the snapshot, flags first and banners second, so a banner covers any
// flag it overlaps. Each item is filtered by fog, placed in the world, projected, dropped if too
// far outside the frame, and then painted around its screen point.
void drawMapLabels(mapview::MapView& view, ui::Painter& painter)
{
    const std::unique_ptr<mapview::MapView::Impl>& impl = view.impl;
    if (!impl)
        return;
    // Reset before the remaining checks, so a frame that paints no labels reports 0 and not the
    // last count.
    impl->drawnBanners = 0;
    if (!impl->built || !view.labels || !view.cities)
        return;
    mapview::MapView::Impl& v = *impl;
    const render::GpuDevice& device = v.device;
    // The labels are placed with the flat map's coordinates and the main matrix alone, so they are
    // left out here.
    if (device.globe[2] > 0)
        return;
    const mapview::MapSnapshot& s = v.snapshot;
    const float P = s.plotSize;
    const float d = device.camera.distance / P;
    // Written as a negation so that a NaN distance leaves as well.
    if (!(d <= maxLabelPlots))
        return;
    // The label scale: 1.1 up to 12 plots, 0.9 at 24, and 0.7 from 36 on.
    const float c = std::clamp(1.3f - d / 60, 0.7f, 1.1f);
    const float W = float(device.width), H = float(device.height);
    const render::Matrix& viewProj = device.mainViewProj;
    const float targetX = device.camera.target[0];
    const bool fog = view.fogOfWar != 0;
    const int32_t players = int32_t(s.players.size());

    if (view.unitFlags && view.units && d < maxFlagPlots) {
        // Lifts the flag higher above its plot as the camera draws back: factor 1 up to 5 plots, 2
        // at 13, and 2.2 from 14.6 on. It multiplies the lift of 0.3 plots used for the anchor.
        const float rise = std::clamp((d - 5) * 0.125f + 1, 1.0f, 2.2f);
        for (const mapview::MapSnapshot::UnitStack& stack : s.unitStacks) {
            const mapview::MapSnapshot::Plot* plot = s.plot(stack.x, stack.y);
            // A flag needs a plot that is visible now, while a city below needs only a revealed
            // one. A stack without a plot is not hidden.
            if (fog && plot && !plot->visible)
                continue;
            float x = (float(stack.x) + 0.5f) * P, y = (float(stack.y) + 0.5f) * P;
            // Owner in the upper 32 bits, unit in the lower. Going through uint32_t first stops a
            // negative id from spreading its sign over the owner's half. The key must be built as
            // the keys of moves are, or a moving unit's flag would stand on its plot.
            const uint64_t key = (uint64_t(uint32_t(stack.owner)) << 32) | uint64_t(uint32_t(stack.unitId));
            // Only a move still running at the current clock displaces the flag; a finished entry
            // is ignored and the plot's centre holds.
            if (const auto move = v.moves.find(key);
                move != v.moves.end() && move->second.start + move->second.duration > v.clock) {
                const render::Vec3 at = v.movePosition(move->second);
                x = at[0];
                y = at[1];
            }
            // Comes after the move's position is taken, so resting and moving stacks are shifted
            // alike, and before the ground is sampled.
            x = wrapShift(s, x, targetX);
            const float ground = v.groundHeight(x, y);

            // Painted only when ringDrawn is false, so the selection does not get two rings. It
            // comes before the flag's own test against the frame and can show without the flag.
            if (stack.selected && !v.ringDrawn) {
                const auto centre = project(viewProj, {x, y, ground}, W, H);
                const auto side = project(viewProj, {x + 0.3f * P, y, ground}, W, H);
                if (inside(centre, W, H, 50, 50) && inside(side, W, H, 50, 50)) {
                    // The radius is the screen distance to a point 0.3 plots along x; the height
                    // is a fixed 0.55 of it, which makes the circle look laid on the ground.
                    const float rx = std::abs(side->x - centre->x), ry = 0.55f * rx;
                    painter.strokeEllipse(centre->x, centre->y, rx, ry, black, 0.6f, 4);
                    // The opacity swings between 0.3 and 1.0 with the clock, over the steady dark
                    // stroke.
                    painter.strokeEllipse(centre->x, centre->y, rx, ry, {0.3f, 1.0f, 0.4f},
                                          0.65f + 0.35f * std::sin(5 * v.clock), 2.2f);
                }
            }

            const auto anchor = project(viewProj, {x, y, ground + 0.3f * P * rise}, W, H);
            if (!inside(anchor, W, H, 50, 50))
                continue;
            const float fx = anchor->x, fy = anchor->y;
            // The range check guards both indexings below; an owner outside the list gets white
            // cloth with a black edge.
            const bool owned = stack.visualOwner >= 0 && stack.visualOwner < players;
            const ui::Rgb cloth = owned ? rgb(s.players[size_t(stack.visualOwner)].primary) : white;
            const ui::Rgb edge = owned ? rgb(s.players[size_t(stack.visualOwner)].secondary) : black;
            const float fw = 9 * c, fh = 12 * c, hw = 4.5f * c;
            // The anchor is the middle of the cloth's lower edge, and the staff runs on below it
            // by 0.6 of the cloth's height.
            painter.drawLine(fx - hw, fy - fh, fx - hw, fy + 0.6f * fh, {0.15f, 0.12f, 0.1f}, 0.9f, 1.2f);
            painter.fillRect(fx - hw, fy - fh, fx + hw, fy, cloth, 0.95f, 0);
            painter.strokeRect(fx - hw, fy - fh, fx + hw, fy, edge, 0.95f, 0, 1.2f);
            if (view.healthBars) {
                // Health outside 0 to 1 would push the bar past the cloth. The colour follows it
                // from red to green: at 0.5 it is {0.5, 0.6, 0.15}.
                const float hp = std::clamp(stack.health, 0.0f, 1.0f);
                painter.fillRect(fx - hw, fy + 1, fx + hw, fy + 3.5f * c, black, 0.7f, 0);
                painter.fillRect(fx - hw, fy + 1, fx - hw + hp * fw, fy + 3.5f * c,
                                 {1 - hp, 0.3f + 0.6f * hp, 0.15f}, 0.95f, 0);
            }
            if (stack.count > 1 && painter.drawing()) {
                const ui::TextLayout& count =
                    painter.layoutText(std::to_wstring(stack.count), 10 * c, true, textWidthLimit, false);
                painter.drawText(count, fx + hw + 2, fy - fh - 1, white, 0.95f, true);
            }
        }
    }

    for (const mapview::MapSnapshot::City& city : s.cities) {
        const mapview::MapSnapshot::Plot* plot = s.plot(city.x, city.y);
        if (fog && plot && !plot->revealed)
            continue;
        const float x = wrapShift(s, (float(city.x) + 0.5f) * P, targetX), y = (float(city.y) + 0.5f) * P;
        const auto anchor = project(viewProj, {x, y, v.groundHeight(x, y) + 0.35f * P}, W, H);
        // Wider margins than a flag's, since a banner reaches far to both sides of its anchor.
        if (!anchor || anchor->x < -200 || anchor->x > W + 200 || anchor->y < -60 || anchor->y > H + 60)
            continue;
        // The banner's box stands on the plot's far edge as the screen shows it, whichever way the camera
        // faces, with its bars and production below: the town it names stays in sight under it.
        const float sx = anchor->x, sy = farEdgeY(viewProj, v, x, y, P, W, H).value_or(anchor->y);
        const ui::Rgb banner =
            city.owner >= 0 && city.owner < players ? rgb(s.players[size_t(city.owner)].primary) : white;
        std::wstring label = platform::wideFromUtf8(city.name);
        if (city.capital)
            label.insert(0, L"\u2605 ");
        // E is half the box's height of 20 * c and also its corner radius, which rounds the ends
        // fully. The size circle's radius r is one pixel more, so it stands out slightly.
        const float F = 13 * c, E = 10 * c, r = E + 1;
        // The name is measured even while the painter does not draw: the banner's width depends on it.
        const ui::TextLayout* name =
            label.empty() ? nullptr : &painter.layoutText(label, F, true, textWidthLimit, false);
        // Copied out at once, because later layouts may invalidate what name points to.
        const float bw = name ? name->width : 0;
        // Circle, gap, name and end space: at c = 1 with a name 80 wide this is 22 + 6 + 80 + 10 =
        // 118. Without a name 38 remain.
        const float bz = 2 * r + 6 * c + bw + 10 * c;
        const float left = sx - bz / 2, bottom = sy, top = bottom - 20 * c, right = left + bz;
        const float middle = top + E;
        // Counts banners that passed the tests above, whether or not the painter is drawing.
        ++v.drawnBanners;
        painter.fillRect(left, top, right, bottom, {0.05f, 0.06f, 0.08f}, 0.72f, E);
        painter.strokeRect(left, top, right, bottom, banner, 0.9f, E, 1.5f);
        painter.fillCircle(left + r, middle, r, rgb(city.sizeColour), 1);
        if (painter.drawing()) {
            const ui::TextLayout& size =
                painter.layoutText(std::to_wstring(city.size), 0.95f * F, true, textWidthLimit, false);
            painter.drawText(size, left + r - size.width / 2, middle - 0.68f * F, rgb(city.sizeTextColour), 1,
                             false);
            // Only tested for null here, never read through.
            if (name) {
                // The size text's layout may have moved the cache: look the name up again.
                const ui::TextLayout& again = painter.layoutText(label, F, true, textWidthLimit, false);
                painter.drawText(again, left + 2 * r + 6 * c, middle - 0.68f * F, white, 1, true);
            }
        }
        float Y = bottom + 2;
        const float L = left + 2 * r, R = right - 0.6f * E, t = 3.5f * c;
        for (const auto& [bar, colour] : {std::pair{city.foodBar, city.foodBarColour},
                                          std::pair{city.productionBar, city.productionBarColour}}) {
            // A negative first value means that the city has no such bar; Y then stays put and the
            // next item moves up.
            if (bar[0] < 0)
                continue;
            // The first value is the solid part and the second a paler part added to it: {0.4,
            // 0.25} fills to 40% and pales on to 65%. Clamping keeps an overfull bar inside its
            // track.
            const float a = std::clamp(bar[0], 0.0f, 1.0f), b = std::clamp(bar[0] + bar[1], 0.0f, 1.0f);
            painter.fillRect(L, Y, R, Y + t, black, 0.6f, 0);
            painter.fillRect(L, Y, L + (R - L) * a, Y + t, rgb(colour), 0.95f, 0);
            painter.fillRect(L + (R - L) * a, Y, L + (R - L) * b, Y + t, rgb(colour), 0.45f, 0);
            Y += t + 1;
        }
        // Y has moved past the bars that were drawn, so the text sits right under the last of
        // them.
        if (!city.production.empty() && d < maxProductionPlots && painter.drawing()) {
            const ui::TextLayout& production = painter.layoutText(platform::wideFromUtf8(city.production),
                                                                  0.8f * F, false, textWidthLimit, true);
            painter.drawText(production, sx - production.width / 2, Y, {0.85f, 0.88f, 0.95f}, 0.95f, true);
        }
    }
}

} // namespace vrn::window
