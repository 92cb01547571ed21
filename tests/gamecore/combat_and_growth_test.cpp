// The game core's battles and city growth against outcomes worked out by hand from the sample game's
// data and the rules as written for players: a battle is rounds of even weight, each won with the share
// of the two strengths, until one side has lost five; a city eats two food for each citizen, stores the
// rest, grows when the store reaches 20 + 10 per citizen (at the game speed's growth percent) and starves
// a citizen when the store would fall below nothing. Each case lays out its own land on a map made anew,
// so that every yield and strength is known.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "python/python_host.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <string>
#include <utility>

namespace py = pybind11;

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// From the sample game's XML: the food of grassland and desert, and the normal game speed's growth
// percent. Both sides of a battle are warriors, of equal strength.
constexpr int grassFood = 2;
constexpr int desertFood = 0;
constexpr int normalGrowthPercent = 100;

int evalInt(const std::string& expression)
{
    return py::eval(expression, py::module_::import("__main__").attr("__dict__")).cast<int>();
}

class CombatAndGrowth : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    // A new game whose first turn is the human's, ready for the scripts below.
    static void newGame()
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
        vrn::test::beginPlay();
        player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
        ASSERT_TRUE(vrn::python::runPython("import GkPythonExtensions as gk\n"
                                           "gc = gk.GyGlobalContext()\n"
                                           "m = gk.GyMap()\n"));
    }

    // A map made anew, all ocean but the plots `landTest` (a Python expression in x and y) names, which
    // become flat land of the terrain: no feature, resource, improvement or river anywhere.
    static void layOut(int width, int height, const std::string& landTest, const char* terrain)
    {
        ASSERT_TRUE(vrn::python::runPython(fmt::format(R"(
m.rebuild({0}, {1}, 60, -60, False, False, gc.getInfoTypeForString("WORLDSIZE_DUEL"),
          gc.getInfoTypeForString("CLIMATE_TEMPERATE"), gc.getInfoTypeForString("SEALEVEL_MEDIUM"))
terrain = gc.getInfoTypeForString("{3}")
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    x, y = p.getX(), p.getY()
    if {2}:
        p.setPlotType(gk.PlotTypes.PLOT_LAND)
        p.setTerrainType(terrain)
m.recalculateAreas()
)",
                                                       width, height, landTest, terrain)));
    }

    static void place(int p, const char* unit, int x, int y)
    {
        ASSERT_TRUE(vrn::python::runPython(fmt::format(
            "gc.getPlayer({}).initUnit(gc.getInfoTypeForString('{}'), {}, {})\n", p, unit, x, y)));
    }

    // Player 0's settler founds a city there (`city` to the scripts), which owns the plots around it from
    // the start; player 1 gets a city far off, so that neither is beaten and no plot is shared.
    static void foundCity(int x, int y)
    {
        place(0, "UNIT_SETTLER", x, y);
        runPlayerZeroMessage(GAMEMESSAGE_MISSION, {globals().getMap().plot(x, y)->getUnitByIndex(0)->getID(),
                                                   typeOf("MISSION_FOUND"), -1, -1});
        ASSERT_TRUE(vrn::python::runPython(fmt::format("city = m.plot({}, {}).getPlotCity()\n"
                                                       "assert not city.isNone()\n"
                                                       "gc.getPlayer(1).initCity({}, {})\n",
                                                       x, y, x + 13, y)));
    }

    static void endTurn()
    {
        runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
        ASSERT_GT(vrn::test::playTurn(), 0);
    }
};

