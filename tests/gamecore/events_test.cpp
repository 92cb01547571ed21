// What the game core shows through the engine while a game is played: entity events, battles and timed
// actions on the entity interface; coloured plots, borders, landmarks and effects on the engine; widget
// actions and their help; and a map made anew from a script. Driven as the engine drives the core: game
// messages run from the engine's queue, the selection through the interface slots, scripts through Python.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

using vrn::iface::Engine;
using vrn::iface::Entities;

GkUnit* unitAt(int p, int x, int y)
{
    int iterator = 0;
    for (GkUnit* unit = player(p).firstUnit(&iterator, false); unit != nullptr;
         unit = player(p).nextUnit(&iterator, false))
        if (unit->getX() == x && unit->getY() == y)
            return unit;
    return nullptr;
}

void send(int type, std::initializer_list<std::int32_t> values)
{
    runPlayerZeroMessage(type, values);
}

void order(GkUnit* unit, const char* mission, int data1 = -1, int data2 = -1)
{
    ASSERT_NE(unit, nullptr);
    send(GAMEMESSAGE_MISSION, {unit->getID(), typeOf(mission), data1, data2});
}

std::int32_t lastEvent(const GkUnit* unit)
{
    const auto found = Entities::unitEvents.find(unit->m_entityHandle);
    return found != Entities::unitEvents.end() ? found->second : -1;
}

// The engine's timed actions of a unit, as the map snapshot copies them.
std::vector<Entities::Effect> effectsOf(int owner, int id)
{
    std::vector<Entities::Effect> all, mine;
    utility().entities.snapshotEffects(all);
    for (const Entities::Effect& effect : all)
        if (effect.unit.owner == owner && effect.unit.id == id)
            mine.push_back(effect);
    return mine;
}

int actionNumber(const char* name)
{
    for (int a = 0; a < globals().getNumActionInfos(); ++a)
        if (std::string(globals().getActionInfo(a).getType()) == name)
            return a;
    return -1;
}

std::vector<Engine::Mark> marks(int layer, int kind)
{
    std::lock_guard lock(utility().engine.mutex);
    std::vector<Engine::Mark> found;
    for (const Engine::Mark& mark : utility().engine.marks)
        if (mark.layer == layer && mark.kind == kind)
            found.push_back(mark);
    return found;
}

class Events : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
        // The engine keeps timed actions across games until they age out: an earlier test's would share
        // unit ids with this game's.
        const std::lock_guard lock(Entities::effectsMutex);
        Entities::effects.clear();
    }

    // A block of grassland, 5 plots wide and 3 high, where nobody stands: the stage of the cases below.
    void clearStage()
    {
        GkMap& map = globals().getMap();
        for (int y = 1; y + 3 < map.getGridHeight() && x0 < 0; ++y)
            for (int x = 1; x + 5 < map.getGridWidth() && x0 < 0; ++x) {
                bool free = true;
                for (int dy = -1; dy <= 3; ++dy)
                    for (int dx = -1; dx <= 5; ++dx)
                        free = free && map.plot(x + dx, y + dy)->getNumUnits() == 0 &&
                               map.plot(x + dx, y + dy)->getPlotCity() == nullptr;
                if (free) {
                    x0 = x;
                    y0 = y;
                }
            }
        ASSERT_GE(x0, 0);
        ASSERT_TRUE(vrn::python::runPython(fmt::format(R"(
import GkPythonExtensions as gk
m = gk.GyMap()
grass = gk.GyGlobalContext().getInfoTypeForString("TERRAIN_GRASS")
for dx in range(5):
    for dy in range(3):
        p = m.plot({0} + dx, {1} + dy)
        p.setPlotType(gk.PlotTypes.PLOT_LAND)
        p.setTerrainType(grass)
m.recalculateAreas()
)",
                                                       x0, y0)));
    }

    void place(int p, const char* unit, int dx, int dy)
    {
        ASSERT_TRUE(vrn::python::runPython(
            fmt::format("import GkPythonExtensions as gk\n"
                        "gc = gk.GyGlobalContext()\n"
                        "gc.getPlayer({}).initUnit(gc.getInfoTypeForString('{}'), {}, {})\n",
                        p, unit, x0 + dx, y0 + dy)));
    }

    void placeCity(int p, int dx, int dy, int population)
    {
        ASSERT_TRUE(vrn::python::runPython(fmt::format("import GkPythonExtensions as gk\n"
                                                       "gk.GyGlobalContext().getPlayer({}).initCity({}, {})"
                                                       ".setPopulation({})\n",
                                                       p, x0 + dx, y0 + dy, population)));
    }

    int x0 = -1;
    int y0 = -1;
};

