// GyCity: a city, by owner and id.
#include "gamecore/core/python/classes.hpp"

#include <algorithm>

namespace gk::pyclasses {

void registerCity(py::module_& m)
{
    py::class_<CityObject>(m, "GyCity")
        .def("isNone", [](const CityObject& c) { return c.get() == nullptr; })
        .def("getID", [](const CityObject& c) { return c.id.id; })
        .def("getOwner", [](const CityObject& c) { return c.id.owner; })
        .def("getX", [](const CityObject& c) { return c.need().x; })
        .def("getY", [](const CityObject& c) { return c.need().y; })
        .def("plot",
             [](const CityObject& c) {
                 return PlotObject{c.need().x, c.need().y};
             })
        .def("getName", [](const CityObject& c) { return wideText(c.need().name); })
        .def("getPopulation", [](const CityObject& c) { return c.need().population; })
        .def("getFood", [](const CityObject& c) { return c.need().food; })
        .def("getProduction", [](const CityObject& c) { return c.need().production; })
        .def("getCulture", [](const CityObject& c) { return c.need().culture; })
        .def("getNumRealBuilding",
             [](const CityObject& c, int b) {
                 const auto& buildings = c.need().buildings;
                 return b >= 0 && b < static_cast<int>(buildings.size()) ? static_cast<int>(buildings[b]) : 0;
             })
        .def("isCapital", [](const CityObject& c) { return gk::player(c.id.owner).capital == c.id.id; })
        .def("setNumRealBuilding",
             [](const CityObject& c, int b, int count) {
                 auto& buildings = c.need().buildings;
                 if (b < 0 || b >= static_cast<int>(buildings.size()) || count < 0 || count > 255)
                     throw py::value_error("no such building or count");
                 buildings[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(count);
                 c.need().layoutDirty = true;
             })
        .def("setPopulation",
             [](const CityObject& c, int population) {
                 c.need().population = std::clamp(population, 1, gk::maxCityPopulation);
             })
        .def("isHasReligion", [](const CityObject&, int) { return false; })
        .def("isHolyCity", [](const CityObject&) { return false; })
        .def("isHasCorporation", [](const CityObject&, int) { return false; })
        .def("isHeadquarters", [](const CityObject&) { return false; });
}

} // namespace gk::pyclasses
