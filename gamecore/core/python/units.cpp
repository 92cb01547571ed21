// GyUnit: a unit, by owner and id.
#include "gamecore/core/python/classes.hpp"

namespace gk::pyclasses {

// Exposes a unit to Python as GyUnit, a view for reading: none of the bound methods changes the
// unit. The handle holds an owner and an id; getID and getOwner answer from it directly, and
// isNone tests whether get() finds a unit. The other methods go through need() at each call, so a
// script reads the unit's present values.
void registerUnit(py::module_& m)
{
    py::class_<UnitObject>(m, "GyUnit")
        .def("isNone", [](const UnitObject& u) { return u.get() == nullptr; })
        .def("getID", [](const UnitObject& u) { return u.id.id; })
        .def("getOwner", [](const UnitObject& u) { return u.id.owner; })
        .def("getUnitType", [](const UnitObject& u) { return u.need().type; })
        .def("getX", [](const UnitObject& u) { return u.need().x; })
        .def("getY", [](const UnitObject& u) { return u.need().y; })
        .def("plot",
             [](const UnitObject& u) {
                 return PlotObject{u.need().x, u.need().y};
             })
        .def("getDamage", [](const UnitObject& u) { return u.need().damage; })
        .def("currHitPoints", [](const UnitObject& u) { return u.need().currHitPoints(); })
        .def("maxHitPoints", [](const UnitObject& u) { return u.need().maxHitPoints(); })
        .def("getMoves", [](const UnitObject& u) { return u.need().moves; })
        .def("maxMoves", [](const UnitObject& u) { return u.need().maxMoves(); })
        .def("getExperience", [](const UnitObject& u) { return u.need().experience; })
        .def("getLevel", [](const UnitObject& u) { return u.need().level; })
        .def("getGroupID", [](const UnitObject& u) { return u.need().group; })
        .def("getDomainType", [](const UnitObject& u) { return u.need().getDomainType(); })
        .def("getButton", [](const UnitObject& u) { return std::string(u.need().getButton()); })
        .def("isHasPromotion",
             [](const UnitObject& u, int promotion) {
                 // The range test comes first because a shift by a negative or too large count is
                 // undefined. With promotions at 5 (binary 101), promotion 2 gives true and
                 // promotion 1 false.
                 return promotion >= 0 && promotion < 32 && (u.need().promotions >> promotion & 1u) != 0;
             })
        .def(
            "isInvisible",
            [](const UnitObject& u, int team, bool debug) { return u.need().isInvisible(team, debug, true); },
            py::arg("team"), py::arg("debug") = false);
}

} // namespace gk::pyclasses
