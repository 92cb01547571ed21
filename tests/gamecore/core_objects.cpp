/*
 * Collects a player's units by walking the game's own iterator to its null end; a player without
 * units gives an empty vector.
 */
#include "core_objects.hpp"

namespace vrn::test {

std::vector<GkUnit*> unitsOf(int p)
{
    std::vector<GkUnit*> units;
    int iterator = 0;
    for (GkUnit* unit = player(p).firstUnit(&iterator, false); unit != nullptr;
         unit = player(p).nextUnit(&iterator, false))
        units.push_back(unit);
    return units;
}

GkUnit* unitOfType(int p, const char* type)
{
    const int wanted = typeOf(type);
    // With several matches, the first in unitsOf's order wins.
    for (GkUnit* unit : unitsOf(p))
        if (unit->getUnitType() == wanted)
            return unit;
    return nullptr;
}

} // namespace vrn::test
