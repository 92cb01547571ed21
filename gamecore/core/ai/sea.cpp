// The AI at sea. Passengers wait in a port on their own land with their target on other land; an empty
// transport sails to the port with the most of them nearest it, takes them aboard, sails to a plot of
// water next to the target's land and sets them ashore. Explorer ships are played with the land
// explorers; warships hunt enemy ships near them while at war and wait in port otherwise.
#include "gamecore/core/ai/sea.hpp"

#include "gamecore/core/ai/ai.hpp"
#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/cargo.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/workers.hpp"

#include <algorithm>
#include <map>

namespace gk {

namespace {

// A port opens on water of at least this many plots: a lake leads nowhere.
constexpr int seaSize = 20;
// How far from a port or a unit the AI looks for land to settle or an enemy city to sail to.
constexpr int overseasRadius = 12;
// How far from its goal a ship sets its passengers ashore at most.
constexpr int landingReach = 6;
// Soldiers waiting for a ship at most, per transport place the player has or could build.
constexpr int armyPerPlace = 2;

std::vector<int> areaSizes;

int aiType(const char* name)
{
    return infos().typeIndex(name);
}

bool onLand(const Unit& unit)
{
    return unit.info().domain != domainSea && unit.info().domain != domainAir;
}

bool isSoldierUnit(const Unit& unit)
{
    return onLand(unit) && unit.info().combat > 0 && unit.info().defaultAI != aiType("UNITAI_EXPLORE");
}

// Whether the player's team has met no other civilization yet.
bool metNobody(const Player& p)
{
    const std::uint32_t others = team(p.team).contacts & ~(1u << p.team) & ~(1u << barbarianTeam);
    return others == 0;
}

bool isPort(const City& city)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot != nullptr && plot->water() && plot->area >= 0 &&
                plot->area < static_cast<int>(areaSizes.size()) &&
                areaSizes[static_cast<std::size_t>(plot->area)] >= seaSize)
                return true;
        }
    return false;
}

int areaOf(int x, int y)
{
    const Plot* plot = map().at(x, y);
    return plot != nullptr ? plot->area : -1;
}

// The port on the land nearest the place, null when the land has none.
City* nearestPort(const Player& p, int x, int y, int landArea)
{
    City* best = nullptr;
    int bestDistance = 1 << 20;
    for (const auto& [id, city] : p.cities) {
        const int distance = plotDistance(x, y, city->x, city->y);
        if (areaOf(city->x, city->y) == landArea && distance < bestDistance && isPort(*city)) {
            best = city.get();
            bestDistance = distance;
        }
    }
    return best;
}

// The best sea unit of a role the player can train: transports by room, others by strength.
int seaUnit(const Player& p, bool transport, const char* role)
{
    int best = -1, bestValue = 0;
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& info = infos().units.at(u);
        if (info.domain != domainSea || !canTrain(p, u) || (info.cargo > 0) != transport ||
            (role != nullptr && info.defaultAI != aiType(role)))
            continue;
        const int value = transport ? info.cargo * 100 + info.moves : info.combat * 100 + info.moves;
        if (best < 0 || value > bestValue) {
            best = u;
            bestValue = value;
        }
    }
    return best;
}

int transportsOf(const Player& p)
{
    int count = 0;
    for (const auto& [id, unit] : p.units)
        count += isCarrier(*unit) ? 1 : 0;
    return count;
}

bool canShip(const Player& p)
{
    return transportsOf(p) > 0 || seaUnit(p, true, nullptr) >= 0;
}

// A land unit in one of its owner's ports with its target on other land.
bool waitsForShip(const Player& p, const Unit& unit)
{
    if (!onLand(unit) || unit.transport >= 0 || unit.targetX < 0)
        return false;
    const Plot* here = plotOf(unit);
    const Plot* target = map().at(unit.targetX, unit.targetY);
    return here != nullptr && target != nullptr && !target->water() && target->area != here->area &&
           here->city.owner == p.id;
}

bool enemyCityAt(const Player& p, const Plot& plot)
{
    return plot.city.owner >= 0 && plot.city.owner != barbarianPlayer &&
           atWarTeams(p.team, teamOf(plot.city.owner));
}

