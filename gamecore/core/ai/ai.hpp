#pragma once
// The AI that plays every player's turn, and the lasting orders of human players it carries on.
#include "gamecore/core/game/state.hpp"

namespace gk {

void playAITurn(Player& player);
// The orders a human player gave that last over turns: moves to a far plot, exploring.
void continueOrders(Player& player);

} // namespace gk