TEST_F(Events, MovesBattlesCapturesAndRazingsReachTheEntityInterfaceAndTheEngine)
{
    clearStage();
    place(0, "UNIT_WARRIOR", 0, 0);
    place(1, "UNIT_WARRIOR", 1, 0);
    place(0, "UNIT_WARRIOR", 2, 1);
    placeCity(1, 3, 1, 3);
    place(0, "UNIT_WARRIOR", 2, 2);
    placeCity(1, 3, 2, 1);
    GkUnit* attacker = unitAt(0, x0, y0);
    GkUnit* defender = unitAt(1, x0 + 1, y0);
    GkUnit* taker = unitAt(0, x0 + 2, y0 + 1);
    GkUnit* razer = unitAt(0, x0 + 2, y0 + 2);
    ASSERT_TRUE(attacker && defender && taker && razer);
    for (const GkUnit* unit : {attacker, defender, taker, razer})
        EXPECT_NE(unit->m_entityHandle, 0u); // each new unit reached slot 5
    const IDInfo attackerId = attacker->getIDInfo(), defenderId = defender->getIDInfo();
    std::wstring razedName;
    GkGameTextMgr::GetInstance().buildCityBillboardCityNameString(
        razedName, globals().getMap().plot(x0 + 3, y0 + 2)->getPlotCity());
    vrn::test::meet(0, 1);
    send(GAMEMESSAGE_CHANGE_WAR, {1, 1});
    utility().engine.takePlotEffects();

    // A battle: its rounds to slot 18, dust at the defender's plot through slot 57.
    std::vector<Entities::Action> before;
    utility().entities.snapshotActions(before);
    order(attacker, "MISSION_MOVE_TO", x0 + 1, y0);
    std::vector<Entities::Action> after;
    utility().entities.snapshotActions(after);
    ASSERT_EQ(after.size(), before.size() + 1);
    const Entities::Action& battle = after.back();
    EXPECT_EQ(battle.attacker.owner, attackerId.owner);
    EXPECT_EQ(battle.attacker.id, attackerId.id);
    EXPECT_EQ(battle.defender.id, defenderId.id);
    EXPECT_EQ(battle.defenderX, x0 + 1);
    EXPECT_GT(battle.rounds.size(), 0u);
    EXPECT_EQ(battle.slices, static_cast<int>(battle.rounds.size()));
    const Entities::Action::Round& last = battle.rounds.back();
    // The last round kills the beaten side's figures, and only theirs.
    EXPECT_TRUE((last.killed0 > 0) != (last.killed1 > 0));
    const auto effects = utility().engine.takePlotEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].effect, typeOf("EFFECT_EXPLOSION_DIRT"));
    EXPECT_EQ(effects[0].plotX, x0 + 1);
    EXPECT_EQ(effects[0].plotY, y0);

    // A move leaves a trace (event 22); taking a city of three is a capture (mission 41, kind 3).
    order(taker, "MISSION_MOVE_TO", x0 + 3, y0 + 1);
    ASSERT_EQ(taker->getX(), x0 + 3);
    EXPECT_EQ(lastEvent(taker), typeOf("ENTITY_EVENT_GROUP_MOVE"));
    std::vector<Entities::UnitTrace> trail;
    utility().entities.snapshotUnitTraces(trail);
    EXPECT_TRUE(std::any_of(trail.begin(), trail.end(), [&](const Entities::UnitTrace& t) {
        return t.owner == 0 && t.x == x0 + 3 && t.y == y0 + 1 && !t.arts.empty();
    }));
    EXPECT_EQ(globals().getMap().plot(x0 + 3, y0 + 1)->getPlotCity()->getOwner(), 0);
    auto taken = effectsOf(0, taker->getID());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, 3);
    EXPECT_EQ(taken[0].x, x0 + 3);
    EXPECT_EQ(taken[0].y, y0 + 1);

    // A city of one is razed: burning (mission 16, kind 2, with its fire) and the ruins' landmark (slot 56).
    order(razer, "MISSION_MOVE_TO", x0 + 3, y0 + 2);
    EXPECT_EQ(globals().getMap().plot(x0 + 3, y0 + 2)->getPlotCity(), nullptr);
    auto burnt = effectsOf(0, razer->getID());
    ASSERT_EQ(burnt.size(), 1u);
    EXPECT_EQ(burnt[0].kind, 2);
    EXPECT_EQ(burnt[0].effectName, "EFFECT_FIRE");
    EXPECT_FLOAT_EQ(burnt[0].duration, 3.0f);
    std::lock_guard lock(utility().engine.mutex);
    EXPECT_TRUE(std::any_of(utility().engine.signs.begin(), utility().engine.signs.end(),
                            [&](const Engine::Sign& sign) {
                                return sign.player == -1 && sign.x == x0 + 3 && sign.y == y0 + 2 &&
                                       sign.caption == L"Ruins of " + razedName;
                            }));
}

