#pragma once
// A city's turn: it works its best plots, grows or starves, builds its first order, and its culture
// spreads its borders.
#include "gamecore/core/game/state.hpp"

#include <cstdint>
#include <vector>

namespace gk {

// One turn of the city. `taken` marks the plots other cities work this turn (one byte per plot); the
// city's commerce is added to `commerce`.
void doCity(City& city, Player& owner, std::vector<std::uint8_t>& taken, int& commerce);

} // namespace gk
