#pragma once
// What interactive play asks of the game's Python screens, in one small seam: the screens bridge answers
// it once it routes input; without it (this default) every question answers "not taken" and play goes on
// with the host's own interface. Called on the main thread between game-core jobs only.
#include <cstdint>
#include <string>

namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::host {

class PlayScreens
{
public:
    virtual ~PlayScreens() = default;

    // Starts the game's main interface at the window's size; false when it did not start.
    virtual bool startMainInterface(int /*width*/, int /*height*/) { return false; }
    // The game's screens run (started and not switched off after errors).
    virtual bool active() const { return false; }
    // The diplomacy screen's keys; true when it took the key.
    virtual bool diploKey(uint32_t /*virtualKey*/) { return false; }
    // Esc for a pull-down, the diplomacy screen or a Python screen; true when one closed.
    virtual bool escape() { return false; }
    // The key for the game's event handler; true when the scripts took it.
    virtual bool sendKeyboardEvent(int32_t /*gameKey*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/,
                                   int /*x*/, int /*y*/, int /*plotX*/, int /*plotY*/)
    {
        return false;
    }
    // Once a game step: the window's interface clicks and mouse to the screens, then their update.
    virtual void pumpInput(window::MapWindow& /*window*/) {}
    virtual void update(window::MapWindow& /*window*/, int /*width*/, int /*height*/) {}
    // The wheel over the screens; true when they used it.
    virtual bool wheel(int /*x*/, int /*y*/, int /*delta*/) { return false; }
    // Scripted widget input; false when no such widget exists.
    virtual bool clickWidget(const std::string& /*name*/, int /*part*/, bool /*shift*/, bool /*ctrl*/,
                             bool /*alt*/)
    {
        return false;
    }
    virtual bool hoverWidget(window::MapWindow& /*window*/, const std::string& /*name*/, int /*part*/)
    {
        return false;
    }
};

} // namespace vrn::host
