#pragma once
// The AI keeps its units up to date: obsolete units are upgraded while gold allows, those it cannot upgrade
// are disbanded (a city's guard once a modern guard stands beside it or no enemy is near), and the weakest
// of the rest go once the army is larger than its cities need.
#include "gamecore/core/game/state.hpp"

namespace gk {

// `guardsPerCity`: the guards a city keeps; its obsolete guards go once a modern one stands beside them, or
// at once where no enemy is near.
void keepArmyModern(Player& player, int guardsPerCity);

} // namespace gk
