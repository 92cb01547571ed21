#pragma once
// The rules of play: turns, movement, combat, cities, research, war and peace, and the AI that plays every
// player. Everything here draws only from the game's synchronised generator and visits players, units and
// cities in id order, so the same game on every peer takes the same course.
#include "gamecore/core/state.hpp"

#include <string>
#include <utility>
#include <vector>

namespace gk {

// Path-finder states in the engine's order: path, interface path, step, route, border, area, plot group.
GkAStarState* finderState(int index);

int plotDistance(int x1, int y1, int x2, int y2);
bool atWarTeams(int firstTeam, int secondTeam);
// The cost in sixtieths of a move from one plot to its neighbour.
int moveCost(const Plot& from, const Plot& to);
// Whether the unit may stand on the plot (terrain and domain only).
bool canStandOn(const Unit& unit, const Plot& plot);
// The plots of a path from the unit to (x, y), first step first; empty when there is none.
std::vector<std::pair<int, int>> findPath(const Unit& unit, int x, int y, bool attack);
// Sets up the engine's path-finder states for this map (the go-to preview's among them).
void preparePathFinders();

// One step to a neighbouring plot: a move, or an attack when enemies stand there. False when it cannot.
bool stepUnit(Unit& unit, int x, int y);
// Moves along a path to (x, y) while moves last; true once there.
bool moveUnitToward(Unit& unit, int x, int y, bool attack);
bool canFound(const Unit& unit);
City* foundCity(Unit& unit);
bool canBuildAt(const Unit& unit, int build, const Plot& plot);
// Starts or continues a build; true when the unit took the order.
bool startBuild(Unit& unit, int build);
void killUnit(Unit& unit);
// An entity event of the unit's (by its type name) to the engine's entity.
void showEntityEvent(Unit& unit, const char* type);
// A timed action of the unit (by its mission's type name) at the plot, or where the unit stands, shown by
// the engine for the slices (0.15 s each).
void showTimedAction(const Unit& unit, const char* mission, const Plot* plot, float slices);
inline constexpr float disbandSlices = 6.0f;
void declareWar(int team, int otherTeam, bool war);
void meet(int team, int otherTeam);

int cityYield(const City& city, int kind);
bool canTrain(const Player& player, int unitType);
bool canConstruct(const City& city, int building);
bool canResearch(const Team& team, int tech);

// The space race: projects, the launch and the arrival.
bool canCreate(const City& city, int project);
void completeProject(City& city, Player& owner, int project);
// Why the team's spaceship may not leave for the victory now; empty when it may.
std::string whyNoLaunch(const Team& ship, int victory);
void launchSpaceship(Player& who, int victory);
// The turn the team's spaceship arrives, -1 when none flies.
int spaceshipArrival(const Team& ship);
int techCost(const Player& player, int tech);
void setResearch(Player& player, int tech);

// A player's turn ends: the next one (sequential turns) or the next game turn follows.
void endPlayerTurn(Player& player);
void playAITurn(Player& player);
void updateGame();
int turnLimit();
// Who plays the player's turn: the AI for computer players and for the active human in autoplay.
bool playedByAI(const Player& player);

// A game message to the engine, which runs it before the next update on every peer.
void sendMessage(int type, int player, std::vector<std::int32_t> values);
// Has the engine select the next unit that needs orders shortly (its selection countdown).
void askForNextUnit();
// The local player's action for the selection, or for its head unit alone.
void handleAction(int action, bool headOnly);
// The orders a human player gave that last over turns: moves to a far plot, exploring.
void continueOrders(Player& player);

// The deals that run over turns: kept in the game's part of a save, paid out each turn.
void resetDeals();
void writeDeals(Writer& out);
void readDeals(Reader& in);
void commitDeals();
void doDeals();
bool atPeaceByTreaty(int team, int otherTeam);

// Asks a human player what an idle city should build (a popup).
void askProduction(Player& player, City& city);

// A message into the player's log and onto the engine's screen when the player is the local one.
void tell(int player, const std::wstring& text, int x = -1, int y = -1);

} // namespace gk
