// The plot help: once the mouse rests on a plot of the map, what the game says of that plot, in a box
// beside the pointer with the window's own interface, or in the help area of the game's screens. The game
// is asked at most once a second for a resting mouse and never while it works on a job; meanwhile the
// plots seen before answer from a cache.
#include "platform/text.hpp"
#include "window/map_window.hpp"

#include <algorithm>

namespace vrn::window {

namespace {

constexpr double restBeforeHelp = 0.4;
constexpr double askAgainAfter = 1.0;
constexpr size_t cacheLimit = 512;
constexpr float boxWidth = 340;
const ui::Rgb boxColour{0.04f, 0.05f, 0.07f};
const ui::Rgb frameColour{0.6f, 0.55f, 0.4f};
const ui::Rgb boxText{0.92f, 0.93f, 0.95f};
const ui::Rgb areaText{0.93f, 0.93f, 0.9f};

} // namespace

PackedPlot MapWindow::Impl::hoveredPlot() const
{
    return hoverX < 0 || hoverY < 0 ? noPlot : plotAt(hoverX, hoverY);
}

bool MapWindow::Impl::plotHelpDue(PackedPlot plot) const
{
    if (!plotHelp || plot == noPlot || groundDrag || rotateDrag || clock - hoverSince < restBeforeHelp)
        return false;
    if (minimapRect.contains(float(hoverX), float(hoverY)))
        return false;
    return screensEmpty() || (screens->itemAt(hoverX, hoverY) < 0 && !screens->covers(hoverX, hoverY));
}

void MapWindow::Impl::updatePlotHelp()
{
    const PackedPlot plot = hoveredPlot();
    if (!plotHelpDue(plot))
        return;
    const auto [x, y] = unpackPlot(plot);
    if (x == helpPlotX && y == helpPlotY && pathMode == helpPathMode &&
        clock - helpFetchedAt <= askAgainAfter)
        return;
    helpPlotX = x;
    helpPlotY = y;
    helpPathMode = pathMode;
    helpFetchedAt = clock;
    plotHelpText = platform::wideFromUtf8(plotHelp(x, y));
    if (pathMode)
        return;
    if (plotHelpCache.size() > cacheLimit)
        plotHelpCache.clear();
    plotHelpCache[plot] = plotHelpText;
}

void MapWindow::Impl::drawPlotHelp(ui::Painter& painter)
{
    const PackedPlot plot = hoveredPlot();
    if (!plotHelpDue(plot)) {
        helpPlotX = helpPlotY = -1;
        return;
    }
    const auto [x, y] = unpackPlot(plot);
    if (!busy) {
        updatePlotHelp();
    } else if ((x != helpPlotX || y != helpPlotY) && !pathMode) {
        if (const auto cached = plotHelpCache.find(plot); cached != plotHelpCache.end()) {
            plotHelpText = cached->second;
            helpPlotX = x;
            helpPlotY = y;
            helpPathMode = false;
        }
    }
    if (x != helpPlotX || y != helpPlotY || pathMode != helpPathMode || plotHelpText.empty())
        return;
    const float width = float(device->width), height = float(device->height);
    if (screensEmpty()) {
        const ui::TextLayout& laid = painter.layoutText(plotHelpText, 13, false, boxWidth - 16, true);
        const float th = laid.height;
        const float bx = std::min(float(hoverX) + 18, width - boxWidth - 8);
        const float by = std::min(float(hoverY) + 18, height - (th + 10) - 8);
        painter.fillRect(bx, by, bx + boxWidth, by + th + 10, boxColour, 0.85f, 5);
        painter.strokeRect(bx, by, bx + boxWidth, by + th + 10, frameColour, 0.8f, 5, 1);
        painter.drawText(laid, bx + 8, by + 5, boxText, 1, true);
        return;
    }
    // The game's screens keep an area for help texts: the plot's help goes there, without a box.
    const ui::ScreenLayer& layer = interface->layer;
    const ui::TextLayout& laid = painter.layoutText(plotHelpText, layer.fontSizes()[2], false,
                                                    std::max(layer.helpWidth - 10, 1.0f), true);
    const float th = laid.height;
    const float ax = layer.helpExtendsRight ? layer.helpX : layer.helpX - layer.helpWidth;
    float ay = layer.helpExtendsDown ? layer.helpY : layer.helpY - (th + 4);
    ay = std::clamp(ay, 0.0f, std::max(height - th, 0.0f));
    painter.drawText(laid, ax + 5, ay, areaText, 1, true);
}

} // namespace vrn::window