TEST_F(Events, AnAirStrikeReachesTheEngineAsTheAircraftsTimedActionOverItsTarget)
{
    clearStage();
    placeCity(0, 0, 1, 1);
    place(0, "UNIT_BIPLANE", 0, 1);
    place(1, "UNIT_WARRIOR", 3, 1);
    GkUnit* plane = unitAt(0, x0, y0 + 1);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getDomainType(), 1); // what makes the map view fly it out and back
    vrn::test::meet(0, 1);
    send(GAMEMESSAGE_CHANGE_WAR, {1, 1});

    order(plane, "MISSION_BOMBARD", x0 + 3, y0 + 1);
    EXPECT_EQ(plane->getX(), x0);
    const auto strikes = effectsOf(0, plane->getID());
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].kind, 2);
    EXPECT_EQ(strikes[0].x, x0 + 3);
    EXPECT_EQ(strikes[0].y, y0 + 1);
    // Out, over the target and back take at least three seconds.
    EXPECT_GE(strikes[0].duration, 3.0f);
}

TEST_F(Events, WaitingHoldingWorkAndDisbandingReachTheEntityInterface)
{
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    GkUnit* worker = unitOfType(0, "UNIT_WORKER");
    GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
    ASSERT_TRUE(warrior && worker && settler);
    const int wait = actionNumber("ACTION_WAIT"), hold = actionNumber("ACTION_HOLD");
    ASSERT_GE(wait, 0);
    ASSERT_GE(hold, 0);

    // The action buttons run through the widget actions: the left button for the whole selection, the
    // right one for its head alone.
    ui().clearSelectionList();
    game().selectUnit(warrior, true, false, false);
    GkWidgetDataStruct waitButton{wait, -1, false, 15};
    GkDLLWidgetData::getInstance().executeAction(waitButton);
    utility().runQueuedMessages();
    EXPECT_EQ(lastEvent(warrior), typeOf("ENTITY_EVENT_WAIT"));
    EXPECT_EQ(lastEvent(warrior), 9); // one of the events the map shows as waiting
    EXPECT_TRUE(warrior->isWaiting());

    ui().clearSelectionList();
    game().selectUnit(settler, true, false, false);
    game().selectUnit(worker, false, false, false);
    ASSERT_EQ(ui().getHeadSelectedUnit(), settler);
    GkWidgetDataStruct holdButton{hold, -1, false, 15};
    GkDLLWidgetData::getInstance().executeAltAction(holdButton);
    utility().runQueuedMessages();
    EXPECT_EQ(lastEvent(settler), 10);
    EXPECT_TRUE(settler->isWaiting());
    EXPECT_FALSE(worker->isWaiting());

    // A worker's road: its work is a timed action (mission 13, kind 2) each turn it works.
    ui().clearSelectionList();
    game().selectUnit(worker, true, false, false);
    const int road = actionNumber("ACTION_BUILD_ROAD");
    ASSERT_TRUE(game().canHandleAction(road, nullptr, false, false));
    GkWidgetDataStruct roadButton{road, -1, false, 15};
    GkDLLWidgetData::getInstance().executeAction(roadButton);
    utility().runQueuedMessages();
    EXPECT_EQ(worker->getBuildType(), typeOf("BUILD_ROAD"));
    EXPECT_TRUE(effectsOf(0, worker->getID()).empty()); // no work done yet
    game().updateTestEndTurn();
    ASSERT_GT(vrn::test::playTurn(), 0);
    auto work = effectsOf(0, worker->getID());
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].kind, 2);
    EXPECT_EQ(work[0].x, worker->getX());
    EXPECT_EQ(work[0].y, worker->getY());
    EXPECT_FLOAT_EQ(work[0].duration, 1.5f);
    // The turn passed: the waiting unit is back, the holding one holds on.
    EXPECT_FALSE(warrior->isWaiting());
    EXPECT_TRUE(settler->isWaiting());

    // Sleeping and healing rest alike; each shows its own event.
    order(settler, "MISSION_SLEEP");
    EXPECT_EQ(lastEvent(settler), typeOf("ENTITY_EVENT_SLEEP"));
    order(settler, "MISSION_HEAL");
    EXPECT_EQ(lastEvent(settler), typeOf("ENTITY_EVENT_HEAL"));
    ASSERT_GE(typeOf("ENTITY_EVENT_HEAL"), 0);

    // Disbanding shows before the unit goes (mission 18, kind 1).
    const int warriorId = warrior->getID();
    order(warrior, "MISSION_DISBAND");
    EXPECT_EQ(player(0).getUnit(warriorId), nullptr);
    auto gone = effectsOf(0, warriorId);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].kind, 1);
}

