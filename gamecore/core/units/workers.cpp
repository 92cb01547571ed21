// Workers and their builds.
#include "gamecore/core/units/workers.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/units/missions.hpp"

#include <string>

namespace gk {

bool canBuildAt(const Unit& unit, int build, const Plot& plot)
{
    const InfoTables& tables = infos();
    if (!unit.info().worker || !tables.builds.has(build) || plot.water() || plot.plotType == plotPeak)
        return false;
    const BuildInfo& info = tables.builds.at(build);
    if (!team(player(unit.owner).team).hasTech(info.techPrereq))
        return false;
    if (plot.owner >= 0 && plot.owner != unit.owner)
        return false;
    if (info.route >= 0)
        return plot.route < 0;
    if (info.improvement < 0 || plot.improvement == info.improvement || plot.city.owner >= 0)
        return false;
    const std::string type = tables.improvements.at(info.improvement).getType();
    const bool forest =
        plot.feature >= 0 && std::string(tables.features.at(plot.feature).getType()) == "FEATURE_FOREST";
    if (type == "IMPROVEMENT_LUMBER_CAMP")
        return forest;
    if (type == "IMPROVEMENT_MINE")
        return plot.plotType == plotHills;
    if (type == "IMPROVEMENT_PASTURE") {
        const std::string bonus =
            tables.bonuses.has(plot.bonus) ? tables.bonuses.at(plot.bonus).getType() : "";
        return bonus == "BONUS_CATTLE" || bonus == "BONUS_HORSE";
    }
    // A farm wants open, flat land that grows something.
    return plot.plotType == plotLand && plot.feature < 0 && tables.terrains.at(plot.terrain).yields[0] > 0;
}

bool startBuild(Unit& unit, int build)
{
    const Plot* plot = plotOf(unit);
    if (plot == nullptr || !canBuildAt(unit, build, *plot))
        return false;
    if (unit.build != build) {
        unit.buildProgress = 0;
        showEntityEvent(unit, "ENTITY_EVENT_BUILD");
    }
    unit.build = build;
    unit.activity = 0;
    return true;
}

void doWorkers(Player& p)
{
    for (auto& [id, unit] : p.units) {
        if (unit->build < 0)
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
        if (unit->buildProgress >= build.time) {
            if (build.improvement >= 0) {
                plot->improvement = build.improvement;
                if (plot->feature >= 0 && std::string(infos().improvements.at(build.improvement).getType()) !=
                                              "IMPROVEMENT_LUMBER_CAMP")
                    plot->feature = -1;
            }
            if (build.route >= 0)
                plot->route = build.route;
            unit->build = -1;
            unit->buildProgress = 0;
        }
    }
}

} // namespace gk
