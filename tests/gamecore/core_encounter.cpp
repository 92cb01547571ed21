/*
 * Drives the game through player messages and a script, then reads the global game state to see
 * whether each step took effect. The steps build on one another: foundCapital, an endTurn that
 * lets the leader settle, then walkUpToTheirLand, which gets its plots from borderCrossing and its
 * warrior from placeUnit.
 */
#include "core_encounter.hpp"

#include "core_objects.hpp"
#include "core_session.hpp"
#include "python/python_host.hpp"

#include <stdexcept>
#include <string>

namespace vrn::test {

void endTurn()
{
    runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
    if (playTurn() <= 0)
        throw std::runtime_error("the turn did not end");
}

GkUnit* placeUnit(int p, const char* type, int x, int y)
{
    if (!python::runPython("import GkPythonExtensions as gk\ngk.GyGlobalContext().getPlayer(" +
                           std::to_string(p) + ").initUnit(" + std::to_string(typeOf(type)) + ", " +
                           std::to_string(x) + ", " + std::to_string(y) + ")\n"))
        return nullptr;
    GkUnit* placed = nullptr;
    // The unit is found by looking at the plot, not taken from the script. If others of that type
    // already stand there, the last in unitsOf's order is returned.
    for (GkUnit* unit : unitsOf(p))
        if (unit->getX() == x && unit->getY() == y && unit->getUnitType() == typeOf(type))
            placed = unit;
    return placed;
}

void foundCapital()
{
    const GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
    if (settler == nullptr)
        throw std::runtime_error("the person has no settler");
    runPlayerZeroMessage(GAMEMESSAGE_MISSION, {settler->getID(), typeOf("MISSION_FOUND"), -1, -1});
    if (player(0).getNumCities() != 1)
        throw std::runtime_error("the settler founded no city");
}

std::optional<std::pair<GkPlot*, GkPlot*>> borderCrossing(int owner)
{
    GkMap& map = globals().getMap();
    const auto open = [](const GkPlot* plot) {
        return plot != nullptr && !plot->isWater() && !plot->isPeak() && plot->getPlotCity() == nullptr &&
               plot->getNumUnits() == 0;
    };
    for (int i = 0; i < map.numPlots(); ++i) {
        GkPlot* inside = map.plotByIndex(i);
        if (inside->getOwner() != owner || !open(inside))
            continue;
        // The pass with dx and dy both 0 yields `inside` itself; with owner 1 its getOwner() is 1,
        // so the `< 0` test drops it. This needs an owner of 0 or more.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                GkPlot* outside = map.plot(inside->getX() + dx, inside->getY() + dy);
                if (open(outside) && outside->getOwner() < 0)
                    return std::pair{inside, outside};
            }
    }
    return std::nullopt;
}

void walkUpToTheirLand()
{
    if (player(1).getNumCities() != 1)
        throw std::runtime_error("the leader has no city");
    const auto crossing = borderCrossing(1);
    if (!crossing)
        throw std::runtime_error("no open land beside the leader's");
    // The warrior goes on the unowned plot of the pair, and must stand there before the turn ends.
    if (placeUnit(0, "UNIT_WARRIOR", crossing->second->getX(), crossing->second->getY()) == nullptr)
        throw std::runtime_error("no warrior could be put beside the leader's land");
    endTurn();
}

} // namespace vrn::test
