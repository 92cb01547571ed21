// GyMap and GyPlot: the map and its plots.
#include "gamecore/core/python/classes.hpp"

namespace gk::pyclasses {

// MapObject holds no data: the methods read gk::map() and gk::initCore() at the time of the call.
// Two GyMap objects therefore show the same map, and one kept by a script across rebuild shows the
// new map without being fetched again.
void registerMap(py::module_& m)
{
    py::class_<MapObject>(m, "GyMap")
        .def(py::init<>())
        .def("getGridWidth", [](MapObject&) { return gk::map().width; })
        .def("getGridHeight", [](MapObject&) { return gk::map().height; })
        .def("numPlots", [](MapObject&) { return static_cast<int>(gk::map().plots.size()); })
        .def("isWrapX", [](MapObject&) { return gk::map().wrapX; })
        .def("isWrapY", [](MapObject&) { return gk::map().wrapY; })
        .def("getTopLatitude", [](MapObject&) { return gk::map().topLatitude; })
        .def("getBottomLatitude", [](MapObject&) { return gk::map().bottomLatitude; })
        .def("getWorldSize", [](MapObject&) { return gk::initCore().m_worldSize; })
        // The whole map is one viewport: its coordinates are the map's.
        .def("getViewportXFromMapX", [](MapObject&, int x) { return x; })
        .def("getViewportYFromMapY", [](MapObject&, int y) { return y; })
        .def("getMapXFromViewportX", [](MapObject&, int x) { return x; })
        .def("getMapYFromViewportY", [](MapObject&, int y) { return y; })
        .def("getClimate", [](MapObject&) { return gk::initCore().m_climate; })
        .def("getSeaLevel", [](MapObject&) { return gk::initCore().m_seaLevel; })
        .def("plot",
             [](MapObject&, int x, int y) {
                 // The object takes the coordinates of the plot that was found, not the arguments,
                 // so it holds the plot's own position. A lookup that finds nothing gives the
                 // default PlotObject, whose isNone a script can test, instead of an exception.
                 const gk::Plot* plot = gk::map().at(x, y);
                 return plot != nullptr ? PlotObject{plot->x, plot->y} : PlotObject{};
             })
        .def("recalculateAreas", [](MapObject&) { gk::map().calculateAreas(); })
        // A script's new map: empty, of the size and kind asked, with nobody on it. The game's maps have no
        // custom options, so their count is left alone.
        .def("rebuild",
             [](MapObject&, int width, int height, int top, int bottom, bool wrapX, bool wrapY, int worldSize,
                int climate, int seaLevel, int, int) {
                 // The checks come before anything is changed, so a refused call leaves the
                 // players, the setup and the map as they were. A width of 0 with a height of 40
                 // raises ValueError with "a map of 0 x 40 plots cannot be made".
                 if (width <= 0 || height <= 0 || width > gk::maxGridSide || height > gk::maxGridSide)
                     throw py::value_error("a map of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " plots cannot be made");
                 if (!infos().worlds.has(worldSize) || !infos().climates.has(climate) ||
                     !infos().seaLevels.has(seaLevel))
                     throw py::value_error("no such world size, climate or sea level");
                 // The players are emptied while the old map still stands, because their units and
                 // cities have positions on it. From here on the call has taken effect and cannot
                 // be rolled back.
                 gk::emptyPlayers();
                 gk::InitCore& setup = gk::initCore();
                 setup.m_worldSize = worldSize;
                 setup.m_climate = climate;
                 setup.m_seaLevel = seaLevel;
                 // data is a local, so the pointer given to init is good only during that call.
                 // The setup fields above are written first, so that init already meets the new
                 // world size, climate and sea level.
                 GkMapInitData data;
                 data.gridWidth = width;
                 data.gridHeight = height;
                 data.topLatitude = top;
                 data.bottomLatitude = bottom;
                 data.wrapX = wrapX;
                 data.wrapY = wrapY;
                 gk::map().init(&data);
             })
        .def("plotByIndex", [](MapObject&, int i) {
            // Indexes run from 0 to numPlots() - 1. A negative index does not count from the end
            // as in a Python list; like one that is too large, it gives the none plot.
            const auto& plots = gk::map().plots;
            return i >= 0 && i < static_cast<int>(plots.size()) ? PlotObject{plots[i].x, plots[i].y}
                                                                : PlotObject{};
        });
}

// A GyPlot is a pair of coordinates looked up again at each use. isNone, getX and getY also answer
// for a none plot, while the methods that go through need() raise ValueError for it. The const on
// PlotObject covers the coordinates alone, which is why the setters can still change the plot
// itself.
void registerPlot(py::module_& m)
{
    py::class_<PlotObject>(m, "GyPlot")
        .def("isNone", [](const PlotObject& p) { return p.get() == nullptr; })
        .def("getX", [](const PlotObject& p) { return p.x; })
        .def("getY", [](const PlotObject& p) { return p.y; })
        // The plot's centre as a world point, origin at the map's centre (GkMap::pointXToPlotX inverted).
        .def("getPoint",
             [](const PlotObject& p) {
                 // Adding 0.5 moves from the plot's corner to its middle, and taking off half the
                 // grid puts the origin at the map's centre. On a map 10 plots wide, x = 0 gives
                 // (0 + 0.5 - 5) = -4.5 plot sizes and x = 9 gives 4.5, so the two edges lie
                 // evenly about zero.
                 const float size = GkGlobals::getInstance().getPLOT_SIZE();
                 const gk::Map& m = gk::map();
                 return GkPoint3{
                     (static_cast<float>(p.need().x) + 0.5f - static_cast<float>(m.width) / 2.0f) * size,
                     (static_cast<float>(p.need().y) + 0.5f - static_cast<float>(m.height) / 2.0f) * size,
                     0.0f};
             })
        .def("getPlotType", [](const PlotObject& p) { return p.need().plotType; })
        .def("getTerrainType", [](const PlotObject& p) { return p.need().terrain; })
        .def("getFeatureType", [](const PlotObject& p) { return p.need().feature; })
        .def("getFeatureVariety", [](const PlotObject& p) { return p.need().featureVariety; })
        .def(
            "getBonusType", [](const PlotObject& p, int team) { return p.need().getBonusType(team); },
            py::arg("team") = -1)
        .def("getImprovementType", [](const PlotObject& p) { return p.need().improvement; })
        .def("getRouteType", [](const PlotObject& p) { return p.need().route; })
        .def("getOwner", [](const PlotObject& p) { return p.need().owner; })
        .def("getArea", [](const PlotObject& p) { return p.need().area; })
        .def("isWater", [](const PlotObject& p) { return p.need().water(); })
        .def("isHills", [](const PlotObject& p) { return p.need().plotType == gk::plotHills; })
        .def("isPeak", [](const PlotObject& p) { return p.need().plotType == gk::plotPeak; })
        .def("isNOfRiver", [](const PlotObject& p) { return p.need().nOfRiver; })
        .def("isWOfRiver", [](const PlotObject& p) { return p.need().wOfRiver; })
        .def("getYield", [](const PlotObject& p, int k) { return p.need().yield(k); })
        .def("getCulture",
             [](const PlotObject& p, int player) {
                 // The player number is checked before it indexes the culture array; one out of
                 // range counts as 0. The plot is looked up after that check, so a bad player
                 // number on a none plot also gives 0 and no exception.
                 return player >= 0 && player < gk::maxPlayers ? p.need().culture[player] : 0;
             })
        .def(
            "isRevealed",
            [](const PlotObject& p, int team, bool debug) { return p.need().isRevealed(team, debug); },
            py::arg("team"), py::arg("debug") = false)
        .def(
            "isVisible",
            [](const PlotObject& p, int team, bool debug) { return p.need().isVisible(team, debug); },
            py::arg("team"), py::arg("debug") = false)
        .def("getNumUnits", [](const PlotObject& p) { return static_cast<int>(p.need().units.size()); })
        .def("getUnit",
             [](const PlotObject& p, int i) {
                 // The plot lists its units as owner and id, so the result is a handle that finds
                 // the unit again at each use. An index outside the list gives a none unit.
                 const auto& units = p.need().units;
                 if (i < 0 || i >= static_cast<int>(units.size()))
                     return UnitObject{};
                 return UnitObject{units[i]};
             })
        .def("setImprovementType",
             [](const PlotObject& p, int improvement) {
                 // The lower bound is -1 and not 0, which leaves -1 as the value for no
                 // improvement. The field is written as it is: nothing here asks whether the
                 // improvement suits the terrain.
                 if (improvement < -1 || improvement >= infos().improvements.size())
                     throw py::value_error("no such improvement");
                 p.need().improvement = improvement;
             })
        .def("setBonusType",
             [](const PlotObject& p, int bonus) {
                 if (bonus < -1 || bonus >= infos().bonuses.size())
                     throw py::value_error("no such resource");
                 p.need().bonus = bonus;
             })
        .def("setRouteType",
             [](const PlotObject& p, int route) {
                 if (route < -1 || route >= infos().routes.size())
                     throw py::value_error("no such route");
                 p.need().route = route;
             })
        // The world builder's: a scenario lays its land out plot by plot, then has the areas counted
        // once (GyMap.recalculateAreas).
        .def("setPlotType",
             [](const PlotObject& p, int type) {
                 // The range test rests on plotPeak being the lowest plot type and plotOcean the
                 // highest. A new type has to be numbered between them or this bound moved. There
                 // is no -1 here: a plot must have a type.
                 if (type < gk::plotPeak || type > gk::plotOcean)
                     throw py::value_error("no such plot type");
                 p.need().plotType = type;
             })
        .def("setTerrainType",
             [](const PlotObject& p, int terrain) {
                 // Land terrain is refused on a water plot and water terrain on land. The test
                 // uses the plot as it stands, so a script turning land into sea sets the plot
                 // type first and the terrain second.
                 if (!infos().terrains.has(terrain) || infos().terrains.at(terrain).water != p.need().water())
                     throw py::value_error("no such terrain, or one that does not suit the plot");
                 p.need().terrain = terrain;
             })
        .def("isCity", [](const PlotObject& p) { return p.need().getPlotCity() != nullptr; })
        .def("getPlotCity",
             [](const PlotObject& p) { return cityObject(static_cast<gk::City*>(p.need().getPlotCity())); });
}

} // namespace gk::pyclasses
