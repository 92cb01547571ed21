/*
 * Translates key codes both ways. Letters, digits and F1 to F12 are runs of consecutive codes on
 * both sides and are converted by arithmetic; other keys are looked up in one table, scanned from
 * the top. Both functions must treat the same ranges alike, or a key would not come back as
 * itself.
 */
#include "window/key_translation.hpp"

#include <array>

namespace vrn::window {

namespace {

constexpr uint32_t firstFunctionKey = 112; // VK_F1

struct KeyRow
{
    SDL_Keycode key;
    uint32_t virtualKey;
};

// Searched from the first row: where two keys give one code, the first answers the way back.
constexpr std::array<KeyRow, 43> keyTable{{
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},     {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},        {SDLK_RCTRL, 17},      {SDLK_LALT, 18},
    {SDLK_RALT, 18},         {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},       {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},
    {SDLK_HOME, 36},         {SDLK_LEFT, 37},       {SDLK_UP, 38},
    {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},       {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},       {SDLK_KP_0, 96},       {SDLK_KP_1, 97},
    {SDLK_KP_2, 98},         {SDLK_KP_3, 99},       {SDLK_KP_4, 100},
    {SDLK_KP_5, 101},        {SDLK_KP_6, 102},      {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},      {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},      {SDLK_COMMA, 188},     {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
}};

} // namespace

uint32_t virtualKeyOf(SDL_Keycode key)
{
    // SDL's letter codes are the lower-case characters, so the distance from SDLK_a is added to
    // 'A': SDLK_c is 2 further on and gives 67, 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return uint32_t(key);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return firstFunctionKey + uint32_t(key - SDLK_F1);
    for (const KeyRow& row : keyTable)
        if (row.key == key)
            return row.virtualKey;
    return 0;
}

// Not a full inverse: the keypad's Enter becomes 13, and 13 comes back as Return.
SDL_Keycode keycodeOf(uint32_t virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDL_Keycode(SDLK_a + SDL_Keycode(virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDL_Keycode(virtualKey);
    // The upper bound is exclusive: 123 is F12, while 124 falls through to the table and ends as
    // SDLK_UNKNOWN.
    if (virtualKey >= firstFunctionKey && virtualKey < firstFunctionKey + 12)
        return SDL_Keycode(SDLK_F1 + SDL_Keycode(virtualKey - firstFunctionKey));
    for (const KeyRow& row : keyTable)
        if (row.virtualKey == virtualKey)
            return row.key;
    return SDLK_UNKNOWN;
}

} // namespace vrn::window
