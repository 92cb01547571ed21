// The AI that plays every player: research, what cities build, settlers, workers, explorers, guards and
// armies, and when to make war or peace. It plays a whole turn in one call, with a bounded amount of work
// per unit, and decides only from the game state and the synchronised generator.
#include "gamecore/core/ai/ai.hpp"

#include "gamecore/core/ai/army.hpp"
#include "gamecore/core/ai/sea.hpp"
#include "gamecore/core/cities/founding.hpp"
#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/combat.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/paths.hpp"
#include "gamecore/core/units/upgrades.hpp"
#include "gamecore/core/units/workers.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace gk {

namespace {

// ---- The AI's weights ----
// How far a settler looks for a site and an explorer for land to see; how many soldiers set out together.
constexpr int siteRadius = 7;
constexpr int exploreRadius = 10;
constexpr int stackSize = 3;
// A soldier that found no way to an enemy city waits so many turns before it looks for another: each way
// looked for in vain searches the whole of its land.
constexpr int noWayWaitTurns = 5;
// A city site: what each plot in its reach yields, weighed by kind (food, production, commerce), with the
// pull of the coast and of a hill; the site's worth counts so many times over each plot of the way to it.
constexpr int siteFoodWeight = 3, siteProductionWeight = 2, siteCommerceWeight = 1;
constexpr int siteCoastBonus = 4, siteHillBonus = 3;
constexpr int siteWorthWeight = 10, siteDistanceCost = 15;
// A soldier strikes a neighbour while hurt no more than this, when its odds reach this many tenths of the
// defender's (cities and hills defend by these percentages); it rests once hurt more than the second.
constexpr int strikeDamageLimit = 30, restDamage = 20;
constexpr int strikeOddsTenths = 9;
constexpr int cityDefencePercent = 150, hillDefencePercent = 125;
// A unit to train: strength counts a hundred times; a defender's guard role and an attacker's moves add.
constexpr int combatWeight = 100, guardRoleBonus = 150, movesWeight = 40;
// A city this close to another people's city, or beside the water, lies open to attack.
constexpr int exposedDistance = 8;
// The army the cities keep: at war per city and a few besides, in peace one per city and a few besides.
constexpr int warSoldiersPerCity = 2, warSpareSoldiers = 2;
constexpr int peaceSpareSoldiers = 2;
// Settlers go out until there are this many cities more than the world's target; scouts only early on.
constexpr int citiesBeyondTarget = 2, leastCityTarget = 4;
constexpr int scoutingTurns = 100;
// War: after this many turns a war that goes badly (power under this many tenths of the enemy's) ends;
// another AI agrees while it is less than this many times stronger; a war across the water that cannot be
// waged ends after a while; people are asked every so many turns.
constexpr int longWarTurns = 40, losingPowerTenths = 6, farAheadFactor = 2;
constexpr int unreachableWarTurns = 20, peaceOfferInterval = 10;
// A war is thought of from this turn on, every so many turns, not this soon after the last war or peace,
// against a team with at least this many tenths of its power, with this chance in a hundred.
constexpr int firstWarTurn = 25, warThoughtInterval = 6, warCooldownTurns = 15;
constexpr int warPowerTenths = 9, warChancePercent = 60;
// Barbarians leave young cities alone for so many turns, then go for any city this near; a city founded
// later, for the third.
constexpr int barbarianGraceTurns = 60, barbarianReach = 7;
constexpr int barbarianSparesNewCityTurns = 20;

int typeOf(const char* name)
{
    return infos().typeIndex(name);
}

int teamOfPlayer(int index)
{
    const Player* p = playerOrNull(index);
    return p != nullptr ? p->team : -1;
}

bool hostileOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (atWarTeams(team, teamOfPlayer(id.owner)))
            return true;
    return false;
}

bool isSettler(const Unit& unit)
{
    return unit.info().found;
}

bool isWorker(const Unit& unit)
{
    return unit.info().worker;
}

bool isWorkBoat(const Unit& unit)
{
    return unit.info().worker && unit.info().domain == domainSea;
}

// Whether a boat can sail to the plot: the water it is on, or in port the water beside it.
bool sameWater(const Unit& boat, const Plot& plot)
{
    const Plot* here = map().at(boat.x, boat.y);
    if (here == nullptr)
        return false;
    if (here->water())
        return here->area == plot.area;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (const Plot* near = map().at(boat.x + dx, boat.y + dy);
                near != nullptr && near->water() && near->area == plot.area)
                return true;
    return false;
}

bool isExplorer(const Unit& unit)
{
    const UnitInfo& info = unit.info();
    return info.domain == domainSea || info.defaultAI == typeOf("UNITAI_EXPLORE");
}

bool isAircraft(const Unit& unit)
{
    return unit.info().domain == domainAir;
}

bool isSoldier(const Unit& unit)
{
    return unit.info().combat > 0 && !isExplorer(unit) && !isAircraft(unit);
}

// An aircraft strikes the nearest enemy it reaches, and otherwise waits in its city.
void playAircraft(Unit& unit)
{
    Plot* best = nullptr;
    int bestDistance = 0;
    const int range = unit.info().airRange;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) {
            Plot* plot = map().at(unit.x + dx, unit.y + dy);
            if (plot == nullptr || !whyNoAirStrike(unit, *plot).empty())
                continue;
            const int distance = plotDistance(unit.x, unit.y, plot->x, plot->y);
            if (best == nullptr || distance < bestDistance) {
                best = plot;
                bestDistance = distance;
            }
        }
    if (best != nullptr)
        airStrike(unit, *best);
}

