// Random events and the game's statistics: events befall the players from the sample data's chances, the
// same in every replay of a game, and are told; the statistics add up across the players, keep a score for
// every turn and survive a save, while saves made before statistics were kept still load.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "python/python_host.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace {

using namespace vrn::test;
namespace py = pybind11;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;
using Bytes = std::vector<std::uint8_t>;

py::object eval(const std::string& expression)
{
    py::exec("import GkPythonExtensions as gk\nstats = gk.GyStatistics()\ngc = gk.GyGlobalContext()\n",
             py::module_::import("__main__").attr("__dict__"));
    return py::eval(expression, py::module_::import("__main__").attr("__dict__"));
}

// Everything the statistics hold for the first players, as one comparable text.
std::string statisticsText(int players)
{
    std::string text;
    for (int p = 0; p < players; ++p)
        text +=
            py::str(
                eval(fmt::format("(stats.getPlayerNumUnitsBuilt({0}), stats.getPlayerNumUnitsLost({0}), "
                                 "stats.getPlayerNumUnitsKilled({0}), stats.getPlayerNumCitiesFounded({0}), "
                                 "stats.getPlayerNumCitiesCaptured({0}), stats.getPlayerNumCitiesLost({0}), "
                                 "stats.getPlayerNumTechsLearned({0}), stats.getPlayerNumEvents({0}), "
                                 "stats.getPlayerScoreHistory({0}))",
                                 p)))
                .cast<std::string>() +
            "\n";
    return text;
}

int statistic(const char* name, int p)
{
    return eval(fmt::format("stats.{}({})", name, p)).cast<int>();
}

class EventsAndStatistics : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    // A duel the AI plays on its own for the turns.
    static void playAIGame(std::uint32_t seed, int turns)
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", seed, 2});
        vrn::test::beginPlay();
        vrn::test::startAutoPlay(turns);
        for (int t = 0; t < turns && game().getGameState() != GAMESTATE_OVER; ++t)
            ASSERT_GT(playTurn(), 0);
    }
};

constexpr int turns = 120;

TEST_F(EventsAndStatistics, EventsBefallThePlayersAsTheDataSaysTheSameInEveryReplayAndAreTold)
{
    playAIGame(11, turns);
    const std::string first = statisticsText(2);
    const std::uint32_t checksum = game().calculateSyncChecksum();
    const int numEvents = eval("gc.getNumEventInfos()").cast<int>();
    ASSERT_GE(numEvents, 2);
    std::vector<int> perEvent;
    int fired = 0, expectedThousandths = 0;
    for (int e = 0; e < numEvents; ++e) {
        perEvent.push_back(eval(fmt::format("stats.getNumEventsFired({})", e)).cast<int>());
        expectedThousandths += eval(fmt::format("gc.getEventInfo({}).getChance()", e)).cast<int>();
    }
    for (int p = 0; p < 2; ++p)
        fired += statistic("getPlayerNumEvents", p);
    int sum = 0;
    for (const int n : perEvent)
        sum += n;
    EXPECT_EQ(sum, fired) << "each event befell one player";
    // Two players over the turns played draw about turns * 2 * (the chances' sum) / 1000 events (a little
    // less: some events need a city or a tech). Far from that, the chances are not what the data says.
    const double expected = game().getGameTurn() * 2.0 * expectedThousandths / 1000.0;
    EXPECT_GT(fired, expected / 4) << first;
    EXPECT_LT(fired, expected * 2 + 4) << first;

    // The latest events are in the players' logs, with their effects.
    const int told = eval("len([m for p in (0, 1) for m in gc.getPlayer(p).getGameMessages()"
                          " for e in range(gc.getNumEventInfos())"
                          " if m.getDescription().startswith(gc.getEventInfo(e).getDescription() + ' (')"
                          " and ('+' in m.getDescription() or '-' in m.getDescription())])")
                         .cast<int>();
    EXPECT_GT(told, 0);
    EXPECT_LE(told, fired);

    // The same game again: the same events, the same game.
    playAIGame(11, turns);
    EXPECT_EQ(statisticsText(2), first);
    EXPECT_EQ(game().calculateSyncChecksum(), checksum);
}

// A person who founds no city has no income and no upkeep for a lone warrior: only an event moves its
// gold, and the only event offered to it is the gold find (the others need a city or research).
TEST_F(EventsAndStatistics, AnEventChangesTheGameByWhatTheDataSays)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 2, 2});
    vrn::test::beginPlay();
    player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
    const int goldFind = typeOf("EVENT_GOLD_FIND");
    const int findGold = eval(fmt::format("gc.getEventInfo({}).getGold()", goldFind)).cast<int>();
    ASSERT_GT(findGold, 0);
    const auto goldOf = [] { return eval("gc.getPlayer(0).getGold()").cast<int>(); };
    int gold = goldOf(), finds = 0;
    // A find is rare (about one turn in eighty): play until a few were seen or the game ends.
    for (int turn = 0;
         turn < 400 && finds < 3 && player(0).isAlive() && game().getGameState() != GAMESTATE_OVER; ++turn) {
        runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
        ASSERT_GT(playTurn(), 0);
        const int now = goldOf();
        const int found = statistic("getPlayerNumEvents", 0) - finds;
        EXPECT_EQ(now - gold, found * findGold) << "turn " << turn;
        finds += found;
        gold = now;
    }
    EXPECT_GT(finds, 0) << "by turn " << game().getGameTurn();
    EXPECT_GE(eval(fmt::format("stats.getNumEventsFired({})", goldFind)).cast<int>(), finds);
}

