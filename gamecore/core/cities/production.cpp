// What a city may construct.
#include "gamecore/core/cities/production.hpp"

#include "gamecore/core/data/info_tables.hpp"

namespace gk {

// Also asked by doCity every turn for the order in progress, so a building that stops being
// allowed is dropped from the queue.
bool canConstruct(const City& city, int building)
{
    const InfoTables& tables = infos();
    // The table check comes first because it guards the index into the city's buildings.
    if (!tables.buildings.has(building) || city.buildings[static_cast<std::size_t>(building)] != 0)
        return false;
    const BuildingInfo& info = tables.buildings.at(building);
    // Capital buildings and those without a positive cost cannot be ordered; captureCity places
    // the palace directly.
    if (info.capital || info.cost <= 0)
        return false;
    if (info.coastal) {
        bool coastal = false;
        // One water plot among the nine in and around the city is enough, and positions off the
        // map do not count.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* plot = map().at(city.x + dx, city.y + dy); plot != nullptr && plot->water())
                    coastal = true;
        if (!coastal)
            return false;
    }
    if (!team(player(city.owner).team).hasTech(info.techPrereq))
        return false;
    // A wonder stands once in the world: nobody builds it after it stands somewhere.
    if (info.worldWonder)
        for (int q = 0; q < maxPlayers; ++q)
            for (const auto& [id, other] : player(q).cities)
                if (other->buildings[static_cast<std::size_t>(building)] != 0)
                    return false;
    // For a wonder this is reached only after the cities of every player, the builder's own
    // included, were searched without finding it.
    return true;
}

} // namespace gk
