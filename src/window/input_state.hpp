#pragma once
// Where the window and the play loop learn what the player holds right now: the modifiers, keys held
// down, the mouse buttons, which window has the keyboard and the mouse, and where the mouse is. The SDL
// answer is the default; a test installs its own, so Shift, Ctrl and held keys need no display.
#include <cstdint>

struct SDL_Window;

namespace vrn::window {

struct Modifiers
{
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class InputState
{
public:
    virtual Modifiers modifiers() const = 0;
    // A key other than Shift, Ctrl and Alt, by its Windows virtual-key code.
    virtual bool keyDown(uint32_t virtualKey) const = 0;
    virtual bool mouseButtonDown(bool left) const = 0;
    virtual bool hasKeyboardFocus(SDL_Window* window) const = 0;
    virtual bool hasMouseFocus(SDL_Window* window) const = 0;
    // The mouse in the window's own coordinates (not yet pixels).
    virtual void mousePosition(int& x, int& y) const = 0;

protected:
    ~InputState() = default;
};

// The state every reader asks: SDL's, unless a replacement is installed.
InputState& inputState();

// Installs a replacement for its lifetime (tests); the previous one comes back with its end.
class ScopedInputState
{
public:
    explicit ScopedInputState(InputState& replacement);
    ~ScopedInputState();
    ScopedInputState(const ScopedInputState&) = delete;
    ScopedInputState& operator=(const ScopedInputState&) = delete;

private:
    InputState* previous_;
};

// Whether the key is held now: 16, 17 and 18 from the modifiers, other keys from the keyboard's state.
bool isKeyDown(uint32_t virtualKey);
bool isMouseButtonDown(bool left);

} // namespace vrn::window
