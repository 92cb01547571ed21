#pragma once
// The AI that plays every player's turn, and the lasting orders of human players it carries on.
#include "gamecore/core/game/state.hpp"

namespace gk {

void playAITurn(Player& player);
// The orders a human player gave that last over turns: moves to a far plot, exploring.
void continueOrders(Player& player);
// How good a site for a new city the plot is for the player, -1 where no city may stand.
int siteScoreOf(const Player& player, const Plot& plot);

} // namespace gk
