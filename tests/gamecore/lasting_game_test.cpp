// The rules that carry a game through its eras, against outcomes worked out by hand from the sample game's
// data: a city grows only while both its contentment and its health have room (each 5 to start with, the
// palace adds one contentment, wheat in reach one health, a temple two contentment, an aqueduct four health
// and so on); soldiers past the free ones (two per city and two more) cost one gold each for the first lot
// of that size, two each for the next lot and so on; barbarians keep the cities they take but only sack a
// people's last one, and come armed as the era before the leading civilization's; some units need a
// resource in reach; the tech tree can be researched to its end. Each case lays out its own land.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "python/python_host.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <set>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

int evalInt(const std::string& expression)
{
    return py::eval(expression, py::module_::import("__main__").attr("__dict__")).cast<int>();
}

bool python(const std::string& source)
{
    return vrn::python::runPython(source);
}

class LastingGame : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { coreSession(sampleGame, std::nullopt); }

    static void newGame(std::vector<std::string> options = {"GAMEOPTION_NO_BARBARIANS"})
    {
        startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2, "GAMESPEED_NORMAL", std::move(options), {}});
        beginPlay();
        player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
        ASSERT_TRUE(python("import GkPythonExtensions as gk\n"
                           "gc = gk.GyGlobalContext()\n"
                           "m = gk.GyMap()\n"
                           "def info(name): return gc.getInfoTypeForString(name)\n"));
    }

    // A map made anew, all ocean but the plots `landTest` (a Python expression in x and y) names, which
    // become flat land of the terrain, with nothing on it; the units of the old map are gone.
    static void layOut(const std::string& landTest, const char* terrain)
    {
        ASSERT_TRUE(python(fmt::format(R"(
m.rebuild(24, 12, 60, -60, False, False, info("WORLDSIZE_DUEL"), info("CLIMATE_TEMPERATE"),
          info("SEALEVEL_MEDIUM"))
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    x, y = p.getX(), p.getY()
    if {0}:
        p.setPlotType(gk.PlotTypes.PLOT_LAND)
        p.setTerrainType(info("{1}"))
m.recalculateAreas()
)",
                                       landTest, terrain)));
    }

    static void place(int p, const char* unit, int x, int y)
    {
        ASSERT_TRUE(python(fmt::format("gc.getPlayer({}).initUnit(info('{}'), {}, {})\n", p, unit, x, y)));
    }

    // Player 0's settler founds its first city (the capital, with its palace) there: `city` to the scripts.
    static void foundCity(int x, int y)
    {
        place(0, "UNIT_SETTLER", x, y);
        runPlayerZeroMessage(GAMEMESSAGE_MISSION, {globals().getMap().plot(x, y)->getUnitByIndex(0)->getID(),
                                                   typeOf("MISSION_FOUND"), -1, -1});
        ASSERT_TRUE(python(fmt::format("city = m.plot({}, {}).getPlotCity()\n"
                                       "assert not city.isNone()\n",
                                       x, y)));
    }

    static void endTurn()
    {
        runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
        ASSERT_GT(playTurn(), 0);
    }

    static int soldiersOf(int p)
    {
        int soldiers = 0;
        for (GkUnit* unit : unitsOf(p))
            soldiers +=
                evalInt(fmt::format("gc.getUnitInfo({}).getCombat()", unit->getUnitType())) > 0 ? 1 : 0;
        return soldiers;
    }
};

struct GrowthCase
{
    std::vector<const char*> buildings;
    int limit; // the smaller of contentment and health, by hand
};

