#pragma once
// Input state set by a test: modifiers, held keys and buttons, focus and the mouse, without a display.
#include "window/input_state.hpp"

#include <set>

namespace vrn::test {

class FakeInput final : public window::InputState
{
public:
    window::Modifiers modifiers() const override { return held; }
    bool keyDown(uint32_t virtualKey) const override { return keys.count(virtualKey) != 0; }
    bool mouseButtonDown(bool left) const override { return left ? leftButton : rightButton; }
    bool hasKeyboardFocus(SDL_Window*) const override { return focus; }
    bool hasMouseFocus(SDL_Window*) const override { return focus; }
    void mousePosition(int& x, int& y) const override
    {
        x = mouseX;
        y = mouseY;
    }

    window::Modifiers held;
    std::set<uint32_t> keys;
    bool leftButton = false;
    bool rightButton = false;
    bool focus = true;
    int mouseX = 0;
    int mouseY = 0;
};

} // namespace vrn::test
