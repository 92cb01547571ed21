/*
 * Answers what the player holds now from SDL's state, through one pointer that the free functions
 * follow. It starts at an SDL-backed object, and a ScopedInputState redirects it until its own
 * end.
 */
#include "window/input_state.hpp"

#include "window/key_translation.hpp"

#include <SDL2/SDL.h>

namespace vrn::window {

namespace {

constexpr uint32_t keyShift = 16, keyCtrl = 17, keyAlt = 18;

class SdlInputState final : public InputState
{
public:
    Modifiers modifiers() const override
    {
        const SDL_Keymod mod = SDL_GetModState();
        return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
    }

    bool keyDown(uint32_t virtualKey) const override
    {
        // The code becomes an SDL key, then a scancode, since SDL's state array is indexed by
        // scancode. Where two keys share a code only the table's first is tested: 13 asks for
        // Return, not the keypad's Enter.
        const SDL_Keycode key = keycodeOf(virtualKey);
        if (key == SDLK_UNKNOWN)
            return false;
        const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        return scancode != SDL_SCANCODE_UNKNOWN && int(scancode) < count && keys[scancode] != 0;
    }

    bool mouseButtonDown(bool left) const override
    {
        return (SDL_GetMouseState(nullptr, nullptr) & (left ? SDL_BUTTON_LMASK : SDL_BUTTON_RMASK)) != 0;
    }

    bool hasKeyboardFocus(SDL_Window* window) const override
    {
        return window != nullptr && SDL_GetKeyboardFocus() == window;
    }

    bool hasMouseFocus(SDL_Window* window) const override
    {
        return window != nullptr && SDL_GetMouseFocus() == window;
    }

    void mousePosition(int& x, int& y) const override { SDL_GetMouseState(&x, &y); }
};

SdlInputState sdlState;
InputState* current = &sdlState;

} // namespace

InputState& inputState()
{
    return *current;
}

// Only the address is kept, so the replacement must outlive this object. Nested replacements must
// end in reverse order, as each puts back the pointer it found.
ScopedInputState::ScopedInputState(InputState& replacement) : previous_(current)
{
    current = &replacement;
}

ScopedInputState::~ScopedInputState()
{
    current = previous_;
}

bool isKeyDown(uint32_t virtualKey)
{
    const Modifiers held = current->modifiers();
    // The modifier flags cover both the left and the right key; the key table would lead to the
    // left one alone.
    switch (virtualKey) {
    case keyShift:
        return held.shift;
    case keyCtrl:
        return held.ctrl;
    case keyAlt:
        return held.alt;
    default:
        return current->keyDown(virtualKey);
    }
}

bool isMouseButtonDown(bool left)
{
    return current->mouseButtonDown(left);
}

} // namespace vrn::window