// An aircraft for the city while at war, one for each city that can train it.
int aircraftBuild(const Player& p, bool war)
{
    if (!war)
        return -1;
    int aircraft = 0;
    for (const auto& [id, unit] : p.units)
        aircraft += isAircraft(*unit) ? 1 : 0;
    for (const auto& [id, city] : p.cities)
        for (const OrderData& order : city->orders)
            aircraft += order.type == orderTrain && infos().units.at(order.data1).domain == domainAir ? 1 : 0;
    if (aircraft >= static_cast<int>(p.cities.size()))
        return -1;
    for (int u = 0; u < infos().units.size(); ++u)
        if (infos().units.at(u).domain == domainAir && canTrain(p, u))
            return u;
    return -1;
}

int militaryPower(int teamIndex)
{
    return teamPower(teamIndex);
}

bool teamAlive(int teamIndex)
{
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive && player(q).team == teamIndex)
            return true;
    return false;
}

bool atWarWithCiv(int teamIndex)
{
    for (int t = 0; t < maxTeams; ++t)
        if (t != barbarianTeam && atWarTeams(teamIndex, t) && teamAlive(t))
            return true;
    return false;
}

// ---- Research ----

void chooseResearch(Player& p)
{
    if (p.research >= 0 && canResearch(team(p.team), p.research))
        return;
    // The way to walls comes first, then the cheapest tech, to the end of the tree.
    const int walls = typeOf("BUILDING_WALLS");
    if (const int wallsTech = walls >= 0 ? infos().buildings.at(walls).techPrereq : -1;
        infos().techs.has(wallsTech)) {
        std::vector<int> way = infos().techs.at(wallsTech).prereqs;
        way.push_back(wallsTech);
        for (const int tech : way)
            if (canResearch(team(p.team), tech)) {
                p.research = tech;
                return;
            }
    }
    int best = -1, bestCost = 0;
    for (int tech = 0; tech < infos().techs.size(); ++tech)
        if (canResearch(team(p.team), tech)) {
            const int cost = techCost(p, tech);
            if (best < 0 || cost < bestCost) {
                best = tech;
                bestCost = cost;
            }
        }
    p.research = best;
}

// ---- City sites ----

int siteScore(const Player& p, const Plot& plot)
{
    if (plot.water() || plot.plotType == plotPeak || plot.city.owner >= 0 || !plot.revealedTo(p.team) ||
        !infos().terrains.at(plot.terrain).found || (plot.owner >= 0 && plot.owner != p.id) ||
        hostileOn(plot, p.team))
        return -1;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Plot* near = map().at(plot.x + dx, plot.y + dy);
            if (near != nullptr && near->city.owner >= 0)
                return -1;
        }
    int score = 0;
    bool coast = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            if (std::abs(dx) == 2 && std::abs(dy) == 2)
                continue;
            const Plot* near = map().at(plot.x + dx, plot.y + dy);
            if (near == nullptr || (near->owner >= 0 && near->owner != p.id))
                continue;
            score += near->yield(0) * siteFoodWeight + near->yield(1) * siteProductionWeight +
                     near->yield(2) * siteCommerceWeight;
            coast = coast || (near->water() && std::abs(dx) <= 1 && std::abs(dy) <= 1);
        }
    return score + (coast ? siteCoastBonus : 0) + (plot.plotType == plotHills ? siteHillBonus : 0);
}

// The best site near a place, -1 x when none.
std::pair<int, int> bestSite(const Player& p, int x, int y, int* scoreOut = nullptr)
{
    std::pair<int, int> best{-1, -1};
    int bestScore = 0;
    // Settlers walk: a site on other land is out of reach.
    const Plot* origin = map().at(x, y);
    for (int dy = -siteRadius; dy <= siteRadius; ++dy)
        for (int dx = -siteRadius; dx <= siteRadius; ++dx) {
            const Plot* plot = map().at(x + dx, y + dy);
            if (plot == nullptr || (origin != nullptr && plot->area != origin->area))
                continue;
            const int score = siteScore(p, *plot);
            if (score < 0)
                continue;
            const int value =
                score * siteWorthWeight - siteDistanceCost * std::max(std::abs(dx), std::abs(dy));
            if (best.first < 0 || value > bestScore) {
                best = {plot->x, plot->y};
                bestScore = value;
            }
        }
    if (scoreOut != nullptr)
        *scoreOut = bestScore;
    return best;
}

City* nearestOwnCity(const Player& p, int x, int y);

void playSettler(Player& p, Unit& unit)
{
    if (p.cities.empty() && canFound(unit)) {
        foundCity(unit);
        return;
    }
    if (awaitPassage(p, unit))
        return;
    const Plot* target = map().at(unit.targetX, unit.targetY);
    if (target == nullptr || siteScore(p, *target) < 0) {
        const auto site = bestSite(p, unit.x, unit.y);
        unit.targetX = site.first;
        unit.targetY = site.second;
        target = map().at(unit.targetX, unit.targetY);
    }
    if (target == nullptr && planSettlerPassage(p, unit))
        return;
    if (target == nullptr) {
        // Nowhere near to settle: found here if possible, otherwise the settler joins the nearest city.
        if (canFound(unit)) {
            foundCity(unit);
            return;
        }
        City* home = nearestOwnCity(p, unit.x, unit.y);
        if (home == nullptr)
            return;
        const int id = unit.id;
        if ((unit.x == home->x && unit.y == home->y) || moveUnitToward(unit, home->x, home->y, false)) {
            if (p.unit(id) == nullptr)
                return;
            home->population = std::min(home->population + 1, maxCityPopulation);
            killUnit(unit);
        }
        return;
    }
    const int id = unit.id;
    if (unit.x != target->x || unit.y != target->y)
        if (!moveUnitToward(unit, target->x, target->y, false)) {
            if (p.unit(id) != nullptr && unit.moves == 0) {
                // No way there (closed borders, a blocked pass): a good enough site here will do.
                unit.targetX = unit.targetY = -1;
                const Plot* here = map().at(unit.x, unit.y);
                if (canFound(unit) && (p.cities.empty() || (here != nullptr && siteScore(p, *here) >= 0)))
                    foundCity(unit);
            }
            return;
        }
    if (p.unit(id) != nullptr && unit.x == target->x && unit.y == target->y)
        foundCity(unit);
}

