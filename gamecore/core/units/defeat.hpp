#pragma once
// Players beaten out of the game.
#include "gamecore/core/game/state.hpp"

namespace gk {

// A player with no city and no one to found one is out of the game: its last units go and its land is
// nobody's.
void dieIfBeaten(Player& player);

} // namespace gk
