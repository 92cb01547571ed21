// War and peace, trespassers, and players beaten out of the game.
#include "gamecore/core/players/war.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/sight.hpp"
#include "gamecore/core/units/movement.hpp"

#include <algorithm>
#include <vector>

namespace gk {

bool atWarTeams(int firstTeam, int secondTeam)
{
    const Team* first = teamOrNull(firstTeam);
    return first != nullptr && secondTeam >= 0 && secondTeam < maxTeams && firstTeam != secondTeam &&
           (first->wars >> secondTeam & 1u) != 0;
}

bool hostileUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (atWarTeams(team, teamOf(id.owner)))
            return true;
    return false;
}

bool foreignUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (teamOf(id.owner) != team)
            return true;
    return false;
}

int teamPower(int teamIndex)
{
    constexpr int powerPerCity = 50;
    const int explore = infos().typeIndex("UNITAI_EXPLORE");
    int power = 0;
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& who = player(q);
        if (!who.alive || who.team != teamIndex)
            continue;
        for (const auto& [id, unit] : who.units)
            if (const UnitInfo& info = unit->info();
                info.combat > 0 && info.domain == domainLand && info.defaultAI != explore)
                power += info.combat * (100 - unit->damage);
        power += powerPerCity * static_cast<int>(who.cities.size());
    }
    return power;
}

std::string whyNoWar(int teamA, int teamB)
{
    const Team* a = teamOrNull(teamA);
    bool inGame = false;
    for (int p = 0; p < maxCivPlayers; ++p)
        inGame = inGame || (player(p).alive && player(p).team == teamB);
    if (a == nullptr || teamB == teamA || teamB == barbarianTeam || !inGame)
        return "no team " + std::to_string(teamB) + " in the game to make war on";
    if ((a->contacts >> teamB & 1u) == 0)
        return "team " + std::to_string(teamB) + " has not been met";
    if (atWarTeams(teamA, teamB))
        return "team " + std::to_string(teamB) + " is at war already";
    if (atPeaceByTreaty(teamA, teamB))
        return "a peace treaty with team " + std::to_string(teamB) + " is running";
    return {};
}

void declareWar(int teamA, int teamB, bool war)
{
    Team* a = teamOrNull(teamA);
    Team* b = teamOrNull(teamB);
    if (a == nullptr || b == nullptr || teamA == teamB || atWarTeams(teamA, teamB) == war)
        return;
    if (war) {
        a->wars |= 1u << teamB;
        b->wars |= 1u << teamA;
    } else {
        a->wars &= ~(1u << teamB);
        b->wars &= ~(1u << teamA);
    }
    state().chronicle.wars += war ? 1 : 0;
    a->warChanged[static_cast<std::size_t>(teamB)] = game().turn;
    b->warChanged[static_cast<std::size_t>(teamA)] = game().turn;
    for (int p = 0; p < maxCivPlayers; ++p) {
        const Player& who = player(p);
        if (who.alive && (who.team == teamA || who.team == teamB))
            tell(p, war ? L"War has been declared." : L"Peace has been made.");
    }
    if (!war)
        evictTrespassers();
}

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
                        Plot* plot = std::max(std::abs(dx), std::abs(dy)) == r
                                         ? map().at(unit->x + dx, unit->y + dy)
                                         : nullptr;
                        if (plot != nullptr && canStandOn(*unit, *plot) &&
                            (plot->owner < 0 || mayEnterLand(who.team, teamOf(plot->owner))) &&
                            !foreignUnitsOn(*plot, who.team) &&
                            (plot->city.owner < 0 || teamOf(plot->city.owner) == who.team))
                            refuge = plot;
                    }
            if (refuge == nullptr)
                continue;
            unit->targetX = unit->targetY = -1;
            unit->build = -1;
            unit->buildProgress = 0;
            relocate(*unit, *refuge);
        }
    }
}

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