// ---- Workers ----

int bestBuild(const Unit& unit, const Plot& plot)
{
    for (int b = 0; b < infos().builds.size(); ++b)
        if (infos().builds.at(b).route < 0 && canBuildAt(unit, b, plot))
            return b;
    return -1;
}

// One step from a toward b along each axis, the short way round where the map wraps.
int stepToward(int a, int b, int size, bool wrap)
{
    int d = b - a;
    if (wrap && size > 0 && std::abs(d) * 2 > size)
        d = d > 0 ? d - size : d + size;
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// The plots a road should join the player's cities over: from each city straight toward its nearest other
// city within reach, on dry land the whole way. One flag per plot of the map.
std::vector<bool> roadSites(const Player& p)
{
    constexpr int roadReach = 10;
    std::vector<bool> sites;
    if (p.cities.size() < 2)
        return sites;
    sites.assign(map().plots.size(), false);
    for (const auto& [id, city] : p.cities) {
        const City* nearest = nullptr;
        int nearestDistance = roadReach + 1;
        for (const auto& [otherId, other] : p.cities) {
            const int distance = plotDistance(city->x, city->y, other->x, other->y);
            if (otherId != id && distance < nearestDistance) {
                nearest = other.get();
                nearestDistance = distance;
            }
        }
        if (nearest == nullptr)
            continue;
        std::vector<int> way;
        int x = city->x, y = city->y;
        bool dry = true;
        for (int step = 0; step < roadReach && dry; ++step) {
            x += stepToward(x, nearest->x, map().width, map().wrapX);
            y += stepToward(y, nearest->y, map().height, map().wrapY);
            const Plot* plot = map().at(x, y);
            if (plot == nullptr || (plot->x == nearest->x && plot->y == nearest->y))
                break;
            dry = !plot->water() && plot->plotType != plotPeak;
            way.push_back(map().index(plot->x, plot->y));
        }
        if (dry)
            for (const int index : way)
                sites[static_cast<std::size_t>(index)] = true;
    }
    return sites;
}

// What the worker would do on the plot: an improvement, else a road where one should join the cities.
int jobAt(const Unit& unit, const Plot& plot, const std::vector<bool>& roads)
{
    const int improvement = bestBuild(unit, plot);
    if (improvement >= 0)
        return improvement;
    const std::size_t index = static_cast<std::size_t>(map().index(plot.x, plot.y));
    if (index >= roads.size() || !roads[index])
        return -1;
    for (int b = 0; b < infos().builds.size(); ++b)
        if (infos().builds.at(b).route >= 0 && canBuildAt(unit, b, plot))
            return b;
    return -1;
}

bool claimedByAnother(const Player& p, const Unit& unit, const Plot& plot)
{
    for (const auto& [otherId, other] : p.units)
        if (otherId != unit.id && other->info().worker && other->targetX == plot.x &&
            other->targetY == plot.y)
            return true;
    return false;
}

void playWorker(Player& p, Unit& unit, const std::vector<bool>& roads)
{
    if (unit.build >= 0)
        return;
    const Plot* here = map().at(unit.x, unit.y);
    if (here != nullptr && unit.targetX == unit.x && unit.targetY == unit.y) {
        const int build = jobAt(unit, *here, roads);
        if (build >= 0 && startBuild(unit, build))
            return;
        unit.targetX = unit.targetY = -1;
    }
    const Plot* target = map().at(unit.targetX, unit.targetY);
    if (target == nullptr || jobAt(unit, *target, roads) < 0) {
        // Improvements around the cities first; roads between them when none is left.
        target = nullptr;
        int bestDistance = 1000;
        for (const auto& [cityId, city] : p.cities)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const Plot* plot = map().at(city->x + dx, city->y + dy);
                    if (plot == nullptr || plot->owner != p.id || hostileOn(*plot, p.team) ||
                        bestBuild(unit, *plot) < 0 || claimedByAnother(p, unit, *plot) ||
                        (isWorkBoat(unit) && !sameWater(unit, *plot)))
                        continue;
                    const int distance = plotDistance(unit.x, unit.y, plot->x, plot->y);
                    if (distance < bestDistance) {
                        target = plot;
                        bestDistance = distance;
                    }
                }
        // A road to build competes with the improvements by how near it is.
        for (std::size_t i = 0; i < roads.size(); ++i)
            if (roads[i]) {
                const Plot& plot = map().plots[i];
                if (hostileOn(plot, p.team) || jobAt(unit, plot, roads) < 0 ||
                    claimedByAnother(p, unit, plot))
                    continue;
                const int distance = plotDistance(unit.x, unit.y, plot.x, plot.y);
                if (distance < bestDistance) {
                    target = &plot;
                    bestDistance = distance;
                }
            }
        unit.targetX = target != nullptr ? target->x : -1;
        unit.targetY = target != nullptr ? target->y : -1;
    }
    if (target == nullptr)
        return;
    if (moveUnitToward(unit, target->x, target->y, false)) {
        const int build = jobAt(unit, *target, roads);
        if (build >= 0)
            startBuild(unit, build);
    } else if (unit.moves == 0) {
        unit.targetX = unit.targetY = -1;
    }
}

