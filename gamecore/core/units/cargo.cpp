// Ships that carry land units: a passenger keeps the id of its ship and stands on the ship's plot, so the
// map, the entities and the save see it where the ship is.
#include "gamecore/core/units/cargo.hpp"

#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"

namespace gk {

namespace {

// A domain below zero counts as land too, so a unit type whose data gives no domain can still go
// aboard.
bool onLand(const Unit& unit)
{
    const int domain = unit.info().domain;
    return domain == domainLand || domain < 0;
}

} // namespace

bool isCarrier(const Unit& unit)
{
    return unit.info().domain == domainSea && unit.info().cargo > 0;
}

// The id is looked up among the unit's own player's units, so a ship and its passengers share an
// owner.
Unit* shipOf(const Unit& unit)
{
    return unit.transport >= 0 ? player(unit.owner).unit(unit.transport) : nullptr;
}

std::vector<Unit*> cargoOf(const Unit& ship)
{
    std::vector<Unit*> cargo;
    if (!isCarrier(ship))
        return cargo;
    // Passengers stand on the ship's plot: only the units there need asking.
    if (const Plot* plot = map().at(ship.x, ship.y))
        for (const IDInfo& id : plot->units)
            if (id.owner == ship.owner)
                if (Unit* unit = player(id.owner).unit(id.id); unit != nullptr && unit->transport == ship.id)
                    cargo.push_back(unit);
    return cargo;
}

int roomOn(const Unit& ship)
{
    // A ship with cargo 3 and two passengers has 1 place left. Anything that is no carrier gives
    // 0, so callers that ask for room above zero need no separate carrier test.
    return isCarrier(ship) ? ship.info().cargo - static_cast<int>(cargoOf(ship).size()) : 0;
}

Unit* shipWithRoom(const Unit& passenger, const Plot& plot)
{
    if (!onLand(passenger))
        return nullptr;
    for (const IDInfo& id : plot.units)
        if (id.owner == passenger.owner)
            if (Unit* ship = player(id.owner).unit(id.id); ship != nullptr && roomOn(*ship) > 0)
                return ship;
    return nullptr;
}

bool board(Unit& passenger, Unit& ship)
{
    Plot* to = map().at(ship.x, ship.y);
    if (to == nullptr || passenger.owner != ship.owner || !onLand(passenger) ||
        passenger.transport == ship.id || roomOn(ship) <= 0 || passenger.moves >= passenger.maxMoves() ||
        plotDistance(passenger.x, passenger.y, ship.x, ship.y) > 1)
        return false;
    // A unit already on the ship's plot boards without moving; one from a neighbouring plot is
    // moved there first.
    if (passenger.x != ship.x || passenger.y != ship.y)
        relocate(passenger, *to);
    passenger.transport = ship.id;
    // Moves count up as they are spent, so the maximum leaves the passenger none until healUnits
    // sets them back to 0.
    passenger.moves = passenger.maxMoves();
    passenger.activity = 1;
    passenger.build = -1;
    passenger.buildProgress = 0;
    passenger.path.clear();
    return true;
}

// Expects the unit to stand on its new plot already, with fromX and fromY naming the one it left.
// The first half treats it as a passenger, the second as a carrier.
void afterRelocation(Unit& unit, int fromX, int fromY, bool fromWater)
{
    if (unit.transport >= 0) {
        const Unit* ship = shipOf(unit);
        if (ship == nullptr || ship->x != unit.x || ship->y != unit.y) {
            unit.transport = -1;
            const Plot* here = plotOf(unit);
            // Only a step from water to dry land counts as a landing; leaving a ship that lies on
            // a land plot does not.
            if (fromWater && here != nullptr && !here->water())
                ++state().chronicle.landings;
        }
    }
    if (!isCarrier(unit))
        return;
    // The cargo was left on the plot the ship came from: it follows.
    if (Plot* origin = map().at(fromX, fromY))
        for (const IDInfo& id : std::vector<IDInfo>(origin->units))
            if (Unit* passenger = player(id.owner).unit(id.id);
                passenger != nullptr && id.owner == unit.owner && passenger->transport == unit.id) {
                // The passenger leaves the old plot's list before its coordinates change, and
                // joins the new one after, since plotOf then finds the ship's plot. The loop runs
                // over a copy of the list because this changes the original.
                removeFromPlot(origin, id);
                passenger->x = unit.x;
                passenger->y = unit.y;
                passenger->facing = unit.facing;
                addToPlot(plotOf(*passenger), id);
                showMove(*passenger);
            }
}

void sinkCargo(const Unit& ship)
{
    // cargoOf hands back a list of its own, so the loop does not depend on the plot's list while
    // passengers die.
    for (Unit* passenger : cargoOf(ship))
        killUnit(*passenger);
}

} // namespace gk
