// What a world builder changes beyond the land itself: a plot's feature and its owner, and the settings a
// scenario writes back (the start era, the difficulty). The methods join the classes their registrars made.
#include "gamecore/core/python/classes.hpp"

#include <algorithm>

namespace gk::pyclasses {

namespace {

template <typename Object> py::class_<Object> existing(py::module_& m, const char* name)
{
    return py::reinterpret_borrow<py::class_<Object>>(m.attr(name));
}

// A feature grows only where its info allows the plot's terrain, as on a generated map.
void setFeature(gk::Plot& plot, int feature, int variety)
{
    if (feature == -1) {
        plot.feature = -1;
        plot.featureVariety = 0;
        return;
    }
    if (!infos().features.has(feature))
        throw py::value_error("no such feature");
    const FeatureInfo& info = infos().features.at(feature);
    if (std::find(info.terrains.begin(), info.terrains.end(), plot.terrain) == info.terrains.end())
        throw py::value_error("the feature does not grow on the plot's terrain");
    if (variety < 0 || variety >= std::max(info.numVarieties, 1))
        throw py::value_error("no such variety of the feature");
    plot.feature = feature;
    plot.featureVariety = variety;
}

// The owner's culture on the plot is raised to the most any other player has there, so that the borders
// stay where the builder drew them until a city's culture outgrows them by the usual rule; a plot that
// belongs to nobody keeps nobody's culture. A city's plot always belongs to the city's owner.
void setOwner(gk::Plot& plot, int owner)
{
    if (owner < -1 || owner >= gk::maxPlayers || (owner >= 0 && !gk::player(owner).everAlive))
        throw py::value_error("no such player");
    if (plot.city.owner >= 0 && plot.city.owner != owner)
        throw py::value_error("a city's plot belongs to the city's owner");
    if (owner < 0) {
        plot.culture.fill(0);
        plot.owner = -1;
        return;
    }
    const auto most = *std::max_element(plot.culture.begin(), plot.culture.end());
    auto& own = plot.culture[static_cast<std::size_t>(owner)];
    own = std::max({own, most, std::int32_t{1}});
    plot.owner = owner;
    if (const int team = gk::player(owner).team; team >= 0 && team < gk::maxTeams)
        plot.reveal(team);
}

} // namespace

void registerWorldEdits(py::module_& m)
{
    existing<PlotObject>(m, "GyPlot")
        .def(
            "setFeatureType",
            [](const PlotObject& p, int feature, int variety) { setFeature(p.need(), feature, variety); },
            py::arg("feature"), py::arg("variety") = 0)
        .def("setOwner", [](const PlotObject& p, int owner) { setOwner(p.need(), owner); });
    existing<GameObject>(m, "GyGame")
        .def("getStartEra", [](GameObject&) { return gk::initCore().m_era; })
        .def("getHandicapType", [](GameObject&) { return gk::game().handicap; });
    existing<PlayerObject>(m, "GyPlayer").def("getHandicapType", [](const PlayerObject& p) {
        return p.get().handicap;
    });
}

} // namespace gk::pyclasses
