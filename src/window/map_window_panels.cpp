// What the loops hand the window between frames, brought into the interface's panels and the map's
// overlays before each paint: the status, the selection, the action bar and its help, the marks and signs,
// the go-to path, and the cursor.
#include "mapview/map_view_impl.hpp"
#include "platform/text.hpp"
#include "window/map_window.hpp"

namespace vrn::window {

namespace {

// A mark of this kind outlines its plots' area; other marks and the globe's colours fill their plot.
constexpr uint8_t areaBorderKind = 1;

bool sameButtons(const std::vector<ActionButton>& a, const std::vector<ActionButton>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].icon != b[i].icon || a[i].enabled != b[i].enabled)
            return false;
    return true;
}

} // namespace

void MapWindow::setActionButtons(std::vector<ActionButton> buttons)
{
    Impl& w = *impl_;
    if (sameButtons(buttons, w.actionButtons))
        return;
    w.actionButtons = std::move(buttons);
    w.hoveredAction = -1;
    w.actionTooltip.clear();
}

void MapWindow::setActionHelp(std::function<std::string(int)> help)
{
    impl_->actionHelp = std::move(help);
    impl_->hoveredAction = -1;
    impl_->actionTooltip.clear();
}

void MapWindow::setCursor(const std::optional<assets::AssetResolver::Location>& file)
{
    Impl& w = *impl_;
    std::optional<assets::CursorImages> images;
    if (file) {
        try {
            images = assets::decodeCursorFile(w.resolver.read(*file));
        } catch (const std::exception&) {
            // A cursor that cannot be read shows as the default one.
        }
    }
    w.cursor.show(std::move(images), w.window != nullptr);
}

void MapWindow::setFontSymbols(std::vector<ui::FontSymbolGroup> groups)
{
    const std::lock_guard lock(impl_->painterMutex);
    impl_->interface->images.setFontSymbols(std::move(groups));
}

void MapWindow::setGameOverlays(const GameOverlays& overlays)
{
    Impl& w = *impl_;
    if (overlays.showGrid != w.gameOverlays.showGrid)
        w.mapView->grid = overlays.showGrid;
    if (overlays.bareMap != w.gameOverlays.bareMap)
        w.mapView->improvements = w.mapView->units = !overlays.bareMap;
    w.gameOverlays = overlays;
}

void MapWindow::Impl::syncPanels()
{
    WindowInterface& ui = *interface;
    ui.selectionText = selectionText;
    ui.popupShown = popupShown();
    ui.mouseX = hoverX;
    ui.mouseY = hoverY;
    ui.hoveredPlotX = ui.hoveredPlotY = -1;
    if (hoverX >= 0)
        if (const PackedPlot plot = plotAt(hoverX, hoverY); plot != noPlot)
            std::tie(ui.hoveredPlotX, ui.hoveredPlotY) = unpackPlot(plot);
    ui.overlays.yieldSymbols = yieldSymbols;
    ui.overlays.showYields = gameOverlays.showYields;
    ui.overlays.showResources = gameOverlays.showResources;
    ui.overlays.showUnitIcons = gameOverlays.showUnitIcons;

    ui.actionButtons = actionButtons;
    // The help is asked once the pointer is on another button, and never of a busy game core: the
    // button's help then waits for the job's end.
    const int hovered = hoverX >= 0 ? actionButtonAt(hoverX, hoverY) : -1;
    if (hovered != hoveredAction && !busy) {
        hoveredAction = hovered;
        actionTooltip =
            hovered >= 0 && actionHelp ? vrn::platform::wideFromUtf8(actionHelp(hovered)) : std::wstring();
    }
    ui.actionTooltip = actionTooltip;

    ui.marks.clear();
    for (const MapWindow::PlotOverlay& p : globeLayers.plots)
        ui.marks.push_back({p.x, p.y, p.layer, p.colour[0], p.colour[1], p.colour[2], p.colour[3],
                            p.globe == 0 && p.kind == areaBorderKind,
                            p.globe != 0 || p.kind != areaBorderKind});
    ui.labels.clear();
    for (const MapWindow::PlotSign& s : globeLayers.signs)
        ui.labels.push_back({s.x, s.y, s.text, s.look[0], s.look[1], s.look[2]});
    ui.pathMode = !path.empty();
    ui.pathReachable = pathReachable;
    ui.path.clear();
    for (const MapWindow::PathStep& step : path)
        ui.path.push_back({step.x, step.y, step.turn});
}

} // namespace vrn::window
