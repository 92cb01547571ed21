#pragma once
// The space race: projects, the launch and the arrival.
#include "gamecore/core/game/state.hpp"

#include <string>

namespace gk {

bool canCreate(const City& city, int project);
void completeProject(City& city, Player& owner, int project);
// Why the team's spaceship may not leave for the victory now; empty when it may.
std::string whyNoLaunch(const Team& ship, int victory);
void launchSpaceship(Player& who, int victory);
// The turn the team's spaceship arrives, -1 when none flies.
int spaceshipArrival(const Team& ship);

} // namespace gk
