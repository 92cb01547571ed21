/*
 * Lays out and draws the host's panels and the map picture shown in the game's screens. The free
 * functions work out their rectangles anew on each call and keep nothing, measuring text first
 * where a box must fit it. drawMinimap and drawActionBar return the rectangles they used, so that
 * the caller can match the mouse to what was drawn, for buttons through actionButtonAt. ScreenMap
 * does keep state: its pixels are rebuilt only when the overlay's version or the minimap's
 * revision changes, while its flashes are drawn afresh each time.
 */
#include "window/host_panels.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::window {

namespace {

const ui::Rgb boxColour{0.05f, 0.06f, 0.08f};
const ui::Rgb warmText{1.0f, 0.92f, 0.7f};
const ui::Rgb paleText{0.92f, 0.93f, 0.95f};
constexpr float buttonStep = 44;
constexpr float buttonSide = 40;
constexpr float barReserve = 680; // the width the bar leaves to the panels beside it
constexpr float tooltipWidth = 380;
// Texture keys of the window's own two pictures.
constexpr uint64_t minimapKey = 0;
// Must differ from minimapKey, since the two pictures have unrelated sizes and revisions.
constexpr uint64_t screenMapKey = 1;

float textWidth(ui::Painter& painter, const std::wstring& text, float size, bool bold)
{
    return painter.layoutText(text, size, bold, 4096, false).width;
}

std::array<float, 2> clampInto(std::array<float, 2> p, const PanelRect& r)
{
    return {std::clamp(p[0], r[0], r[2]), std::clamp(p[1], r[1], r[3])};
}

} // namespace

// Finds the largest rectangle of the map's proportions that fits the area, set against its right
// and bottom edges. A 100 by 40 map in an area from (0, 0) to (200, 100) has k = 0.4, width
// min(250, 200) = 200 and height 80, so it covers (0, 20) to (200, 100).
std::optional<PanelRect> minimapPlace(float x0, float y0, float x1, float y1, int32_t mapWidth,
                                      int32_t mapHeight)
{
    // The negated comparisons also turn away NaN edges, which x0 >= x1 would let pass.
    if (mapWidth <= 0 || mapHeight <= 0 || !(x0 < x1) || !(y0 < y1))
        return std::nullopt;
    const float k = float(mapHeight) / float(mapWidth);
    const float b = std::min((y1 - y0) / k, x1 - x0), h = b * k;
    return PanelRect{x1 - b, y1 - h, x1, y1};
}

// Fills rows from the top, each centred by itself, with the last row's slot ending 12 above the
// bottom. Ten buttons at 1000 by 600 give 7 to a row: the first row starts at x 348, y 500, and
// the remaining three at x 436, y 544.
std::vector<PanelRect> actionBarLayout(size_t count, float width, float height)
{
    std::vector<PanelRect> rects;
    if (count == 0)
        return rects;
    // At least one button to a row: in a window narrower than barReserve the quotient is negative,
    // and perRow is a divisor below.
    const size_t perRow = size_t(std::max(1.0f, std::trunc((width - barReserve) / buttonStep)));
    const size_t rows = (count + perRow - 1) / perRow;
    for (size_t i = 0; i < count; ++i) {
        const size_t row = i / perRow, column = i % perRow;
        const size_t inRow = std::min(perRow, count - row * perRow);
        // The 4 is the gap after the row's last button, which shouldn't count when the row is
        // centred.
        const float x0 = (width - float(inRow) * buttonStep + 4) * 0.5f + float(column) * buttonStep;
        const float y0 = (height - 12) - float(rows - row) * buttonStep;
        rects.push_back({x0, y0, x0 + buttonSide, y0 + buttonSide});
    }
    return rects;
}

// Left and top edges belong to a button, right and bottom ones don't. A point in the gap between
// buttons gives -1.
int actionButtonAt(const std::vector<PanelRect>& rects, float x, float y)
{
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i][0] <= x && x < rects[i][2] && rects[i][1] <= y && y < rects[i][3])
            return int(i);
    return -1;
}

std::wstring statusModeLine(bool playMode, bool aiRunning)
{
    if (playMode)
        return L"click: select, right click: go, Enter: end turn";
    return aiRunning ? L"AI playing  (Space: pause)" : L"paused  (Space: run, N: next turn)";
}

