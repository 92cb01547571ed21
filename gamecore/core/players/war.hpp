#pragma once
// War and peace between teams, who stands on whose land, and players beaten out of the game.
#include "gamecore/core/game/state.hpp"

namespace gk {

bool atWarTeams(int firstTeam, int secondTeam);
// Whether units of a team at war with the team stand on the plot.
bool hostileUnitsOn(const Plot& plot, int team);
// Whether units of another team stand on the plot.
bool foreignUnitsOn(const Plot& plot, int team);
void declareWar(int team, int otherTeam, bool war);
// Moves every unit standing on land it may not enter to the nearest plot it may stand on.
void evictTrespassers();
// A player with no city and no one to found one is out of the game.
void dieIfBeaten(Player& player);

} // namespace gk