// Warriors attack warriors in pairs, each pair on its own strip of land, and the share of battles won is
// the chance worked out by hand (400 battles: a standard error of 0.025 at most). A round goes to the
// attacker with the share p = a / (a + d) of the strengths; the attacker wins when it takes five rounds
// before losing five, the fifth won last: the sum over k < 5 rounds lost of C(4 + k, k) p^5 (1 - p)^k.
TEST_F(CombatAndGrowth, TheShareOfBattlesWonFollowsTheRoundOddsOfTheTwoStrengths)
{
    constexpr int columns = 20, rows = 20;
    struct Case
    {
        const char* defendersGround;
        double attackerWins;
    };
    const Case cases[] = {
        // Even strengths on flat land: p = 1/2, and by symmetry one battle in two.
        {"PLOT_LAND", 0.5},
        // A defender on hills has a quarter more: p = 4/9, and (4/9)^5 (1 + 5 (5/9) + 15 (5/9)^2 +
        // 35 (5/9)^3 + 70 (5/9)^4) = 1024 * 138286 / 9^9.
        {"PLOT_HILLS", 1024.0 * 138286.0 / 387420489.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defendersGround);
        newGame();
        // Pair (col, row): the attacker at (3 col, 2 row), the defender east of it; ocean between pairs.
        // Above them a strip where each side has a city, so that neither is beaten with its first loss.
        layOut(3 * columns, 2 * rows + 1, "x % 3 != 2 and y % 2 == 0", "TERRAIN_GRASS");
        ASSERT_TRUE(vrn::python::runPython(fmt::format("gc.getPlayer(0).initCity(0, {0})\n"
                                                       "gc.getPlayer(1).initCity(6, {0})\n",
                                                       2 * rows)));
        ASSERT_TRUE(vrn::python::runPython(fmt::format("for i in range(m.numPlots()):\n"
                                                       "    p = m.plotByIndex(i)\n"
                                                       "    if p.getX() % 3 == 1 and p.getY() % 2 == 0:\n"
                                                       "        p.setPlotType(gk.PlotTypes.{})\n"
                                                       "m.recalculateAreas()\n",
                                                       c.defendersGround)));
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col) {
                place(0, "UNIT_WARRIOR", 3 * col, 2 * row);
                place(1, "UNIT_WARRIOR", 3 * col + 1, 2 * row);
            }
        vrn::test::meet(player(0).getTeam(), player(1).getTeam());
        runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});

        int won = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col) {
                const int x = 3 * col, y = 2 * row;
                const GkUnit* attacker = globals().getMap().plot(x, y)->getUnitByIndex(0);
                ASSERT_NE(attacker, nullptr);
                const int attackerId = attacker->getID();
                runPlayerZeroMessage(GAMEMESSAGE_MISSION, {attackerId, typeOf("MISSION_MOVE_TO"), x + 1, y});
                const GkPlot* target = globals().getMap().plot(x + 1, y);
                const GkUnit* survivor = player(0).getUnit(attackerId);
                if (survivor != nullptr) {
                    ++won;
                    // The winner moved onto the beaten ground, having lost a fifth of its health for
                    // each round it lost, and fewer than five of them.
                    EXPECT_EQ(survivor->getX(), x + 1);
                    EXPECT_EQ(target->getNumUnits(), 1);
                    EXPECT_EQ(survivor->currHitPoints() % (survivor->maxHitPoints() / 5), 0);
                    EXPECT_GT(survivor->currHitPoints(), 0);
                } else {
                    ASSERT_EQ(target->getNumUnits(), 1);
                    const GkUnit* defender = target->getUnitByIndex(0);
                    EXPECT_EQ(defender->getOwner(), 1);
                    EXPECT_EQ(defender->currHitPoints() % (defender->maxHitPoints() / 5), 0);
                    EXPECT_GT(defender->currHitPoints(), 0);
                }
            }
        EXPECT_NEAR(static_cast<double>(won) / (columns * rows), c.attackerWins, 0.075)
            << won << " of " << columns * rows << " won";
    }
}

