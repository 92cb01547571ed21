#pragma once
// What a player may train and a city may construct.
#include "gamecore/core/game/state.hpp"

namespace gk {

bool canTrain(const Player& player, int unitType);
bool canConstruct(const City& city, int building);

} // namespace gk
