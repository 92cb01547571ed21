#pragma once
// What the game was set up with: the game options chosen and the victories in play.
#include "gamecore/core/game/state.hpp"

namespace gk {

// Whether the option of that type (GAMEOPTION_...) was chosen; false for a type the data lacks.
bool gameOption(const char* type);
// Whether the victory (an index, or a VICTORY_... type) is in play.
bool victoryInPlay(int victory);
bool victoryInPlay(const char* type);

} // namespace gk
