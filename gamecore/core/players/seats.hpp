#pragma once
// Who plays a player's seat: a person at one of the peers, or the computer.
#include "gamecore/core/game/state.hpp"

namespace gk {

// Who plays the player's turn: the AI for computer players and for the active human in autoplay.
bool playedByAI(const Player& player);

} // namespace gk