TEST_F(EventsAndStatistics, TheStatisticsAddUpAcrossThePlayersAndKeepAScoreForEveryTurn)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
    const int unitsAtStart[2] = {player(0).getNumUnits(), player(1).getNumUnits()};
    int knownAtStart[2] = {};
    const int numTechs = eval("gc.getNumTechInfos()").cast<int>();
    for (int p = 0; p < 2; ++p)
        for (int t = 0; t < numTechs; ++t)
            knownAtStart[p] +=
                eval(fmt::format("gc.getTeam(gc.getPlayer({}).getTeam()).isHasTech({})", p, t)).cast<bool>();
    vrn::test::beginPlay();
    vrn::test::startAutoPlay(turns);
    for (int t = 0; t < turns && game().getGameState() != GAMESTATE_OVER; ++t)
        ASSERT_GT(playTurn(), 0);
    const int maxPlayers = globals().getMAX_PLAYERS();
    int killed = 0, lost = 0, captured = 0, citiesLost = 0;
    for (int p = 0; p < maxPlayers; ++p) {
        killed += statistic("getPlayerNumUnitsKilled", p);
        lost += statistic("getPlayerNumUnitsLost", p);
        captured += statistic("getPlayerNumCitiesCaptured", p);
        citiesLost += statistic("getPlayerNumCitiesLost", p);
    }
    EXPECT_EQ(killed, lost) << "every unit killed is one lost";
    EXPECT_EQ(captured, citiesLost);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GE(statistic("getPlayerNumCitiesFounded", p), 1);
        // Every city it holds it founded or took (a city of one is razed when taken).
        EXPECT_LE(player(p).getNumCities(),
                  statistic("getPlayerNumCitiesFounded", p) + statistic("getPlayerNumCitiesCaptured", p));
        EXPECT_GE(statistic("getPlayerNumUnitsBuilt", p), 1);
        // Units it has now were there at the start or were built.
        EXPECT_LE(player(p).getNumUnits(), statistic("getPlayerNumUnitsBuilt", p) + unitsAtStart[p]);
        int known = 0;
        for (int t = 0; t < numTechs; ++t)
            known +=
                eval(fmt::format("gc.getTeam(gc.getPlayer({}).getTeam()).isHasTech({})", p, t)).cast<bool>();
        EXPECT_GE(statistic("getPlayerNumTechsLearned", p), 1);
        EXPECT_LE(statistic("getPlayerNumTechsLearned", p), known - knownAtStart[p]);

        // A score at the start and after every turn, the last one the score now.
        const auto history =
            eval(fmt::format("stats.getPlayerScoreHistory({})", p)).cast<std::vector<std::pair<int, int>>>();
        if (!player(p).isAlive())
            continue;
        ASSERT_EQ(int(history.size()), game().getGameTurn() + 1);
        for (std::size_t i = 0; i < history.size(); ++i)
            EXPECT_EQ(history[i].first, int(i));
        EXPECT_EQ(history.back().second, game().getPlayerScore(p));
    }
    EXPECT_FALSE(vrn::python::runPython(
        "import GkPythonExtensions as gk\ngk.GyStatistics().getPlayerNumUnitsBuilt(99)\n"));
}

std::size_t find(const Bytes& bytes, const Bytes& what)
{
    const auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    return at == bytes.end() ? std::string::npos : std::size_t(at - bytes.begin());
}

void put32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

TEST_F(EventsAndStatistics, TheStatisticsSurviveASaveAndOldSavesAndDamageAreHandled)
{
    playAIGame(3, 40);
    const std::string before = statisticsText(2);
    ASSERT_NE(before.find("[(0, "), std::string::npos) << before;
    const SavedGame saved = saveGame();
    const std::uint32_t checksum = game().calculateSyncChecksum();

    // The statistics block opens with its tag and version after the players.
    const std::size_t block = find(saved.data, Bytes{'K', 'G', 'S', 'T', 1, 0, 0, 0});
    ASSERT_NE(block, std::string::npos);

    playAIGame(4, 5); // another game in between
    ASSERT_TRUE(loadGame(saved));
    EXPECT_EQ(statisticsText(2), before);
    EXPECT_EQ(game().calculateSyncChecksum(), checksum);

    // A save from before the statistics: a single zero where the block stands. It loads, with none.
    SavedGame old = saved;
    old.data.resize(block);
    old.data.insert(old.data.end(), {0, 0, 0, 0});
    ASSERT_TRUE(loadGame(old));
    EXPECT_EQ(game().calculateSyncChecksum(), checksum);
    EXPECT_EQ(statistic("getPlayerNumCitiesFounded", 0), 0);
    EXPECT_EQ(eval("stats.getPlayerScoreHistory(0)").cast<py::list>().size(), 0u);

    // Damage is refused and named; the statistics loaded last stay as they were.
    const struct
    {
        std::size_t offset;
        std::uint32_t value;
        const char* message;
    } cases[] = {
        {block + 4, 7, "damaged game data: the statistics block is not this game core's"},
        {block + 8, 3, "damaged game data: the statistics are kept for 3 players, not 19"},
        {block + 12, 0xFFFFFFFFu,
         "damaged game data: a player's units built -1 is out of range (0 to 1073741824)"},
        {block + 12 + 9 * 4, 0x7FFFFFF0u,
         "damaged game data: the count of turns of score history, 2147483632, is out of range (0 to "
         "1048576)"},
        {block + 12 + 9 * 4, 100000,
         "damaged game data: 100000 turns of score history would run past the end of the data"},
    };
    for (const auto& c : cases) {
        SavedGame damaged = saved;
        put32(damaged.data, c.offset, c.value);
        try {
            loadGame(damaged);
            ADD_FAILURE() << c.message << ": loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    ASSERT_TRUE(loadGame(saved));
    EXPECT_EQ(statisticsText(2), before);
}

} // namespace