TEST_F(Events, TheNumberPadStepsTheSelectionAndTheViewKeysFlipTheMapsOverlays)
{
    clearStage();
    place(0, "UNIT_WARRIOR", 2, 1);
    GkUnit* warrior = unitAt(0, x0 + 2, y0 + 1);
    ASSERT_NE(warrior, nullptr);
    ui().clearSelectionList();
    const int north = actionNumber("ACTION_STEP_NORTH"), southEast = actionNumber("ACTION_STEP_SOUTHEAST");
    ASSERT_GE(north, 0);
    EXPECT_FALSE(game().canHandleAction(north, nullptr, false, false)) << "nothing selected, nothing steps";
    game().selectUnit(warrior, true, false, false);
    ASSERT_TRUE(game().canHandleAction(north, nullptr, false, false));
    EXPECT_FALSE(game().canHandleAction(north, nullptr, true, false)) << "no button on the action bar";
    // North is the map's growing y; south-east one plot east and one south.
    game().handleAction(north);
    utility().runQueuedMessages();
    EXPECT_EQ(std::make_pair(warrior->getX(), warrior->getY()), std::make_pair(x0 + 2, y0 + 2));
    place(0, "UNIT_WARRIOR", 0, 1); // a step spends the first warrior's move: another one steps on
    GkUnit* second = unitAt(0, x0, y0 + 1);
    ASSERT_NE(second, nullptr);
    ui().clearSelectionList();
    game().selectUnit(second, true, false, false);
    game().handleAction(southEast);
    utility().runQueuedMessages();
    EXPECT_EQ(std::make_pair(second->getX(), second->getY()), std::make_pair(x0 + 1, y0));

    // A move where no known way leads (the unexplored east of the map) is refused with its reason, sends
    // no order and keeps the selection.
    GkMap& map = globals().getMap();
    const GkPlot* unexplored = nullptr;
    for (int i = 0; i < map.numPlots() && unexplored == nullptr; ++i)
        if (!map.plotByIndex(i)->isRevealed(player(0).getTeam(), false))
            unexplored = map.plotByIndex(i);
    ASSERT_NE(unexplored, nullptr);
    ui().clearEventMessages();
    game().selectionListMove(const_cast<GkPlot*>(unexplored), false, false, false);
    EXPECT_TRUE(utility().queuedMessages.empty());
    EXPECT_EQ(ui().getHeadSelectedUnit(), second);
    const auto shown = ui().liveEventMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].markup, "That plot is unexplored: no known way leads there.");

    // The view keys flip the interface's and the engine's switches, which the map window follows.
    const bool yields = ui().isYieldView();
    game().handleAction(actionNumber("ACTION_YIELDS"));
    EXPECT_NE(ui().isYieldView(), yields);
    game().handleAction(actionNumber("ACTION_YIELDS"));
    EXPECT_EQ(ui().isYieldView(), yields);
    const bool resources = utility().engine.resourceIcons, units = utility().engine.unitIcons;
    game().handleAction(actionNumber("ACTION_RESOURCE_ICONS"));
    game().handleAction(actionNumber("ACTION_UNIT_ICONS"));
    EXPECT_NE(utility().engine.resourceIcons, resources);
    EXPECT_NE(utility().engine.unitIcons, units);
}

