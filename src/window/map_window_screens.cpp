// The window's side of the game's screens and popups: the display list (kept by the window's interface)
// and the popup dialog, the queues the screens bridge takes, and the text measuring the screens lay
// themselves out with.
#include "platform/text.hpp"
#include "window/map_window.hpp"

#include <cmath>

namespace vrn::window {

namespace {

// The measuring font when no theme says otherwise.
constexpr float defaultTextSize = 14;
constexpr float unwrapped = 4096;
constexpr float narrowestWrap = 20;

bool boldStyle(int32_t style)
{
    return style == 0 || style == 4;
}

} // namespace

void MapWindow::setPopup(const ui::PopupDialog::Content* content)
{
    impl_->popupDialog->setContent(content);
}

std::optional<ui::PopupDialog::Answer> MapWindow::takePopupAnswer()
{
    return impl_->popupDialog->takeAnswer();
}

void MapWindow::setPopupHelp(std::function<std::string(int)> help)
{
    impl_->popupHelp = std::move(help);
}

bool MapWindow::measuresText() const
{
    return impl_->interface != nullptr;
}

int32_t MapWindow::textWidth(const std::string& text, int32_t style) const
{
    const Impl& w = *impl_;
    if (!w.interface || text.empty())
        return 0;
    const std::lock_guard lock(w.painterMutex);
    const float* sizes = w.interface->layer.fontSizes();
    const float size =
        style < 0 ? (w.interface->theme && w.interface->theme->loaded() ? w.interface->theme->font(2).size
                                                                        : defaultTextSize)
        : style == 1 || style == 2 ? sizes[2]
                                   : sizes[3];
    // The screens draw their texts with markup, so they are measured with it.
    return int32_t(
        std::ceil(w.interface->painter
                      .layoutText(vrn::platform::wideFromUtf8(text), size, boldStyle(style), unwrapped, true)
                      .width));
}

int32_t MapWindow::textHeight(const std::string& text, int32_t width, int32_t style) const
{
    const Impl& w = *impl_;
    if (!w.interface || text.empty())
        return 0;
    const std::lock_guard lock(w.painterMutex);
    const float* sizes = w.interface->layer.fontSizes();
    const float size = style == 1 || style == 2 ? sizes[2] : sizes[3];
    return int32_t(std::ceil(w.interface->painter
                                 .layoutText(vrn::platform::wideFromUtf8(text), size, boldStyle(style),
                                             std::max(float(width), narrowestWrap), true)
                                 .height));
}

std::pair<int, int> MapWindow::mousePosition() const
{
    return {impl_->hoverX, impl_->hoverY};
}

std::vector<MapWindow::UiClick> MapWindow::takeUiClicks()
{
    return std::exchange(impl_->uiClicks, {});
}

std::vector<std::string> MapWindow::takeFinishedMovies()
{
    return std::exchange(impl_->finishedMovies, {});
}

void MapWindow::setUiItems(std::vector<ui::UiItem> items)
{
    impl_->interface->setUiItems(std::move(items));
}

void MapWindow::setMinimapOverlay(ui::MinimapOverlay overlay)
{
    impl_->minimapOverlay = std::move(overlay);
}

ui::ScreenLayer& MapWindow::screenLayer()
{
    return impl_->interface->layer;
}

} // namespace vrn::window
