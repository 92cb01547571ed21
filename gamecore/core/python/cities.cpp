// GyCity: a city, by owner and id.
#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/python/classes.hpp"

#include <algorithm>

namespace gk::pyclasses {

namespace {

// What the city builds first when it is of that order type, else -1.
int headOrder(const CityObject& c, int type)
{
    // A city that is gone raises an error here, so -1 always means that the city exists but builds
    // nothing of this type.
    const auto& orders = c.need().orders;
    return !orders.empty() && orders.front().type == type ? orders.front().data1 : -1;
}

// The name of the order being built, looked up in the table its type points to. An empty queue,
// another order type or an id the table lacks gives an empty name.
std::wstring orderName(const gk::City& city)
{
    if (city.orders.empty())
        return {};
    const OrderData& order = city.orders.front();
    const gk::InfoTables& tables = infos();
    if (order.type == gk::orderTrain && tables.units.has(order.data1))
        return tables.units.at(order.data1).getDescription(0);
    if (order.type == gk::orderConstruct && tables.buildings.has(order.data1))
        return tables.buildings.at(order.data1).getDescription(0);
    if (order.type == gk::orderCreate && tables.projects.has(order.data1))
        return tables.projects.at(order.data1).getDescription(0);
    return {};
}

} // namespace

// Binds a city and its orders for scripts. Most calls go through need, which looks the city up
// again by owner and id each time and raises ValueError when it is gone. isNone, getID and
// getOwner do without it, so a script can still ask them about a lost city.
void registerCity(py::module_& m)
{
    // getOrderData returns this type, so Python must know it. The fields are read-only: a script
    // can look at an order but not alter it.
    py::class_<OrderData>(m, "OrderData")
        .def_readonly("eOrderType", &OrderData::type)
        .def_readonly("iData1", &OrderData::data1)
        .def_readonly("iData2", &OrderData::data2)
        .def_readonly("bSave", &OrderData::save);
    py::class_<CityObject>(m, "GyCity")
        .def("isNone", [](const CityObject& c) { return c.get() == nullptr; })
        .def("getID", [](const CityObject& c) { return c.id.id; })
        .def("getOwner", [](const CityObject& c) { return c.id.owner; })
        .def("getX", [](const CityObject& c) { return c.need().x; })
        .def("getY", [](const CityObject& c) { return c.need().y; })
        .def("plot",
             [](const CityObject& c) {
                 // The plot is handed over as coordinates, which stay valid after the city is
                 // gone.
                 return PlotObject{c.need().x, c.need().y};
             })
        .def("getName", [](const CityObject& c) { return wideText(c.need().name); })
        .def("getPopulation", [](const CityObject& c) { return c.need().population; })
        .def("getFood", [](const CityObject& c) { return c.need().food; })
        .def("getProduction", [](const CityObject& c) { return c.need().production; })
        // Production and its queue: the first order is the one being built.
        .def("getProductionNeeded", [](const CityObject& c) { return c.need().productionNeeded(); })
        .def("getFoodNeeded", [](const CityObject& c) { return c.need().foodNeeded(); })
        .def("getNumOrdersQueued",
             [](const CityObject& c) { return static_cast<int>(c.need().orders.size()); })
        .def("getOrderData",
             [](const CityObject& c, int i) {
                 const auto& orders = c.need().orders;
                 // An index outside the queue gives an order of -1s instead of an error, so
                 // scripts can probe without asking for the length first.
                 if (i < 0 || i >= static_cast<int>(orders.size()))
                     return OrderData{-1, -1, -1, false};
                 // Returned by value: the script holds a copy, which does not follow later changes
                 // to the queue.
                 return orders[static_cast<std::size_t>(i)];
             })
        .def("getProductionUnit", [](const CityObject& c) { return headOrder(c, gk::orderTrain); })
        .def("getProductionBuilding", [](const CityObject& c) { return headOrder(c, gk::orderConstruct); })
        .def("getProductionProject", [](const CityObject& c) { return headOrder(c, gk::orderCreate); })
        .def("getProductionName", [](const CityObject& c) { return wideText(orderName(c.need())); })
        .def("canTrain",
             [](const CityObject& c, int unit) { return gk::canTrain(gk::player(c.need().owner), unit); })
        .def("canConstruct",
             [](const CityObject& c, int building) { return gk::canConstruct(c.need(), building); })
        .def("canCreate", [](const CityObject& c, int project) { return gk::canCreate(c.need(), project); })
        .def("getCulture", [](const CityObject& c) { return c.need().culture; })
        .def("getNumRealBuilding",
             [](const CityObject& c, int b) {
                 const auto& buildings = c.need().buildings;
                 // An unknown building counts as none here, whereas setNumRealBuilding refuses it
                 // with an error.
                 return b >= 0 && b < static_cast<int>(buildings.size()) ? static_cast<int>(buildings[b]) : 0;
             })
        .def("isCapital", [](const CityObject& c) { return gk::player(c.id.owner).capital == c.id.id; })
        .def("setNumRealBuilding",
             [](const CityObject& c, int b, int count) {
                 auto& buildings = c.need().buildings;
                 // Everything is checked before anything is written. Counts are stored in one
                 // byte, so 256 would otherwise turn into 0.
                 if (b < 0 || b >= static_cast<int>(buildings.size()) || count < 0 || count > 255)
                     throw py::value_error("no such building or count");
                 buildings[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(count);
                 // Set on every successful call, even when the count stays the same.
                 c.need().layoutDirty = true;
             })
        .def("setPopulation",
             [](const CityObject& c, int population) {
                 // Out of range values are pulled to the nearest limit without an error: 0 or -5
                 // becomes 1, so a script cannot empty a city this way.
                 c.need().population = std::clamp(population, 1, gk::maxCityPopulation);
             })
        .def("isHasReligion", [](const CityObject&, int) { return false; })
        .def("isHolyCity", [](const CityObject&) { return false; })
        .def("isHasCorporation", [](const CityObject&, int) { return false; })
        .def("isHeadquarters", [](const CityObject&) { return false; });
}

} // namespace gk::pyclasses
