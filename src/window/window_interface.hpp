#pragma once
// Everything the window draws in 2D and the screens' live items: the painter with its pictures and theme,
// the screens' display list with its leaders, models and movies, the marks and the go-to path over the
// map, and the host's own panels when no screen is shown. The window calls it once a frame after the map
// is drawn; the loops fill its state; the screens bridge talks to it as its window.
#include "assets/asset_resolver.hpp"
#include "mapview/map_view.hpp"
#include "render/camera.hpp"
#include "render/gpu_device.hpp"
#include "ui/glyph_rasterizer.hpp"
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/screen_layer.hpp"
#include "ui/screens_window.hpp"
#include "ui/theme.hpp"
#include "window/event_lines.hpp"
#include "window/host_panels.hpp"
#include "window/item_scenes.hpp"
#include "window/map_marks.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrn::window {

class WindowInterface final : public ui::ScreensWindow
{
public:
    // Without a rasterizer of the caller's, the system's fonts.
    WindowInterface(render::GpuDevice& device, const assets::AssetResolver& resolver,
                    std::unique_ptr<ui::GlyphRasterizer> rasterizer = nullptr);
    ~WindowInterface();
    WindowInterface(const WindowInterface&) = delete;
    WindowInterface& operator=(const WindowInterface&) = delete;

    // The screens bridge's window.
    std::pair<int, int> mousePosition() const override { return {mouseX, mouseY}; }
    std::vector<ui::UiClick> takeUiClicks() override { return std::exchange(uiClicks, {}); }
    std::vector<std::string> takeFinishedMovies() override { return items.takeFinishedMovies(); }
    void setUiItems(std::vector<ui::UiItem> list) override { layer.setItems(std::move(list)); }
    void setMinimapOverlay(ui::MinimapOverlay overlay) override { minimapOverlay = std::move(overlay); }
    ui::ScreenLayer& screenLayer() override { return layer; }

    // The theme's fonts for the painter; false when the theme could not be read.
    bool loadTheme(const assets::AssetResolver& resolver);
    void advance(float dt);
    // The frame's 2D drawing over the finished map: the live items rendered, then the map's labels, the
    // marks, the path, the host's panels or the screens, then what `over` draws on top, flushed to the
    // device.
    void paint(mapview::MapView& view, const render::Camera& camera, bool globeView, double clock,
               const std::function<void(ui::Painter&)>& over = {});

    // The four ground points under the window's corners, on the plane at the camera target's height
    // (the target's x and y where a corner sees no ground).
    static std::array<std::array<float, 2>, 4> viewCorners(const render::Camera& camera, float width,
                                                           float height);

    render::GpuDevice& device;
    ui::ImageCache images;
    std::unique_ptr<ui::Theme> theme;
    ui::Painter painter;
    ui::ScreenLayer layer;
    ItemScenes items;

    // Over the map.
    std::vector<PlotMark> marks;
    std::vector<PlotLabel> labels;
    std::vector<PathStep> path;
    bool pathMode = false;
    bool pathReachable = true;
    PlotOverlayOptions overlays;
    // Over the panels or the screens.
    std::vector<EventLine> eventLines;

    // The host's own panels.
    std::string status;
    std::wstring modeLine;
    std::wstring selectionText;
    std::vector<ActionButton> actionButtons;
    std::wstring actionTooltip;
    std::vector<PanelRect> actionRects;
    bool popupShown = false;
    int hoveredPlotX = -1;
    int hoveredPlotY = -1;
    std::optional<PanelRect> minimapRect;
    ui::MinimapOverlay minimapOverlay;
    ScreenMap screenMap;

    int mouseX = -1;
    int mouseY = -1;
    std::vector<ui::UiClick> uiClicks;

private:
    void paintHostPanels(const mapview::MapView& view, const render::Camera& camera);
};

} // namespace vrn::window
