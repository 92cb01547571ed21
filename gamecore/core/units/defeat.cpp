// Players beaten out of the game.
#include "gamecore/core/units/defeat.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/units/movement.hpp"

namespace gk {

// A player with no city and no one to found one is out of the game.
void dieIfBeaten(Player& p)
{
    if (!p.alive || !p.cities.empty() || p.isBarbarian())
        return;
    for (const auto& [id, unit] : p.units)
        if (unit->info().found)
            return;
    while (!p.units.empty())
        killUnit(*p.units.begin()->second);
    p.alive = false;
    p.turnActive = false;
    // Its land is nobody's now, free to enter and to claim.
    for (Plot& plot : map().plots) {
        plot.culture[static_cast<std::size_t>(p.id)] = 0;
        if (plot.owner == p.id)
            plot.owner = -1;
    }
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            tell(q, L"A civilization has been destroyed.");
}

} // namespace gk
