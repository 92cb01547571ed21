// What a player may train and a city may construct.
#include "gamecore/core/cities/production.hpp"

#include "gamecore/core/data/info_tables.hpp"

#include <string>

namespace gk {

bool canTrain(const Player& p, int unitType)
{
    const InfoTables& tables = infos();
    if (!tables.units.has(unitType))
        return false;
    const UnitInfo& info = tables.units.at(unitType);
    if (p.isBarbarian() && (info.found || info.worker))
        return false;
    return team(p.team).hasTech(info.techPrereq);
}

bool canConstruct(const City& city, int building)
{
    const InfoTables& tables = infos();
    if (!tables.buildings.has(building) || city.buildings[static_cast<std::size_t>(building)] != 0)
        return false;
    const BuildingInfo& info = tables.buildings.at(building);
    if (info.capital || info.cost <= 0)
        return false;
    if (std::string(info.getType()) == "BUILDING_HARBOR") {
        bool coastal = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* plot = map().at(city.x + dx, city.y + dy); plot != nullptr && plot->water())
                    coastal = true;
        if (!coastal)
            return false;
    }
    return team(player(city.owner).team).hasTech(info.techPrereq);
}

} // namespace gk
