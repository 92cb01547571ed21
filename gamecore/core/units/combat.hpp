#pragma once
// Combat: a unit's strength where it stands, the defender a plot puts up, battles in rounds drawn from the
// game's synchronised generator, experience and promotions, and healing between turns.
#include "gamecore/core/game/state.hpp"

namespace gk {

// A unit is beaten at this much damage.
inline constexpr int maxDamage = 100;

// An attack of the unit on the plot, where enemies stand: false when it cannot attack them. A winner
// alone on the beaten ground moves onto it.
bool attack(Unit& unit, Plot& to);
// A turn passes for the player's units: damage heals, fortified units dig in, moves come back.
void healUnits(Player& player);

} // namespace gk