// The best site on other land within reach of the place, -1 x when none.
std::pair<int, int> siteOverseas(const Player& p, int x, int y, const Unit* settler)
{
    const int home = areaOf(x, y);
    std::pair<int, int> best{-1, -1};
    int bestValue = 0;
    for (int dy = -overseasRadius; dy <= overseasRadius; ++dy)
        for (int dx = -overseasRadius; dx <= overseasRadius; ++dx) {
            const Plot* plot = map().at(x + dx, y + dy);
            if (plot == nullptr || plot->water() || plot->area == home || !plot->revealedTo(p.team))
                continue;
            const int score = siteScoreOf(p, *plot);
            if (score < 0)
                continue;
            bool taken = false;
            for (const auto& [id, other] : p.units)
                taken = taken || (other.get() != settler && other->info().found &&
                                  other->targetX == plot->x && other->targetY == plot->y);
            const int value = score * 10 - 15 * std::max(std::abs(dx), std::abs(dy));
            if (!taken && (best.first < 0 || value > bestValue)) {
                best = {plot->x, plot->y};
                bestValue = value;
            }
        }
    return best;
}

// A free plot of the land next to the ship for the passenger, nearest its target; null when none.
const Plot* shoreFor(const Player& p, int shipX, int shipY, const Unit& passenger, int landArea)
{
    const Plot* best = nullptr;
    int bestDistance = 1 << 20;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* plot = map().at(shipX + dx, shipY + dy);
            if (plot == nullptr || plot->water() || plot->area != landArea || !canStandOn(passenger, *plot) ||
                (plot->owner >= 0 && !mayEnterLand(p.team, teamOf(plot->owner))) ||
                foreignUnitsOn(*plot, p.team) || (plot->city.owner >= 0 && plot->city.owner != p.id))
                continue;
            const int distance = plotDistance(plot->x, plot->y, passenger.targetX, passenger.targetY);
            if (distance < bestDistance) {
                best = plot;
                bestDistance = distance;
            }
        }
    return best;
}

// Water next to free land of the target's land, nearest the target and then the ship; -1 x when none.
std::pair<int, int> landingSpot(const Player& p, const Unit& ship, const Unit& passenger, const Plot& goal)
{
    for (int r = 1; r <= landingReach; ++r) {
        std::pair<int, int> best{-1, -1};
        int bestDistance = 1 << 20;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                const Plot* plot = map().at(goal.x + dx, goal.y + dy);
                if (plot == nullptr || !plot->water() || foreignUnitsOn(*plot, p.team) ||
                    !canStandOn(ship, *plot))
                    continue;
                if (shoreFor(p, plot->x, plot->y, passenger, goal.area) == nullptr)
                    continue;
                const int distance = plotDistance(ship.x, ship.y, plot->x, plot->y);
                if (distance < bestDistance) {
                    best = {plot->x, plot->y};
                    bestDistance = distance;
                }
            }
        if (best.first >= 0)
            return best;
    }
    return {-1, -1};
}

void sleepInPort(Player& p, Unit& ship)
{
    const Plot* here = plotOf(ship);
    City* port = nullptr;
    int bestDistance = 1 << 20;
    for (const auto& [id, city] : p.cities)
        if (const int distance = plotDistance(ship.x, ship.y, city->x, city->y);
            distance < bestDistance && isPort(*city)) {
            port = city.get();
            bestDistance = distance;
        }
    if (port == nullptr || (here != nullptr && here->city.owner == p.id)) {
        ship.activity = 1;
        return;
    }
    const int id = ship.id;
    if (!moveUnitToward(ship, port->x, port->y, false) && p.unit(id) != nullptr && ship.path.empty())
        ship.activity = 1;
}

// Sets the cargo ashore next to the ship when its land is there; true when someone landed.
bool land(Player& p, Unit& ship, const std::vector<Unit*>& cargo, int landArea)
{
    bool landed = false;
    for (Unit* passenger : cargo) {
        const int id = passenger->id;
        const Plot* shore = shoreFor(p, ship.x, ship.y, *passenger, landArea);
        if (shore == nullptr || !stepUnit(*passenger, shore->x, shore->y) || p.unit(id) == nullptr)
            continue;
        landed = true;
        passenger->activity = 0;
        // A soldier ashore picks its own target on the new land.
        if (!passenger->info().found)
            passenger->targetX = passenger->targetY = -1;
    }
    return landed;
}

