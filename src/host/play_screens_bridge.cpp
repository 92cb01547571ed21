/*
 * Passes every question of the play loop's seam straight to the Python screens object and returns
 * its answer unchanged. The class holds nothing but a reference, so that object must outlive it.
 * The bodies stand here because the class header only forward-declares the screens type, which is
 * complete in this source.
 */
#include "host/play_screens_bridge.hpp"

#include "ui/python_screens.hpp"
#include "window/map_window.hpp"

namespace vrn::host {

bool PythonPlayScreens::startMainInterface(int width, int height)
{
    return bridge_.startMainInterface(width, height);
}

bool PythonPlayScreens::active() const
{
    return bridge_.active();
}

bool PythonPlayScreens::diploKey(uint32_t virtualKey)
{
    // The seam carries the key unsigned, the bridge is given an int.
    return bridge_.diploKey(int(virtualKey));
}

bool PythonPlayScreens::escape()
{
    return bridge_.escape();
}

bool PythonPlayScreens::sendKeyboardEvent(int32_t gameKey, bool shift, bool ctrl, bool alt, int x, int y,
                                          int plotX, int plotY)
{
    // This one is a free function that takes the bridge as an argument, not a method of it.
    return ui::sendKeyboardEvent(bridge_, gameKey, shift, ctrl, alt, x, y, plotX, plotY);
}

void PythonPlayScreens::pumpInput(window::MapWindow& window)
{
    bridge_.pumpInput(window);
}

void PythonPlayScreens::update(window::MapWindow& window, int width, int height)
{
    bridge_.update(window, width, height);
}

bool PythonPlayScreens::wheel(int x, int y, int delta)
{
    return bridge_.wheel(x, y, delta);
}

bool PythonPlayScreens::clickWidget(const std::string& name, int part, bool shift, bool ctrl, bool alt)
{
    return bridge_.clickWidget(name, part, shift, ctrl, alt);
}

bool PythonPlayScreens::hoverWidget(window::MapWindow& window, const std::string& name, int part)
{
    return bridge_.hoverWidget(window, name, part);
}

} // namespace vrn::host