TEST_F(Events, ColouredPlotsAndBordersReachTheEngine)
{
    // Where the selected unit can go this turn: outlined plots in layer 1, none filled over the map.
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ASSERT_NE(warrior, nullptr);
    ui().clearSelectionList();
    game().selectUnit(warrior, true, false, false);
    game().updateColoredPlots();
    const auto reach = marks(1, 1);
    ASSERT_FALSE(reach.empty());
    EXPECT_TRUE(marks(1, 0).empty());
    for (const Engine::Mark& mark : reach)
        EXPECT_EQ(std::max(std::abs(mark.x - warrior->getX()), std::abs(mark.y - warrior->getY())), 1);
    // Founding is on the bar (and the host outlines the new city's plots) only with a settler selected.
    const int found = actionNumber("ACTION_FOUND");
    EXPECT_FALSE(game().canHandleAction(found, nullptr, true, false));
    ui().clearSelectionList();
    game().selectUnit(unitOfType(0, "UNIT_SETTLER"), true, false, false);
    EXPECT_TRUE(game().canHandleAction(found, nullptr, true, false));
    ui().clearSelectionList();
    game().updateColoredPlots();
    EXPECT_TRUE(marks(1, 1).empty());

    // A city's borders, in the owner's colour, once the turn passes.
    order(unitOfType(0, "UNIT_SETTLER"), "MISSION_FOUND");
    ASSERT_EQ(player(0).getNumCities(), 1);
    send(GAMEMESSAGE_END_TURN, {});
    ASSERT_GT(vrn::test::playTurn(), 0);
    const auto borders = marks(3, 1);
    ASSERT_FALSE(borders.empty());
    const GkCity* city = player(0).getCapitalCity();
    EXPECT_TRUE(std::any_of(borders.begin(), borders.end(), [&](const Engine::Mark& mark) {
        return std::abs(mark.x - city->getX()) <= 2 && std::abs(mark.y - city->getY()) <= 2;
    }));
}

