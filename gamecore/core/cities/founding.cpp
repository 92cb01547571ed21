// Founding cities.
#include "gamecore/core/cities/founding.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/sight.hpp"
#include "gamecore/core/units/movement.hpp"

namespace gk {

bool canFound(const Unit& unit)
{
    const Plot* plot = plotOf(unit);
    // The null test comes before the plot is read, and the terrain lookup is left to last.
    if (!unit.info().found || plot == nullptr || plot->water() || plot->plotType == plotPeak ||
        plot->city.owner >= 0 || !infos().terrains.at(plot->terrain).found)
        return false;
    // Unowned land or the unit owner's own will do; another player's borders will not.
    if (plot->owner >= 0 && plot->owner != unit.owner)
        return false;
    // Covers the 5 by 5 square, so a city two plots away in any direction blocks founding and one
    // three away does not.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Plot* near = map().at(unit.x + dx, unit.y + dy);
            if (near != nullptr && near->city.owner >= 0)
                return false;
        }
    return true;
}

// Returns null and leaves the unit alone if the place is not allowed. On success the unit is used
// up, so the caller must not use it again.
City* foundCity(Unit& unit)
{
    if (!canFound(unit))
        return nullptr;
    Player& owner = player(unit.owner);
    // Copied before the unit is killed, as the city is placed by them.
    const int x = unit.x, y = unit.y;
    killUnit(unit);
    City& city = owner.addCity(x, y);
    noteCityFounded(owner.id);
    city.culture = 1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Plot* plot = map().at(x + dx, y + dy); plot != nullptr && plot->owner < 0) {
                // Only unowned plots are taken. The point of culture gives the claim some weight
                // when claimAround compares rivals.
                plot->owner = owner.id;
                plot->culture[static_cast<std::size_t>(owner.id)] += 1;
            }
    revealAround(owner.team, x, y, 2);
    meetAround(owner.team, x, y);
    tell(owner.id, L"City founded: " + city.name, x, y);
    return &city;
}

} // namespace gk
