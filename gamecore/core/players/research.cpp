// Research and gold.
#include "gamecore/core/players/research.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/unit_rules.hpp"

#include <algorithm>

namespace gk {

// Decides what a team may research and turns a player's commerce into research and gold.
// doResearchAndGold settles the treasury first, then adds the research to the team's progress on
// the player's chosen tech. Once that reaches techCost, learn gives the tech to the whole team.
// Progress belongs to the team while the choice and the handicap in the cost are the player's, so
// teammates on the same tech fill one store.
bool canResearch(const Team& t, int tech)
{
    const InfoTables& tables = infos();
    if (!tables.techs.has(tech) || t.hasTech(tech))
        return false;
    for (const int prereq : tables.techs.at(tech).prereqs)
        if (!t.hasTech(prereq))
            return false;
    return true;
}

int techCost(const Player& p, int tech)
{
    const InfoTables& tables = infos();
    const int speed = std::max(1, tables.gameSpeeds.at(initCore().m_gameSpeed).researchPercent);
    const int handicap = std::max(1, tables.handicaps.at(p.handicap).researchPercent);
    // Each division rounds down in turn: a cost of 55 at speed 150 and handicap 90 becomes 82,
    // then 73.
    return std::max(1, tables.techs.at(tech).researchCost * speed / 100 * handicap / 100);
}

int researchTurnsLeft(const Player& p, int tech)
{
    const Team* t = teamOrNull(p.team);
    if (t == nullptr || !infos().techs.has(tech) || t->hasTech(tech))
        return 0;
    const int rate = statisticsOf(p.id).lastResearch;
    if (rate <= 0)
        return -1;
    const int progress = t->research[static_cast<std::size_t>(tech)];
    const int left = std::max(0, techCost(p, tech) - progress);
    // Rounds up, as a part of a turn takes a whole one: 100 left at a rate of 30 gives 129 / 30 =
    // 4.
    return (left + rate - 1) / rate;
}

void setResearch(Player& p, int tech)
{
    if (canResearch(team(p.team), tech))
        p.research = tech;
}

int armyUpkeep(int soldiers, int cities)
{
    // The added 2 keeps the divisor below positive even without cities.
    const std::int64_t free = 2 * std::int64_t{std::max(0, cities)} + 2;
    const std::int64_t excess = std::max<std::int64_t>(0, soldiers - free);
    const std::int64_t lots = excess / free, rest = excess % free;
    // Full lots cost free * (1 + 2 + ... + lots) and the rest pays the next price. With 3 cities 8
    // soldiers are free; 20 soldiers leave 12, one full lot and 4 more, for 8 + 4 * 2 = 16 gold.
    const std::int64_t gold = free * lots * (lots + 1) / 2 + rest * (lots + 1);
    return static_cast<int>(std::min<std::int64_t>(gold, maxGold));
}

namespace {

void learn(Player& p, int tech)
{
    Team& t = team(p.team);
    t.techs[static_cast<std::size_t>(tech)] = true;
    for (int q = 0; q < maxPlayers; ++q) {
        Player& member = player(q);
        if (member.team != p.team)
            continue;
        const int era = infos().techs.at(tech).era;
        if (era > member.era)
            member.era = era;
        // Teammates on the same tech must choose anew too.
        if (member.research == tech)
            member.research = -1;
    }
    noteTechLearned(p.id);
    tell(p.id, L"Research complete: " + infos().techs.at(tech).getDescription(0));
}

} // namespace

void doResearchAndGold(Player& p, int commerce)
{
    // Eight tenths of the commerce to research, the rest to the treasury; each city adds two points of
    // research and one of gold.
    const int cities = static_cast<int>(p.cities.size());
    // Rounded to the nearest: 7 commerce gives 61 / 10 = 6 to research and leaves 1 for gold.
    const int toResearch = (commerce * 8 + 5) / 10;
    int research = toResearch + 2 * cities;
    int income = commerce - toResearch + cities;
    const int library = infos().typeIndex("BUILDING_LIBRARY");
    const int market = infos().typeIndex("BUILDING_MARKET");
    for (const auto& [id, city] : p.cities) {
        if (library >= 0 && city->buildings[static_cast<std::size_t>(library)] != 0)
            research += 3;
        if (market >= 0 && city->buildings[static_cast<std::size_t>(market)] != 0)
            income += 2;
    }
    // Soldiers beyond what the cities support cost more the larger the army grows.
    int soldiers = 0;
    for (const auto& [id, unit] : p.units)
        soldiers += unit->info().combat > 0 ? 1 : 0;
    const int upkeep = armyUpkeep(soldiers, cities);
    p.gold = bounded(std::int64_t{p.gold} + income - upkeep, -maxGold, maxGold);
    if (p.gold < 0) {
        // The debt is forgiven, not carried into the next turn.
        p.gold = 0;
        // The treasury is empty: the weakest soldier away from home is sent away.
        Unit* weakest = nullptr;
        // Among equally weak soldiers the first in the list goes.
        for (const auto& [id, unit] : p.units)
            if (unit->info().combat > 0 && unit->home < 0 &&
                (weakest == nullptr || unit->info().combat < weakest->info().combat))
                weakest = unit.get();
        if (weakest != nullptr)
            unitRules().disband(*weakest);
    }
    noteResearch(p.id, research);
    if (p.research < 0 || !canResearch(team(p.team), p.research))
        return;
    Team& t = team(p.team);
    int& progress = t.research[static_cast<std::size_t>(p.research)];
    progress = bounded(std::int64_t{progress} + research, 0, maxStore);
    if (progress >= techCost(p, p.research))
        learn(p, p.research);
}

} // namespace gk
