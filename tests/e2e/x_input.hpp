#pragma once
// Input made inside an X server (the test's own Xvfb), as a person's keys and mouse make it, for the one
// shown top-level window of the display.
#include <string>
#include <vector>

struct _XDisplay;

namespace vrn::test {

class XInput
{
public:
    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool connected() const { return display_ != nullptr; }
    // Looks for a shown top-level window with a title; true once one is found, which later calls go to.
    bool findWindow();
    // A press and release of the key with the X key symbol `name` ("z", "Return"), the window focused;
    // the modifiers ("Control_L", "Shift_L") are held around it, as a person's fingers hold them.
    void key(const std::string& name, const std::vector<std::string>& held = {});
    // The key pressed (down) or let go, the window focused; the X server has taken it when this returns.
    void press(const std::string& name, bool down);
    // The pointer moved to (x, y) in the window, then the left button pressed and released there.
    void click(int x, int y);
    // The found window's title as it is now; empty before one is found.
    std::string title();
    // Asks the window to close, as a window manager's close button does.
    void close();

private:
    void flush();

    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace vrn::test
