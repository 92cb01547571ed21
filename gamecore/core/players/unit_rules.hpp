#pragma once
// The units' rules that the players' rules set off. The units' rules build on the players' (a move asks
// who is at war, whose land is open and what a team sees), so they are not called from here by name: the
// units' layer installs them when the library loads (units/rules_for_players.cpp).
#include "gamecore/core/game/state.hpp"

namespace gk {

struct UnitRules
{
    // Moves every unit standing on land it may no longer enter to the nearest plot it may stand on: after
    // a peace, or when a deal that opened borders ends.
    void (*evictTrespassers)() = nullptr;
    // Sends the unit home for good, as when its owner's treasury is empty.
    void (*disband)(Unit& unit) = nullptr;
    // After a load: every city stands on land, one to a plot, and every unit where it can stand or aboard
    // a ship; throws DamagedData naming the first that does not.
    void (*checkPlacements)() = nullptr;
};

UnitRules& unitRules();

} // namespace gk