// ---- Explorers ----

bool unexploredNext(const Plot& plot, int team)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* near = map().at(plot.x + dx, plot.y + dy);
            if (near != nullptr && !near->revealedTo(team))
                return true;
        }
    return false;
}

bool explore(Player& p, Unit& unit)
{
    const Plot* target = map().at(unit.targetX, unit.targetY);
    if (target == nullptr || !unexploredNext(*target, p.team) ||
        (unit.x == target->x && unit.y == target->y)) {
        target = nullptr;
        for (int r = 1; r <= exploreRadius && target == nullptr; ++r)
            for (int dy = -r; dy <= r && target == nullptr; ++dy)
                for (int dx = -r; dx <= r && target == nullptr; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != r)
                        continue;
                    const Plot* plot = map().at(unit.x + dx, unit.y + dy);
                    if (plot != nullptr && plot->revealedTo(p.team) && canStandOn(unit, *plot) &&
                        (plot->owner < 0 || mayEnterLand(p.team, teamOfPlayer(plot->owner))) &&
                        !hostileOn(*plot, p.team) && plot->units.empty() && plot->city.owner < 0 &&
                        unexploredNext(*plot, p.team))
                        target = plot;
                }
        unit.targetX = target != nullptr ? target->x : -1;
        unit.targetY = target != nullptr ? target->y : -1;
    }
    if (target == nullptr)
        return false;
    const int id = unit.id;
    if (!moveUnitToward(unit, target->x, target->y, false) && p.unit(id) != nullptr && unit.moves == 0)
        unit.targetX = unit.targetY = -1;
    return true;
}

// ---- Soldiers ----

City* nearestOwnCity(const Player& p, int x, int y)
{
    City* best = nullptr;
    int bestDistance = 1 << 20;
    for (const auto& [id, city] : p.cities) {
        const int distance = plotDistance(x, y, city->x, city->y);
        if (distance < bestDistance) {
            best = city.get();
            bestDistance = distance;
        }
    }
    return best;
}

// The city's guards its owner can still train: an obsolete one is replaced, then sent away.
int guardsOf(const Player& p, const City& city)
{
    int guards = 0;
    for (const auto& [id, unit] : p.units)
        guards += unit->home == city.id && !obsoleteForOwner(*unit) ? 1 : 0;
    return guards;
}

int guardsNeeded(const Player& p)
{
    return 1 + (p.era >= 1 || atWarWithCiv(p.team) ? 1 : 0);
}

void fortify(Unit& unit)
{
    if (unit.activity != 2) {
        unit.activity = 2;
        unit.fortifyTurns = 0;
        showEntityEvent(unit, "ENTITY_EVENT_FORTIFY");
    }
}

void playGuard(Player& p, Unit& unit)
{
    const City* home = p.city(unit.home);
    if (home == nullptr) {
        unit.home = -1;
        return;
    }
    if (unit.x != home->x || unit.y != home->y) {
        moveUnitToward(unit, home->x, home->y, false);
        return;
    }
    fortify(unit);
}

// Attacks a neighbouring enemy when the odds are good; with `spareCivLand`, none on a people's land.
bool strikeNearby(Player& p, Unit& unit, bool spareCivLand = false)
{
    const Plot* here = map().at(unit.x, unit.y);
    if (here == nullptr || unit.damage > strikeDamageLimit)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* plot = map().at(unit.x + dx, unit.y + dy);
            if (plot == nullptr || plot == here || !hostileOn(*plot, p.team) || !canStandOn(unit, *plot) ||
                (spareCivLand && plot->owner >= 0 && plot->owner < maxCivPlayers))
                continue;
            int defence = 0;
            for (const IDInfo& id : plot->units)
                if (const Unit* enemy = player(id.owner).unit(id.id))
                    defence = std::max(defence, enemy->info().combat * (100 - enemy->damage));
            const int bonus = plot->city.owner >= 0         ? cityDefencePercent
                              : plot->plotType == plotHills ? hillDefencePercent
                                                            : 100;
            if (unit.info().combat * (100 - unit.damage) * 100 >= defence * bonus * strikeOddsTenths / 10)
                return stepUnit(unit, plot->x, plot->y);
        }
    return false;
}

// The city on the soldier's land nearest the target, where its army gathers; null when it has none there.
const City* stagingCity(const Player& p, const Unit& unit, const City& target)
{
    const Plot* here = map().at(unit.x, unit.y);
    const City* best = nullptr;
    int bestDistance = 1 << 20;
    for (const auto& [id, city] : p.cities) {
        const Plot* plot = map().at(city->x, city->y);
        const int distance = plotDistance(target.x, target.y, city->x, city->y);
        if (here != nullptr && plot != nullptr && plot->area == here->area && distance < bestDistance) {
            best = city.get();
            bestDistance = distance;
        }
    }
    return best;
}

// The enemy city the soldier set out for, while it still stands on the soldier's land and its owner is still
// at war with the soldier's: an army keeps its target until it is taken or gone. Null otherwise.
const City* heldTarget(const Player& p, const Unit& unit)
{
    const Plot* plot = map().at(unit.targetX, unit.targetY);
    const Plot* here = map().at(unit.x, unit.y);
    if (plot == nullptr || here == nullptr || plot->area != here->area || plot->city.owner < 0 ||
        !atWarTeams(p.team, teamOfPlayer(plot->city.owner)))
        return nullptr;
    return player(plot->city.owner).city(plot->city.id);
}

