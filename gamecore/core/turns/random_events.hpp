#pragma once
// Random events: once a turn each civilization draws from the game's random generator against every event
// the data offers it, in the data's order, and the first one drawn befalls it.

namespace gk {

void doRandomEvents();

} // namespace gk
