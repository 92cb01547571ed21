#pragma once
// The screens' display list in the map window: the interface theme, the picture cache and the screen layer
// that paints the list over the map each frame with the window's painter, the layer's side of the window's
// mouse (hovered and pressed items), and the measuring of texts in the window's fonts. The window owns one
// beside its painter and hands it to the screens bridge as the bridge's window.
#include "assets/asset_resolver.hpp"
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/screen_layer.hpp"
#include "ui/screens_window.hpp"
#include "ui/theme.hpp"
#include "window/overlay_input.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrn::render {

class ScreenOverlay final : public ScreensWindow, public ScreenInput
{
public:
    // Loads the game's interface theme (its font becomes the painter's); without one the layer's built-in
    // looks draw. Without a painter nothing is painted and texts are measured by an estimate.
    ScreenOverlay(Painter* painter, const AssetResolver& resolver);
    ~ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    // What the screens bridge asks of the window.
    std::pair<int, int> mousePosition() const override { return {layer_.mouseX, layer_.mouseY}; }
    std::vector<UiClick> takeUiClicks() override
    {
        return clickSource ? clickSource() : std::vector<UiClick>{};
    }
    std::vector<std::string> takeFinishedMovies() override { return {}; }
    void setUiItems(std::vector<UiItem> items) override;
    void setMinimapOverlay(MinimapOverlay overlay) override { minimap_ = std::move(overlay); }
    ScreenLayer& screenLayer() override { return layer_; }

    // What the window's mouse asks of the list.
    bool empty() const override { return layer_.items().empty(); }
    bool covers(int x, int y) const override { return layer_.covers(x, y); }
    int itemAt(int x, int y) const override { return layer_.itemAt(x, y); }
    bool enabled(int index) const override;
    void mouseAt(int x, int y) override;
    void press(int index, bool right) override;
    int takePressed() override;
    bool pressedRight() const override { return !layer_.pressedLeft; }

    // Where the window's queued clicks on the list come from.
    std::function<std::vector<UiClick>()> clickSource;

    // Paints the list and the help box inside the painter's frame.
    void paint(double time);

    // Width of one line of engine markup in a font type (0 to 4), and its height wrapped at a width.
    int textWidth(const std::string& markup, int font);
    int textHeight(const std::string& markup, int width, int font);

private:
    float fontSize(int font) const;

    Painter* painter_;
    ImageCache images_;
    std::unique_ptr<Theme> theme_;
    ScreenLayer layer_;
    float sizes_[5] = {10, 12, 14, 16, 22};
    MinimapOverlay minimap_;
};

} // namespace vrn::render