// The capital stands on grassland with wheat on its eight neighbours (four food each), so it always has
// food to grow; only contentment and health hold it back. A city one below its limit reaches the limit and
// stays there; past twelve once enough of both is built.
TEST_F(LastingGame, ACityGrowsUpToTheSmallerOfItsContentmentAndHealth)
{
    const GrowthCase cases[] = {
        {{}, 6},                                       // content 5 + palace 1, health 5 + wheat 1
        {{"BUILDING_TEMPLE"}, 6},                      // content 8, health 6
        {{"BUILDING_TEMPLE", "BUILDING_AQUEDUCT"}, 8}, // content 8, health 10
        {{"BUILDING_TEMPLE", "BUILDING_COLOSSEUM", "BUILDING_AQUEDUCT", "BUILDING_FACTORY",
          "BUILDING_POWER_PLANT"},
         8}, // content 11, health 10 - 1 - 1
        {{"BUILDING_TEMPLE", "BUILDING_COLOSSEUM", "BUILDING_CATHEDRAL", "BUILDING_AQUEDUCT",
          "BUILDING_HOSPITAL"},
         14}, // content 14, health 14
    };
    for (const GrowthCase& growth : cases) {
        SCOPED_TRACE(growth.limit);
        newGame();
        layOut("abs(x - 5) <= 3 and abs(y - 5) <= 3 or abs(x - 18) <= 1 and abs(y - 5) <= 1",
               "TERRAIN_GRASS");
        foundCity(5, 5);
        ASSERT_TRUE(
            python("gc.getPlayer(1).initCity(18, 5)\n"
                   "for dx in (-1, 0, 1):\n"
                   "    for dy in (-1, 0, 1):\n"
                   "        if dx or dy: m.plot(5 + dx, 5 + dy).setBonusType(info('BONUS_WHEAT'))\n"));
        for (const char* building : growth.buildings)
            ASSERT_TRUE(python(fmt::format("city.setNumRealBuilding(info('{}'), 1)\n", building)));
        ASSERT_TRUE(python(fmt::format("city.setPopulation({})\n", growth.limit - 1)));
        int turns = 0;
        while (evalInt("city.getPopulation()") < growth.limit && turns < 40) {
            endTurn();
            ++turns;
        }
        EXPECT_EQ(evalInt("city.getPopulation()"), growth.limit);
        for (int turn = 0; turn < 8; ++turn) {
            endTurn();
            EXPECT_EQ(evalInt("city.getPopulation()"), growth.limit) << "turn " << turn;
        }
    }
}

// A capital in the desert yields the same gold every turn; warriors put into it change only the upkeep. One
// city supports four soldiers: six cost two gold a turn, ten cost four for the first lot of four and two
// each for the next two, eight. A treasury that cannot pay is emptied and one soldier is sent home.
TEST_F(LastingGame, SoldiersPastTheFreeOnesCostMoreTheLargerTheArmy)
{
    newGame();
    layOut("True", "TERRAIN_DESERT");
    foundCity(5, 5);
    ASSERT_TRUE(python("gc.getPlayer(1).initCity(18, 5)\n"));
    const auto goldAfterATurn = [] {
        const int before = evalInt("gc.getPlayer(0).getGold()");
        endTurn();
        return evalInt("gc.getPlayer(0).getGold()") - before;
    };
    const auto raiseArmyTo = [](int soldiers) {
        while (soldiersOf(0) < soldiers)
            place(0, "UNIT_WARRIOR", 5, 5);
        ASSERT_EQ(soldiersOf(0), soldiers);
    };
    raiseArmyTo(4);
    const int income = goldAfterATurn();
    EXPECT_EQ(goldAfterATurn(), income);
    raiseArmyTo(6);
    EXPECT_EQ(goldAfterATurn(), income - 2);
    raiseArmyTo(10);
    EXPECT_EQ(goldAfterATurn(), income - 8);
    // Forty soldiers: 36 past the free four, nine lots of four: 4 * (1 + ... + 9) = 180 gold a turn.
    ASSERT_LT(evalInt("gc.getPlayer(0).getGold()") + income, 180);
    raiseArmyTo(40);
    goldAfterATurn();
    EXPECT_EQ(evalInt("gc.getPlayer(0).getGold()"), 0);
    EXPECT_EQ(soldiersOf(0), 39);
}

