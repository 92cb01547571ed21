#pragma once
// The AI at sea: work boats, ships to explore, carry settlers and armies to other land, and fight; the ports
// where passengers wait; what a coastal city builds for the sea.
#include "gamecore/core/game/state.hpp"

namespace gk {

// Worked out once at the start of each AI turn: how large each water area is, so that ports open on the
// sea rather than a lake.
void prepareSeaTurn();
// A site for a new city on other land near the city, when the player has or can build ships to carry a
// settler there; -1 x when none.
std::pair<int, int> overseasSite(const Player& p, const City& city);
// A land unit whose target lies on other land: it goes to a port on its own land and waits there for a
// ship. True while it waits or walks to the port (the caller does nothing more with it this turn).
bool awaitPassage(Player& p, Unit& unit);
// A settler with no site on its own land takes one on other land, to wait for a ship: true when it does.
bool planSettlerPassage(Player& p, Unit& unit);
// A soldier at war with nobody in reach on its land sets out for the nearest enemy city over the sea:
// true when it does.
bool planArmyPassage(Player& p, Unit& unit);
// Whether a city of the team stands on other land the player can reach by ship.
bool reachableBySea(const Player& p, int otherTeam);
// An explorer ship with nothing left to see near it sails for the nearest water beside the unknown that
// its sea reaches: true while there is such water.
bool exploreSea(Player& p, Unit& ship);
// Plays a ship that is not an explorer: transports and warships. False for any other unit.
bool playShip(Player& p, Unit& unit);
// A work boat for a city with fish in its waters to improve and no boat out or on order for them; -1 for
// none.
int workBoatBuild(const Player& p, const City& city);
// An explorer ship for a port of a player that has met nobody and has none out or on order; -1 for none.
int searchShipBuild(const Player& p, const City& city);
// The ship a coastal city should build now, -1 for none.
int seaBuild(const Player& p, const City& city);

} // namespace gk
