#pragma once
// What the engine's entities show of the rules: battles, timed actions of one unit, entity events and
// moves. One battle is kept at a time: the engine copies what it needs when it is handed over.
#include "gamecore/core/game/state.hpp"

namespace gk {

// How long the engine shows each timed action, in its slices (0.15 s each).
inline constexpr float disbandSlices = 6.0f;
inline constexpr float buildSlices = 10.0f;
inline constexpr float captureSlices = 12.0f;
inline constexpr float razeSlices = 20.0f;

// A battle to the engine: the attacker's rounds won, then the defender's; who won is read from the damage.
void showBattle(const Unit& attacker, const Unit& defender, int attackerHits, int defenderHits);
// A timed action of the unit (by its mission's type name) at the plot, or where the unit stands, shown by
// the engine for the slices.
void showTimedAction(const Unit& unit, const char* mission, const Plot* plot, float slices);
// An entity event of the unit's (by its type name) to the engine's entity.
void showEntityEvent(Unit& unit, const char* type);
void showMove(Unit& unit);

} // namespace gk