TEST_F(Events, WidgetHelpNamesTheActionItsKeyAndTheCity)
{
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ui().clearSelectionList();
    game().selectUnit(warrior, true, false, false);
    const auto help = [](int type, int data1, int data2) {
        GkWStringBuffer buffer;
        GkWidgetDataStruct widget{data1, data2, false, type};
        GkDLLWidgetData::getInstance().parseHelp(buffer, widget);
        return buffer.getText();
    };
    EXPECT_EQ(help(15, actionNumber("ACTION_FORTIFY"), -1), L"Fortify (F)");
    EXPECT_EQ(help(15, actionNumber("ACTION_FOUND"), -1), L"Found (B)\nNot possible now");
    EXPECT_EQ(help(15, actionNumber("ACTION_DONE"), -1), L"Quit the game (Ctrl+Q)");
    EXPECT_EQ(help(15, 9999, -1), L"");
    EXPECT_EQ(help(35, 0, 0), L"");

    order(unitOfType(0, "UNIT_SETTLER"), "MISSION_FOUND");
    GkCity* city = player(0).getCapitalCity();
    ASSERT_NE(city, nullptr);
    std::wstring name;
    GkGameTextMgr::GetInstance().buildCityBillboardCityNameString(name, city);
    EXPECT_EQ(help(5, 0, city->getID()), name + L" (1)");
    // A city the player has never seen gets no help: its button tells nothing of it.
    GkMap& map = globals().getMap();
    GkPlot* unseen = nullptr;
    for (int i = 0; i < map.numPlots() && unseen == nullptr; ++i)
        if (GkPlot* p = map.plotByIndex(i);
            !p->isWater() && !p->isRevealed(0, false) && p->getPlotCity() == nullptr)
            unseen = p;
    ASSERT_NE(unseen, nullptr);
    ASSERT_TRUE(vrn::python::runPython(
        fmt::format("import GkPythonExtensions as gk\ngk.GyGlobalContext().getPlayer(1).initCity({}, {})\n",
                    unseen->getX(), unseen->getY())));
    GkCity* hidden = unseen->getPlotCity();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(help(5, 1, hidden->getID()), L"");
    // A city button selects the local player's city; another player's is left alone.
    ui().clearSelectedCities();
    GkWidgetDataStruct zoom{0, city->getID(), false, 5};
    GkDLLWidgetData::getInstance().executeAction(zoom);
    EXPECT_TRUE(ui().isCitySelected(city));
    ui().clearSelectedCities();
    GkWidgetDataStruct foreign{1, city->getID(), false, 5};
    GkDLLWidgetData::getInstance().executeAction(foreign);
    EXPECT_FALSE(ui().isCitySelection());
}

TEST_F(Events, AScriptRebuildsAnEmptyMapOfTheAskedSize)
{
    ASSERT_TRUE(vrn::python::runPython(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
m = gk.GyMap()
size = gc.getInfoTypeForString("WORLDSIZE_STANDARD")
# As a map script calls it, through the engine's wrapper, which fills in the custom options.
m.rebuild(30, 20, 60, -50, False, True, size, gc.getInfoTypeForString("CLIMATE_TEMPERATE"),
          gc.getInfoTypeForString("SEALEVEL_MEDIUM"))
assert (m.getGridWidth(), m.getGridHeight(), m.numPlots()) == (30, 20, 600)
assert (m.getTopLatitude(), m.getBottomLatitude(), m.isWrapX(), m.isWrapY()) == (60, -50, False, True)
assert m.getWorldSize() == size
assert all(m.plotByIndex(i).isWater() and m.plotByIndex(i).getNumUnits() == 0 for i in range(600))
for bad in ((0, 20), (30, -1), (2000, 20)):
    try:
        m.rebuild(bad[0], bad[1], 60, -50, False, True, size, 0, 0, 0, 0)
        raise AssertionError("a map of %d x %d was made" % bad)
    except ValueError:
        pass
try:
    m.rebuild(30, 20, 60, -50, False, True, 99, 0, 0, 0, 0)
    raise AssertionError("a world size that does not exist was taken")
except ValueError:
    pass
assert m.numPlots() == 600
)"));
    GkMap& map = globals().getMap();
    EXPECT_EQ(map.getGridWidth(), 30);
    EXPECT_EQ(map.getGridHeight(), 20);
    EXPECT_EQ(map.numPlots(), 600);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(player(p).getNumUnits(), 0);
    EXPECT_EQ(map.plotByIndex(599)->getX(), 29);
    EXPECT_EQ(map.plotByIndex(599)->getY(), 19);
}

} // namespace
