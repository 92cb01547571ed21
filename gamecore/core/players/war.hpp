#pragma once
// War and peace between teams, and who stands on whose land.
#include "gamecore/core/game/state.hpp"

#include <string>

namespace gk {

bool atWarTeams(int firstTeam, int secondTeam);
// Whether units of a team at war with the team stand on the plot.
bool hostileUnitsOn(const Plot& plot, int team);
// Whether units of another team stand on the plot.
bool foreignUnitsOn(const Plot& plot, int team);
// Why the team may not go to war with the other now, or empty when it may: the other is a team in the game
// that it has met, not at war with it already, and no peace treaty between them is running.
std::string whyNoWar(int team, int otherTeam);
// War or peace between the teams as the rules decided it (a declaration checked by whyNoWar, a peace deal
// both sides accepted).
void declareWar(int team, int otherTeam, bool war);
// How strong a team stands in a war: its land soldiers' strength times their health in hundredths, and so
// much for each of its cities.
int teamPower(int team);

} // namespace gk
