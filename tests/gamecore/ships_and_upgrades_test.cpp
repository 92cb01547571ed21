// Ships, upgrades, kept paths and a tech sold for gold, against what the rules say to players: a galley
// carries three land units, which go where it goes and go down with it; a unit steps ashore from its ship
// onto the next land; an upgrade turns an old unit into the stronger unit of its role for twice the
// difference of their costs (never under 20 gold); a work boat is spent on fishing boats, built at once on
// fish in its owner's waters, which add two food to the plot; a ship at another people's border meets them;
// an army on its way to its gathering city keeps going there; a unit's way to its goal holds over turns and
// is found anew where the ground on it changed; a save keeps all of it. Each case lays out its own map.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "platform/shared_library.hpp"
#include "platform/system_paths.hpp"
#include "python/python_host.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// From the sample game's data: what a galley carries, and the costs of a warrior and a maceman.
constexpr int galleyPlaces = 3;
constexpr int warriorCost = 15;
constexpr int macemanCost = 45;
// The food fishing boats add to their plot.
constexpr int fishingBoatsFood = 2;

int goldOfPlayerZero()
{
    namespace py = pybind11;
    return py::eval("gc.getPlayer(0).getGold()", py::module_::import("__main__").attr("__dict__"))
        .cast<int>();
}

std::string stderrOf(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// The chronicle the game core keeps of the game, by the name the report tools use.
std::string chronicle()
{
    std::string error;
    void* core = vrn::platform::openLibrary(
        vrn::platform::executablePath().parent_path() / "GkGameCoreDLL-x64.dll", error);
    using Text = const char* (*)();
    const auto text = core != nullptr
                          ? reinterpret_cast<Text>(vrn::platform::librarySymbol(core, "vrnCoreChronicle"))
                          : nullptr;
    return text != nullptr ? text() : std::string();
}

class ShipsAndUpgrades : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    // A new game whose first turn is the person's (player 0), on a map of ocean with the land that
    // `landTest` (a Python expression in x and y) names, flat grassland; player 1 has a city far off.
    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
        vrn::test::beginPlay();
        player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
        ASSERT_TRUE(vrn::python::runPython("import GkPythonExtensions as gk\n"
                                           "gc = gk.GyGlobalContext()\n"
                                           "m = gk.GyMap()\n"));
    }

    // The map keeps its size (the players' starting plots stay on it); the cases use its corner.
    static void layOut(const std::string& landTest)
    {
        ASSERT_TRUE(vrn::python::runPython(fmt::format(R"(
m.rebuild(m.getGridWidth(), m.getGridHeight(), 60, -60, False, False, gc.getInfoTypeForString("WORLDSIZE_DUEL"),
          gc.getInfoTypeForString("CLIMATE_TEMPERATE"), gc.getInfoTypeForString("SEALEVEL_MEDIUM"))
grass = gc.getInfoTypeForString("TERRAIN_GRASS")
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    x, y = p.getX(), p.getY()
    if {0}:
        p.setPlotType(gk.PlotTypes.PLOT_LAND)
        p.setTerrainType(grass)
m.recalculateAreas()
)",
                                                       landTest)));
    }

    // A unit of the player's at the plot; its id.
    static int place(int p, const char* unit, int x, int y)
    {
        vrn::python::runPython(fmt::format(
            "placed = gc.getPlayer({}).initUnit(gc.getInfoTypeForString('{}'), {}, {})\n", p, unit, x, y));
        GkPlot* plot = globals().getMap().plot(x, y);
        int id = -1;
        for (int i = 0; plot != nullptr && i < plot->getNumUnits(); ++i)
            if (GkUnit* unit = plot->getUnitByIndex(i); unit->getOwner() == p)
                id = std::max(id, unit->getID());
        return id;
    }

    static void order(int unit, const char* mission, int x = -1, int y = -1)
    {
        runPlayerZeroMessage(GAMEMESSAGE_MISSION, {unit, typeOf(mission), x, y});
    }

    static void endTurn()
    {
        runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
        ASSERT_GT(vrn::test::playTurn(), 0);
    }

    static std::pair<int, int> where(int unit)
    {
        const GkUnit* u = player(0).getUnit(unit);
        return u != nullptr ? std::pair{u->getX(), u->getY()} : std::pair{-1, -1};
    }
};

// Two shores: the west land (x < 4) and the east land (x > 9), twelve plots of sea between.
constexpr const char* twoShores = "y < 8 and (x < 4 or 9 < x < 16)";

