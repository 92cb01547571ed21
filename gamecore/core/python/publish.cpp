// The core's classes go to Python: GkPythonExtensions gets the global context with the info tables, the
// game, the map, players, teams, plots, units and cities, the random generator the map scripts hand to the
// engine's fractal, and the game's enumerations.
#include "gamecore/core/python/classes.hpp"

void DLLPublishToPython()
{
    using namespace gk::pyclasses;
    PyObject* module = PyImport_AddModule("GkPythonExtensions");
    if (module == nullptr)
        throw py::error_already_set();
    py::module_ m = py::reinterpret_borrow<py::module_>(module);
    registerInfos(m);
    registerGlobalContext(m);
    registerRandom(m);
    registerGame(m);
    registerMap(m);
    registerPlot(m);
    registerUnit(m);
    registerCity(m);
    registerPlayer(m);
    registerTeam(m);
    registerArtFileMgr(m);
    registerGameTextMgr(m);
    registerEnums(m);
    registerWorldEdits(m);
    registerStatistics(m);
    registerMessageControl(m);
}
