#pragma once
// Workers and work boats: where they may build an improvement or a route, and their builds over turns.
#include "gamecore/core/game/state.hpp"

namespace gk {

bool canBuildAt(const Unit& unit, int build, const Plot& plot);
// The same for a unit of the type the player would have there.
bool canTypeBuildAt(int owner, int unitType, int build, const Plot& plot);
// Starts or continues a build; true when the unit took the order.
bool startBuild(Unit& unit, int build);
// A turn of building for the player's workers.
void doWorkers(Player& player);

} // namespace gk