void deliver(Player& p, Unit& ship, const std::vector<Unit*>& cargo)
{
    const Unit& lead = *cargo.front();
    const Plot* goal = map().at(lead.targetX, lead.targetY);
    const Plot* here = plotOf(ship);
    const bool goalHolds = goal != nullptr && !goal->water() &&
                           (lead.info().found ? siteScoreOf(p, *goal) >= 0 : enemyCityAt(p, *goal));
    if (!goalHolds) {
        // Nowhere left to go: back to port, where the passengers step off.
        if (here != nullptr && here->city.owner == p.id) {
            for (Unit* passenger : cargo) {
                passenger->transport = -1;
                passenger->targetX = passenger->targetY = -1;
                passenger->activity = 0;
            }
            return;
        }
        sleepInPort(p, ship);
        return;
    }
    // Ashore near the goal only: a landing far off leaves a long march through the enemy's land.
    if (plotDistance(ship.x, ship.y, goal->x, goal->y) <= landingReach + 1 &&
        land(p, ship, cargo, goal->area))
        return;
    const auto spot = landingSpot(p, ship, lead, *goal);
    if (spot.first < 0) {
        for (Unit* passenger : cargo)
            passenger->targetX = passenger->targetY = -1;
        return;
    }
    ship.targetX = spot.first;
    ship.targetY = spot.second;
    const int id = ship.id;
    if (moveUnitToward(ship, spot.first, spot.second, false)) {
        land(p, ship, cargoOf(ship), goal->area);
        ship.targetX = ship.targetY = -1;
    } else if (p.unit(id) != nullptr && ship.path.empty()) {
        // No way there over the water: the passengers give up that goal.
        for (Unit* passenger : cargoOf(ship))
            passenger->targetX = passenger->targetY = -1;
    }
}

void playTransport(Player& p, Unit& ship)
{
    std::vector<Unit*> cargo = cargoOf(ship);
    if (cargo.empty()) {
        // The port with passengers nearest the ship.
        std::map<int, int> waiting;
        for (const auto& [id, unit] : p.units)
            if (waitsForShip(p, *unit))
                ++waiting[map().at(unit->x, unit->y)->city.id];
        City* port = nullptr;
        int bestDistance = 1 << 20;
        for (const auto& [cityId, count] : waiting)
            if (City* city = p.city(cityId); city != nullptr && isPort(*city))
                if (const int distance = plotDistance(ship.x, ship.y, city->x, city->y);
                    distance < bestDistance) {
                    port = city;
                    bestDistance = distance;
                }
        if (port == nullptr) {
            sleepInPort(p, ship);
            return;
        }
        ship.activity = 0;
        const int id = ship.id;
        if (!moveUnitToward(ship, port->x, port->y, false) || p.unit(id) == nullptr)
            return;
        // Aboard in id order while there is room; the ship sails once full or when nobody else waits.
        const Plot* here = plotOf(ship);
        for (const IDInfo& unitId : std::vector<IDInfo>(here->units))
            if (Unit* unit = p.unit(unitId.id);
                unit != nullptr && unitId.owner == p.id && waitsForShip(p, *unit))
                board(*unit, ship);
        cargo = cargoOf(ship);
        if (cargo.empty())
            return;
    }
    // An army lands together: soldiers sail only in a full ship, a settler at once.
    const bool settler =
        std::any_of(cargo.begin(), cargo.end(), [](const Unit* u) { return u->info().found; });
    const Plot* here = plotOf(ship);
    if (!settler && roomOn(ship) > 0 && here != nullptr && here->city.owner == p.id)
        return;
    deliver(p, ship, cargo);
}

void playWarship(Player& p, Unit& ship)
{
    // At war: the nearest enemy at sea within reach.
    constexpr int huntRadius = 5;
    const Plot* prey = nullptr;
    int bestDistance = 1 << 20;
    for (int dy = -huntRadius; dy <= huntRadius; ++dy)
        for (int dx = -huntRadius; dx <= huntRadius; ++dx) {
            const Plot* plot = map().at(ship.x + dx, ship.y + dy);
            if (plot == nullptr || !plot->water() || !hostileUnitsOn(*plot, p.team))
                continue;
            if (const int distance = std::max(std::abs(dx), std::abs(dy)); distance < bestDistance) {
                prey = plot;
                bestDistance = distance;
            }
        }
    if (prey != nullptr && ship.damage < 40) {
        ship.activity = 0;
        moveUnitToward(ship, prey->x, prey->y, true);
        return;
    }
    sleepInPort(p, ship);
}

} // namespace