TEST_F(ShipsAndUpgrades, AGalleyCarriesThreeLandUnitsOverTheSeaAndSetsThemAshore)
{
    layOut(twoShores);
    const int galley = place(0, "UNIT_GALLEY", 4, 4);
    std::vector<int> warriors;
    for (int i = 0; i < galleyPlaces + 1; ++i)
        warriors.push_back(place(0, "UNIT_WARRIOR", 3, 4));
    // Each steps onto the galley's plot: three go aboard, the fourth finds no place and stays ashore.
    for (const int warrior : warriors)
        order(warrior, "MISSION_MOVE_TO", 4, 4);
    for (int i = 0; i < galleyPlaces; ++i)
        EXPECT_EQ(where(warriors[i]), std::pair(4, 4)) << i;
    EXPECT_EQ(where(warriors[galleyPlaces]), std::pair(3, 4));
    // Land units cannot go onto the sea by themselves.
    order(warriors[galleyPlaces], "MISSION_MOVE_TO", 5, 4);
    EXPECT_EQ(where(warriors[galleyPlaces]), std::pair(3, 4));

    // The galley sails east (three plots a turn) and its passengers with it.
    endTurn();
    order(galley, "MISSION_MOVE_TO", 9, 4);
    EXPECT_EQ(where(galley), std::pair(7, 4));
    for (int i = 0; i < galleyPlaces; ++i)
        EXPECT_EQ(where(warriors[i]), std::pair(7, 4)) << i;
    endTurn();
    EXPECT_EQ(where(galley), std::pair(9, 4));
    for (int i = 0; i < galleyPlaces; ++i)
        EXPECT_EQ(where(warriors[i]), std::pair(9, 4)) << i;

    // A landing: one passenger steps onto the east land; the others stay aboard and sail on with the ship.
    endTurn();
    order(warriors[0], "MISSION_MOVE_TO", 10, 4);
    EXPECT_EQ(where(warriors[0]), std::pair(10, 4));
    EXPECT_NE(chronicle().find("landings 1\n"), std::string::npos) << chronicle();
    order(galley, "MISSION_MOVE_TO", 9, 6);
    EXPECT_EQ(where(warriors[0]), std::pair(10, 4));
    EXPECT_EQ(where(warriors[1]), std::pair(9, 6));
    EXPECT_EQ(where(warriors[2]), std::pair(9, 6));

    // The ship goes down with its cargo; the unit ashore lives on.
    const int units = player(0).getNumUnits();
    order(galley, "MISSION_DISBAND");
    EXPECT_EQ(player(0).getNumUnits(), units - 3);
    EXPECT_EQ(player(0).getUnit(warriors[1]), nullptr);
    EXPECT_EQ(player(0).getUnit(warriors[2]), nullptr);
    EXPECT_NE(player(0).getUnit(warriors[0]), nullptr);
}

TEST_F(ShipsAndUpgrades, ASaveKeepsTheCargoAndTheWaysAndTheGameGoesOnAlikeFromIt)
{
    // A long field north of the sea: a warrior walks along it for several turns.
    layOut("y < 3 or (x < 4 and y < 8)");
    const int galley = place(0, "UNIT_GALLEY", 4, 4);
    const int passenger = place(0, "UNIT_WARRIOR", 3, 4);
    const int walker = place(0, "UNIT_WARRIOR", 0, 0);
    order(passenger, "MISSION_MOVE_TO", 4, 4);
    order(walker, "MISSION_MOVE_TO", 20, 1);
    endTurn();
    const SavedGame saved = saveGame();
    const auto play = [&] {
        order(galley, "MISSION_MOVE_TO", 10, 5);
        endTurn();
        endTurn();
        return std::vector{where(galley), where(passenger), where(walker)};
    };
    const auto once = play();
    EXPECT_EQ(once[0], once[1]); // the passenger went with the ship
    ASSERT_TRUE(loadGame(saved));
    EXPECT_EQ(saveGame().data, saved.data);
    EXPECT_EQ(play(), once);
}

