#pragma once
// The game's turns: who plays, each update's AI turns, and the turn passing for everyone. The rules draw
// only from the game's synchronised generator and visit players, units and cities in id order, so the same
// game takes the same course on every peer.
#include "gamecore/core/game/state.hpp"

namespace gk {

// A player's turn ends: the next one (sequential turns) or the next game turn follows.
void endPlayerTurn(Player& player);
void updateGame();
// Has the engine select the next unit that needs orders shortly (its selection countdown).
void askForNextUnit();
int turnLimit();
// Autoplay gives the seats back to their people: what the AI had their units about (a target, exploring, a
// city to guard) was its own plan, not standing orders of theirs, and is dropped. When autoplay runs out
// this waits for a person's first turn by hand, so that nothing the game compares changes until then.
void handBackSeats();

} // namespace gk
