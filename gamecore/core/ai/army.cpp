// The AI's upgrades and disbanding: a few units a turn, the strongest upgrades first, so the gold goes
// where it adds the most; what is obsolete and cannot be made new goes, so its upkeep pays for new units.
#include "gamecore/core/ai/army.hpp"

#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/upgrades.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace gk {

namespace {

// Gold kept back from upgrades for trades and emergencies.
constexpr int upgradeReserve = 20;
constexpr int upgradesPerTurn = 4;
// Soldiers a player keeps per city before it disbands outclassed ones, and a few more besides.
constexpr int soldiersPerCity = 3;
constexpr int spareSoldiers = 2;
// The modern guards a city has before its obsolete ones are sent away.
constexpr int modernGuardsFirst = 1;
// An enemy unit this near a city makes its last obsolete guard stay until a modern one stands.
constexpr int threatDistance = 8;
// A soldier this many times weaker than the strongest the player can train is outclassed.
constexpr int outclassedBy = 3;

bool isSoldier(const Unit& unit)
{
    const UnitInfo& info = unit.info();
    return info.combat > 0 && !info.found && !info.worker && info.domain != domainSea &&
           info.domain != domainAir && info.defaultAI != infos().typeIndex("UNITAI_EXPLORE");
}

// The strongest land soldier the player can train.
int bestCombat(const Player& p)
{
    int best = 0;
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& info = infos().units.at(u);
        if (info.domain != domainSea && info.domain != domainAir && canTrain(p, u) && !info.found &&
            !info.worker)
            best = std::max(best, info.combat);
    }
    return best;
}

bool inOwnCity(const Player& p, const Unit& unit)
{
    const Plot* plot = plotOf(unit);
    return plot != nullptr && plot->city.owner == p.id;
}

// Whether a unit of a people at war with the player (barbarians too) stands near the city.
bool threatened(const Player& p, const City& city)
{
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& other = player(q);
        if (!other.alive || other.team == p.team || !atWarTeams(p.team, other.team))
            continue;
        for (const auto& [id, unit] : other.units)
            if (unit->info().combat > 0 && plotDistance(unit->x, unit->y, city.x, city.y) <= threatDistance)
                return true;
    }
    return false;
}

} // namespace

// Upgrades the unit when it can be and the gold left keeps the reserve.
bool upgradeWithin(Player& p, Unit& unit)
{
    const int to = upgradeTarget(unit);
    return to >= 0 && whyNoUpgrade(unit).empty() && p.gold - upgradePrice(unit, to) >= upgradeReserve &&
           upgradeUnit(unit);
}

void keepArmyModern(Player& p, int guardsPerCity)
{
    // What the owner can no longer train is made new first, the cheapest first, as far as the gold goes.
    std::vector<std::pair<int, Unit*>> old;
    for (auto& [id, unit] : p.units)
        if (obsoleteForOwner(*unit) && upgradeTarget(*unit) >= 0)
            old.emplace_back(upgradePrice(*unit, upgradeTarget(*unit)), unit.get());
    std::stable_sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [price, unit] : old)
        upgradeWithin(p, *unit);
    const int strongest = bestCombat(p);
    int upgraded = 0;
    int soldiers = 0;
    std::vector<Unit*> obsolete, outclassed, obsoleteGuards;
    std::map<int, int> modernGuards;
    for (auto& [id, unit] : p.units) {
        if (upgraded < upgradesPerTurn && upgradeWithin(p, *unit))
            ++upgraded;
        if (!isSoldier(*unit))
            continue;
        ++soldiers;
        const bool old = obsoleteForOwner(*unit);
        if (unit->home >= 0) {
            (old ? obsoleteGuards.push_back(unit.get()) : void(++modernGuards[unit->home]));
            continue;
        }
        // A passenger goes on with its ship, unless the ship lies in one of the owner's cities.
        if (unit->transport >= 0 && !(old && inOwnCity(p, *unit)))
            continue;
        if (old)
            obsolete.push_back(unit.get());
        else if (unit->info().combat * outclassedBy <= strongest)
            outclassed.push_back(unit.get());
    }
    // What the owner can no longer train and could not upgrade costs its upkeep for little: it goes.
    for (Unit* unit : obsolete) {
        killUnit(*unit);
        --soldiers;
    }
    // A city's obsolete guards go once a modern one guards it (the city trains the others it needs). Until
    // then the strongest of them stays while an enemy is near; where none is, it goes too, rather than stand
    // there obsolete for the many turns the new guard may take (the city trains that one first).
    std::stable_sort(obsoleteGuards.begin(), obsoleteGuards.end(),
                     [](const Unit* a, const Unit* b) { return a->info().combat > b->info().combat; });
    std::set<int> keptGuard;
    for (Unit* unit : obsoleteGuards) {
        const City* city = p.city(unit->home);
        if (modernGuards[unit->home] >= std::min(guardsPerCity, modernGuardsFirst) ||
            (city != nullptr && !threatened(p, *city)) || !keptGuard.insert(unit->home).second) {
            killUnit(*unit);
            --soldiers;
        }
    }
    const int keep = soldiersPerCity * static_cast<int>(p.cities.size()) + spareSoldiers;
    // The weakest go first; among equals the oldest.
    std::stable_sort(outclassed.begin(), outclassed.end(),
                     [](const Unit* a, const Unit* b) { return a->info().combat < b->info().combat; });
    for (Unit* unit : outclassed) {
        if (soldiers <= keep)
            break;
        killUnit(*unit);
        --soldiers;
    }
}

} // namespace gk
