#pragma once
// The AI keeps its units up to date: obsolete units are upgraded while gold allows, and the weakest of
// those it cannot upgrade are disbanded once the army is larger than its cities need.
#include "gamecore/core/game/state.hpp"

namespace gk {

void keepArmyModern(Player& player);

} // namespace gk