void prepareSeaTurn()
{
    const Map& m = map();
    int areas = 0;
    for (const Plot& plot : m.plots)
        areas = std::max(areas, plot.area + 1);
    areaSizes.assign(static_cast<std::size_t>(areas), 0);
    for (const Plot& plot : m.plots)
        if (plot.area >= 0)
            ++areaSizes[static_cast<std::size_t>(plot.area)];
}

std::pair<int, int> overseasSite(const Player& p, const City& city)
{
    if (!isPort(city) || !canShip(p))
        return {-1, -1};
    return siteOverseas(p, city.x, city.y, nullptr);
}

bool awaitPassage(Player& p, Unit& unit)
{
    if (unit.transport >= 0)
        return true;
    const Plot* here = plotOf(unit);
    const Plot* target = map().at(unit.targetX, unit.targetY);
    if (here == nullptr || target == nullptr || target->water() || target->area == here->area ||
        !onLand(unit))
        return false;
    const bool holds = unit.info().found ? siteScoreOf(p, *target) >= 0 : enemyCityAt(p, *target);
    City* port = holds && canShip(p) ? nearestPort(p, unit.x, unit.y, here->area) : nullptr;
    if (port == nullptr) {
        unit.targetX = unit.targetY = -1;
        return false;
    }
    if (unit.x == port->x && unit.y == port->y) {
        unit.activity = 1;
        return true;
    }
    // The walk to the port keeps the target: the way there is over this land.
    const int targetX = unit.targetX, targetY = unit.targetY;
    const int id = unit.id;
    moveUnitToward(unit, port->x, port->y, false);
    if (Unit* still = p.unit(id)) {
        still->targetX = targetX;
        still->targetY = targetY;
    }
    return true;
}

bool planSettlerPassage(Player& p, Unit& unit)
{
    if (!canShip(p) || unit.transport >= 0)
        return false;
    const Plot* here = plotOf(unit);
    if (here == nullptr || nearestPort(p, unit.x, unit.y, here->area) == nullptr)
        return false;
    const auto site = siteOverseas(p, unit.x, unit.y, &unit);
    if (site.first < 0)
        return false;
    unit.targetX = site.first;
    unit.targetY = site.second;
    return awaitPassage(p, unit);
}

bool planArmyPassage(Player& p, Unit& unit)
{
    if (unit.home >= 0 || unit.transport >= 0 || !isSoldierUnit(unit) || !canShip(p))
        return false;
    const Plot* here = plotOf(unit);
    if (here == nullptr || nearestPort(p, unit.x, unit.y, here->area) == nullptr)
        return false;
    int places = 0, waiting = 0;
    for (const auto& [id, other] : p.units) {
        places += isCarrier(*other) ? other->info().cargo : 0;
        waiting += other.get() != &unit && isSoldierUnit(*other) && waitsForShip(p, *other) ? 1 : 0;
    }
    if (places == 0)
        if (const int transport = seaUnit(p, true, nullptr); transport >= 0)
            places = infos().units.at(transport).cargo;
    if (waiting >= armyPerPlace * places)
        return false;
    const City* best = nullptr;
    int bestDistance = overseasRadius * 2 + 1;
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& enemy = player(q);
        if (!enemy.alive || !atWarTeams(p.team, enemy.team))
            continue;
        for (const auto& [id, city] : enemy.cities)
            if (const int distance = plotDistance(unit.x, unit.y, city->x, city->y);
                areaOf(city->x, city->y) != here->area && distance < bestDistance) {
                best = city.get();
                bestDistance = distance;
            }
    }
    if (best == nullptr)
        return false;
    unit.targetX = best->x;
    unit.targetY = best->y;
    return awaitPassage(p, unit);
}

bool reachableBySea(const Player& p, int otherTeam)
{
    if (!canShip(p))
        return false;
    bool port = false;
    for (const auto& [id, city] : p.cities)
        port = port || isPort(*city);
    if (!port)
        return false;
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& other = player(q);
        if (!other.alive || other.team != otherTeam)
            continue;
        for (const auto& [id, city] : other.cities)
            for (const auto& [mineId, mine] : p.cities)
                if (plotDistance(mine->x, mine->y, city->x, city->y) <= overseasRadius * 2)
                    return true;
    }
    return false;
}

