#pragma once
// The screens' display list in the map window: the interface theme, the picture cache, the painter and the
// screen layer that paints the list over the map each frame, the mouse over it turned into clicks on its
// items, and the measuring of texts in the window's fonts. The window owns one beside its device and hands
// it to the screens bridge as the bridge's window.
#include "assets/asset_resolver.hpp"
#include "render/gpu_device.hpp"
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/screen_layer.hpp"
#include "ui/screens_window.hpp"
#include "ui/theme.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrn::render {

class ScreenOverlay final : public ScreensWindow
{
public:
    // Loads the game's interface theme; without one the layer's built-in looks draw.
    ScreenOverlay(GpuDevice& device, const AssetResolver& resolver);
    ~ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    std::pair<int, int> mousePosition() const override { return {mouseX_, mouseY_}; }
    std::vector<UiClick> takeUiClicks() override;
    std::vector<std::string> takeFinishedMovies() override { return {}; }
    void setUiItems(std::vector<UiItem> items) override;
    void setMinimapOverlay(MinimapOverlay overlay) override { minimap_ = std::move(overlay); }
    ScreenLayer& screenLayer() override { return layer_; }

    bool empty() const { return layer_.items().empty(); }
    // The mouse in target pixels; -1, -1 when it left the window.
    void mouseMoved(int x, int y);
    // A press takes the item under the mouse; its release over the same item queues the click.
    void mouseButton(bool right, bool down, int x, int y, bool shift, bool ctrl, bool alt);
    // Takes the wheel over the window (x, y in target pixels, delta in 1/120 of a notch, away from the user
    // positive); true when something scrolled. Empty: the wheel does nothing here.
    std::function<bool(int x, int y, int delta)> wheel;
    // Paints the list and the help box over what the frame drew so far.
    void paint(double time);

    // Width of one line of engine markup in a font type (0 to 4), and its height wrapped at a width.
    int textWidth(const std::string& markup, int font);
    int textHeight(const std::string& markup, int width, int font);

private:
    float fontSize(int font) const;

    ImageCache images_;
    std::unique_ptr<Theme> theme_;
    Painter painter_;
    ScreenLayer layer_;
    float sizes_[5] = {10, 12, 14, 16, 22};
    std::vector<UiClick> clicks_;
    MinimapOverlay minimap_;
    int mouseX_ = -1;
    int mouseY_ = -1;
};

} // namespace vrn::render