const City* warTarget(const Player& p, const Unit& unit)
{
    const City* best = nullptr;
    int bestDistance = 1 << 20;
    // Barbarian cities count too: left standing, they raise more barbarians for ever.
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& enemy = player(q);
        if (!enemy.alive || !atWarTeams(p.team, enemy.team))
            continue;
        for (const auto& [id, city] : enemy.cities) {
            // Teams at war know where each other's cities stand; only those on the unit's land count, and
            // not the one the unit last found no way to.
            if (city->x == unit.noWayX && city->y == unit.noWayY)
                continue;
            const Plot* plot = map().at(city->x, city->y);
            const Plot* here = map().at(unit.x, unit.y);
            if (plot == nullptr || here == nullptr || plot->area != here->area)
                continue;
            const int distance = plotDistance(unit.x, unit.y, city->x, city->y);
            if (distance < bestDistance) {
                best = city.get();
                bestDistance = distance;
            }
        }
    }
    return best;
}

void playSoldier(Player& p, Unit& unit)
{
    if (unit.home >= 0) {
        playGuard(p, unit);
        return;
    }
    if (awaitPassage(p, unit))
        return;
    // A city short of guards takes the soldier standing in it.
    if (const Plot* here = map().at(unit.x, unit.y); here != nullptr && here->city.owner == p.id)
        if (City* city = p.city(here->city.id); city != nullptr && guardsOf(p, *city) < guardsNeeded(p)) {
            unit.home = city->id;
            unit.targetX = unit.targetY = -1;
            fortify(unit);
            return;
        }
    if (strikeNearby(p, unit))
        return;
    if (p.unit(unit.id) == nullptr)
        return;
    const Plot* here = map().at(unit.x, unit.y);
    if (unit.damage > restDamage) {
        fortify(unit);
        return;
    }
    const City* target = heldTarget(p, unit);
    const bool waiting = unit.noWayAttack && game().turn - unit.noWayTurn < noWayWaitTurns;
    if (target == nullptr && !waiting) {
        target = warTarget(p, unit);
        if (target != nullptr) {
            unit.targetX = target->x;
            unit.targetY = target->y;
        }
    }
    if (target != nullptr) {
        // Armies gather in the city of their land nearest the target and set out together. A soldier on
        // its way there goes on to it; one that set out with its stack keeps its way to the target (its
        // kept path ends there): either way it keeps going where it went the turn before.
        const City* staging = stagingCity(p, unit, *target);
        const bool outside = here == nullptr || here->city.owner != p.id;
        const bool setOut = unit.pathAttack && !unit.path.empty() && unit.path.back().first == target->x &&
                            unit.path.back().second == target->y;
        if (staging != nullptr && (!outside || !setOut) && (unit.x != staging->x || unit.y != staging->y)) {
            moveUnitToward(unit, staging->x, staging->y, false);
            return;
        }
        std::vector<int> army{unit.id};
        if (!outside) {
            army.clear();
            for (const IDInfo& id : here->units)
                if (const Unit* other = player(id.owner).unit(id.id);
                    other != nullptr && id.owner == p.id && isSoldier(*other) && other->home < 0)
                    army.push_back(id.id);
            if (static_cast<int>(army.size()) < stackSize) {
                fortify(unit);
                return;
            }
        }
        // The whole stack sets out at once: counted one by one, those left behind would wait for the rest.
        // A soldier that found no way this turn waits for the next: every other soldier of its stack
        // would drive it again, each towards another target, and find no way again.
        const int targetX = target->x, targetY = target->y;
        for (const int id : army) {
            Unit* soldier = p.unit(id);
            if (soldier == nullptr || soldier->moves >= soldier->maxMoves() ||
                (soldier->noWayTurn == game().turn && soldier->noWayAttack))
                continue;
            soldier->targetX = targetX;
            soldier->targetY = targetY;
            if (!moveUnitToward(*soldier, targetX, targetY, true) && p.unit(id) != nullptr &&
                soldier->moves == 0) {
                // No way there (others' closed land, the sea): another city next time, back to a city now.
                soldier->targetX = soldier->targetY = -1;
                soldier->noWayX = targetX;
                soldier->noWayY = targetY;
                soldier->noWayTurn = game().turn;
                soldier->noWayAttack = true;
                if (const City* home = nearestOwnCity(p, soldier->x, soldier->y))
                    moveUnitToward(*soldier, home->x, home->y, false);
            }
        }
        return;
    }
    if (planArmyPassage(p, unit))
        return;
    // At peace one soldier explores while there is land to see, when nobody else does.
    bool exploring = false;
    for (const auto& [id, other] : p.units)
        if (other->home < 0 && other->info().domain != domainSea &&
            (isExplorer(*other) || (other->activity == 3 && other->id != unit.id)))
            exploring = true;
    if (!exploring || unit.activity == 3) {
        const int id = unit.id;
        unit.activity = 3;
        if (explore(p, unit))
            return;
        if (p.unit(id) == nullptr)
            return;
        unit.activity = 0;
    }
    // At peace: wait in the nearest city.
    if (const City* home = nearestOwnCity(p, unit.x, unit.y)) {
        if (unit.x != home->x || unit.y != home->y)
            moveUnitToward(unit, home->x, home->y, false);
        else
            fortify(unit);
    }
}

void playExplorer(Player& p, Unit& unit)
{
    if (playShip(p, unit))
        return;
    if (unit.info().domain == domainSea) {
        unit.activity = exploreSea(p, unit) ? 0 : 1;
        return;
    }
    if (explore(p, unit))
        return;
    if (p.unit(unit.id) == nullptr)
        return;
    // Nothing left to see: the explorer guards a city.
    if (City* city = nearestOwnCity(p, unit.x, unit.y))
        unit.home = city->id;
}