void drawStatusBox(ui::Painter& painter, const std::string& status, const std::wstring& modeLine)
{
    if (status.empty() && modeLine.empty())
        return;
    const std::wstring wide = platform::wideFromUtf8(status);
    // The wider line sets the box. Text starts at 20 and the box runs from 8 to width + 32, which
    // leaves 12 on both sides.
    const float width = std::max(textWidth(painter, modeLine, 12, false), textWidth(painter, wide, 15, true));
    // A box with one line of the two ends under it.
    const float bottom = modeLine.empty() ? 36 : 56;
    painter.fillRect(8, 8, width + 32, bottom, boxColour, 0.7f, 6);
    if (!wide.empty())
        painter.drawText(painter.layoutText(wide, 15, true, 4096, false), 20, 13, warmText, 1, true);
    // Without a status the mode line moves up into the first line's place.
    if (!modeLine.empty())
        painter.drawText(painter.layoutText(modeLine, 12, false, 4096, false), 20, wide.empty() ? 16 : 34,
                         {0.85f, 0.88f, 0.95f}, 1, true);
}

void drawPlotCoordinates(ui::Painter& painter, int32_t x, int32_t y, float height)
{
    const std::wstring text = platform::wideFromUtf8("plot " + std::to_string(x) + ", " + std::to_string(y));
    painter.drawText(painter.layoutText(text, 12, false, 4096, false), 12, height - 26, {0.9f, 0.9f, 0.9f}, 1,
                     true);
}

void drawPlayerList(ui::Painter& painter, const mapview::MapSnapshot& map, float width)
{
    // Pointers into map.players, used only within this call.
    std::vector<const mapview::MapSnapshot::Player*> ranked;
    for (const auto& player : map.players)
        if (player.alive && player.cityCount > 0 && !player.barbarian)
            ranked.push_back(&player);
    if (ranked.empty())
        return;
    // Stable, so players with equal scores keep the map's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto* a, auto* b) { return a->score > b->score; });
    const float right = width - 12;
    auto scoreText = [](const mapview::MapSnapshot::Player& player) {
        return platform::wideFromUtf8(std::to_string(player.score) + "  (" +
                                      std::to_string(player.cityCount) + ")");
    };
    // The widest name and the widest score, measured: a long name or a four-digit score never runs into
    // its neighbour.
    float widestName = 0, widestScore = 0;
    for (const auto* player : ranked) {
        widestName = std::max(widestName,
                              textWidth(painter, platform::wideFromUtf8(player->civilization), 12.5f, true));
        widestScore = std::max(widestScore, textWidth(painter, scoreText(*player), 12.5f, false));
    }
    constexpr float swatchAndGap = 14, nameToScore = 16;
    // The list is anchored at the right edge and grows to the left. With a name 80 wide and a
    // score 50 wide it takes 14 + 80 + 16 + 50 = 160, so in a window 1000 wide it runs from 828 to
    // 988.
    const float left = right - (swatchAndGap + widestName + nameToScore + widestScore);
    painter.fillRect(left - 12, 6, right + 4, float(ranked.size()) * 17 + 14, boxColour, 0.65f, 6);
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto& player = *ranked[i];
        const float y = 10 + 17 * float(i);
        painter.fillRect(left - 4, y + 3, left + 8, y + 13,
                         {player.primary[0], player.primary[1], player.primary[2]}, 1, 2);
        painter.drawText(
            painter.layoutText(platform::wideFromUtf8(player.civilization), 12.5f, true, 4096, false),
            left + swatchAndGap, y, {1, 1, 1}, 1, true);
        const ui::TextLayout& laid = painter.layoutText(scoreText(player), 12.5f, false, 4096, false);
        painter.drawText(laid, right - laid.width, y, warmText, 1, true);
    }
}

