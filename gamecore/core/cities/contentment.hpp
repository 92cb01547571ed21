#pragma once
// How many people a city can keep: its contentment (how many are happy to live there) and its health
// (how many it keeps well). Each starts at a base, buildings raise or lower it, and every kind of resource
// a player holds in reach of one of its cities adds to all of them. A city grows only while both have room.
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/players/holdings.hpp"

#include <vector>

namespace gk {

// What every city has before buildings and resources.
inline constexpr int baseContentment = 5;
inline constexpr int baseHealth = 5;

int cityContentment(const City& city, const std::vector<bool>& held);
int cityHealth(const City& city, const std::vector<bool>& held);
// The population the city may grow to: the smaller of the two, at least one and at most the rules' cap.
int growthLimit(const City& city, const std::vector<bool>& held);

} // namespace gk
