// GkRandom, the generator map scripts hand to the engine's fractal, and GyGame, the game object.
#include "gamecore/core/game/turns.hpp"
#include "gamecore/core/python/classes.hpp"

#include <algorithm>

namespace gk::pyclasses {

void registerRandom(py::module_& m)
{
    py::class_<GkRandom>(m, "GkRandom")
        .def(py::init<>())
        .def("init", [](GkRandom& random, unsigned long long seed) { random.reseed(seed); })
        .def(
            "get", [](GkRandom& random, int range, py::object) { return random.get(range); }, py::arg("num"),
            py::arg("log") = py::none());
}

namespace {

void setAutoPlay(int turns)
{
    const bool handBack = gk::game().aiAutoPlay > 0 && turns <= 0;
    gk::game().aiAutoPlay = std::max(turns, 0);
    if (handBack)
        gk::handBackSeats();
}

} // namespace

void registerGame(py::module_& m)
{
    py::class_<GameObject>(m, "GyGame")
        .def(py::init<>())
        .def("getGameTurn", [](GameObject&) { return gk::game().turn; })
        .def("getActivePlayer", [](GameObject&) { return gk::game().activePlayer; })
        .def("getActiveTeam", [](GameObject&) { return gk::game().getActiveTeam(); })
        .def("getCalendar", [](GameObject&) { return gk::game().getCalendar(); })
        .def("getStartYear", [](GameObject&) { return gk::game().startYear; })
        .def("getGameSpeedType", [](GameObject&) { return gk::game().getGameSpeedType(); })
        .def("getGameState", [](GameObject&) { return gk::game().state; })
        .def(
            "getMapRand", [](GameObject&) -> GkRandom& { return gk::game().mapRand; }, reference)
        .def(
            "getSyncRand", [](GameObject&) -> GkRandom& { return gk::game().syncRand; }, reference)
        .def("countCivPlayersEverAlive",
             [](GameObject&) {
                 int count = 0;
                 for (int i = 0; i < gk::maxCivPlayers; ++i)
                     count += gk::player(i).everAlive ? 1 : 0;
                 return count;
             })
        .def("calculateSyncChecksum", [](GameObject&) { return gk::game().calculateSyncChecksum(); })
        .def("setAIAutoPlay", [](GameObject&, int turns) { setAutoPlay(turns); })
        .def("setAIAutoPlay",
             [](GameObject&, int who, int turns) {
                 if (gk::playerOrNull(who) == nullptr)
                     throw py::value_error("no player " + std::to_string(who));
                 setAutoPlay(turns);
             })
        .def("getAIAutoPlay", [](GameObject&) { return gk::game().aiAutoPlay; });
}

} // namespace gk::pyclasses
