#pragma once
// What the rules ask people: popups queued for a person who plays a seat, answered later through the
// interface. The computer's seats are never asked.
#include "gamecore/core/game/state.hpp"

namespace gk {

// The game's popups (button-popup types).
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
// Queues a popup for a person: at the front of the engine's queue when `immediate` and the person is the
// local player, otherwise in the player's own list.
void queuePopup(Player& player, GkPopupInfo* info, bool immediate = false);
// A human conqueror decides whether to keep or raze the city.
void askKeepOrRaze(Player& player, City& city);
// Asks a human player what an idle city should build (a popup).
void askProduction(Player& player, City& city);
// Asks a human player who founded the city for its name, its first build and the buildings to queue after
// it (a popup with an edit field, radio buttons and check boxes).
void askAboutNewCity(Player& player, City& city);

} // namespace gk
