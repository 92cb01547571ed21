/*
 * Answers the play loop's questions by calling the game's Python classes directly or, for the
 * border cities, by running a small embedded script and reading back its list. Failures end here:
 * Python errors are printed, wrong types are warned about through reportOnce, and whatever was
 * gathered up to then is returned.
 */
#include "python/play_lookups.hpp"

#include "platform/warn.hpp"
#include "python/map_coordinates.hpp"
#include "python/python_values.hpp"

#include <Python.h>
#include <map>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <set>

namespace py = pybind11;

namespace vrn::python {

namespace {

// Leaves its answer in `found`. Without an obstacle building type the players are not walked at
// all, and any() lists a city once even when it has several such buildings.
constexpr const char* borderObstacleScript = R"(
import GkPythonExtensions
gc = GkPythonExtensions.GyGlobalContext()
walls = [b for b in range(gc.getNumBuildingInfos()) if gc.getBuildingInfo(b).isAreaBorderObstacle()]
found = []
if walls:
    for p in range(gc.getMAX_PLAYERS()):
        player = gc.getPlayer(p)
        if not player.isAlive():
            continue
        city, it = player.firstCity(False)
        while city is not None and not city.isNone():
            if any(city.getNumRealBuilding(b) > 0 for b in walls):
                found.append((city.getX(), city.getY()))
            city, it = player.nextCity(it, False)
)";

void reportOnce(const std::string& message)
{
    // Grows by one entry per distinct text, so messages should be fixed strings without ids or
    // positions.
    static std::set<std::string> reported;
    if (reported.insert(message).second)
        platform::warn(message);
}

} // namespace

std::pair<int, int> mapToViewport(std::pair<int, int> plot)
{
    return callMapCoordinates(plot, "getViewportXFromMapX", "getViewportYFromMapY");
}

EffectArt effectArt(int effectId)
{
    static std::map<int, EffectArt> cache;
    if (const auto found = cache.find(effectId); found != cache.end())
        return found->second;
    // The entry is made before Python is asked, so a failure is cached too: if getEffectInfo fails
    // for id 7, later calls return an empty path and scale 1 without asking or printing again.
    EffectArt& art = cache[effectId];
    try {
        const py::object info = py::module_::import("GkPythonExtensions")
                                    .attr("GyGlobalContext")()
                                    .attr("getEffectInfo")(effectId);
        if (!info.is_none()) {
            art.path = toNarrowString(info.attr("getPath")());
            if (py::hasattr(info, "getScale"))
                art.scale = info.attr("getScale")().cast<float>();
        }
    } catch (py::error_already_set& error) {
        printPythonError(error);
    } catch (const py::cast_error&) {
        reportOnce("effect art: an effect's scale is no number: 1 used");
    }
    return art;
}

std::vector<std::pair<int, int>> borderObstacleCities()
{
    std::vector<std::pair<int, int>> cities;
    try {
        py::dict scope;
        // One dictionary serves as globals and locals; with two, the generator inside any() could
        // not see `walls` and `city`.
        py::exec(borderObstacleScript, scope, scope);
        const py::object listed = scope["found"];
        const py::tuple found = py::reinterpret_steal<py::tuple>(PySequence_Tuple(listed.ptr()));
        if (!found)
            throw py::error_already_set();
        for (py::handle element : found) {
            // Caught per element, so one badly typed entry costs only itself; a Python error
            // leaves the loop but keeps the cities already collected.
            try {
                const py::tuple city = py::reinterpret_borrow<py::object>(element).cast<py::tuple>();
                cities.emplace_back(city[0].cast<int>(), city[1].cast<int>());
            } catch (const py::cast_error&) {
                reportOnce("border obstacles: a city position is no pair of ints: skipped");
            }
        }
    } catch (py::error_already_set& error) {
        printPythonError(error);
    }
    return cities;
}

} // namespace vrn::python
