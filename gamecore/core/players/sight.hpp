#pragma once
// What teams see and have seen of the map, and whom they meet.
#include "gamecore/core/game/state.hpp"

namespace gk {

void revealAround(int team, int x, int y, int radius);
// Teams meet when their units or cities stand next to each other.
void meetAround(int team, int x, int y);
void meet(int team, int otherTeam);
// Counts anew who sees each plot; teams meet whoever they see, and neighbours whose borders touch.
void updateSight();

} // namespace gk