TEST_F(ShipsAndUpgrades, AWayIsFoundAnewWhereTheGroundOnItChangedOrTheGoalMoved)
{
    // An open field: the warrior goes east along row 4, a plot a turn.
    layOut("x < 16 and y < 9");
    const int warrior = place(0, "UNIT_WARRIOR", 1, 4);
    order(warrior, "MISSION_MOVE_TO", 12, 4);
    EXPECT_EQ(where(warrior).first, 2);
    // A peak rises on the way ahead: the warrior goes round it and still gets there.
    ASSERT_TRUE(vrn::python::runPython("m.plot(3, 4).setPlotType(gk.PlotTypes.PLOT_PEAK)\n"
                                       "m.plot(4, 4).setPlotType(gk.PlotTypes.PLOT_PEAK)\n"
                                       "m.recalculateAreas()\n"));
    for (int turn = 0; turn < 12 && where(warrior) != std::pair(12, 4); ++turn) {
        endTurn();
        EXPECT_NE(where(warrior), std::pair(3, 4));
        EXPECT_NE(where(warrior), std::pair(4, 4));
    }
    EXPECT_EQ(where(warrior), std::pair(12, 4));
    // A new goal: the unit heads there, not back along its old way.
    endTurn();
    order(warrior, "MISSION_MOVE_TO", 12, 8);
    EXPECT_EQ(where(warrior).second, 5);
}

TEST_F(ShipsAndUpgrades, AKeptWayLooksPastAForeignUnitFarAheadButNotPastOneNear)
{
    // A corridor one plot wide: the way along it is the only one.
    layOut("x < 16 and y == 4");
    const int warrior = place(0, "UNIT_WARRIOR", 1, 4);
    order(warrior, "MISSION_MOVE_TO", 12, 4);
    ASSERT_EQ(where(warrior), std::pair(2, 4));
    const auto searches = [] {
        const std::string text = chronicle();
        const std::size_t at = text.find("path searches ");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + 14));
    };
    const int before = searches();
    ASSERT_GE(before, 1);
    // Another people's unit six plots ahead will have moved on by the time the warrior gets there: the way
    // holds, and no search runs for it.
    place(1, "UNIT_WARRIOR", 8, 4);
    order(warrior, "MISSION_MOVE_TO", 12, 4);
    EXPECT_EQ(searches(), before);
    // One on the next plot stands in the way now: the way is looked for again (and there is none).
    place(1, "UNIT_WARRIOR", 3, 4);
    order(warrior, "MISSION_MOVE_TO", 12, 4);
    EXPECT_EQ(searches(), before + 1);
    EXPECT_EQ(where(warrior), std::pair(2, 4));
}

TEST_F(ShipsAndUpgrades, AnOrderToAPlaceWithNoWayIsTriedAgainOnceAWayOpens)
{
    layOut("x < 16 and y < 9");
    // Peaks ring the goal: nothing reaches it.
    ASSERT_TRUE(
        vrn::python::runPython("for dx in (-1, 0, 1):\n"
                               "    for dy in (-1, 0, 1):\n"
                               "        if dx or dy:\n"
                               "            m.plot(10 + dx, 4 + dy).setPlotType(gk.PlotTypes.PLOT_PEAK)\n"
                               "m.recalculateAreas()\n"));
    const int warrior = place(0, "UNIT_WARRIOR", 1, 4);
    order(warrior, "MISSION_MOVE_TO", 10, 4);
    EXPECT_EQ(where(warrior), std::pair(1, 4));
    // A pass opens in the ring: the same order, given again, sets out at once.
    ASSERT_TRUE(vrn::python::runPython("m.plot(9, 4).setPlotType(gk.PlotTypes.PLOT_LAND)\n"
                                       "m.recalculateAreas()\n"));
    order(warrior, "MISSION_MOVE_TO", 10, 4);
    EXPECT_EQ(where(warrior).first, 2);
}