// Returns where the picture was drawn, or nullopt when nothing was drawn.
std::optional<PanelRect> drawMinimap(ui::Painter& painter, const std::vector<uint8_t>& minimap,
                                     uint64_t revision, int32_t mapWidth, int32_t mapHeight, float plotSize,
                                     PanelRect area, bool frame,
                                     const std::array<std::array<float, 2>, 4>& viewCorners)
{
    // The picture needs four bytes for each plot; a shorter buffer must not reach the painter. A
    // map size of zero passes here and is turned away by minimapPlace.
    if (minimap.empty() || size_t(mapWidth) * size_t(mapHeight) * 4 > minimap.size())
        return std::nullopt;
    const auto place = minimapPlace(area[0], area[1], area[2], area[3], mapWidth, mapHeight);
    if (!place)
        return std::nullopt;
    const auto [mx0, my0, mx1, my1] = *place;
    if (frame)
        painter.fillRect(mx0 - 4, my0 - 4, mx1 + 4, my1 + 4, boxColour, 0.8f, 4);
    painter.drawImageRegion(minimapKey, minimap, uint32_t(mapWidth), uint32_t(mapHeight), revision, mx0, my0,
                            mx1, my1, 0, 0, float(mapWidth), float(mapHeight), 1);
    const float b = mx1 - mx0, h = my1 - my0;
    std::array<std::array<float, 2>, 4> outline;
    // Corners are in world units: dividing by the map's extent gives a share of the picture. With
    // 100 plots of size 10, x 250 is a quarter of the way across. World y grows upwards, so it is
    // taken off the bottom edge.
    for (size_t i = 0; i < 4; ++i)
        outline[i] = {mx0 + viewCorners[i][0] / (float(mapWidth) * plotSize) * b,
                      my1 - viewCorners[i][1] / (float(mapHeight) * plotSize) * h};
    for (size_t i = 0; i < 4; ++i) {
        // Each end is clamped by itself, so the parts of the view beyond the map run along the
        // picture's edge. The remainder joins the last corner to the first.
        const auto a = clampInto(outline[i], *place), c = clampInto(outline[(i + 1) % 4], *place);
        painter.drawLine(a[0], a[1], c[0], c[1], {1, 1, 1}, 0.9f, 1.2f);
    }
    return place;
}

void drawSelectionPanel(ui::Painter& painter, const std::wstring& text, float height)
{
    if (text.empty())
        return;
    // Starts with one line so that back() is valid from the first character on. A newline at the
    // end adds an empty line, which takes up height.
    std::vector<std::wstring> lines(1);
    for (const wchar_t c : text) {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    const float n = float(lines.size());
    float widest = 0;
    // The first line is drawn bold as a heading, so it must be measured bold too.
    for (size_t i = 0; i < lines.size(); ++i)
        widest = std::max(widest, textWidth(painter, lines[i], 13, i == 0));
    // The box's bottom edge stays 40 above the window's: three lines make it 63 high, so at height
    // 600 it runs from 497 to 560.
    const float y0 = height - (n * 17 + 12) - 40;
    painter.fillRect(10, y0, widest + 30, y0 + n * 17 + 12, {0.04f, 0.05f, 0.07f}, 0.8f, 6);
    for (size_t i = 0; i < lines.size(); ++i)
        painter.drawText(painter.layoutText(lines[i], 13, i == 0, 4096, false), 20, y0 + 6 + 17 * float(i),
                         i == 0 ? warmText : paleText, 1, true);
}

// The rectangles returned are in the order of the buttons, so an index from actionButtonAt is also
// an index into buttons.
std::vector<PanelRect> drawActionBar(ui::Painter& painter, ui::ImageCache* images,
                                     const std::vector<ActionButton>& buttons, float width, float height,
                                     float mouseX, float mouseY, const std::wstring& tooltip)
{
    const std::vector<PanelRect> rects = actionBarLayout(buttons.size(), width, height);
    const int hovered = actionButtonAt(rects, mouseX, mouseY);
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto [x0, y0, x1, y1] = rects[i];
        painter.fillRect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, {0.05f, 0.06f, 0.09f}, 0.85f, 4);
        // Without an image cache or an icon the button still gets its box and frame.
        if (const ui::UiImage* icon = images ? images->get(buttons[i].icon) : nullptr)
            painter.drawImage(icon->textureKey, *icon, icon->width, icon->height, 0, x0, y0, x1, y1,
                              buttons[i].enabled ? 1.0f : 0.35f);
        if (int(i) == hovered)
            painter.strokeRect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, {1.0f, 0.9f, 0.6f}, 1, 4, 2);
        else
            painter.strokeRect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, {0.45f, 0.4f, 0.3f}, 0.7f, 4, 1);
    }
    if (hovered >= 0 && !tooltip.empty()) {
        // The text gets tooltipWidth less the margin of 10 on either side.
        const ui::TextLayout& laid = painter.layoutText(tooltip, 13, false, 360, true);
        const float th = laid.height;
        float x = rects[size_t(hovered)][0] - 190;
        // Keeps the box 8 away from the window's right edge. The left limit is applied last, so it
        // wins in a window too narrow for both.
        x = std::max(std::min(x, width - 388), 8.0f);
        // Measured from the first row, so the tooltip clears the whole bar even when a button in a
        // lower row is hovered. A hovered button means rects isn't empty.
        const float y = std::max(rects.front()[1] - 10 - (th + 16), 8.0f);
        painter.fillRect(x, y, x + tooltipWidth, y + th + 16, {0.05f, 0.06f, 0.09f}, 0.95f, 6);
        painter.strokeRect(x, y, x + tooltipWidth, y + th + 16, {0.78f, 0.64f, 0.36f}, 0.6f, 6, 1);
        painter.drawText(laid, x + 10, y + 8, paleText, 1, true);
    }
    return rects;
}

