#pragma once
// Upgrades: an old unit made into a newer one of its kind for gold, keeping its experience and promotions.
#include "gamecore/core/game/state.hpp"

namespace gk {

// The type the unit would become: its data's choice when the owner can train it, otherwise the strongest
// unit of the same role and domain the owner can train that is stronger than it; -1 when none.
int upgradeTarget(const Unit& unit);
// Whether the unit's owner knows what makes its type obsolete (the data's obsolete tech): such a unit can no
// longer be trained by its owner.
bool obsoleteForOwner(const Unit& unit);
// The gold the upgrade to the type costs: twice the difference of their costs, and never under 20.
int upgradePrice(const Unit& unit, int toType);
// Why the unit cannot be upgraded now, empty when it can: on its owner's land, with moves left and the
// gold at hand.
std::string whyNoUpgrade(const Unit& unit);
// Upgrades the unit, which spends its moves and the gold; false (and nothing changes) when it cannot.
bool upgradeUnit(Unit& unit);

} // namespace gk
