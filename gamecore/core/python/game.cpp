// GkRandom, the generator map scripts hand to the engine's fractal, and GyGame, the game object.
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/interface/commands.hpp"
#include "gamecore/core/python/classes.hpp"
#include "gamecore/core/turns/turns.hpp"

#include <algorithm>

namespace gk::pyclasses {

// Registers four Python classes: a seedable random generator, and thin fronts for the game, its
// statistics and the player's outgoing orders. The three fronts hold nothing the bindings use;
// their methods fetch the live game state when called, so a script may keep or recreate the
// objects freely. Reads return at once and setAIAutoPlay writes the game's count directly, while
// the two send methods only queue their order through sendMessage.
void registerRandom(py::module_& m)
{
    // The log argument of get may be any Python object and is dropped, so a call with a message
    // draws the same number as one without. The seed is unsigned, so pybind11 refuses a negative
    // integer with a TypeError.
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
    // Must be read before the next line overwrites the count. Only a change from running to
    // stopped hands the seats back: 5 to 0 does, 5 to 10 does not, and 0 to -3 does not and stores
    // 0.
    const bool handBack = gk::game().aiAutoPlay > 0 && turns <= 0;
    gk::game().aiAutoPlay = std::max(turns, 0);
    if (handBack)
        gk::handBackSeats();
}

} // namespace

void registerGame(py::module_& m)
{
    // The two generators are returned as explicit references: a plain lambda result would be a
    // copy, and a script's draws would then not advance the game's own sequence.
    py::class_<GameObject>(m, "GyGame")
        .def(py::init<>())
        .def("getGameTurn", [](GameObject&) { return gk::game().turn; })
        .def("getActivePlayer", [](GameObject&) { return gk::game().activePlayer; })
        .def("getActiveTeam", [](GameObject&) { return gk::game().getActiveTeam(); })
        .def("getCalendar", [](GameObject&) { return gk::game().getCalendar(); })
        .def("getStartYear", [](GameObject&) { return gk::game().startYear; })
        .def("getGameSpeedType", [](GameObject&) { return gk::game().getGameSpeedType(); })
        .def("getGameState", [](GameObject&) { return gk::game().state; })
        .def("getPlayerScore", [](GameObject&, int player) { return gk::game().getPlayerScore(player); })
        .def("getMapRandSeed", [](GameObject&) { return gk::initCore().getMapRandSeed(); })
        .def(
            "getMapRand", [](GameObject&) -> GkRandom& { return gk::game().mapRand; }, reference)
        .def(
            "getSyncRand", [](GameObject&) -> GkRandom& { return gk::game().syncRand; }, reference)
        .def("countCivPlayersEverAlive",
             [](GameObject&) {
                 int count = 0;
                 // Slots are counted by everAlive, so a player who has since been eliminated still
                 // counts.
                 for (int i = 0; i < gk::maxCivPlayers; ++i)
                     count += gk::player(i).everAlive ? 1 : 0;
                 return count;
             })
        .def("calculateSyncChecksum", [](GameObject&) { return gk::game().calculateSyncChecksum(); })
        .def("setAIAutoPlay", [](GameObject&, int turns) { setAutoPlay(turns); })
        .def("setAIAutoPlay",
             [](GameObject&, int who, int turns) {
                 // pybind11 picks between the two overloads by argument count. Here the player
                 // number is only checked; the turn count is one value for the whole game.
                 if (gk::playerOrNull(who) == nullptr)
                     throw py::value_error("no player " + std::to_string(who));
                 setAutoPlay(turns);
             })
        .def("getAIAutoPlay", [](GameObject&) { return gk::game().aiAutoPlay; });
}

// GyStatistics: what each player has done over the game (the game's statistics, saved with it).
void registerStatistics(py::module_& m)
{
    // Shared guard for the per-player getters, each of which captures a copy of it. The getters
    // return their field by value, so changing a returned score history in Python leaves the
    // game's record alone.
    const auto of = [](int player) -> const gk::PlayerStatistics& {
        if (gk::playerOrNull(player) == nullptr)
            throw py::value_error("no player " + std::to_string(player));
        return gk::statisticsOf(player);
    };
    py::class_<StatisticsObject>(m, "GyStatistics")
        .def(py::init<>())
        .def("getPlayerNumUnitsBuilt", [of](StatisticsObject&, int p) { return of(p).unitsBuilt; })
        .def("getPlayerNumUnitsLost", [of](StatisticsObject&, int p) { return of(p).unitsLost; })
        .def("getPlayerNumUnitsKilled", [of](StatisticsObject&, int p) { return of(p).unitsKilled; })
        .def("getPlayerNumCitiesFounded", [of](StatisticsObject&, int p) { return of(p).citiesFounded; })
        .def("getPlayerNumCitiesCaptured", [of](StatisticsObject&, int p) { return of(p).citiesCaptured; })
        .def("getPlayerNumCitiesLost", [of](StatisticsObject&, int p) { return of(p).citiesLost; })
        .def("getPlayerNumTechsLearned", [of](StatisticsObject&, int p) { return of(p).techsLearned; })
        .def("getPlayerNumEvents", [of](StatisticsObject&, int p) { return of(p).eventsFired; })
        // (turn, score) at the start and at the end of every turn the player lived through.
        .def("getPlayerScoreHistory", [of](StatisticsObject&, int p) { return of(p).scores; })
        .def("getNumEventsFired", [](StatisticsObject&, int event) {
            // Unlike a bad player number, an event outside the list raises nothing and counts as
            // 0: with 4 entries, 0 to 3 are read, while -1 and 4 give 0.
            const auto& events = gk::state().statistics.events;
            return event >= 0 && event < static_cast<int>(events.size())
                       ? events[static_cast<std::size_t>(event)]
                       : 0;
        });
}

// GyMessageControl: what the local player orders from the screens goes out as game messages, which every
// peer applies at the same moment.
void registerMessageControl(py::module_& m)
{
    py::class_<MessageControlObject>(m, "GyMessageControl")
        .def(py::init<>())
        .def(
            "sendPushOrder",
            [](MessageControlObject&, int city, int orderType, int data, bool append) {
                // The sender is the active player at the time of the call, not a script's choice.
                // The payload is a positional list of integers, hence append as 1 or 0.
                gk::sendMessage(GAMEMESSAGE_PUSH_ORDER, gk::game().activePlayer,
                                {city, orderType, data, append ? 1 : 0});
            },
            py::arg("city"), py::arg("orderType"), py::arg("data"), py::arg("append") = false)
        .def("sendResearch", [](MessageControlObject&, int tech) {
            gk::sendMessage(GAMEMESSAGE_RESEARCH, gk::game().activePlayer, {tech});
        });
}

} // namespace gk::pyclasses
