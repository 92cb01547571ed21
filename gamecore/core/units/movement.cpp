// Units moving over the map, step by step or along the path finder's way.
#include "gamecore/core/units/movement.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/sight.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/cargo.hpp"
#include "gamecore/core/units/city_rules.hpp"
#include "gamecore/core/units/combat.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/paths.hpp"

#include <algorithm>

namespace gk {

int moveCost(const Plot& from, const Plot& to)
{
    const InfoTables& tables = infos();
    if (from.route >= 0 && to.route >= 0)
        return fullMoves * tables.routes.at(to.route).movementPercent / 100;
    int cost = tables.terrains.at(to.terrain).movementCost;
    if (to.plotType == plotHills)
        cost = std::max(cost, 2);
    if (tables.features.has(to.feature))
        cost = std::max(cost, tables.features.at(to.feature).movementCost);
    return std::max(1, cost) * fullMoves;
}

bool canStandOn(const Unit& unit, const Plot& plot)
{
    const int team = player(unit.owner).team;
    const int domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    const TerrainInfo& terrain = infos().terrains.at(plot.terrain);
    if (plot.plotType == plotPeak || terrain.impassable)
        return false;
    if (domain == domainSea)
        return plot.water() || (plot.city.owner >= 0 && teamOf(plot.city.owner) == team);
    // Aircraft keep to their owner's cities: they strike from there and come back.
    if (domain == domainAir)
        return plot.city.owner == unit.owner;
    return !plot.water();
}

// Moves a unit onto a plot without any check: the rules decided already.
void relocate(Unit& unit, Plot& to)
{
    Plot* from = plotOf(unit);
    const IDInfo id{unit.owner, unit.id};
    removeFromPlot(from, id);
    if (from != nullptr) {
        const int dx = to.x - from->x, dy = to.y - from->y;
        // Facing 0 is north, then clockwise.
        static constexpr int facings[3][3] = {{5, 4, 3}, {6, 4, 2}, {7, 0, 1}};
        unit.facing = facings[std::clamp(dy, -1, 1) + 1][std::clamp(dx, -1, 1) + 1];
        if (dy == 0 && dx == 0)
            unit.facing = 4;
    }
    const int fromX = unit.x, fromY = unit.y;
    const bool fromWater = from != nullptr && from->water();
    unit.x = to.x;
    unit.y = to.y;
    addToPlot(&to, id);
    afterRelocation(unit, fromX, fromY, fromWater);
    const int team = player(unit.owner).team;
    revealAround(team, to.x, to.y, 1);
    meetAround(team, to.x, to.y);
    showMove(unit);
    if (to.city.owner >= 0 && to.city.owner != unit.owner && atWarTeams(team, teamOf(to.city.owner)))
        if (City* city = cityAt(to)) {
            noteCityCaptured(unit.owner, city->owner);
            cityRules().capture(*city, player(unit.owner), unit);
        }
}

bool stepUnit(Unit& unit, int x, int y)
{
    Plot* to = map().at(x, y);
    Plot* from = plotOf(unit);
    if (to == nullptr || from == nullptr || plotDistance(unit.x, unit.y, to->x, to->y) != 1 ||
        unit.moves >= unit.maxMoves())
        return false;
    Player& owner = player(unit.owner);
    // A land unit goes onto the sea only aboard one of its owner's ships.
    if (!canStandOn(unit, *to)) {
        Unit* ship = shipWithRoom(unit, *to);
        return ship != nullptr && !hostileUnitsOn(*to, owner.team) && board(unit, *ship);
    }
    if (to->owner >= 0 && !mayEnterLand(owner.team, teamOf(to->owner)))
        return false;
    if (hostileUnitsOn(*to, owner.team))
        return attack(unit, *to);
    if (foreignUnitsOn(*to, owner.team))
        return false;
    if (to->city.owner >= 0 && teamOf(to->city.owner) != owner.team &&
        !atWarTeams(owner.team, teamOf(to->city.owner)))
        return false;
    if (to->city.owner >= 0 && teamOf(to->city.owner) != owner.team && unit.info().combat <= 0)
        return false;
    unit.moves = std::min(unit.maxMoves(), unit.moves + moveCost(*from, *to));
    unit.activity = 0;
    unit.fortifyTurns = 0;
    unit.build = -1;
    unit.buildProgress = 0;
    relocate(unit, *to);
    return true;
}

bool moveUnitToward(Unit& unit, int x, int y, bool attack)
{
    const Plot* dest = map().at(x, y);
    if (dest == nullptr)
        return false;
    if (unit.x == dest->x && unit.y == dest->y) {
        unit.path.clear();
        return true;
    }
    // The way found on an earlier move serves while it still leads there and stays open.
    const bool nextPlot = plotDistance(unit.x, unit.y, dest->x, dest->y) == 1;
    if (nextPlot &&
        (unit.transport >= 0 || (!canStandOn(unit, *dest) && shipWithRoom(unit, *dest) != nullptr))) {
        // Ashore from a ship or aboard one: one step, which no search over the land would find.
        unit.path.assign(1, {dest->x, dest->y});
        unit.pathAttack = attack;
    } else if (!keptPathHolds(unit, dest->x, dest->y, attack)) {
        // A neighbouring plot that may be entered is a step away; anything further takes a search.
        unit.path.assign(1, {dest->x, dest->y});
        unit.pathAttack = attack;
        if (!nextPlot || !keptPathHolds(unit, dest->x, dest->y, attack)) {
            // The AI waits a few turns before it looks again for a way it found none to; a person's order
            // always takes a search.
            constexpr int noWayTurns = 5;
            const Game& g = game();
            if (state().paths.memo.on && unit.noWayX == dest->x && unit.noWayY == dest->y &&
                unit.noWayAttack == attack && g.turn - unit.noWayTurn < noWayTurns) {
                unit.path.clear();
                return false;
            }
            const auto found = findPath(unit, x, y, attack);
            unit.path.assign(found.begin(), found.end());
            if (found.empty()) {
                unit.noWayX = dest->x;
                unit.noWayY = dest->y;
                unit.noWayTurn = g.turn;
                unit.noWayAttack = attack;
            }
        }
    }
    if (unit.path.empty())
        return false;
    const Player& owner = player(unit.owner);
    const int id = unit.id;
    std::size_t taken = 0;
    const std::vector<std::pair<std::int32_t, std::int32_t>> path = unit.path;
    for (const auto& [px, py] : path) {
        if (unit.moves >= unit.maxMoves())
            break;
        const Plot* next = map().at(px, py);
        // An attack happens only at the end of the way.
        if (hostileUnitsOn(*next, owner.team) && (next != dest || !attack))
            break;
        if (!stepUnit(unit, px, py))
            break;
        if (owner.unit(id) == nullptr)
            return false; // fell in battle
        if (unit.x != px || unit.y != py)
            break;
        ++taken;
    }
    unit.path.erase(unit.path.begin(), unit.path.begin() + static_cast<std::ptrdiff_t>(taken));
    const bool there = unit.x == dest->x && unit.y == dest->y;
    if (there)
        unit.path.clear();
    return there;
}

void killUnit(Unit& unit)
{
    sinkCargo(unit);
    Player& owner = player(unit.owner);
    const IDInfo id{unit.owner, unit.id};
    removeFromPlot(plotOf(unit), id);
    if (auto group = owner.groups.find(unit.group); group != owner.groups.end()) {
        CLinkList<IDInfo>& members = group->second->units;
        for (CLLNode<IDInfo>* node = members.head(); node != nullptr; node = node->m_pNext)
            if (node->m_data.id == unit.id) {
                members.deleteNode(node);
                break;
            }
        if (members.getLength() == 0)
            owner.groups.erase(group);
    }
    hideUnit(unit);
    owner.units.erase(unit.id);
}

} // namespace gk
