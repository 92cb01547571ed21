#pragma once
// Units on land their team may no longer enter.
#include "gamecore/core/game/state.hpp"

namespace gk {

// Moves every unit standing on land it may not enter to the nearest plot it may stand on.
void evictTrespassers();

} // namespace gk