TEST_F(ShipsAndUpgrades, AnOldUnitIsUpgradedOnItsOwnLandForGold)
{
    layOut("x < 16 and y < 8");
    ASSERT_TRUE(vrn::python::runPython("gc.getPlayer(0).initCity(3, 3)\n"
                                       "gc.getPlayer(1).initCity(13, 3)\n"));
    const int warrior = place(0, "UNIT_WARRIOR", 3, 3);
    endTurn(); // the city's land is its owner's from the turn on
    const int price = std::max(20, 2 * (macemanCost - warriorCost));
    // Nothing to become before the maceman's tech is known.
    EXPECT_NE(stderrOf([&] { order(warrior, "MISSION_UPGRADE"); }).find("nothing to be upgraded to"),
              std::string::npos);
    ASSERT_TRUE(vrn::python::runPython("gc.getTeam(gc.getPlayer(0).getTeam()).setHasTech(gc."
                                       "getInfoTypeForString('TECH_BRONZE_WORKING'), True)\n"));
    // The treasury fills turn by turn; until it holds the price the upgrade is refused and costs nothing.
    for (int turn = 0; turn < 200 && goldOfPlayerZero() < price; ++turn) {
        const int gold = goldOfPlayerZero();
        const std::string refusal = stderrOf([&] { order(warrior, "MISSION_UPGRADE"); });
        EXPECT_NE(refusal.find("costs " + std::to_string(price)), std::string::npos) << refusal;
        EXPECT_EQ(goldOfPlayerZero(), gold);
        endTurn();
    }
    ASSERT_GE(goldOfPlayerZero(), price);
    const int gold = goldOfPlayerZero();
    order(warrior, "MISSION_UPGRADE");
    ASSERT_NE(player(0).getUnit(warrior), nullptr);
    EXPECT_EQ(player(0).getUnit(warrior)->getUnitType(), typeOf("UNIT_MACEMAN"));
    EXPECT_EQ(goldOfPlayerZero(), gold - price);
    // Off its owner's land no unit is upgraded.
    const int far = place(0, "UNIT_WARRIOR", 8, 7);
    EXPECT_NE(stderrOf([&] { order(far, "MISSION_UPGRADE"); }).find("owner's land"), std::string::npos);
    EXPECT_EQ(player(0).getUnit(far)->getUnitType(), typeOf("UNIT_WARRIOR"));
}