bool exploreSea(Player& p, Unit& ship)
{
    // The rows along an edge of the map that does not wrap lead a ship round the world along the ice, a
    // strip at a time, where nobody lives: other unknown water counts as nearer by this much.
    const auto polarDetour = [](const Plot& plot) {
        constexpr int polarRows = 3;
        const Map& m = map();
        const bool polar = !m.wrapY && (plot.y < polarRows || plot.y >= m.height - polarRows);
        return polar ? m.width / 2 : 0;
    };
    const auto landNext = [](const Plot& plot) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* near = map().at(plot.x + dx, plot.y + dy); near != nullptr && !near->water())
                    return true;
        return false;
    };
    const Plot* here = plotOf(ship);
    if (here == nullptr)
        return false;
    const Plot* goal = map().at(ship.targetX, ship.targetY);
    const auto unknownNext = [&](const Plot& plot) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* near = map().at(plot.x + dx, plot.y + dy);
                    near != nullptr && !near->revealedTo(p.team))
                    return true;
        return false;
    };
    // A patrol goal holds until reached; an exploring goal while there is something unknown beside it.
    const bool patrol = goal != nullptr && metNobody(p) && !goal->visibleTo(p.team);
    if (goal == nullptr || !goal->water() || (!unknownNext(*goal) && !patrol) ||
        (goal->x == ship.x && goal->y == ship.y)) {
        // The whole map once, when the way to the last goal is done: the nearest coast of a people not met
        // yet, else the nearest frontier on this sea.
        const std::uint32_t met = team(p.team).contacts | 1u << p.team;
        const auto strangerNext = [&](const Plot& plot) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (const Plot* near = map().at(plot.x + dx, plot.y + dy);
                        near != nullptr && near->revealedTo(p.team) && near->city.owner >= 0 &&
                        near->city.owner != barbarianPlayer && (met >> teamOf(near->city.owner) & 1u) == 0)
                        return true;
            return false;
        };
        goal = nullptr;
        int bestDistance = 1 << 20;
        bool stranger = false;
        // The water the ship is on, or in port the water next to it.
        std::vector<int> seas;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* near = map().at(ship.x + dx, ship.y + dy);
                    near != nullptr && near->water() && (!here->water() || near == here))
                    seas.push_back(near->area);
        for (const Plot& plot : map().plots) {
            if (!plot.water() || !plot.revealedTo(p.team) || !plot.units.empty() ||
                std::find(seas.begin(), seas.end(), plot.area) == seas.end())
                continue;
            const int distance = plotDistance(ship.x, ship.y, plot.x, plot.y);
            // Not the goal the ship last found no way to (others' closed waters).
            if (distance == 0 || (stranger && distance >= bestDistance) ||
                (plot.x == ship.noWayX && plot.y == ship.noWayY))
                continue;
            if (strangerNext(plot)) {
                goal = &plot;
                bestDistance = distance;
                stranger = true;
            } else if (const int far = distance + polarDetour(plot);
                       !stranger && far < bestDistance && unknownNext(plot)) {
                goal = &plot;
                bestDistance = far;
            }
        }
        if (goal == nullptr && metNobody(p)) {
            // All of this sea seen and nobody met: others may have settled a coast since it was seen. The
            // ship sails on to a coast out of sight, one drawn at random, until it meets someone.
            std::vector<const Plot*> coasts;
            for (const Plot& plot : map().plots)
                if (plot.water() && plot.units.empty() && plot.revealedTo(p.team) &&
                    !plot.visibleTo(p.team) && std::find(seas.begin(), seas.end(), plot.area) != seas.end() &&
                    landNext(plot))
                    coasts.push_back(&plot);
            if (!coasts.empty())
                goal = coasts[static_cast<std::size_t>(
                    game().syncRand.get(static_cast<int>(std::min<std::size_t>(coasts.size(), 1u << 30))))];
        }
        if (goal == nullptr)
            return false;
        ship.targetX = goal->x;
        ship.targetY = goal->y;
    }
    const int id = ship.id;
    if (!moveUnitToward(ship, goal->x, goal->y, false) && p.unit(id) != nullptr && ship.path.empty()) {
        // No way there: another goal next turn.
        ship.targetX = ship.targetY = -1;
    }
    return true;
}

