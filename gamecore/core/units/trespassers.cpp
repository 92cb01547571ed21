// Units on land their team may no longer enter, moved off it.
#include "gamecore/core/units/trespassers.hpp"

#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/movement.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gk {

// Each living player is handled in two passes: trespassers are gathered first and moved
// afterwards, so the walk over who.units has ended before relocate runs. Units on unowned plots
// are left alone.
void evictTrespassers()
{
    constexpr int searchRadius = 12;
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& who = player(q);
        if (!who.alive)
            continue;
        std::vector<Unit*> trespassers;
        for (auto& [id, unit] : who.units)
            if (const Plot* here = plotOf(*unit);
                here != nullptr && here->owner >= 0 && !mayEnterLand(who.team, teamOf(here->owner)))
                trespassers.push_back(unit.get());
        for (Unit* unit : trespassers) {
            // The nearest plot it may stand on, rings outward, each ring in a fixed order.
            Plot* refuge = nullptr;
            for (int r = 1; r <= searchRadius && refuge == nullptr; ++r)
                for (int dy = -r; dy <= r && refuge == nullptr; ++dy)
                    for (int dx = -r; dx <= r && refuge == nullptr; ++dx) {
                        // Only the rim of the square is tried, since the inner plots were tested
                        // at smaller radii: at r = 2 the offsets (2, 1) and (-2, 0) pass, while
                        // (1, 1) was tried at r = 1.
                        Plot* plot = std::max(std::abs(dx), std::abs(dy)) == r
                                         ? map().at(unit->x + dx, unit->y + dy)
                                         : nullptr;
                        if (plot != nullptr && canStandOn(*unit, *plot) &&
                            (plot->owner < 0 || mayEnterLand(who.team, teamOf(plot->owner))) &&
                            !foreignUnitsOn(*plot, who.team) &&
                            (plot->city.owner < 0 || teamOf(plot->city.owner) == who.team))
                            refuge = plot;
                    }
            // With no refuge within 12 plots the unit stays where it is and keeps its target and
            // build.
            if (refuge == nullptr)
                continue;
            unit->targetX = unit->targetY = -1;
            // Without this reset doWorkers would carry the old build on at the refuge, progress
            // included, wherever that plot allows it.
            unit->build = -1;
            unit->buildProgress = 0;
            relocate(*unit, *refuge);
        }
    }
}

} // namespace gk