// ---- What cities build ----

int bestUnit(const Player& p, bool defender)
{
    int best = -1, bestValue = -1;
    const int guardAI = typeOf("UNITAI_CITY_GUARD");
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& info = infos().units.at(u);
        if (!canTrain(p, u) || info.combat <= 0 || info.domain == domainSea || info.domain == domainAir ||
            info.defaultAI == typeOf("UNITAI_EXPLORE"))
            continue;
        int value = info.combat * combatWeight +
                    (defender ? (info.defaultAI == guardAI ? guardRoleBonus : 0) : info.moves * movesWeight);
        if (value > bestValue) {
            best = u;
            bestValue = value;
        }
    }
    return best;
}

// The guard that replaces a city's obsolete ones: the cheapest the player can train that is stronger than
// the strongest of them (the strongest of all when none is), so the city is soon guarded again.
int replacementGuard(const Player& p, const City& city)
{
    int oldCombat = 0;
    for (const auto& [id, unit] : p.units)
        if (unit->home == city.id)
            oldCombat = std::max(oldCombat, unit->info().combat);
    int best = -1;
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& info = infos().units.at(u);
        if (!canTrain(p, u) || info.combat <= oldCombat || info.found || info.worker ||
            info.domain == domainSea || info.domain == domainAir ||
            info.defaultAI == typeOf("UNITAI_EXPLORE"))
            continue;
        const UnitInfo* chosen = best >= 0 ? &infos().units.at(best) : nullptr;
        if (chosen == nullptr || info.cost < chosen->cost ||
            (info.cost == chosen->cost && info.combat > chosen->combat))
            best = u;
    }
    return best >= 0 ? best : bestUnit(p, true);
}

void push(City& city, int type, int data, int guard = 0)
{
    city.orders.push_back(OrderData{type, data, guard, false});
}

// Whether the city lies open to attack: beside the water, or within eight plots of another people's city.
bool exposed(const Player& p, const City& city)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (const Plot* plot = map().at(city.x + dx, city.y + dy); plot != nullptr && plot->water())
                return true;
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& other = player(q);
        if (!other.alive || other.team == p.team)
            continue;
        for (const auto& [id, theirs] : other.cities)
            if (plotDistance(city.x, city.y, theirs->x, theirs->y) <= exposedDistance)
                return true;
    }
    return false;
}

// A part of the spaceship the city can build and no other city of the player is building already.
int spaceshipPart(const Player& p, const City& city)
{
    for (int j = 0; j < infos().projects.size(); ++j) {
        if (!canCreate(city, j))
            continue;
        bool queued = false;
        for (const auto& [id, other] : p.cities)
            for (const OrderData& order : other->orders)
                queued = queued || (order.type == orderCreate && order.data1 == j);
        if (!queued)
            return j;
    }
    return -1;
}

// The building the city can construct whose tech is of the latest era, the cheapest of those; -1 for none.
// Walls only where an enemy can come.
int newestBuilding(const Player& p, const City& city)
{
    const int walls = typeOf("BUILDING_WALLS");
    int best = -1, bestEra = -1, bestCost = 0;
    for (int b = 0; b < infos().buildings.size(); ++b) {
        if (!canConstruct(city, b) || (b == walls && !exposed(p, city)))
            continue;
        const BuildingInfo& info = infos().buildings.at(b);
        const int era = infos().techs.has(info.techPrereq) ? infos().techs.at(info.techPrereq).era : 0;
        if (best < 0 || era > bestEra || (era == bestEra && info.cost < bestCost)) {
            best = b;
            bestEra = era;
            bestCost = info.cost;
        }
    }
    return best;
}