// A city of one on grassland: its centre feeds it two, each worked plot feeds its worker, so two a turn go
// to the store until it holds (20 + 10) at the normal speed; the city grows and starts again from nothing.
TEST_F(CombatAndGrowth, ACityOnGrasslandStoresTwoFoodATurnAndGrowsWhenTheStoreIsFull)
{
    newGame();
    layOut(24, 12, "True", "TERRAIN_GRASS");
    foundCity(5, 5);
    ASSERT_EQ(evalInt("city.getPopulation()"), 1);
    ASSERT_EQ(evalInt("city.getFood()"), 0);

    const int surplus = grassFood + grassFood * 1 - 2 * 1; // the centre, one worked plot, one citizen
    const int needed = (20 + 10 * 1) * normalGrowthPercent / 100;
    const int turnsToGrow = (needed + surplus - 1) / surplus;
    for (int turn = 1; turn < turnsToGrow; ++turn) {
        endTurn();
        EXPECT_EQ(evalInt("city.getPopulation()"), 1) << "turn " << turn;
        EXPECT_EQ(evalInt("city.getFood()"), surplus * turn) << "turn " << turn;
    }
    endTurn();
    EXPECT_EQ(evalInt("city.getPopulation()"), 2);
    EXPECT_EQ(evalInt("city.getFood()"), 0);
    int told = 0;
    for (const GkTalkingHeadMessage& message : player(0).getGameMessages())
        told += message.getDescription().ends_with(L" has grown to size 2.") ? 1 : 0;
    EXPECT_EQ(told, 1) << "the player hears of the growth once";
    // A city of two works two plots and feeds two: the same surplus, towards a larger store.
    endTurn();
    EXPECT_EQ(evalInt("city.getFood()"), grassFood + 2 * grassFood - 2 * 2);
}

// A small city grows before it builds: among forests of plains (one food, two production) the one grassland
// plot (two food, none) is the one a city of one works, so it stores two a turn where a forest would
// leave it one.
TEST_F(CombatAndGrowth, ACityOfOneWorksThePlotWithTheMostFoodBeforeTheMostProductive)
{
    newGame();
    layOut(24, 12, "True", "TERRAIN_PLAINS");
    ASSERT_TRUE(vrn::python::runPython(R"(
forest = gc.getInfoTypeForString("FEATURE_FOREST")
for dy in range(-2, 3):
    for dx in range(-2, 3):
        if (dx, dy) != (0, 0):
            m.plot(5 + dx, 5 + dy).setFeatureType(forest, 0)
m.plot(6, 6).setFeatureType(-1, 0)
m.plot(6, 6).setTerrainType(gc.getInfoTypeForString("TERRAIN_GRASS"))
)"));
    foundCity(5, 5);
    endTurn();
    EXPECT_EQ(evalInt("city.getFood()"), 2 + grassFood - 2);
}

// Roads meet in cities: a city's plot carries the road from its founding, so a road laid beside it leads in.
TEST_F(CombatAndGrowth, AFoundedCitysPlotCarriesTheRoad)
{
    newGame();
    layOut(24, 12, "True", "TERRAIN_GRASS");
    ASSERT_EQ(evalInt("gc.getMap().plot(5, 5).getRouteType()"), -1);
    foundCity(5, 5);
    EXPECT_EQ(evalInt("gc.getMap().plot(5, 5).getRouteType()"), typeOf("ROUTE_ROAD"));
    EXPECT_EQ(evalInt("gc.getMap().plot(6, 5).getRouteType()"), -1) << "only the city's own plot";
}

// A city of four in the desert: only its centre yields food (at least two), so each turn the store would
// fall below nothing by what the citizens lack; one of them starves and the store is empty again, until
// the one left is fed by the centre.
TEST_F(CombatAndGrowth, ACityThatCannotFeedItsPeopleLosesOneATurnDownToOne)
{
    newGame();
    layOut(24, 12, "True", "TERRAIN_DESERT");
    foundCity(5, 5);
    ASSERT_TRUE(vrn::python::runPython("city.setPopulation(4)\n"));
    const int centreFood = std::max(2, desertFood);
    int population = 4;
    int starved = 0;
    for (int turn = 1; turn <= 5; ++turn) {
        const int change = centreFood + desertFood * population - 2 * population;
        if (change < 0 && population > 1) {
            --population;
            ++starved;
        }
        endTurn();
        EXPECT_EQ(evalInt("city.getPopulation()"), population) << "turn " << turn;
        EXPECT_EQ(evalInt("city.getFood()"), 0) << "turn " << turn;
    }
    EXPECT_EQ(population, 1);
    int told = 0;
    for (const GkTalkingHeadMessage& message : player(0).getGameMessages())
        told += message.getDescription().ends_with(L" is starving.") ? 1 : 0;
    EXPECT_EQ(told, starved);
}

} // namespace
