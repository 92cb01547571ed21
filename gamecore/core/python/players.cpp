// GyPlayer and GyTeam: the players and teams, their units, cities, techs and projects.
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/sight.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/python/classes.hpp"

#include <algorithm>

namespace gk::pyclasses {

void registerPlayer(py::module_& m)
{
    // getGameMessages returns objects of this class. It has no constructor for Python, so scripts
    // can read messages but not make them.
    py::class_<GkTalkingHeadMessage>(m, "GyTalkingHeadMessage")
        .def("getDescription",
             [](const GkTalkingHeadMessage& message) { return wideText(message.getDescription()); })
        .def("getTurn", &GkTalkingHeadMessage::getTurn)
        .def("getLength", &GkTalkingHeadMessage::getLength)
        .def("getMessageType", &GkTalkingHeadMessage::getMessageType)
        .def("getX", &GkTalkingHeadMessage::getX)
        .def("getY", &GkTalkingHeadMessage::getY);
    // PlayerObject holds just a player number. isNone and getID look at that number alone; the
    // other methods go through get(), which finds the player again and raises ValueError if there
    // is none. A script should therefore test isNone before asking for more.
    py::class_<PlayerObject>(m, "GyPlayer")
        .def("isNone", [](const PlayerObject& p) { return p.id < 0; })
        .def("getID", [](const PlayerObject& p) { return p.id; })
        .def("isAlive", [](const PlayerObject& p) { return p.get().alive; })
        .def("isEverAlive", [](const PlayerObject& p) { return p.get().everAlive; })
        .def("isHuman", [](const PlayerObject& p) { return p.get().human; })
        .def("isBarbarian", [](const PlayerObject& p) { return p.get().isBarbarian(); })
        .def(
            "getName", [](const PlayerObject& p, int form) { return wideText(p.get().getName(form)); },
            py::arg("form") = 0)
        .def(
            "getCivilizationDescription",
            [](const PlayerObject& p, int) {
                // The form argument is accepted so that scripts may pass one, but it does not
                // change the text. The short description below does hand it on.
                return wideText(infos().civilizations.at(p.get().civ).getDescription());
            },
            py::arg("form") = 0)
        .def(
            "getCivilizationShortDescription",
            [](const PlayerObject& p, int form) {
                return wideText(p.get().getCivilizationShortDescription(form));
            },
            py::arg("form") = 0)
        .def("getCivilizationType", [](const PlayerObject& p) { return p.get().civ; })
        .def("getLeaderType", [](const PlayerObject& p) { return p.get().leader; })
        .def("getTeam", [](const PlayerObject& p) { return p.get().team; })
        // Research: what may be researched, at what cost, and how soon at the pace of the last turn.
        .def("canResearch",
             [](const PlayerObject& p, int tech) { return gk::canResearch(gk::team(p.get().team), tech); })
        .def("getResearchCost",
             [](const PlayerObject& p, int tech) {
                 // The tech is checked here so that a bad number becomes a Python ValueError
                 // naming it, before techCost uses it.
                 if (!infos().techs.has(tech))
                     throw py::value_error("no tech " + std::to_string(tech));
                 return gk::techCost(p.get(), tech);
             })
        .def("getResearchRate",
             [](const PlayerObject& p) { return gk::statisticsOf(p.get().id).lastResearch; })
        .def("getResearchTurnsLeft",
             [](const PlayerObject& p, int tech) { return gk::researchTurnsLeft(p.get(), tech); })
        // The player's log, oldest first.
        .def("getGameMessages",
             [](const PlayerObject& p) {
                 // The log is copied into a vector, which pybind11 turns into a Python list. The
                 // script gets a snapshot: messages added later do not appear in it, and changing
                 // the list leaves the log alone.
                 const auto& log = p.get().messages;
                 return std::vector<GkTalkingHeadMessage>(log.begin(), log.end());
             })
        .def("getCurrentEra", [](const PlayerObject& p) { return p.get().era; })
        .def("getCurrentResearch", [](const PlayerObject& p) { return p.get().research; })
        .def("getGold", [](const PlayerObject& p) { return p.get().gold; })
        .def("getPlayerColor", [](const PlayerObject& p) { return p.get().color; })
        .def("getNumCities", [](const PlayerObject& p) { return p.get().getNumCities(); })
        .def("getNumUnits", [](const PlayerObject& p) { return p.get().getNumUnits(); })
        .def("getTotalPopulation", [](const PlayerObject& p) { return p.get().getTotalPopulation(); })
        .def("getStartingPlot",
             [](const PlayerObject& p) {
                 return PlotObject{p.get().startX, p.get().startY};
             })
        .def("isOption", [](const PlayerObject& p, int option) { return p.get().isOption(option); })
        .def("AI_getAttitude",
             [](const PlayerObject& p, int other) {
                 // The other player is looked up first because attitude takes a reference, which
                 // cannot stand for a missing player. The result is this player's attitude toward
                 // the other, so swapping the two may give a different answer.
                 const gk::Player* toward = gk::playerOrNull(other);
                 if (toward == nullptr)
                     throw py::value_error("no player " + std::to_string(other));
                 return gk::attitude(p.get(), *toward);
             })
        .def("getCapitalCity",
             [](const PlayerObject& p) { return cityObject(p.get().city(p.get().capital)); })
        .def("getCity", [](const PlayerObject& p, int id) { return cityObject(p.get().city(id)); })
        // The world builder's: a unit or a city placed on the map as it is.
        .def("initUnit",
             [](const PlayerObject& p, int type, int x, int y) {
                 // The plot test must come before the dereference below. addUnit is given the
                 // found plot's own coordinates, and its result goes back as a handle of owner and
                 // id, not as a pointer.
                 if (!infos().units.has(type) || gk::map().at(x, y) == nullptr || !p.get().alive)
                     throw py::value_error("no such unit type, plot or living player");
                 const gk::Plot& plot = *gk::map().at(x, y);
                 return unitObject(&p.get().addUnit(type, plot.x, plot.y));
             })
        .def("initCity",
             [](const PlayerObject& p, int x, int y) {
                 // The null test stands first, since the later tests read the plot and || stops at
                 // the first that holds. Water, a city already there or a dead player each refuse
                 // the call before addCity runs.
                 const gk::Plot* plot = gk::map().at(x, y);
                 if (plot == nullptr || plot->water() || plot->getPlotCity() != nullptr || !p.get().alive)
                     throw py::value_error("a city needs a free land plot and a living player");
                 return cityObject(&p.get().addCity(plot->x, plot->y));
             })
        .def("getUnit", [](const PlayerObject& p, int id) { return unitObject(p.get().unit(id)); })
        .def(
            "firstCity",
            [](const PlayerObject& p, bool reverse) {
                // The result is a pair of the city and the position to pass to nextCity. A player
                // without cities gives a none city with position 0, so the script's loop ends on
                // isNone at once.
                return walk(p.get().cities, 0, reverse, [](const gk::City* c) { return cityObject(c); });
            },
            py::arg("reverse") = false)
        .def(
            "nextCity",
            [](const PlayerObject& p, int iterator, bool reverse) {
                // The iterator is a position and not a city id. reverse must be the same as in the
                // firstCity call, because position 1 means the second city one way and the second
                // to last the other way.
                return walk(p.get().cities, iterator, reverse,
                            [](const gk::City* c) { return cityObject(c); });
            },
            py::arg("iterator"), py::arg("reverse") = false)
        .def(
            "firstUnit",
            [](const PlayerObject& p, bool reverse) {
                return walk(p.get().units, 0, reverse, [](const gk::Unit* u) { return unitObject(u); });
            },
            py::arg("reverse") = false)
        .def(
            "nextUnit",
            [](const PlayerObject& p, int iterator, bool reverse) {
                return walk(p.get().units, iterator, reverse,
                            [](const gk::Unit* u) { return unitObject(u); });
            },
            py::arg("iterator"), py::arg("reverse") = false);
}

void registerTeam(py::module_& m)
{
    // A project of the team's, checked; the index into its lists.
    const auto project = [](const TeamObject& t, int p) {
        // The one check serves projects, projectArts and defaultProjectArts alike, though it
        // measures projects. The other two lists must therefore have an entry for each project
        // too. Testing p < 0 first keeps a negative number from turning into a huge index in the
        // cast.
        if (p < 0 || p >= static_cast<int>(t.get().projects.size()))
            throw py::value_error("no project " + std::to_string(p));
        return static_cast<std::size_t>(p);
    };
    py::class_<TeamObject>(m, "GyTeam")
        .def("isNone", [](const TeamObject& t) { return t.id < 0; })
        .def("getProjectCount",
             [project](const TeamObject& t, int p) { return t.get().projects[project(t, p)]; })
        // The world builder's: a scenario hands a team what it has built.
        .def("changeProjectCount",
             [project](const TeamObject& t, int p, int change) {
                 // The count is kept between 0 and the project's team limit. With 2 built and a
                 // limit of 5, a change of +4 gives 6 and is cut to 5, while -3 gives -1 and is
                 // raised to 0. The limit itself must not be negative, or std::clamp has no valid
                 // range.
                 std::int32_t& count = t.get().projects[project(t, p)];
                 count = std::clamp(count + change, 0, infos().projects.at(p).maxTeamInstances);
             })
        .def("getSpaceshipArrival", [](const TeamObject& t) { return gk::spaceshipArrival(t.get()); })
        // The look the spaceship screen chose for each built part: -1 until chosen.
        .def("getProjectArtType",
             [project](const TeamObject& t, int p, int n) {
                 // The list can be shorter than the number of parts built, as it grows only when a
                 // look is set. Places past its end read as -1, the same as those not yet chosen.
                 const auto& arts = t.get().projectArts[project(t, p)];
                 return n >= 0 && n < static_cast<int>(arts.size()) ? arts[static_cast<std::size_t>(n)] : -1;
             })
        .def("setProjectArtType",
             [project](const TeamObject& t, int p, int n, int art) {
                 auto& arts = t.get().projectArts[project(t, p)];
                 // A look can be set for parts the team has built. With 3 built, n may be 0 to 2.
                 if (n < 0 || n >= t.get().projects[project(t, p)])
                     throw py::value_error("the team has no part " + std::to_string(n) + " of that project");
                 // The list is grown to reach n, and the places passed over are filled with -1.
                 // Setting part 2 on an empty list makes it -1, -1, art; parts 0 and 1 still read
                 // as not chosen.
                 if (arts.size() <= static_cast<std::size_t>(n))
                     arts.resize(static_cast<std::size_t>(n) + 1, -1);
                 arts[static_cast<std::size_t>(n)] = art;
             })
        .def("getProjectDefaultArtType",
             [project](const TeamObject& t, int p) { return t.get().defaultProjectArts[project(t, p)]; })
        .def("setProjectDefaultArtType",
             [project](const TeamObject& t, int p, int art) {
                 t.get().defaultProjectArts[project(t, p)] = art;
             })
        .def("getID", [](const TeamObject& t) { return t.id; })
        .def("isHasTech", [](const TeamObject& t, int tech) { return tech >= 0 && t.get().hasTech(tech); })
        .def("isHasMet",
             [](const TeamObject& t, int other) {
                 // contacts holds one bit for each team. With contacts = 5 (binary 101), team 2
                 // gives 5 >> 2 = 1 and has been met, while team 1 gives 2, whose lowest bit is 0.
                 // The range test has to come first, as shifting by a negative or too large number
                 // is undefined.
                 return other >= 0 && other < gk::maxTeams && (t.get().contacts >> other & 1u) != 0;
             })
        .def("isAtWar",
             [](const TeamObject& t, int other) {
                 return other >= 0 && other < gk::maxTeams && (t.get().wars >> other & 1u) != 0;
             })
        .def("getResearchProgress",
             [](const TeamObject& t, int tech) {
                 // A tech number outside the list reads as no progress, so a script may ask with
                 // -1 when nothing is being researched.
                 const auto& research = t.get().research;
                 return tech >= 0 && tech < static_cast<int>(research.size()) ? research[tech] : 0;
             })
        // The world builder's: teams that know each other from the start.
        .def("meet",
             [](const TeamObject& t, int other) {
                 // A missing team is refused here; recording the meeting is then left to gk::meet.
                 if (gk::teamOrNull(other) == nullptr)
                     throw py::value_error("no team " + std::to_string(other));
                 gk::meet(t.id, other);
             })
        .def("setHasTech", [](const TeamObject& t, int tech, bool known) {
            auto& techs = t.get().techs;
            // Reading a negative tech through isHasTech answers false, but writing one is an
            // error. The flag is set directly, with no look at prerequisites or cost.
            if (tech < 0 || tech >= static_cast<int>(techs.size()))
                throw py::value_error("no such tech");
            techs[static_cast<std::size_t>(tech)] = known;
        });
}

} // namespace gk::pyclasses
