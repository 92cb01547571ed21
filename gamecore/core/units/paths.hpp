#pragma once
// Path finding: every search runs in the engine's path finder, on the states the engine handed over, with
// the rules' callbacks for who may enter a plot and what a step costs.
#include "gamecore/core/game/state.hpp"

#include <utility>
#include <vector>

namespace gk {

// Path-finder states in the engine's order: path, interface path, step, route, border, area, plot group.
GkAStarState* finderState(int index);
// The plots of a path from the unit to (x, y), first step first; empty when there is none.
std::vector<std::pair<int, int>> findPath(const Unit& unit, int x, int y, bool attack);
// Whether the unit's kept path still leads from where it stands to (x, y), found for the same kind of
// move, with every plot on it open to the unit as a new search would find it; foreign units count only
// on the plots it could reach in the next two turns.
bool keptPathHolds(const Unit& unit, int x, int y, bool attack);
// While on, a search asked again for the same way answers the last path (one AI player's turn).
void rememberPaths(bool on);
// Sets up the engine's path-finder states for this map (the go-to preview's among them).
void preparePathFinders();

} // namespace gk