// Two islands of player 0's, each a city of three on grassland with a barbarian warrior beside it and no
// defender; the barbarians reach the first city and keep it (one citizen fewer), but the second, the last
// city player 0 has, they only sack: it stays player 0's, one citizen fewer, the raider outside its walls.
TEST_F(LastingGame, BarbariansKeepTheCitiesTheyTakeButNeverAPeoplesLast)
{
    newGame({});
    const int barbarian = globals().getBARBARIAN_PLAYER();
    ASSERT_TRUE(player(barbarian).isAlive());
    layOut("abs(y - 3) <= 1 and (abs(x - 3) <= 1 or abs(x - 12) <= 1 or abs(x - 20) <= 1)", "TERRAIN_GRASS");
    foundCity(3, 3);
    ASSERT_TRUE(python("gc.getPlayer(0).initCity(12, 3).setPopulation(3)\n"
                       "gc.getPlayer(1).initCity(20, 3)\n"
                       "city.setPopulation(3)\n"));
    place(barbarian, "UNIT_WARRIOR", 2, 2);

    const auto ownerAt = [](int x, int y) { return evalInt(fmt::format("m.plot({}, {}).getOwner()", x, y)); };
    int population = 3, turns = 0;
    while (ownerAt(3, 3) == 0 && turns < 200) {
        population = evalInt("m.plot(3, 3).getPlotCity().getPopulation()");
        endTurn();
        ++turns;
    }
    ASSERT_EQ(ownerAt(3, 3), barbarian) << "after " << turns << " turns";
    ASSERT_TRUE(evalInt("m.plot(3, 3).isCity()"));
    EXPECT_EQ(evalInt("m.plot(3, 3).getPlotCity().getPopulation()"), population - 1);
    ASSERT_EQ(player(0).getNumCities(), 1);

    place(barbarian, "UNIT_WARRIOR", 11, 2);
    const int raidersBefore = player(barbarian).getNumUnits();
    std::set<int> sackedAt;
    population = evalInt("m.plot(12, 3).getPlotCity().getPopulation()");
    for (turns = 0; turns < 200 && player(0).isAlive(); ++turns) {
        const int before = evalInt("m.plot(12, 3).getPlotCity().getPopulation()");
        endTurn();
        ASSERT_EQ(ownerAt(12, 3), 0) << "turn " << turns;
        const int after = evalInt("m.plot(12, 3).getPlotCity().getPopulation()");
        // Only barbarian units stand on player 0's island: any on the city's plot would mean it was taken.
        EXPECT_EQ(evalInt("m.plot(12, 3).getNumUnits()"), 0) << "turn " << turns;
        if (after == before - 1) {
            sackedAt.insert(turns);
            break;
        }
    }
    EXPECT_TRUE(player(0).isAlive());
    EXPECT_FALSE(sackedAt.empty()) << "the raider never reached the last city";
    EXPECT_GE(player(barbarian).getNumUnits(), raidersBefore);
    bool told = false;
    for (const GkTalkingHeadMessage& message : player(0).getGameMessages())
        told = told || message.getDescription().starts_with(L"Barbarians sacked ");
    EXPECT_TRUE(told);
}

// Barbarians appear on land nobody sees: a wild island of 120 plots between player 0's and player 1's
// islands is all the unseen land there is, so every raider the world may have (three here) would appear on
// it; it holds one (one for every 150 plots of a landmass, and one besides), so a people that has barely
// explored its land is not overrun by the whole world's barbarians.
TEST_F(LastingGame, BarbariansAppearOnAWildLandmassOnlyAsItsSizeAllows)
{
    newGame({});
    const int barbarian = globals().getBARBARIAN_PLAYER();
    layOut("abs(y - 3) <= 1 and (abs(x - 2) <= 1 or abs(x - 21) <= 1) or 8 <= x <= 17", "TERRAIN_GRASS");
    foundCity(2, 3);
    ASSERT_TRUE(python("gc.getPlayer(1).initCity(21, 3)\n"));
    const auto raidersOnTheWildIsland = [&] {
        int raiders = 0;
        for (GkUnit* unit : unitsOf(barbarian))
            raiders += unit->getX() >= 8 && unit->getX() <= 17 ? 1 : 0;
        return raiders;
    };
    int most = 0;
    while (game().getGameTurn() < 60) {
        endTurn();
        most = std::max(most, raidersOnTheWildIsland());
    }
    EXPECT_EQ(most, 1);
    EXPECT_EQ(player(barbarian).getNumUnits(), raidersOnTheWildIsland());
}

// An AI city at war guarded by two warriors goes on with what it builds; once its team learns what makes
// warriors obsolete (and has too little gold to upgrade them) the stronger guard that the team can now train
// goes before that build. One old warrior stays until the new guard stands while an enemy is within eight
// plots of the city (a galley at sea, seven plots off); with none near, both go at once.
TEST_F(LastingGame, AnAICityWhoseGuardsGrewObsoleteTrainsANewOneFirstAndKeepsAnOldOneOnlyWhileAnEnemyIsNear)
{
    struct Case
    {
        bool enemyNear;
        int warriorsLeft;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(fmt::format("enemy near: {}", c.enemyNear));
        newGame();
        layOut("abs(x - 5) <= 2 and abs(y - 5) <= 2 or abs(x - 18) <= 2 and abs(y - 5) <= 2",
               "TERRAIN_GRASS");
        foundCity(5, 5);
        ASSERT_TRUE(python("their = gc.getPlayer(1).initCity(18, 5)\n"
                           "their.setPopulation(3)\n"
                           "team = gc.getTeam(gc.getPlayer(1).getTeam())\n"));
        // At war a city keeps two guards.
        meet(player(0).getTeam(), player(1).getTeam());
        runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
        ASSERT_EQ(evalInt("int(team.isAtWar(gc.getPlayer(0).getTeam()))"), 1);
        if (c.enemyNear)
            place(0, "UNIT_GALLEY", 11, 5);
        place(1, "UNIT_WARRIOR", 18, 5);
        place(1, "UNIT_WARRIOR", 18, 5);
        const auto warriors = [] {
            int count = 0;
            for (GkUnit* unit : unitsOf(1))
                count += unit->getUnitType() == typeOf("UNIT_WARRIOR") ? 1 : 0;
            return count;
        };
        for (int turn = 0; turn < 2; ++turn)
            endTurn();
        ASSERT_EQ(warriors(), 2);
        const int pikeman = typeOf("UNIT_PIKEMAN");
        ASSERT_NE(evalInt("their.getProductionUnit()"), pikeman);
        ASSERT_GE(evalInt("their.getNumOrdersQueued()"), 1);
        // Its few gold pieces buy no upgrade (ninety for a warrior to a pikeman).
        ASSERT_LT(evalInt("gc.getPlayer(1).getGold()"), 90);
        ASSERT_TRUE(python("team.setHasTech(info('TECH_VASSALAGE'), True)\n"));
        endTurn();
        EXPECT_EQ(warriors(), c.warriorsLeft);
        EXPECT_EQ(evalInt("their.getProductionUnit()"), pikeman);
        EXPECT_GE(evalInt("their.getNumOrdersQueued()"), 2); // what it built before comes next
    }
}