void chooseBuild(Player& p, City& city)
{
    // A settler waits until the city has people to spare: one that has none gives it up for now, rather than
    // wait on it, unguarded and unbuilt, for as long as it does not grow.
    if (!city.orders.empty() && city.orders.front().type == orderTrain &&
        infos().units.at(city.orders.front().data1).found && city.population < 2)
        city.orders.erase(city.orders.begin());
    // A city with no guard its owner can still train (a new city, or one whose guards grew obsolete, and
    // where no enemy is near were sent away) trains the cheapest stronger one before it goes on with what it
    // builds (what it put in so far goes into the guard).
    if (guardsOf(p, city) == 0 && (city.orders.empty() || city.orders.front().data2 != 1))
        if (const int guard = replacementGuard(p, city); guard >= 0)
            city.orders.insert(city.orders.begin(), OrderData{orderTrain, guard, 1, false});
    if (!city.orders.empty())
        return;
    const bool war = atWarWithCiv(p.team);
    int settlers = 0, workers = 0, explorers = 0, soldiers = 0;
    for (const auto& [id, unit] : p.units) {
        settlers += isSettler(*unit) ? 1 : 0;
        workers += isWorker(*unit) && !isWorkBoat(*unit) ? 1 : 0;
        explorers += isExplorer(*unit) && unit->info().domain != domainSea ? 1 : 0;
        soldiers += isSoldier(*unit) && unit->home < 0 ? 1 : 0;
    }
    for (const auto& [id, other] : p.cities)
        for (const OrderData& order : other->orders)
            if (order.type == orderTrain) {
                const UnitInfo& info = infos().units.at(order.data1);
                settlers += info.found ? 1 : 0;
                workers += info.worker && info.domain != domainSea ? 1 : 0;
            }
    const int cities = static_cast<int>(p.cities.size());
    if (guardsOf(p, city) < guardsNeeded(p)) {
        const int unit = bestUnit(p, true);
        if (unit >= 0) {
            push(city, orderTrain, unit, 1);
            return;
        }
    }
    // Once the parts can be built, the spaceship comes before anything but the guards.
    if (const int part = spaceshipPart(p, city); part >= 0) {
        push(city, orderCreate, part);
        return;
    }
    if (const int plane = aircraftBuild(p, war); plane >= 0) {
        push(city, orderTrain, plane);
        return;
    }
    if (war && soldiers < warSoldiersPerCity * cities + warSpareSoldiers) {
        const int unit = bestUnit(p, false);
        if (unit >= 0) {
            push(city, orderTrain, unit);
            return;
        }
    }
    const int worker = typeOf("UNIT_WORKER");
    if (workers < (cities + 1) / 2 && canTrain(p, worker)) {
        push(city, orderTrain, worker);
        return;
    }
    // Alone in the world: a ship goes out to find the others before walls and soldiers.
    if (const int ship = searchShipBuild(p, city); ship >= 0) {
        push(city, orderTrain, ship);
        return;
    }
    if (const int boat = workBoatBuild(p, city); boat >= 0) {
        push(city, orderTrain, boat);
        return;
    }
    const int target = std::max(leastCityTarget,
                                infos().worlds.at(initCore().m_worldSize).targetCities + citiesBeyondTarget);
    const int settler = typeOf("UNIT_SETTLER");
    if (!war && settlers == 0 && cities < target && city.population >= 2 && canTrain(p, settler) &&
        (bestSite(p, city.x, city.y).first >= 0 || overseasSite(p, city).first >= 0)) {
        push(city, orderTrain, settler);
        return;
    }
    const int scout = typeOf("UNIT_SCOUT");
    if (explorers == 0 && canTrain(p, scout) && game().turn < scoutingTurns) {
        push(city, orderTrain, scout);
        return;
    }
    // Walls go up early where an enemy can come: on the coast or near another people.
    const int walls = typeOf("BUILDING_WALLS");
    if (walls >= 0 && canConstruct(city, walls) && exposed(p, city)) {
        push(city, orderConstruct, walls);
        return;
    }
    // In peace the city builds what its era offers before more soldiers: the newest building it can.
    const int building = newestBuilding(p, city);
    if (!war && building >= 0) {
        push(city, orderConstruct, building);
        return;
    }
    if (soldiers < cities + peaceSpareSoldiers) {
        const int unit = bestUnit(p, false);
        if (unit >= 0) {
            push(city, orderTrain, unit);
            return;
        }
    }
    if (const int ship = seaBuild(p, city); ship >= 0) {
        push(city, orderTrain, ship);
        return;
    }
    if (building >= 0) {
        push(city, orderConstruct, building);
        return;
    }
    // Nothing else to build: more soldiers, while the army is within what the cities keep at war.
    const int unit = bestUnit(p, false);
    if (unit >= 0 && soldiers < warSoldiersPerCity * cities + warSpareSoldiers)
        push(city, orderTrain, unit);
}

// ---- War and peace ----

int nearestCityDistance(const Player& p, int otherTeam)
{
    int best = 1 << 20;
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& other = player(q);
        if (!other.alive || other.team != otherTeam)
            continue;
        for (const auto& [a, mine] : p.cities)
            for (const auto& [b, theirs] : other.cities)
                best = std::min(best, plotDistance(mine->x, mine->y, theirs->x, theirs->y));
    }
    return best;
}

// Whether a city of the team stands on land one of the player's cities stands on.
bool reachable(const Player& p, int otherTeam)
{
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& other = player(q);
        if (!other.alive || other.team != otherTeam)
            continue;
        for (const auto& [a, mine] : p.cities)
            for (const auto& [b, theirs] : other.cities)
                if (map().at(mine->x, mine->y)->area == map().at(theirs->x, theirs->y)->area)
                    return true;
    }
    return reachableBySea(p, otherTeam);
}

// Asks the people of a team for peace: a talk the engine shows them, whose answer comes back as a deal.
void offerPeace(const Player& p, int otherTeam)
{
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& other = player(q);
        if (!other.alive || other.team != otherTeam || playedByAI(other))
            continue;
        auto* talk = new GkDiploParameters(p.id);
        talk->m_diploComment = infos().typeIndex("AI_DIPLOCOMMENT_OFFER_PEACE");
        talk->m_aiContact = true;
        const TradeData peace{6, 0, true, false};
        talk->m_ourOffer.insertAtEnd(peace);
        talk->m_theirOffer.insertAtEnd(peace);
        talkTo(other, talk);
        openProposal(p, other, peace, peace);
    }
}

