#pragma once
// A first meeting of the person (player 0) with the computer's leader (player 1) on a new duel map, as the
// diplomacy suites bring one about: the person's capital, a turn in which the leader founds its own (one
// endTurn), a warrior of ours put beside the leader's land and the turn at whose end the two meet. Each step
// throws std::runtime_error when the game does not go that way (after coreSession, startNewGame and
// beginPlay).
#include "gamecore/sdk/GkGameCore.h"

#include <optional>
#include <utility>

namespace vrn::test {

// Ends the person's turn and plays until the next one starts.
void endTurn();

// A unit of that type for the player on the plot, as a script places one; null when none stands there.
GkUnit* placeUnit(int player, const char* type, int x, int y);

// The person's settler founds the person's first city where it stands.
void foundCapital();

// A plot of the owner's beside land nobody owns, (inside, outside): both open land without a city or a
// unit; nothing when the owner has no such border.
std::optional<std::pair<GkPlot*, GkPlot*>> borderCrossing(int owner);

// Once the leader has its city: a warrior of ours beside its land, and the turn at whose end the two meet.
void walkUpToTheirLand();

} // namespace vrn::test
