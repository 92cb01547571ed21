#pragma once
// The cities' rules that a unit's move sets off. The cities' rules build on the units' (a capture moves
// and kills units, founding a city uses up its settler), so they are not called from here by name: the
// cities' layer installs them when the library loads (cities/rules_for_units.cpp).
#include "gamecore/core/game/state.hpp"

namespace gk {

struct CityRules
{
    // The unit, moving into an enemy's city, takes it for the conqueror.
    void (*capture)(City& city, Player& conqueror, Unit& taker) = nullptr;
};

CityRules& cityRules();

} // namespace gk
