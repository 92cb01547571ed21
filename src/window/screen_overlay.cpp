/*
 * Loads the interface theme, gives the painter its fonts and the picture cache, and keeps the
 * screens' items in a layer that is painted on request. The mouse's position, hover and press are
 * stored in that same layer, which paint then draws from. Texts are measured by the painter, or
 * from the font size alone when there is none.
 */
#include "window/screen_overlay.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::render {

namespace {

// Texts are measured on one line as wide as any screen.
constexpr float oneLine = 4096;
// Without a painter a character is taken as this share of the font's size wide, a line as 1.3 sizes high.
constexpr float estimatedWidth = 0.55f;
constexpr float estimatedLine = 1.3f;

} // namespace

ScreenOverlay::ScreenOverlay(Painter* painter, const AssetResolver& resolver)
    : painter_(painter), images_(resolver), theme_(std::make_unique<Theme>()), layer_(&images_, &theme_)
{
    // On this early return sizes_ keeps its defaults of 10 to 22, so measuring still has a size
    // for each font type.
    if (!theme_->load(resolver.roots()) || !painter_)
        return;
    for (int type = 0; type < 5; ++type)
        sizes_[type] = theme_->font(type).size;
    painter_->setImageCache(&images_);
    painter_->setFonts(theme_->font(2).face, sizes_);
}

ScreenOverlay::~ScreenOverlay() = default;

void ScreenOverlay::setUiItems(std::vector<UiItem> items)
{
    layer_.setItems(std::move(items));
}

bool ScreenOverlay::enabled(int index) const
{
    return index >= 0 && size_t(index) < layer_.items().size() && layer_.items()[size_t(index)].enabled;
}

void ScreenOverlay::mouseAt(int x, int y)
{
    layer_.mouseX = x;
    layer_.mouseY = y;
    // A negative x means the mouse is over nothing, so the layer is not searched.
    layer_.hovered = x < 0 ? -1 : layer_.itemAt(x, y);
}

void ScreenOverlay::press(int index, bool right)
{
    layer_.pressed = index;
    layer_.pressedLeft = !right;
    // An index outside the list, such as -1, still replaces pressed but leaves pressedItem as it
    // was.
    if (index >= 0 && size_t(index) < layer_.items().size())
        layer_.pressedItem = layer_.items()[size_t(index)];
}

int ScreenOverlay::takePressed()
{
    return std::exchange(layer_.pressed, -1);
}

void ScreenOverlay::paint(double time)
{
    if (!painter_ || (layer_.items().empty() && layer_.helpText.empty()))
        return;
    const auto noMinimap = [](float, float, float, float, bool) {};
    const auto noItem = [](const UiItem&) { return false; };
    layer_.paint(*painter_, noMinimap, time, noItem);
}

float ScreenOverlay::fontSize(int font) const
{
    // Types outside the range take the nearest one: -1 gives sizes_[0], 9 gives sizes_[4].
    return sizes_[std::clamp(font, 0, 4)];
}

int ScreenOverlay::textWidth(const std::string& markup, int font)
{
    const std::wstring text = vrn::wideFromUtf8(markup);
    if (!painter_)
        return int(std::ceil(float(text.size()) * fontSize(font) * estimatedWidth));
    return int(std::ceil(painter_->layoutText(text, fontSize(font), false, oneLine, true).width));
}

int ScreenOverlay::textHeight(const std::string& markup, int width, int font)
{
    if (!painter_) {
        // A width of 0 or less counts as 1, which keeps the division below defined.
        const float lineWidth = float(std::max(width, 1));
        const float lines = std::ceil(float(textWidth(markup, font)) / lineWidth);
        // An empty text is still one line high. A text 66 wide in a width of 40 takes 2 lines, at
        // size 12 2 * 12 * 1.3 = 31.2, rounded up to 32.
        return int(std::ceil(std::max(1.0f, lines) * fontSize(font) * estimatedLine));
    }
    const TextLayout& layout = painter_->layoutText(vrn::wideFromUtf8(markup), fontSize(font), false,
                                                    float(std::max(width, 1)), true);
    return int(std::ceil(layout.height));
}

} // namespace vrn::render
