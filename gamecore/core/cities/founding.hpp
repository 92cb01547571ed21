#pragma once
// Founding cities: where a settler may found one, and the new city with its first borders.
#include "gamecore/core/game/state.hpp"

namespace gk {

bool canFound(const Unit& unit);
City* foundCity(Unit& unit);

} // namespace gk
