#pragma once
// What a city may construct, and (from the player's holdings) what its owner may train.
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/players/holdings.hpp"

namespace gk {

bool canConstruct(const City& city, int building);

} // namespace gk