bool playShip(Player& p, Unit& unit)
{
    if (unit.info().domain != domainSea)
        return false;
    if (isCarrier(unit)) {
        playTransport(p, unit);
        return true;
    }
    if (unit.info().combat > 0 && unit.info().defaultAI != aiType("UNITAI_SEA_EXPLORE")) {
        playWarship(p, unit);
        return true;
    }
    return false;
}

int workBoatBuild(const Player& p, const City& city)
{
    int boat = -1;
    for (int u = 0; u < infos().units.size() && boat < 0; ++u)
        if (infos().units.at(u).worker && infos().units.at(u).domain == domainSea && canTrain(p, u))
            boat = u;
    if (boat < 0)
        return -1;
    // One boat at a time: it is spent on its first fishing boats.
    for (const auto& [id, unit] : p.units)
        if (unit->type == boat)
            return -1;
    for (const auto& [id, other] : p.cities)
        for (const OrderData& order : other->orders)
            if (order.type == orderTrain && order.data1 == boat)
                return -1;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot == nullptr || !plot->water() || plot->owner != p.id || std::abs(dx) + std::abs(dy) == 4)
                continue;
            // Only fish the city's own water reaches: a boat launched here cannot sail into a lake.
            bool reached = false;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx)
                    if (const Plot* near = map().at(city.x + nx, city.y + ny);
                        near != nullptr && near->water() && near->area == plot->area)
                        reached = true;
            if (!reached)
                continue;
            for (int b = 0; b < infos().builds.size(); ++b)
                if (canTypeBuildAt(p.id, boat, b, *plot))
                    return boat;
        }
    return -1;
}

int searchShipBuild(const Player& p, const City& city)
{
    if (!metNobody(p) || !isPort(city))
        return -1;
    const int explorer = seaUnit(p, false, "UNITAI_SEA_EXPLORE");
    if (explorer < 0)
        return -1;
    for (const auto& [id, unit] : p.units)
        if (unit->info().defaultAI == aiType("UNITAI_SEA_EXPLORE") && unit->info().domain == domainSea)
            return -1;
    for (const auto& [id, other] : p.cities)
        for (const OrderData& order : other->orders)
            if (order.type == orderTrain && order.data1 == explorer)
                return -1;
    return explorer;
}

int seaBuild(const Player& p, const City& city)
{
    if (!isPort(city))
        return -1;
    int explorers = 0, transports = 0, warships = 0, waiting = 0, ports = 0;
    for (const auto& [id, unit] : p.units) {
        const UnitInfo& info = unit->info();
        if (info.domain == domainSea) {
            explorers += info.defaultAI == aiType("UNITAI_SEA_EXPLORE") ? 1 : 0;
            transports += info.cargo > 0 ? 1 : 0;
            warships +=
                info.cargo == 0 && info.combat > 0 && info.defaultAI != aiType("UNITAI_SEA_EXPLORE") ? 1 : 0;
        }
        waiting += waitsForShip(p, *unit) ? 1 : 0;
    }
    for (const auto& [id, other] : p.cities) {
        ports += isPort(*other) ? 1 : 0;
        for (const OrderData& order : other->orders)
            if (order.type == orderTrain && infos().units.at(order.data1).domain == domainSea)
                return -1; // one ship at a time
    }
    const int explorer = seaUnit(p, false, "UNITAI_SEA_EXPLORE");
    if (explorers == 0 && explorer >= 0 && (game().turn < 200 || metNobody(p)))
        return explorer;
    const int transport = seaUnit(p, true, nullptr);
    if (transport >= 0 && waiting > 0 && transports < 3 &&
        waiting > transports * infos().units.at(transport).cargo)
        return transport;
    bool war = false;
    for (int t = 0; t < maxCivPlayers; ++t)
        war = war || (t != p.team && atWarTeams(p.team, t));
    const int wanted = war ? std::min(ports, 4) : std::min(ports / 3, 2);
    const int warship = seaUnit(p, false, "UNITAI_ATTACK");
    if (warship >= 0 && warships < wanted)
        return warship;
    return -1;
}

} // namespace gk
