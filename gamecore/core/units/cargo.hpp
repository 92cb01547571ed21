#pragma once
// Ships that carry land units over the sea: boarding, the cargo going where its ship goes, stepping ashore
// and the cargo lost with its ship.
#include "gamecore/core/game/state.hpp"

#include <vector>

namespace gk {

// Whether the unit is a ship that carries land units.
bool isCarrier(const Unit& unit);
// The ship that carries the unit, or null when it stands on its own feet.
Unit* shipOf(const Unit& unit);
// The units a ship carries, in id order.
std::vector<Unit*> cargoOf(const Unit& ship);
// Free places aboard the ship.
int roomOn(const Unit& ship);
// A ship of the unit's owner on the plot with room for the land unit, or null.
Unit* shipWithRoom(const Unit& passenger, const Plot& plot);
// The land unit goes aboard the ship, which stands on its plot or the next one: its move ends there.
// False when it may not (not a land unit, no room, too far, no moves left).
bool board(Unit& passenger, Unit& ship);
// After a unit moved to a plot: a passenger that left its ship's plot is ashore again (a landing when it
// came from the sea), and a ship takes its cargo along.
void afterRelocation(Unit& unit, int fromX, int fromY, bool fromWater);
// Every unit the ship carries goes down with it.
void sinkCargo(const Unit& ship);

} // namespace gk
