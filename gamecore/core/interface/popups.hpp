#pragma once
// The game's popups: what the core asks people, and the notices it gives them.
#include "gamecore/core/game/state.hpp"

namespace gk {

// The game's popups (button-popup types) and the order type that razes a city.
enum PopupType : int
{
    popupText = 0,
    popupMainMenu = 1,
    popupConfirm = 2,
    popupWarWarning = 3,
    popupChooseProduction = 5,
    popupChooseResearch = 6,
    popupCityCaptured = 7,
    popupDealCanceled = 12,
    popupPython = 13,
    popupDiplomacy = 18,
    popupCityFounded = 30, // a person's new city: its name, its first build and what follows
};
inline constexpr int orderRaze = 100;
// Queues a popup for a person: at the front of the engine's queue when `immediate` and the person is the
// local player, otherwise in the player's own list.
void queuePopup(Player& player, GkPopupInfo* info, bool immediate = false);
// What a confirmation popup (popupConfirm) asks, in its first data value.
enum ConfirmKind : int
{
    confirmLeave = 0,     // leave the game for the main menu
    confirmLoad = 1,      // open the list of saves to load one in place of the game in play
    confirmQuickLoad = 2, // load the quick save in place of the game in play
};
// Asks the local player to confirm, ahead of everything else; the answer does it.
void askToConfirm(ConfirmKind kind);
// A human conqueror decides whether to keep or raze the city.
void askKeepOrRaze(Player& player, City& city);
// A move of the local player's selection into land closed to it asks first whether to declare war; true
// when it asked (the move waits for the answer).
bool warnBeforeEntering(int x, int y);
// Asks a human player what an idle city should build (a popup).
void askProduction(Player& player, City& city);
// Asks a human player who founded the city for its name, its first build and the buildings to queue after
// it (a popup with an edit field, radio buttons and check boxes).
void askAboutNewCity(Player& player, City& city);

// A city's name as the naming message carries it (one character a value, zeros after), or empty when the
// values hold no name a city may bear: printable characters of the basic plane, not all blanks, no more
// than maxCityNameLength of them and nothing after the first zero.
std::wstring cityNameOf(const std::vector<std::int32_t>& values, std::size_t first);
// Whether a city of the world bears the name.
bool cityNameTaken(const std::wstring& name);

} // namespace gk