TEST_F(ShipsAndUpgrades, AWorkBoatIsSpentOnFishingBoatsOnFishInItsOwnersWaters)
{
    layOut(twoShores);
    ASSERT_TRUE(vrn::python::runPython(R"(
gc.getTeam(gc.getPlayer(0).getTeam()).setHasTech(gc.getInfoTypeForString('TECH_NETMAKING'), True)
fish = gc.getInfoTypeForString('BONUS_FISH')
coast = gc.getInfoTypeForString('TERRAIN_COAST')
for x, y, bonus, owner in [(5, 4, fish, 0), (6, 4, fish, -1), (7, 4, -1, 0), (5, 6, fish, 1)]:
    p = m.plot(x, y)
    p.setTerrainType(coast)
    p.setBonusType(bonus)
    p.setOwner(owner)
)"));
    const auto food = [](int x, int y) {
        namespace py = pybind11;
        return py::eval(fmt::format("m.plot({}, {}).getYield(0)", x, y),
                        py::module_::import("__main__").attr("__dict__"))
            .cast<int>();
    };
    const auto improvement = [](int x, int y) { return globals().getMap().plot(x, y)->getImprovementType(); };
    const int build = typeOf("BUILD_FISHING_BOATS");

    // Refused: fish outside any borders, the owner's water without fish, fish in another's borders.
    for (const auto& [x, y] : {std::pair{6, 4}, std::pair{7, 4}, std::pair{5, 6}}) {
        const int boat = place(0, "UNIT_WORK_BOAT", x, y);
        const int before = food(x, y);
        order(boat, "MISSION_BUILD", build);
        EXPECT_NE(player(0).getUnit(boat), nullptr) << x << "," << y;
        EXPECT_EQ(improvement(x, y), -1) << x << "," << y;
        EXPECT_EQ(food(x, y), before) << x << "," << y;
        order(boat, "MISSION_DISBAND");
    }
    // On the owner's fish: done at once, the boat spent, the plot's food up by the improvement's.
    const int boat = place(0, "UNIT_WORK_BOAT", 5, 4);
    const int before = food(5, 4);
    const int units = player(0).getNumUnits();
    order(boat, "MISSION_BUILD", build);
    EXPECT_EQ(improvement(5, 4), typeOf("IMPROVEMENT_FISHING_BOATS"));
    EXPECT_EQ(food(5, 4), before + fishingBoatsFood);
    EXPECT_EQ(player(0).getUnit(boat), nullptr);
    EXPECT_EQ(player(0).getNumUnits(), units - 1);
    // A worker on land cannot build them, nor a boat a road.
    const int worker = place(0, "UNIT_WORKER", 3, 4);
    order(worker, "MISSION_BUILD", build);
    EXPECT_EQ(improvement(3, 4), -1);
    const int another = place(0, "UNIT_WORK_BOAT", 7, 4);
    order(another, "MISSION_BUILD", typeOf("BUILD_ROAD"));
    EXPECT_EQ(globals().getMap().plot(7, 4)->getRouteType(), -1);
    EXPECT_NE(player(0).getUnit(another), nullptr);
}

TEST_F(ShipsAndUpgrades, TheAIBuildsAWorkBoatForTheFishOfItsCoastalCity)
{
    layOut(twoShores);
    ASSERT_TRUE(vrn::python::runPython(R"(
gc.getTeam(gc.getPlayer(0).getTeam()).setHasTech(gc.getInfoTypeForString('TECH_NETMAKING'), True)
gc.getPlayer(0).initCity(3, 4)
p = m.plot(4, 5)
p.setTerrainType(gc.getInfoTypeForString('TERRAIN_COAST'))
p.setBonusType(gc.getInfoTypeForString('BONUS_FISH'))
)"));
    // The AI plays the city: it trains a work boat, which sails to the fish and is spent on fishing boats.
    constexpr int turns = 120;
    vrn::test::startAutoPlay(turns);
    const GkPlot* fish = globals().getMap().plot(4, 5);
    for (int turn = 0; turn < turns && fish->getImprovementType() < 0; ++turn)
        ASSERT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(fish->getImprovementType(), typeOf("IMPROVEMENT_FISHING_BOATS"));
}

TEST_F(ShipsAndUpgrades, AnArmyKeepsGoingWhereItWentTheTurnBefore)
{
    // A U of land: the player's city A at the bottom left, its city S at the top right, nearest the enemy's
    // city T at the bottom right. From A the army's gathering city S lies up and round the U, T straight
    // along the bottom: a soldier on its way from A to S never turns back into A.
    layOut("x < 21 and y < 11 and (y < 2 or x < 2 or y > 8)");
    ASSERT_TRUE(
        vrn::python::runPython("gc.getPlayer(0).initCity(3, 10)\n"
                               "gc.getPlayer(0).initCity(20, 1)\n"
                               "gc.getPlayer(1).initCity(20, 10)\n"
                               "gc.getTeam(gc.getPlayer(0).getTeam()).meet(gc.getPlayer(1).getTeam())\n"));
    for (int i = 0; i < 2; ++i)
        place(0, "UNIT_WARRIOR", 20, 1); // S's guards
    std::vector<int> soldiers;
    for (int i = 0; i < 4; ++i)
        soldiers.push_back(place(0, "UNIT_WARRIOR", 3, 10));
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
    constexpr int turns = 12;
    vrn::test::startAutoPlay(turns);
    std::vector<std::vector<std::pair<int, int>>> ways(soldiers.size(), {{3, 10}});
    for (int turn = 0; turn < turns; ++turn) {
        ASSERT_GT(vrn::test::playTurn(), 0);
        for (std::size_t i = 0; i < soldiers.size(); ++i)
            ways[i].push_back(where(soldiers[i]));
    }
    const std::pair a{3, 10};
    bool left = false;
    for (std::size_t i = 0; i < soldiers.size(); ++i)
        for (std::size_t t = 1; t < ways[i].size(); ++t) {
            left = left || (ways[i][t - 1] == a && ways[i][t] != a);
            if (ways[i][t - 1] != a && ways[i][t - 1].first >= 0) {
                EXPECT_NE(ways[i][t], a) << "soldier " << i << " turned back on turn " << t;
            }
        }
    EXPECT_TRUE(left); // someone set out at all
}

TEST_F(ShipsAndUpgrades, AShipAtAnotherPeoplesBorderMeetsThem)
{
    // Player 1's waters at x 8..9, nobody of theirs in sight: a ship sailing up to them meets them there.
    layOut(twoShores);
    ASSERT_TRUE(vrn::python::runPython("for y in range(0, 8):\n"
                                       "    for x in (8, 9):\n"
                                       "        m.plot(x, y).setOwner(1)\n"));
    const auto met = [] {
        namespace py = pybind11;
        return py::eval("gc.getTeam(gc.getPlayer(0).getTeam()).isHasMet(gc.getPlayer(1).getTeam())",
                        py::module_::import("__main__").attr("__dict__"))
            .cast<bool>();
    };
    ASSERT_FALSE(met());
    const int galley = place(0, "UNIT_GALLEY", 4, 4);
    order(galley, "MISSION_MOVE_TO", 6, 4);
    EXPECT_FALSE(met()); // two plots off
    endTurn();
    order(galley, "MISSION_MOVE_TO", 7, 4);
    EXPECT_TRUE(met());
}

} // namespace

// An aircraft strikes from its city: the strongest enemy on the plot and the aircraft trade three rounds of
// the battle rule, a fifth of a unit's health each, and the aircraft stays home. Out of its range (four
// plots), on a plot with no enemy, or a second time in a turn the strike is refused and nothing changes; it
// never leaves its owner's cities.
TEST_F(ShipsAndUpgrades, AnAircraftStrikesEnemiesInRangeFromItsCityAndNeverLeavesIt)
{
    layOut("x < 16 and y < 8");
    ASSERT_TRUE(vrn::python::runPython("gc.getPlayer(0).initCity(3, 3)\n"
                                       "gc.getPlayer(1).initCity(13, 3)\n"));
    const int plane = place(0, "UNIT_BIPLANE", 3, 3);
    const int warrior = place(1, "UNIT_WARRIOR", 5, 3);
    const int maceman = place(1, "UNIT_MACEMAN", 5, 3);
    const int far = place(1, "UNIT_WARRIOR", 8, 3);
    vrn::test::meet(player(0).getTeam(), player(1).getTeam());
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
    const auto health = [](int owner, int unit) { return player(owner).getUnit(unit)->currHitPoints(); };

    struct Refused
    {
        int x, y;
        const char* why;
    };
    for (const Refused& r : {Refused{8, 3, "out of the aircraft's range"}, Refused{4, 3, "no enemy stands"},
                             Refused{3, 9, "out of the aircraft's range"}}) {
        const std::string refusal = stderrOf([&] { order(plane, "MISSION_BOMBARD", r.x, r.y); });
        EXPECT_NE(refusal.find(r.why), std::string::npos) << r.x << "," << r.y << ": " << refusal;
    }
    EXPECT_EQ(health(1, far), 100);
    EXPECT_EQ(health(0, plane), 100);
    // Open land, even next door, is no place for it.
    order(plane, "MISSION_MOVE_TO", 4, 3);
    EXPECT_EQ(where(plane), std::pair(3, 3));

    order(plane, "MISSION_BOMBARD", 5, 3);
    EXPECT_EQ(where(plane), std::pair(3, 3));
    ASSERT_NE(player(1).getUnit(maceman), nullptr);
    const int dealt = 100 - health(1, maceman), taken = 100 - health(0, plane);
    EXPECT_EQ(dealt + taken, 60);
    EXPECT_EQ(dealt % 20, 0);
    EXPECT_EQ(health(1, warrior), 100) << "the strongest defender takes the strike";
    const GkUnit* struck = player(1).getUnit(maceman);
    EXPECT_EQ(std::pair(struck->getX(), struck->getY()), std::pair(5, 3));

    // One strike a turn.
    const std::string again = stderrOf([&] { order(plane, "MISSION_BOMBARD", 5, 3); });
    EXPECT_NE(again.find("no moves left"), std::string::npos) << again;
    EXPECT_EQ(100 - health(1, maceman), dealt);
}

// The AI's aircraft strikes the enemy in its reach on its turn: one battle's rounds leave a fifth of a unit's
// health lost on one side at least, more than a turn heals, and the aircraft is still at home.
TEST_F(ShipsAndUpgrades, TheAIsAircraftStrikesTheEnemyInReachAndStaysHome)
{
    layOut("x < 16 and y < 8");
    ASSERT_TRUE(vrn::python::runPython("gc.getPlayer(0).initCity(3, 3)\n"
                                       "gc.getPlayer(1).initCity(13, 3)\n"));
    const int plane = place(0, "UNIT_BIPLANE", 3, 3);
    const int warrior = place(1, "UNIT_WARRIOR", 6, 3);
    vrn::test::meet(player(0).getTeam(), player(1).getTeam());
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
    vrn::test::startAutoPlay(1);
    ASSERT_GT(vrn::test::playTurn(), 0);
    const GkUnit* aircraft = player(0).getUnit(plane);
    const GkUnit* enemy = player(1).getUnit(warrior);
    const bool struck = enemy == nullptr || enemy->currHitPoints() < 100 ||
                        (aircraft != nullptr && aircraft->currHitPoints() < 100);
    EXPECT_TRUE(struck);
    if (aircraft != nullptr) {
        EXPECT_EQ(std::pair(aircraft->getX(), aircraft->getY()), std::pair(3, 3));
    }
}
