/*
 * Two thin adapters that let the input handling drive the popup dialog and the screen layer
 * through abstract interfaces. Both hold only a reference, so the dialog and the layer must
 * outlive them. The dialog's calls are passed straight on, while the layer's adapter also writes
 * its hover and press fields directly.
 */
#pragma once
// The window's own popup dialog and screen layer behind the input seams its mouse and key handling
// talks to.
#include "ui/popup_dialog.hpp"
#include "ui/screen_layer.hpp"
#include "window/overlay_input.hpp"

#include <utility>

namespace vrn::window {

class DialogInput final : public PopupInput
{
public:
    explicit DialogInput(ui::PopupDialog& dialog) : dialog_(dialog) {}

    bool shown() const override { return dialog_.shown(); }
    void typeChar(char16_t unit) override { dialog_.typeChar(unit); }
    void key(uint32_t virtualKey) override { dialog_.key(int(virtualKey)); }
    void hover(int x, int y) override { dialog_.hover(x, y); }
    void click(int x, int y) override { dialog_.click(x, y); }
    bool wheel(int x, int y, int delta) override { return dialog_.wheel(x, y, delta); }

private:
    ui::PopupDialog& dialog_;
};

class LayerInput final : public ScreenInput
{
public:
    explicit LayerInput(ui::ScreenLayer& layer) : layer_(layer) {}

    bool empty() const override { return layer_.items().empty(); }
    bool covers(int x, int y) const override { return layer_.covers(x, y); }
    int itemAt(int x, int y) const override { return layer_.itemAt(x, y); }
    bool enabled(int index) const override
    {
        // An index of -1, or one left over from a longer list, answers false instead of reading
        // outside the items.
        return index >= 0 && size_t(index) < layer_.items().size() && layer_.items()[size_t(index)].enabled;
    }
    void mouseAt(int x, int y) override
    {
        layer_.mouseX = x;
        layer_.mouseY = y;
        layer_.hovered = x < 0 ? -1 : layer_.itemAt(x, y); // -1: the mouse left the window
    }
    void press(int index, bool right) override
    {
        layer_.pressed = index;
        layer_.pressedLeft = !right;
        // The item is stored beside its index. For an index outside the list, pressedItem keeps
        // its earlier value.
        if (index >= 0 && size_t(index) < layer_.items().size())
            layer_.pressedItem = layer_.items()[size_t(index)];
    }
    // Taking the press resets it to -1, so it is handled once. The button's side is left alone and
    // can still be asked for afterwards.
    int takePressed() override { return std::exchange(layer_.pressed, -1); }
    bool pressedRight() const override { return !layer_.pressedLeft; }
    bool minimapAt(int x, int y) const override { return layer_.minimapAt(x, y); }

private:
    ui::ScreenLayer& layer_;
};

} // namespace vrn::window
