#pragma once
// What a player holds and what that lets it train: the resources on its land in reach of its cities, and
// the unit types its team's techs and its resources allow.
#include "gamecore/core/game/state.hpp"

#include <vector>

namespace gk {

// One flag per resource type: whether the player holds one on its land within a city's reach, and its
// team knows how to see it.
std::vector<bool> heldBonuses(const Player& player);
bool holdsBonus(const Player& player, int bonus);

bool canTrain(const Player& player, int unitType);

} // namespace gk
