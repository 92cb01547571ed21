// What the rules ask people.
#include "gamecore/core/players/questions.hpp"

#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/seats.hpp"

namespace gk {

// Puts the rules' questions to people as popups. The three ask functions return early for a dead
// player or a seat the computer plays; otherwise they build a popup carrying the city's id and
// hand it to queuePopup. That goes through the interface for the active player and into the
// player's own list for others.
void queuePopup(Player& who, GkPopupInfo* info, bool immediate)
{
    GkDLLInterfaceIFaceBase* iface = interfaceIFace();
    if (iface != nullptr && who.id == game().activePlayer) {
        iface->addPopup(info, static_cast<PlayerTypes>(who.id), immediate, false);
        return;
    }
    // `immediate` has no effect on this path.
    who.addPopup(info, false);
}

void askProduction(Player& who, City& city)
{
    if (!who.alive || playedByAI(who))
        return;
    queuePopup(who, new GkPopupInfo(popupChooseProduction, city.id, -1, -1, 0, false, false));
}

void askAboutNewCity(Player& who, City& city)
{
    if (!who.alive || playedByAI(who))
        return;
    queuePopup(who, new GkPopupInfo(popupCityFounded, city.id, -1, -1, 0, false, false));
}

void askKeepOrRaze(Player& who, City& city)
{
    if (!who.alive || playedByAI(who))
        return;
    queuePopup(who, new GkPopupInfo(popupCityCaptured, city.id, -1, -1, 0, false, false), true);
}

} // namespace gk
