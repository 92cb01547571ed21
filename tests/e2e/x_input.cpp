/*
 * Finds a program's window on an X display and drives it with keys, clicks and a close request.
 * findWindow has to succeed first: it stores the window that the other calls use, and key, press
 * and click do not check for it. Requests wait in Xlib's buffer until flush or XSync sends them.
 */
#include "x_input.hpp"

// The XTest extension makes input inside the X server, as a keyboard and a mouse would: the events reach
// the program as a person's do.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vrn::test {

// XOpenDisplay returns null on failure; findWindow then reports false.
XInput::XInput(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{}

XInput::~XInput()
{
    if (display_)
        XCloseDisplay(display_);
}

// Takes the first visible child of the root window that has a name. It can be repeated until the
// program has opened its window, and a window once found is kept.
bool XInput::findWindow()
{
    if (!display_)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return false;
    for (unsigned int i = 0; i < count && window_ == 0; ++i) {
        XWindowAttributes attributes{};
        char* name = nullptr;
        if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
            XFetchName(display_, children[i], &name) && name && *name)
            window_ = children[i];
        // XFetchName's string belongs to the caller, even when the window was not chosen.
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return window_ != 0;
}

void XInput::key(const std::string& name, const std::vector<std::string>& held)
{
    // Without a window manager nobody hands the window the keyboard focus: the test does, as a click into
    // it would.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    const auto codeOf = [&](const std::string& symbol) {
        return XKeysymToKeycode(display_, XStringToKeysym(symbol.c_str()));
    };
    for (const std::string& modifier : held)
        XTestFakeKeyEvent(display_, codeOf(modifier), True, CurrentTime);
    const unsigned int code = codeOf(name);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    // Released in reverse order, as fingers would: Control, Shift down, then Shift, Control up.
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        XTestFakeKeyEvent(display_, codeOf(*modifier), False, CurrentTime);
    flush();
}

// Half a keystroke: the key stays down until a second call with false.
void XInput::press(const std::string& name, bool down)
{
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(name.c_str())),
                      down ? True : False, CurrentTime);
    // Waits until the server has handled the event, which flush does not.
    XSync(display_, False);
}

void XInput::click(int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Fake motion takes screen positions: with the window at (100, 50), a click at (10, 20) goes
    // to (110, 70).
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    // The hand comes to rest before it presses: the press then reaches the window after the move.
    XTestFakeButtonEvent(display_, Button1, True, 100);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    flush();
}

std::string XInput::title()
{
    char* name = nullptr;
    std::string title;
    if (display_ && window_ != 0 && XFetchName(display_, window_, &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

// Asks the program to close, as a window manager's close button does; the window is not destroyed
// from here.
void XInput::close()
{
    if (!display_ || window_ == 0)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    flush();
}

void XInput::flush()
{
    if (display_)
        XFlush(display_);
}

} // namespace vrn::test
