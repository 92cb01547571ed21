#include "window/screen_overlay.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::render {

namespace {

// Texts are measured on one line as wide as any screen.
constexpr float oneLine = 4096;

} // namespace

ScreenOverlay::ScreenOverlay(GpuDevice& device, const AssetResolver& resolver)
    : images_(resolver), theme_(std::make_unique<Theme>()), painter_(device), layer_(&images_, &theme_)
{
    painter_.setImageCache(&images_);
    if (theme_->load(resolver.roots())) {
        for (int type = 0; type < 5; ++type)
            sizes_[type] = theme_->font(type).size;
        painter_.setFonts(theme_->font(2).face, sizes_);
    }
}

ScreenOverlay::~ScreenOverlay() = default;

std::vector<UiClick> ScreenOverlay::takeUiClicks()
{
    return std::exchange(clicks_, {});
}

void ScreenOverlay::setUiItems(std::vector<UiItem> items)
{
    layer_.setItems(std::move(items));
}

void ScreenOverlay::mouseMoved(int x, int y)
{
    mouseX_ = layer_.mouseX = x;
    mouseY_ = layer_.mouseY = y;
    layer_.hovered = x < 0 ? -1 : layer_.itemAt(x, y);
}

void ScreenOverlay::mouseButton(bool right, bool down, int x, int y, bool shift, bool ctrl, bool alt)
{
    mouseMoved(x, y);
    const int item = layer_.itemAt(x, y);
    if (down) {
        layer_.pressed = item;
        layer_.pressedLeft = !right;
        if (item >= 0)
            layer_.pressedItem = layer_.items()[size_t(item)];
        return;
    }
    const int pressed = std::exchange(layer_.pressed, -1);
    if (item >= 0 && item == pressed)
        clicks_.push_back(UiClick{item, uint8_t(right), uint8_t(shift), uint8_t(ctrl), uint8_t(alt)});
}

void ScreenOverlay::paint(double time)
{
    if (layer_.items().empty() && layer_.helpText.empty())
        return;
    painter_.beginFrame();
    const auto noMinimap = [](float, float, float, float, bool) {};
    const auto noItem = [](const UiItem&) { return false; };
    layer_.paint(painter_, noMinimap, time, noItem);
    painter_.endFrame();
}

float ScreenOverlay::fontSize(int font) const
{
    return sizes_[std::clamp(font, 0, 4)];
}

int ScreenOverlay::textWidth(const std::string& markup, int font)
{
    const TextLayout& layout =
        painter_.layoutText(vrn::wideFromUtf8(markup), fontSize(font), false, oneLine, true);
    return int(std::ceil(layout.width));
}

int ScreenOverlay::textHeight(const std::string& markup, int width, int font)
{
    const TextLayout& layout = painter_.layoutText(vrn::wideFromUtf8(markup), fontSize(font), false,
                                                   float(std::max(width, 1)), true);
    return int(std::ceil(layout.height));
}

} // namespace vrn::render
