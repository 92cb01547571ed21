#pragma once
// Where the units and cities of a loaded game stand, checked against the rules.
#include "gamecore/core/game/state.hpp"

namespace gk {

// After a load: every city stands on land, one to a plot, and every unit where it can stand or aboard a
// ship; throws DamagedData naming the first that does not.
void checkPlacements();

} // namespace gk
