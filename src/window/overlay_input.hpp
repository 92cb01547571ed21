#pragma once
// What the window's mouse and keys ask of the two layers drawn over the map: the popup dialog and the
// game screens' display list. Their owners plug them in; without them the window acts as if no popup is
// shown and the display list is empty.
#include <cstdint>

namespace vrn::window {

class PopupInput
{
public:
    virtual bool shown() const = 0;
    virtual void typeChar(char16_t unit) = 0;
    // Esc, Enter and the editing keys act inside the dialog.
    virtual void key(uint32_t virtualKey) = 0;
    // Told also while hidden, so the hovered item is right when it shows.
    virtual void hover(int x, int y) = 0;
    virtual void click(int x, int y) = 0;
    // A wheel turn (notches x 120) at the point: the dialog's list scrolls when the point lies in its box;
    // false when the dialog did not take it.
    virtual bool wheel(int x, int y, int delta) = 0;

protected:
    ~PopupInput() = default;
};

class ScreenInput
{
public:
    virtual bool empty() const = 0;
    // The screens hide the map at the point.
    virtual bool covers(int x, int y) const = 0;
    // The item that would take a click at the point, or -1.
    virtual int itemAt(int x, int y) const = 0;
    virtual bool enabled(int index) const = 0;
    // The mouse moved: the layer's last mouse position and its hovered item.
    virtual void mouseAt(int x, int y) = 0;
    // A press on an item (-1 for none); the release takes the pressed index back.
    virtual void press(int index, bool right) = 0;
    virtual int takePressed() = 0;
    virtual bool pressedRight() const = 0;
    // A minimap of the screens is what a click at the point reaches.
    virtual bool minimapAt(int, int) const { return false; }

protected:
    ~ScreenInput() = default;
};

} // namespace vrn::window
