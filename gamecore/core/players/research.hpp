#pragma once
// Research and gold: what a team may research, what a tech costs, and a player's commerce turned into
// research and gold each turn.
#include "gamecore/core/game/state.hpp"

namespace gk {

bool canResearch(const Team& team, int tech);
int techCost(const Player& player, int tech);
void setResearch(Player& player, int tech);
// Turns until the player's research of the tech is done at the rate of its last turn; -1 when it gains
// none.
int researchTurnsLeft(const Player& player, int tech);
// The gold a turn costs to keep `soldiers` when `cities` cities support some for free: the first lot past
// the free ones costs one gold each, the next lot two each, and so on, a lot being as many as are free.
int armyUpkeep(int soldiers, int cities);
// A turn's commerce of the player to research and the treasury; an empty treasury disbands a soldier.
void doResearchAndGold(Player& player, int commerce);

} // namespace gk
