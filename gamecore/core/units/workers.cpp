// Workers and their builds.
#include "gamecore/core/units/workers.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"

#include <string>
#include <vector>

namespace gk {

namespace {

std::string bonusType(const Plot& plot)
{
    return infos().bonuses.has(plot.bonus) ? infos().bonuses.at(plot.bonus).getType() : "";
}

// The build is done: the improvement or route stands. A boat that worked at sea is spent on it.
void finishBuild(Unit& unit, Plot& plot, const BuildInfo& build)
{
    if (build.improvement >= 0) {
        plot.improvement = build.improvement;
        if (plot.feature >= 0 &&
            std::string(infos().improvements.at(build.improvement).getType()) != "IMPROVEMENT_LUMBER_CAMP")
            plot.feature = -1;
    }
    if (build.route >= 0)
        plot.route = build.route;
    unit.build = -1;
    unit.buildProgress = 0;
    if (unit.info().domain == domainSea)
        killUnit(unit);
}

} // namespace

bool canBuildAt(const Unit& unit, int build, const Plot& plot)
{
    return canTypeBuildAt(unit.owner, unit.type, build, plot);
}

bool canTypeBuildAt(int owner, int unitType, int build, const Plot& plot)
{
    const InfoTables& tables = infos();
    if (!tables.units.has(unitType) || playerOrNull(owner) == nullptr)
        return false;
    const UnitInfo& unit = tables.units.at(unitType);
    // Boats work the water, everyone else the land.
    const bool atSea = unit.domain == domainSea;
    if (!unit.worker || !tables.builds.has(build) || plot.water() != atSea || plot.plotType == plotPeak)
        return false;
    const BuildInfo& info = tables.builds.at(build);
    if (!team(player(owner).team).hasTech(info.techPrereq))
        return false;
    if (plot.owner >= 0 && plot.owner != owner)
        return false;
    if (info.route >= 0)
        return !atSea && plot.route < 0;
    if (info.improvement < 0 || plot.improvement == info.improvement || plot.city.owner >= 0)
        return false;
    const std::string type = tables.improvements.at(info.improvement).getType();
    const bool forest =
        plot.feature >= 0 && std::string(tables.features.at(plot.feature).getType()) == "FEATURE_FOREST";
    // Fishing boats only on the fish, and only in the owner's own waters.
    if (type == "IMPROVEMENT_FISHING_BOATS")
        return atSea && plot.owner == owner && bonusType(plot) == "BONUS_FISH";
    if (atSea)
        return false;
    if (type == "IMPROVEMENT_LUMBER_CAMP")
        return forest;
    if (type == "IMPROVEMENT_MINE")
        return plot.plotType == plotHills;
    if (type == "IMPROVEMENT_PASTURE") {
        const std::string bonus = bonusType(plot);
        return bonus == "BONUS_CATTLE" || bonus == "BONUS_HORSE";
    }
    // A farm wants open, flat land that grows something.
    return plot.plotType == plotLand && plot.feature < 0 && tables.terrains.at(plot.terrain).yields[0] > 0;
}

bool startBuild(Unit& unit, int build)
{
    Plot* plot = plotOf(unit);
    if (plot == nullptr || !canBuildAt(unit, build, *plot))
        return false;
    if (unit.build != build) {
        unit.buildProgress = 0;
        showEntityEvent(unit, "ENTITY_EVENT_BUILD");
    }
    unit.build = build;
    unit.activity = 0;
    // A build that takes no time is done in one go.
    if (infos().builds.at(build).time <= 0)
        finishBuild(unit, *plot, infos().builds.at(build));
    return true;
}

void doWorkers(Player& p)
{
    // Ids first: a boat is spent when its build is done.
    std::vector<int> builders;
    for (const auto& [id, unit] : p.units)
        if (unit->build >= 0)
            builders.push_back(id);
    for (const int id : builders) {
        Unit* unit = p.unit(id);
        if (unit == nullptr)
            continue;
        Plot* plot = plotOf(*unit);
        if (plot == nullptr || !canBuildAt(*unit, unit->build, *plot)) {
            unit->build = -1;
            unit->buildProgress = 0;
            continue;
        }
        unit->buildProgress += 100;
        showTimedAction(*unit, "MISSION_BUILD", plot, buildSlices);
        const BuildInfo& build = infos().builds.at(unit->build);
        if (unit->buildProgress >= build.time)
            finishBuild(*unit, *plot, build);
    }
}

} // namespace gk