// Every tech of the tree is researched in turn: each one the research message accepts is learned, until
// none is left and the tree has led to the spaceship's parts; a tech asked for before its prerequisites is
// refused.
TEST_F(LastingGame, TheTechTreeCanBeResearchedToItsEnd)
{
    newGame();
    ASSERT_TRUE(python("t = gc.getTeam(gc.getPlayer(0).getTeam())\n"));
    const int techs = evalInt("gc.getNumTechInfos()");
    ASSERT_GE(techs, 40);
    std::set<int> eras;
    for (int tech = 0; tech < techs; ++tech)
        eras.insert(evalInt(fmt::format("gc.getTechInfo({}).getEra()", tech)));
    EXPECT_EQ(eras.size(), 4u);

    const int fusion = typeOf("TECH_FUSION");
    testing::internal::CaptureStderr();
    runPlayerZeroMessage(GAMEMESSAGE_RESEARCH, {fusion});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[vrncore]"), std::string::npos);

    int known = 0;
    for (int tech = 0; tech < techs; ++tech)
        known += evalInt(fmt::format("t.isHasTech({})", tech));
    for (int round = 0; round < techs && known < techs; ++round) {
        const int before = known;
        for (int tech = 0; tech < techs; ++tech) {
            if (evalInt(fmt::format("t.isHasTech({})", tech)))
                continue;
            testing::internal::CaptureStderr();
            runPlayerZeroMessage(GAMEMESSAGE_RESEARCH, {tech});
            const bool refused = !testing::internal::GetCapturedStderr().empty();
            if (refused)
                continue;
            EXPECT_EQ(player(0).getCurrentResearch(), tech);
            ASSERT_TRUE(python(fmt::format("t.setHasTech({}, True)\n", tech)));
            ++known;
        }
        ASSERT_GT(known, before) << "no tech could be researched with " << known << " known";
    }
    EXPECT_EQ(known, techs);
    EXPECT_TRUE(evalInt(fmt::format("t.isHasTech({})", fusion)));
}

