#pragma once
// The popups as this machine shows and answers them: its own questions and warnings, and the city names
// people type. What the rules ask people is queued through players/questions.hpp.
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/players/questions.hpp"

namespace gk {

// The order type that razes a city.
inline constexpr int orderRaze = 100;
// What a confirmation popup (popupConfirm) asks, in its first data value.
enum ConfirmKind : int
{
    confirmLeave = 0,     // leave the game for the main menu
    confirmLoad = 1,      // open the list of saves to load one in place of the game in play
    confirmQuickLoad = 2, // load the quick save in place of the game in play
};
// Asks the local player to confirm, ahead of everything else; the answer does it.
void askToConfirm(ConfirmKind kind);
// A move of the local player's selection into land closed to it asks first whether to declare war; true
// when it asked (the move waits for the answer).
bool warnBeforeEntering(int x, int y);

// A city's name as the naming message carries it (one character a value, zeros after), or empty when the
// values hold no name a city may bear: printable characters of the basic plane, not all blanks, no more
// than maxCityNameLength of them and nothing after the first zero.
std::wstring cityNameOf(const std::vector<std::int32_t>& values, std::size_t first);
// Whether a city of the world bears the name.
bool cityNameTaken(const std::wstring& name);

} // namespace gk
