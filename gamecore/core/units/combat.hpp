#pragma once
// Combat: a unit's strength where it stands, the defender a plot puts up, battles in rounds drawn from the
// game's synchronised generator, experience and promotions, and healing between turns.
#include "gamecore/core/game/state.hpp"

#include <string>

namespace gk {

// An attack of the unit on the plot, where enemies stand: false when it cannot attack them. A winner
// alone on the beaten ground moves onto it.
bool attack(Unit& unit, Plot& to);
// Why the aircraft cannot strike the plot (out of its range from where it stands, no enemy there, no moves
// left), or empty when it can.
std::string whyNoAirStrike(const Unit& aircraft, const Plot& target);
// An aircraft's strike on the plot: the strongest enemy there and the aircraft trade a battle's rounds, at
// most airStrikeRounds of them, and the aircraft stays where it is. False (and nothing happens) when it
// cannot strike there.
bool airStrike(Unit& aircraft, Plot& target);
inline constexpr int airStrikeRounds = 3;
// The mission a person gives an aircraft to strike a plot: its data are the plot's coordinates.
inline constexpr const char* airStrikeMission = "MISSION_BOMBARD";
// A turn passes for the player's units: damage heals, fortified units dig in, moves come back.
void healUnits(Player& player);

} // namespace gk
