/*
 * Writes the window's mouse position, hovered item and presses straight into a screen layer held
 * by reference, which must outlive this object; takePressed hands a press out once and leaves -1
 * behind.
 */
#include "window/screen_layer_input.hpp"

#include <utility>

namespace vrn::render {

bool ScreenLayerInput::enabled(int index) const
{
    return index >= 0 && size_t(index) < layer_.items().size() && layer_.items()[size_t(index)].enabled;
}

void ScreenLayerInput::mouseAt(int x, int y)
{
    layer_.mouseX = x;
    layer_.mouseY = y;
    layer_.hovered = x < 0 ? -1 : layer_.itemAt(x, y);
}

void ScreenLayerInput::press(int index, bool right)
{
    layer_.pressed = index;
    layer_.pressedLeft = !right;
    if (index >= 0 && size_t(index) < layer_.items().size())
        layer_.pressedItem = layer_.items()[size_t(index)];
}

int ScreenLayerInput::takePressed()
{
    return std::exchange(layer_.pressed, -1);
}

} // namespace vrn::render
