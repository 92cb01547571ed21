#pragma once
// SDL's keys as Windows virtual-key codes, the numbers the game core and the game's scripts speak, and
// back.
#include <SDL2/SDL_keycode.h>
#include <cstdint>

namespace vrn::window {

// Letters become 'A' to 'Z', digits stay, F1 to F12 become 112 to 123, the rest goes through the window's
// key table; 0 for a key the table does not know.
uint32_t virtualKeyOf(SDL_Keycode key);

// The first SDL key that gives the code, SDLK_UNKNOWN for none.
SDL_Keycode keycodeOf(uint32_t virtualKey);

} // namespace vrn::window