void ScreenMap::draw(ui::Painter& painter, const ui::MinimapOverlay& overlay, int32_t mapWidth,
                     int32_t mapHeight, uint64_t minimapRevision,
                     const std::function<std::vector<uint8_t>(float, bool)>& base, PanelRect area,
                     double clock)
{
    // The overlay's own size comes first, and the map's stands in where it gives none.
    const int32_t w = overlay.width >= 1 ? overlay.width : mapWidth;
    const int32_t h = overlay.height >= 1 ? overlay.height : mapHeight;
    const auto [x0, y0, x1, y1] = area;
    if (w < 1 || h < 1 || !(x0 < x1) || !(y0 < y1))
        return;
    // Blending all cells is the costly part, so it is done only when one of its two sources has
    // changed.
    if (overlay.version != version_ || minimapRevision != minimapRevision_) {
        version_ = overlay.version;
        minimapRevision_ = minimapRevision;
        const bool same = w == mapWidth && h == mapHeight;
        // The terrain can lie underneath only if the overlay shows the game's map at the same
        // size; otherwise cells and plots wouldn't match.
        const bool terrain = overlay.gameMap && same;
        pixels_ = terrain && base ? base(overlay.territory, overlay.wholeMap) : std::vector<uint8_t>{};
        // Pads or cuts whatever base returned to exactly the size the painter is told below.
        pixels_.resize(size_t(w) * size_t(h) * 4, 0);
        // Without terrain the ground is opaque black: the colour bytes are zero and only each
        // fourth byte is raised.
        if (!terrain)
            for (size_t i = 3; i < pixels_.size(); i += 4)
                pixels_[i] = 255;
        // Cells beyond the picture are ignored, and plots without a cell keep the ground.
        const size_t cells = std::min(overlay.cells.size(), size_t(w) * size_t(h));
        for (size_t i = 0; i < cells; ++i) {
            const uint32_t c = overlay.cells[i], a = c >> 24;
            if (a == 0)
                continue;
            // Cells count rows from the south, the picture from the north.
            const size_t at = ((size_t(h) - 1 - i / size_t(w)) * size_t(w) + i % size_t(w)) * 4;
            const uint32_t channel[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
            for (size_t k = 0; k < 3; ++k) {
                // Moves the ground towards the cell's colour by its alpha: ground 100, cell 200
                // and alpha 128 give 150. The picture's own alpha byte isn't touched.
                const float p = pixels_[at + k];
                pixels_[at + k] = uint8_t(int(p + (float(channel[k]) - p) * float(a) / 255));
            }
        }
    }
    painter.fillRect(x0, y0, x1, y1, {0, 0, 0}, 1, 0);
    // Combines both numbers so that a step in either one changes the revision the painter sees.
    const uint64_t revision = (uint64_t(overlay.version) << 24) ^ minimapRevision;
    painter.drawImageRegion(screenMapKey, pixels_, uint32_t(w), uint32_t(h), revision, x0, y0, x1, y1, 0, 0,
                            float(w), float(h), 1);
    const float cw = (x1 - x0) / float(w), ch = (y1 - y0) / float(h);
    // The margin around a flash is one cell's shorter side but at least 2, so that it can be seen
    // on a large map.
    const float m = std::max(std::min(cw, ch), 2.0f);
    // Swings one and a half times per unit of clock; below it becomes an opacity between 0 and
    // 0.9.
    const float pulse = std::sin(float(clock) * 6.283f * 1.5f);
    for (const auto& flash : overlay.flashes) {
        // Flash rows count from the south, and the + 1 reaches the cell's upper edge: row 0 starts
        // one cell height above the bottom.
        const float top = y1 - float(flash.y + 1) * ch;
        // Flash colours are unpacked from the low byte upwards, unlike the cells, which start at
        // bits 16 to 23.
        const ui::Rgb colour{float(flash.colour & 0xFF) / 255, float((flash.colour >> 8) & 0xFF) / 255,
                             float((flash.colour >> 16) & 0xFF) / 255};
        painter.fillRect(x0 + float(flash.x) * cw - m, top - m, x0 + float(flash.x) * cw + cw + m,
                         top + ch + m, colour, (pulse * 0.5f + 0.5f) * 0.9f, 0);
    }
}

} // namespace vrn::window
