#pragma once
// Units moving over the map: what a step costs, where a unit may stand, steps and moves along a path, and
// a unit leaving the game.
#include "gamecore/core/game/state.hpp"

namespace gk {

// A full move, in the sixtieths units spend their movement points in.
inline constexpr int fullMoves = 60;

// The cost in sixtieths of a move from one plot to its neighbour.
int moveCost(const Plot& from, const Plot& to);
// Whether the unit may stand on the plot (terrain and domain only).
bool canStandOn(const Unit& unit, const Plot& plot);
// Moves a unit onto a plot without any check: the rules decided already.
void relocate(Unit& unit, Plot& to);
// One step to a neighbouring plot: a move, or an attack when enemies stand there. False when it cannot.
bool stepUnit(Unit& unit, int x, int y);
// Moves along a path to (x, y) while moves last; true once there.
bool moveUnitToward(Unit& unit, int x, int y, bool attack);
void killUnit(Unit& unit);

} // namespace gk
