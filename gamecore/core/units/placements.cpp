// Where the units and cities of a loaded game stand, checked against the rules.
#include "gamecore/core/units/placements.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/units/movement.hpp"

#include <map>
#include <string>

namespace gk {

// Walks the cities and then the units of all players and throws DamagedData at the first one that
// stands where the rules do not allow, changing nothing itself. Coordinates must already lie on
// the map, and the plots must already know their cities, since canStandOn lets ships and aircraft
// into a city by the plot's city owner.
void checkPlacements()
{
    const auto at = [](int x, int y) { return std::to_string(x) + ", " + std::to_string(y); };
    std::map<int, std::string> cityPlots;
    for (int p = 0; p < maxPlayers; ++p)
        for (const auto& [cityId, city] : player(p).cities) {
            const std::string name = "player " + std::to_string(p) + "'s city " + std::to_string(cityId);
            const Plot& plot = *map().at(city->x, city->y);
            if (plot.water())
                throw DamagedData(name + " stands on the water at " + at(city->x, city->y));
            // emplace leaves an entry already under that plot's index alone, so on a clash
            // other->second still holds the city met earlier and the error can name both.
            const auto [other, first] = cityPlots.emplace(map().index(plot.x, plot.y), name);
            if (!first)
                throw DamagedData(other->second + " and " + name + " stand on one plot, " +
                                  at(city->x, city->y));
        }
    for (int p = 0; p < maxPlayers; ++p)
        for (const auto& [unitId, unit] : player(p).units) {
            // Aboard, the unit goes where its ship may (checked as the ships were read).
            const Plot& plot = *map().at(unit->x, unit->y);
            if (unit->transport >= 0 || canStandOn(*unit, plot))
                continue;
            const std::string name = "player " + std::to_string(p) + "'s " + unit->info().getType() +
                                     " (unit " + std::to_string(unitId) + ")";
            // canStandOn has already refused the plot; the domain now only picks the wording of
            // the error.
            const int domain = unit->info().domain;
            if (domain == domainLand && plot.water())
                throw DamagedData(name + " stands at sea at " + at(unit->x, unit->y) + " aboard no ship");
            if (domain == domainSea && !plot.water())
                throw DamagedData(name + " stands inland at " + at(unit->x, unit->y) +
                                  ", in no city of its team");
            if (domain == domainAir)
                throw DamagedData(name + " stands at " + at(unit->x, unit->y) +
                                  ", in none of its owner's cities");
            // Reached, for instance, by a land unit on a peak or a ship on impassable water.
            throw DamagedData(name + " stands at " + at(unit->x, unit->y) + ", where no unit can go");
        }
}

} // namespace gk
