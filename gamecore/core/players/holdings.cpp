// What a player holds and what that lets it train.
#include "gamecore/core/players/holdings.hpp"

#include "gamecore/core/data/info_tables.hpp"

#include <cstdlib>

namespace gk {

namespace {

// The reach of a city: two plots out, without the four far corners.
constexpr int cityRadius = 2;

} // namespace

std::vector<bool> heldBonuses(const Player& p)
{
    const InfoTables& tables = infos();
    std::vector<bool> held(static_cast<std::size_t>(tables.bonuses.size()), false);
    const Team& knows = team(p.team);
    for (const auto& [id, city] : p.cities)
        for (int dy = -cityRadius; dy <= cityRadius; ++dy)
            for (int dx = -cityRadius; dx <= cityRadius; ++dx) {
                // Skips offsets such as (2, -2) but keeps (2, 1), so 25 - 4 = 21 plots are looked
                // at per city.
                if (std::abs(dx) == cityRadius && std::abs(dy) == cityRadius)
                    continue;
                const Plot* plot = map().at(city->x + dx, city->y + dy);
                // The order matters: the null test guards the plot reads, and has() vets the bonus
                // id before at() and the index below use it.
                if (plot == nullptr || plot->owner != p.id || !tables.bonuses.has(plot->bonus) ||
                    !knows.hasTech(tables.bonuses.at(plot->bonus).techReveal))
                    continue;
                // A flag, not a count, so a plot shared by two cities' reach does no harm.
                held[static_cast<std::size_t>(plot->bonus)] = true;
            }
    return held;
}

bool holdsBonus(const Player& p, int bonus)
{
    // A negative id means nothing is required, so canTrain passes units without a bonus
    // prerequisite.
    if (bonus < 0)
        return true;
    const std::vector<bool> held = heldBonuses(p);
    return static_cast<std::size_t>(bonus) < held.size() && held[static_cast<std::size_t>(bonus)];
}

bool canTrain(const Player& p, int unitType)
{
    const InfoTables& tables = infos();
    if (!tables.units.has(unitType))
        return false;
    const UnitInfo& info = tables.units.at(unitType);
    if (p.isBarbarian() && (info.found || info.worker))
        return false;
    const Team& knows = team(p.team);
    // A negative obsoleteTech never makes the unit obsolete, whatever hasTech would answer for it.
    if (!knows.hasTech(info.techPrereq) || (info.obsoleteTech >= 0 && knows.hasTech(info.obsoleteTech)))
        return false;
    // Left until last because it rescans the land around the player's cities on each call.
    return holdsBonus(p, info.bonusPrereq);
}

} // namespace gk