// The AI puts walls up early where an enemy can come: within sixty turns of a game on a standard world some
// city of the computer's stands walled, and every walled city lies on the coast or near another people's.
// (An AI game: another seed may be needed when the rules change.)
TEST_F(LastingGame, TheAIWallsExposedCitiesEarly)
{
    startNewGame({"Continents", "WORLDSIZE_STANDARD", 2, 0});
    beginPlay();
    startAutoPlay(60);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 60)
        ASSERT_GT(playTurn(), 0);
    ASSERT_TRUE(python(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
m = gk.GyMap()
walls = gc.getInfoTypeForString('BUILDING_WALLS')
def cities(p):
    city, it = gc.getPlayer(p).firstCity(False)
    while city is not None and not city.isNone():
        yield city
        city, it = gc.getPlayer(p).nextCity(it, False)
def apart(a, b):
    dx, dy = abs(a.getX() - b.getX()), abs(a.getY() - b.getY())
    if m.isWrapX(): dx = min(dx, m.getGridWidth() - dx)
    if m.isWrapY(): dy = min(dy, m.getGridHeight() - dy)
    return max(dx, dy)
walled = 0
for p in range(gc.getMAX_CIV_PLAYERS()):
    for city in cities(p):
        if not city.getNumRealBuilding(walls):
            continue
        walled += 1
        x, y = city.getX(), city.getY()
        coast = any(not m.plot(x + dx, y + dy).isNone() and m.plot(x + dx, y + dy).isWater()
                    for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        team = gc.getPlayer(p).getTeam()
        near = any(apart(city, other) <= 8 for q in range(gc.getMAX_PLAYERS())
                   if gc.getPlayer(q).isAlive() and gc.getPlayer(q).getTeam() != team for other in cities(q))
        assert coast or near, (p, x, y)
assert walled >= 1, walled
)"));
}

// Barbarians arm themselves a step behind the leading civilization: while everyone is in the first era they
// come as warriors (the one soldier without a tech); once player 0 has entered the classical era they come
// as macemen, the strongest soldier of the first era's techs. They appear from the twentieth turn on, on an
// island nobody sees; player 0's capital gets enough commerce buildings to learn Stonecraft long before.
TEST_F(LastingGame, BarbariansComeArmedAsTheEraBeforeTheLeadingOne)
{
    const struct
    {
        bool advance;
        const char* expected;
    } cases[] = {{false, "UNIT_WARRIOR"}, {true, "UNIT_MACEMAN"}};
    for (const auto& [advance, expected] : cases) {
        SCOPED_TRACE(expected);
        newGame({});
        const int barbarian = globals().getBARBARIAN_PLAYER();
        layOut("abs(y - 5) <= 1 and (abs(x - 3) <= 1 or abs(x - 20) <= 1) or 9 <= x <= 14", "TERRAIN_GRASS");
        foundCity(3, 5);
        ASSERT_TRUE(python("gc.getPlayer(1).initCity(20, 5)\n"));
        if (advance) {
            ASSERT_TRUE(
                python("t = gc.getTeam(gc.getPlayer(0).getTeam())\n"
                       "t.setHasTech(info('TECH_QUARRYING'), True)\n"
                       "for b in ('RESEARCH_LAB', 'BANK', 'UNIVERSITY', 'GRAND_ACADEMY', 'OBSERVATORY'):\n"
                       "    city.setNumRealBuilding(info('BUILDING_' + b), 1)\n"));
            runPlayerZeroMessage(GAMEMESSAGE_RESEARCH, {typeOf("TECH_STONECRAFT")});
        }
        while (game().getGameTurn() < 19)
            endTurn();
        EXPECT_EQ(evalInt("gc.getPlayer(0).getCurrentEra()"), advance ? 1 : 0);
        EXPECT_EQ(player(barbarian).getNumUnits(), 0);
        while (game().getGameTurn() < 26)
            endTurn();
        const std::vector<GkUnit*> raiders = unitsOf(barbarian);
        ASSERT_FALSE(raiders.empty());
        for (GkUnit* unit : raiders) {
            EXPECT_EQ(unit->getUnitType(), typeOf(expected));
            EXPECT_TRUE(unit->getX() >= 9 && unit->getX() <= 14) << unit->getX();
        }
    }
}

// Resources matter: swordsmen need iron on the player's land within a city's reach, and iron shows only to
// a team that knows Smelting. The order is taken only with both.
TEST_F(LastingGame, SwordsmenNeedIronInReachThatTheTeamCanSee)
{
    const struct
    {
        bool smelting, iron, accepted;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& [smelting, iron, accepted] : cases) {
        SCOPED_TRACE(std::to_string(smelting) + std::to_string(iron));
        newGame();
        layOut("abs(x - 5) <= 2 and abs(y - 5) <= 2 or abs(x - 18) <= 1 and abs(y - 5) <= 1",
               "TERRAIN_PLAINS");
        foundCity(5, 5);
        ASSERT_TRUE(python(fmt::format("gc.getPlayer(1).initCity(18, 5)\n"
                                       "t = gc.getTeam(gc.getPlayer(0).getTeam())\n"
                                       "t.setHasTech(info('TECH_IRON_WORKING'), True)\n"
                                       "t.setHasTech(info('TECH_SMELTING'), {})\n"
                                       "if {}: m.plot(6, 5).setBonusType(info('BONUS_IRON'))\n",
                                       smelting ? "True" : "False", iron ? "True" : "False")));
        constexpr int orderTrain = 0;
        testing::internal::CaptureStderr();
        runPlayerZeroMessage(GAMEMESSAGE_PUSH_ORDER,
                             {evalInt("city.getID()"), orderTrain, typeOf("UNIT_SWORDSMAN"), 0});
        const std::string refused = testing::internal::GetCapturedStderr();
        EXPECT_EQ(refused.empty(), accepted) << refused;
        EXPECT_EQ(player(0).getCapitalCity()->getNumOrdersQueued(), accepted ? 1 : 0);
    }
}

} // namespace
