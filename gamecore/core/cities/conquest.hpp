#pragma once
// Cities that change hands: captured by an enemy unit, or razed, leaving ruins on the map.
#include "gamecore/core/game/state.hpp"

namespace gk {

// The unit takes the city for the conqueror: a city of one is razed. Barbarians do not take a people's last
// city: they sack it and leave.
void captureCity(City& city, Player& conqueror, Unit& taker);
// Razes a city of the player's: its people leave and ruins stay.
void razeCity(Player& player, City& city);

} // namespace gk
