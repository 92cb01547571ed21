// The window's side of the game's screens and popups: the display list and the dialog it owns, the queues
// the screens bridge takes, the text measuring the screens lay themselves out with, and the painting of
// both layers over the map.
#include "platform/text.hpp"
#include "window/map_window.hpp"

#include <cmath>

namespace vrn::render {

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

void MapWindow::Impl::loadTheme()
{
    if (painter)
        painter->setImageCache(&imageCache);
    if (!theme->load(resolver.roots()))
        return;
    float sizes[5];
    for (int type = 0; type < 5; ++type)
        sizes[type] = theme->font(type).size;
    if (painter)
        painter->setFonts(theme->font(2).face, sizes);
}

void MapWindow::Impl::paintInterface()
{
    if (!screenLayer.items().empty()) {
        minimapRect = {};
        // The minimap item's place is where a drag on it moves the camera.
        auto minimap = [this](float x0, float y0, float x1, float y1, bool screenMap) {
            if (!screenMap)
                minimapRect = {x0, y0, x1, y1};
        };
        screenLayer.paint(*painter, minimap, clock, [](const UiItem&) { return false; });
    }
    // No help is asked of the game while a job runs.
    popupDialog.draw(*painter, busy ? std::function<std::string(int)>() : popupHelp);
}

void MapWindow::setPopup(const PopupDialog::Content* content)
{
    impl_->popupDialog.setContent(content);
}

std::optional<PopupDialog::Answer> MapWindow::takePopupAnswer()
{
    return impl_->popupDialog.takeAnswer();
}

void MapWindow::setPopupHelp(std::function<std::string(int)> help)
{
    impl_->popupHelp = std::move(help);
}

bool MapWindow::measuresText() const
{
    return impl_->painter != nullptr;
}

int32_t MapWindow::textWidth(const std::string& text, int32_t style) const
{
    const Impl& w = *impl_;
    if (!w.painter || text.empty())
        return 0;
    const std::lock_guard lock(w.painterMutex);
    const float* sizes = w.screenLayer.fontSizes();
    const float size = style < 0 ? (w.theme->loaded() ? w.theme->font(2).size : defaultTextSize)
                       : style == 1 || style == 2 ? sizes[2]
                                                  : sizes[3];
    // The screens draw their texts with markup, so they are measured with it.
    return int32_t(std::ceil(
        w.painter->layoutText(vrn::wideFromUtf8(text), size, boldStyle(style), unwrapped, true).width));
}

int32_t MapWindow::textHeight(const std::string& text, int32_t width, int32_t style) const
{
    const Impl& w = *impl_;
    if (!w.painter || text.empty())
        return 0;
    const std::lock_guard lock(w.painterMutex);
    const float* sizes = w.screenLayer.fontSizes();
    const float size = style == 1 || style == 2 ? sizes[2] : sizes[3];
    return int32_t(std::ceil(w.painter
                                 ->layoutText(vrn::wideFromUtf8(text), size, boldStyle(style),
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

void MapWindow::setUiItems(std::vector<UiItem> items)
{
    impl_->screenLayer.setItems(std::move(items));
}

void MapWindow::setMinimapOverlay(MinimapOverlay overlay)
{
    impl_->minimapOverlay = std::move(overlay);
}

ScreenLayer& MapWindow::screenLayer()
{
    return impl_->screenLayer;
}

} // namespace vrn::render