void considerWarAndPeace(Player& p)
{
    Game& g = game();
    const Team& mine = team(p.team);
    const int myPower = militaryPower(p.team);
    for (int t = 0; t < maxCivPlayers; ++t) {
        if (t == p.team || !atWarTeams(p.team, t) || !teamAlive(t))
            continue;
        // A long war that goes badly ends in peace. Another AI agrees while it is not far ahead; people are
        // asked.
        const int since = g.turn - mine.warChanged[static_cast<std::size_t>(t)];
        const int theirPower = militaryPower(t);
        const bool losing = since >= longWarTurns && myPower * 10 < theirPower * losingPowerTenths;
        bool humanOther = false;
        for (int q = 0; q < maxCivPlayers; ++q)
            humanOther = humanOther || (player(q).alive && player(q).team == t && !playedByAI(player(q)));
        if (humanOther) {
            if ((losing || (since >= unreachableWarTurns && !reachable(p, t))) &&
                since % peaceOfferInterval == 0)
                offerPeace(p, t);
        } else if ((losing && theirPower < myPower * farAheadFactor) ||
                   (since >= unreachableWarTurns && !reachable(p, t))) {
            makePeaceTreaty(p, t);
        }
    }
    if (g.turn < firstWarTurn || (g.turn + 3 * p.id) % warThoughtInterval != 0)
        return;
    for (int t = 0; t < maxCivPlayers; ++t)
        if (t != p.team && atWarTeams(p.team, t) && teamAlive(t) && reachable(p, t))
            return; // one war at a time

    // A war on a neighbour that can be reached by land and is not stronger.
    int chosen = -1, chosenDistance = 1 << 20;
    for (int t = 0; t < maxCivPlayers; ++t) {
        if (t == p.team || !teamAlive(t) || (mine.contacts >> t & 1u) == 0 || !reachable(p, t))
            continue;
        if (atPeaceByTreaty(p.team, t))
            continue;
        const int lastChange = mine.warChanged[static_cast<std::size_t>(t)];
        if (lastChange > 0 && g.turn - lastChange < warCooldownTurns)
            continue;
        const int theirPower = militaryPower(t);
        if (myPower * 10 < theirPower * warPowerTenths)
            continue;
        const int distance = nearestCityDistance(p, t);
        if (distance < chosenDistance) {
            chosen = t;
            chosenDistance = distance;
        }
    }
    if (chosen >= 0 && g.syncRand.get(100) < warChancePercent)
        declareWar(p.team, chosen, true);
}

// ---- Barbarians ----

void playBarbarian(Player& p, Unit& unit)
{
    // Young cities are left alone for a while; after that the nearest is the goal.
    const Plot* best = nullptr;
    int bestDistance = game().turn < barbarianGraceTurns ? 0 : barbarianReach;
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& civ = player(q);
        if (!civ.alive)
            continue;
        for (const auto& [id, city] : civ.cities) {
            // A people's last city, left unguarded, would only be sacked again and again (barbarians never
            // take it): they leave it to recover.
            if (civ.cities.size() == 1 && map().at(city->x, city->y)->units.empty())
                continue;
            // A new city has a few turns to raise its guard.
            if (game().turn - city->turnFounded < barbarianSparesNewCityTurns)
                continue;
            const int distance = plotDistance(unit.x, unit.y, city->x, city->y);
            if (distance < bestDistance) {
                best = map().at(city->x, city->y);
                bestDistance = distance;
            }
        }
    }
    // In the first turns they roam and fight in the wilds only: a young people's land is its own.
    if (strikeNearby(p, unit, game().turn < barbarianGraceTurns) || p.unit(unit.id) == nullptr)
        return;
    if (best != nullptr) {
        moveUnitToward(unit, best->x, best->y, true);
        return;
    }
    const int direction = game().syncRand.get(9);
    stepUnit(unit, unit.x + direction % 3 - 1, unit.y + direction / 3 - 1);
}

std::vector<int> unitIds(const Player& p)
{
    std::vector<int> ids;
    ids.reserve(p.units.size());
    for (const auto& [id, unit] : p.units)
        ids.push_back(id);
    return ids;
}

} // namespace

int siteScoreOf(const Player& p, const Plot& plot)
{
    return siteScore(p, plot);
}

void continueOrders(Player& p)
{
    for (const int id : unitIds(p)) {
        Unit* unit = p.unit(id);
        if (unit == nullptr)
            continue;
        if (unit->activity == 3) {
            if (!explore(p, *unit) && p.unit(id) != nullptr)
                unit->activity = 1;
        } else if (unit->targetX >= 0 && unit->activity == 0) {
            const int x = unit->targetX, y = unit->targetY;
            if (moveUnitToward(*unit, x, y, true) || (p.unit(id) != nullptr && unit->moves == 0 &&
                                                      unit->x != x && findPath(*unit, x, y, true).empty()))
                if (Unit* still = p.unit(id))
                    still->targetX = still->targetY = -1;
        }
    }
}

void playAITurn(Player& p)
{
    if (!p.alive)
        return;
    if (p.isBarbarian()) {
        for (const int id : unitIds(p))
            if (Unit* unit = p.unit(id))
                playBarbarian(p, *unit);
        // Cities the barbarians hold raise more of them, up to three for each such city.
        const bool room = p.units.size() < 3 * p.cities.size();
        for (auto& [id, city] : p.cities)
            if (const int unit = bestUnit(p, true); room && city->orders.empty() && unit >= 0)
                push(*city, orderTrain, unit);
        return;
    }
    chooseResearch(p);
    prepareSeaTurn();
    keepArmyModern(p, guardsNeeded(p));
    considerWarAndPeace(p);
    proposeTrades(p);
    rememberPaths(true);
    const std::vector<bool> roads = roadSites(p);
    for (const int id : unitIds(p)) {
        Unit* unit = p.unit(id);
        // Passengers go where their ship takes them.
        if (unit == nullptr || !p.alive || unit->transport >= 0)
            continue;
        if (isAircraft(*unit))
            playAircraft(*unit);
        else if (isSettler(*unit))
            playSettler(p, *unit);
        else if (isWorker(*unit))
            playWorker(p, *unit, roads);
        else if (unit->home >= 0 || isSoldier(*unit))
            playSoldier(p, *unit);
        else
            playExplorer(p, *unit);
    }
    rememberPaths(false);
    for (auto& [id, city] : p.cities)
        chooseBuild(p, *city);
    // The spaceship leaves as soon as every part stands.
    const int space = typeOf("VICTORY_SPACE_RACE");
    if (space >= 0 && whyNoLaunch(team(p.team), space).empty())
        launchSpaceship(p, space);
}

} // namespace gk
