// Upgrades: the unit keeps its id, place, experience, level and promotions; only its type changes.
#include "gamecore/core/units/upgrades.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/holdings.hpp"
#include "gamecore/core/units/cargo.hpp"

#include <algorithm>

namespace gk {

int upgradeTarget(const Unit& unit)
{
    const Player& owner = player(unit.owner);
    const UnitInfo& from = unit.info();
    if (from.combat <= 0 || from.found || from.worker)
        return -1;
    // A type whose data names an upgrade gets that one or nothing; the search below runs only for
    // types that name none.
    if (from.upgrade >= 0)
        return canTrain(owner, from.upgrade) ? from.upgrade : -1;
    // Starting from the unit's own combat admits only stronger types. On a tie the lower index
    // wins: from combat 4, candidates of 6, 8 and 8 give the first 8.
    int best = -1, bestCombat = from.combat;
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& to = infos().units.at(u);
        if (u == unit.type || to.domain != from.domain || to.defaultAI != from.defaultAI || to.found ||
            to.worker || to.combat <= bestCombat || to.cargo < from.cargo || !canTrain(owner, u))
            continue;
        best = u;
        bestCombat = to.combat;
    }
    return best;
}

bool obsoleteForOwner(const Unit& unit)
{
    const int tech = unit.info().obsoleteTech;
    const Player* owner = playerOrNull(unit.owner);
    return tech >= 0 && owner != nullptr && owner->team >= 0 && team(owner->team).hasTech(tech);
}

int upgradePrice(const Unit& unit, int toType)
{
    const int difference = infos().units.at(toType).cost - unit.info().cost;
    // A cost of 40 going to 60 is priced at 40 gold; 40 going to 45 would give 10, so the floor
    // makes it 20. The floor also covers a cheaper target.
    return std::max(20, 2 * difference);
}

std::string whyNoUpgrade(const Unit& unit)
{
    const int to = upgradeTarget(unit);
    if (to < 0)
        return "the unit has nothing to be upgraded to";
    const Plot* plot = plotOf(unit);
    if (plot == nullptr || plot->owner != unit.owner)
        return "a unit is upgraded on its owner's land only";
    // The moves field counts moves spent, not moves left, so reaching maxMoves means the unit is
    // done for the turn.
    if (unit.moves >= unit.maxMoves())
        return "the unit has no moves left";
    if (unit.transport >= 0)
        return "a unit aboard a ship cannot be upgraded";
    if (player(unit.owner).gold < upgradePrice(unit, to))
        return "the upgrade costs " + std::to_string(upgradePrice(unit, to)) + " gold";
    return {};
}

bool upgradeUnit(Unit& unit)
{
    if (!whyNoUpgrade(unit).empty())
        return false;
    // Target and price must be worked out before unit.type changes, because both are measured from
    // the old type.
    const int to = upgradeTarget(unit);
    player(unit.owner).gold -= upgradePrice(unit, to);
    // The entity shows the type: it is made again for the new one.
    hideUnit(unit);
    unit.type = to;
    // Read after the type change, maxMoves is the new type's, so the upgraded unit has spent its
    // full allowance.
    unit.moves = unit.maxMoves();
    unit.path.clear();
    showUnit(unit);
    return true;
}

} // namespace gk
