// What the game's screens read through Python, answered from the running game: a plot's world point,
// a city's production and queue, research and its pace, scores, the player's log, the action infos and
// the map's seed; orders from the screens go out as game messages. And the sample game's hot keys as the
// engine's keys choose them.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/play_keys.hpp"
#include "iface/utility.hpp"
#include "python/python_host.hpp"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <string>

namespace {

using namespace vrn::test;
namespace py = pybind11;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// Reads names from `__main__`, where run leaves them, so a test sets values with run and fetches
// them here. A Python error comes out as a C++ exception and fails the test.
py::object eval(const std::string& expression)
{
    return py::eval(expression, py::module_::import("__main__").attr("__dict__"));
}

// Also serves for Python's booleans, which convert to 0 or 1.
int evalInt(const std::string& expression)
{
    return eval(expression).cast<int>();
}

// Repeats the imports each time, so a snippet can rely on `gk` and `gc`. The assertion leaves only
// this function: after a failed snippet the calling test goes on, and its next eval may see older
// values.
void run(const std::string& source)
{
    ASSERT_TRUE(
        vrn::python::runPython("import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\n" + source));
}

// The session with the sample game is opened once for the suite, while each test starts a new game
// in it with the same settings, so cities, queues and research do not carry over. Python names do
// stay in `__main__` from test to test.
class PythonSurface : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 7, 2});
        vrn::test::beginPlay();
        // Runs only the imports, so that eval can use `gk` and `gc` before a test's first own
        // snippet.
        run("");
    }

    // A city of player 0's founded by its settler, as a person founds one.
    GkCity* foundCapital()
    {
        GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
        // Without a settler the answer is null, which the tests assert on before they go on.
        if (settler == nullptr)
            return nullptr;
        // Founds through the game's mission message instead of calling the city code directly. The
        // message has taken effect when this returns, since the capital is read right after it.
        runPlayerZeroMessage(GAMEMESSAGE_MISSION, {settler->getID(), typeOf("MISSION_FOUND"), -1, -1});
        return player(0).getCapitalCity();
    }
};

TEST_F(PythonSurface, APlotsPointIsItsCentreInWorldUnitsAndMapsBackToThatPlot)
{
    GkMap& map = globals().getMap();
    const float size = globals().getPLOT_SIZE();
    const int width = map.getGridWidth(), height = map.getGridHeight();
    // Two opposite corners and one plot inside, so that a shifted origin or swapped axes would
    // show. On a map 10 plots wide with plots of size 100, column 0 has its centre at 0.5 * 100 -
    // 500 = -450.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, height - 1}, std::pair{width / 2, 3}}) {
        run(fmt::format("point = gk.GyMap().plot({}, {}).getPoint()\n", x, y));
        // `py` is the point's y here and hides the pybind11 alias for the rest of the loop body.
        const float px = eval("point.x").cast<float>(), py = eval("point.y").cast<float>();
        // The map's centre is the origin; a plot's centre lies half a plot in from its corner.
        EXPECT_FLOAT_EQ(px, (float(x) + 0.5f) * size - float(width) * size / 2.0f) << x;
        EXPECT_FLOAT_EQ(py, (float(y) + 0.5f) * size - float(height) * size / 2.0f) << y;
        EXPECT_FLOAT_EQ(eval("point.z").cast<float>(), 0.0f);
        // The way back from the world point has to land on the same plot.
        EXPECT_EQ(map.pointXToPlotX(px), x);
        EXPECT_EQ(map.pointYToPlotY(py), y);
        // The screens' camera looks at a plot by its point.
        utility().interface.lookAtPlot = {};
        run(fmt::format("import vrnscreens\ngk.GyCamera().JustLookAtPlot(gk.GyMap().plot({}, {}))\n", x, y));
        EXPECT_EQ(utility().interface.lookAtPlot.x, x);
        EXPECT_EQ(utility().interface.lookAtPlot.y, y);
    }
    // Calls runPython directly because this script is meant to fail, and run would assert that it
    // succeeds.
    EXPECT_EQ(vrn::python::runPython("import GkPythonExtensions as gk\ngk.GyMap().plot(-5, -5).getPoint()\n"),
              false)
        << "a plot off the map has no point";
}

TEST_F(PythonSurface, ACitysProductionAndQueueAnswerFromTheGameAndItsScreenOrdersGoOutAsMessages)
{
    GkCity* capital = foundCapital();
    ASSERT_NE(capital, nullptr);
    run(fmt::format("city = gc.getPlayer(0).getCity({})\n", capital->getID()));
    // Type numbers are looked up by name, as they depend on the order of the game's data.
    const int warrior = typeOf("UNIT_WARRIOR"), settler = typeOf("UNIT_SETTLER");
    ASSERT_EQ(evalInt(fmt::format("city.canTrain({})", warrior)), 1);
    // The screen replaces the queue with a warrior, then adds a settler behind it.
    run(fmt::format(
        "gk.GyMessageControl().sendPushOrder(city.getID(), gk.OrderTypes.ORDER_TRAIN, {}, False)\n"
        "gk.GyMessageControl().sendPushOrder(city.getID(), gk.OrderTypes.ORDER_TRAIN, {}, True)\n",
        warrior, settler));
    EXPECT_EQ(evalInt("city.getNumOrdersQueued()"), 0) << "orders wait for the engine's queue";
    // Delivers the waiting messages; only now do the two orders reach the city.
    utility().runQueuedMessages();
    ASSERT_EQ(capital->getNumOrdersQueued(), 2);
    EXPECT_EQ(evalInt("city.getNumOrdersQueued()"), 2);
    // Python has to show the same orders at the same places as the game's own queue.
    for (int i = 0; i < 2; ++i) {
        const OrderData order = capital->getOrderData(i);
        run(fmt::format("order = city.getOrderData({})\n", i));
        EXPECT_EQ(evalInt("order.eOrderType"), order.type);
        EXPECT_EQ(evalInt("order.iData1"), order.data1);
    }
    EXPECT_EQ(evalInt("city.getProductionUnit()"), warrior);
    // With a unit at the head of the queue there is no building in production, which reads as -1.
    EXPECT_EQ(evalInt("city.getProductionBuilding()"), -1);
    EXPECT_EQ(eval("city.getProductionName()").cast<std::string>(), "Warrior");
    // The queue holds two orders, so index 5 is past its end; that gives an order of type -1 and
    // not an error.
    EXPECT_EQ(evalInt("city.getOrderData(5).eOrderType"), -1);
    std::vector<float> bar;
    ASSERT_TRUE(capital->getProductionBarPercentages(bar));
    const int needed = evalInt("city.getProductionNeeded()");
    // Guards the division below.
    ASSERT_GT(needed, 0);
    // The first part of the bar is the share already produced.
    EXPECT_FLOAT_EQ(bar[0], float(evalInt("city.getProduction()")) / float(needed));
    EXPECT_GT(evalInt("city.getFoodNeeded()"), 0);

    // An order the city cannot build is refused by every peer: the queue stays.
    run("gk.GyMessageControl().sendPushOrder(city.getID(), gk.OrderTypes.ORDER_TRAIN, 999, False)\n");
    utility().runQueuedMessages();
    // The refused order asked to replace the queue, so a count of 2 shows that the old orders were
    // not cleared before the new one was checked.
    EXPECT_EQ(capital->getNumOrdersQueued(), 2);
}

TEST_F(PythonSurface, ResearchAnswersItsCostAndProgressAndTheTurnsLeftAtTheLastTurnsPace)
{
    ASSERT_NE(foundCapital(), nullptr);
    run("p = gc.getPlayer(0)\nteam = gc.getTeam(p.getTeam())\n"
        "tech = [t for t in range(gc.getNumTechInfos()) if p.canResearch(t)][0]\n"
        "gk.GyMessageControl().sendResearch(tech)\n");
    utility().runQueuedMessages();
    // The snippet chose the first tech the player can research; its number is kept for the
    // comparisons below.
    const int tech = evalInt("tech");
    ASSERT_EQ(player(0).getCurrentResearch(), tech);
    // The estimate divides by the last turn's research, so it has no answer before the first turn
    // has been played.
    EXPECT_EQ(evalInt("p.getResearchTurnsLeft(tech)"), -1) << "no pace before a turn has passed";
    player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
    runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
    ASSERT_GT(playTurn(), 0);
    const int rate = evalInt("p.getResearchRate()");
    // A rate of zero would make the division below impossible.
    ASSERT_GT(rate, 0);
    const int cost = evalInt("p.getResearchCost(tech)");
    const int progress = evalInt("team.getResearchProgress(tech)");
    EXPECT_EQ(progress, rate) << "one turn of research went into the tech";
    ASSERT_LT(progress, cost);
    // Rounds up to whole turns: with a cost of 100, a progress of 8 and a rate of 8, (92 + 7) / 8
    // gives 12, where plain division would give 11.
    EXPECT_EQ(evalInt("p.getResearchTurnsLeft(tech)"), (cost - progress + rate - 1) / rate);
    // A tech number out of range has to raise a Python error, which makes the script fail.
    EXPECT_FALSE(vrn::python::runPython("import GkPythonExtensions as gk\ngk.GyGlobalContext().getPlayer(0)"
                                        ".getResearchCost(-1)\n"));
}

TEST_F(PythonSurface, ScoresTheLogTheActionsAndTheMapSeedAnswerFromTheGame)
{
    ASSERT_NE(foundCapital(), nullptr);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(evalInt(fmt::format("gc.getGame().getPlayerScore({})", p)), game().getPlayerScore(p));

    const auto& log = player(0).getGameMessages();
    // The checks below read the last entry, so the log must not be empty.
    ASSERT_FALSE(log.empty()) << "the founding is told";
    run("log = gc.getPlayer(0).getGameMessages()\n");
    ASSERT_EQ(evalInt("len(log)"), int(log.size()));
    // The game's wide text holds one UTF-16 unit per element, so copying element by element gives
    // the string to compare with Python's.
    EXPECT_EQ(eval("log[-1].getDescription()").cast<std::u16string>(),
              std::u16string(log.back().getDescription().begin(), log.back().getDescription().end()));
    EXPECT_EQ(evalInt("log[-1].getTurn()"), log.back().getTurn());
    EXPECT_EQ(evalInt("log[-1].getX()"), log.back().getX());

    // Both sides need the same count first, because the loop uses the game's indices in Python.
    ASSERT_EQ(evalInt("gc.getNumActionInfos()"), globals().getNumActionInfos());
    for (int a = 0; a < globals().getNumActionInfos(); ++a) {
        const GkActionInfo& info = globals().getActionInfo(a);
        run(fmt::format("action = gc.getActionInfo({})\n", a));
        EXPECT_EQ(evalInt("action.getHotKeyVal()"), info.getHotKeyVal()) << a;
        EXPECT_EQ(eval("action.isCtrlDown()").cast<bool>(), info.isCtrlDown()) << a;
        EXPECT_EQ(evalInt("action.getControlType()"), info.getControlType()) << a;
    }
    // The written form of a key, with its modifiers in front, as a screen would show it.
    const struct
    {
        const char* action;
        const char* key;
    } keys[] = {{"ACTION_FORTIFY", "F"},      {"ACTION_SAVE", "Ctrl+S"},   {"ACTION_BUILD_ROAD", "Shift+R"},
                {"ACTION_END_TURN", "Enter"}, {"ACTION_QUICK_SAVE", "F5"}, {"ACTION_SKIP", "Space"}};
    for (const auto& k : keys)
        EXPECT_EQ(eval(fmt::format("gc.getActionInfo({}).getHotKey()", typeOf(k.action))).cast<std::string>(),
                  k.key)
            << k.action;

    // Compared as unsigned 32-bit values, so that a seed with its top bit set does not read as
    // negative on one side.
    EXPECT_EQ(eval("gc.getGame().getMapRandSeed()").cast<std::uint32_t>(),
              static_cast<std::uint32_t>(globals().getInitCore().m_mapRandSeed));
    EXPECT_EQ(globals().getInitCore().getMapRandSeed(),
              static_cast<std::uint32_t>(globals().getInitCore().m_mapRandSeed));
    run("effect = gc.getEffectInfo(gc.getInfoTypeForString('EFFECT_EXPLOSION_DIRT'))\n");
    EXPECT_EQ(eval("effect.getPath()").cast<std::string>(), "Art/Effects/SampleFire/SampleFire.nif");
    // 0.6 has no exact binary form, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(eval("effect.getScale()").cast<float>(), 0.6f);
}

// The sample game's city screen and tech chooser send what a person picks as game messages.
TEST_F(PythonSurface, TheSampleScreensSendTheProductionAndResearchAPersonPicks)
{
    GkCity* capital = foundCapital();
    ASSERT_NE(capital, nullptr);
    // `click` calls a screen's own handleInput with a hand-made tuple in which only the control's
    // name, the widget type and its first data value vary. The city is put into CityScreen
    // directly, so the screen need not be opened. The building is the first the city can
    // construct, and the tech is the last the player can research.
    run(fmt::format(
        "import CityScreen, TechChooser\n"
        "CityScreen.city[0] = gc.getPlayer(0).getCity({})\n"
        "def click(module, name, widget, data1):\n"
        "    return module.handleInput((0, 0, 0, 0, 0, name, False, False, False, 0, 0,\n"
        "                               int(getattr(gk.WidgetTypes, widget)), data1, -1, False))\n"
        "building = [b for b in range(gc.getNumBuildingInfos()) if CityScreen.city[0].canConstruct(b)][0]\n"
        "tech = [t for t in range(gc.getNumTechInfos()) if gc.getPlayer(0).canResearch(t)][-1]\n",
        capital->getID()));
    const int warrior = typeOf("UNIT_WARRIOR");
    // 1 means that the screen took the click as its own.
    EXPECT_EQ(evalInt(fmt::format("click(CityScreen, b'ProductionChoice', 'WIDGET_TRAIN', {})", warrior)), 1);
    utility().runQueuedMessages();
    ASSERT_EQ(capital->getNumOrdersQueued(), 1);
    // The order types are 0 for training a unit and 1, further down, for constructing a building.
    EXPECT_EQ(capital->getOrderData(0).type, 0);
    EXPECT_EQ(capital->getOrderData(0).data1, warrior);
    // A building's pick replaces the order.
    run("click(CityScreen, b'ProductionChoice', 'WIDGET_CONSTRUCT', building)\n");
    utility().runQueuedMessages();
    // Still one order: the pick took the warrior's place and was not added behind it.
    ASSERT_EQ(capital->getNumOrdersQueued(), 1);
    EXPECT_EQ(capital->getOrderData(0).type, 1);
    EXPECT_EQ(capital->getOrderData(0).data1, evalInt("building"));

    EXPECT_EQ(evalInt("click(TechChooser, b'TechCurrent', 'WIDGET_RESEARCH', tech)"), 1);
    utility().runQueuedMessages();
    // The chooser's message has set the research to the tech that was clicked.
    EXPECT_EQ(player(0).getCurrentResearch(), evalInt("tech"));
}

// The engine turns a key into the game's key number and picks the action bound to it: the sample game's
// actions are bound by those numbers.
TEST_F(PythonSurface, TheSampleGamesHotKeysAreTheGameKeyNumbersTheEnginesKeysChoose)
{
    std::vector<vrn::host::HotKeyBinding> bindings;
    for (int a = 0; a < globals().getNumActionInfos(); ++a) {
        const GkActionInfo& i = globals().getActionInfo(a);
        // One binding per action in the order of the action infos, so the index chosen below is
        // the action's own number. Each carries the main key and the alternate one, with their
        // modifiers and priorities.
        bindings.push_back({i.getHotKeyVal(), i.isShiftDown(), i.isCtrlDown(), i.isAltDown(),
                            i.getHotKeyPriority(), i.getHotKeyValAlt(), i.isShiftDownAlt(), i.isCtrlDownAlt(),
                            i.isAltDownAlt(), i.getHotKeyPriorityAlt()});
    }
    // Letters go in as the codes of their capitals; these are the keys without a letter.
    constexpr std::uint32_t enter = 13, space = 32, f5 = 116, f9 = 120;
    // Modifiers matter: S alone sleeps while Ctrl+S saves, and R or D without Shift choose
    // nothing. Shift+Enter still ends the turn, just as Enter does.
    const struct
    {
        std::uint32_t key;
        bool shift, ctrl;
        const char* action; // null: none
    } cases[] = {
        {'F', false, false, "ACTION_FORTIFY"},
        {'S', false, false, "ACTION_SLEEP"},
        {'S', false, true, "ACTION_SAVE"},
        {'L', false, true, "ACTION_LOAD"},
        {'Q', false, true, "ACTION_DONE"},
        {'R', true, false, "ACTION_BUILD_ROAD"},
        {'D', true, false, "ACTION_DISBAND"},
        {'B', false, false, "ACTION_FOUND"},
        {enter, false, false, "ACTION_END_TURN"},
        {enter, true, false, "ACTION_END_TURN"},
        {space, false, false, "ACTION_SKIP"},
        {f5, false, false, "ACTION_QUICK_SAVE"},
        {f9, false, false, "ACTION_QUICK_LOAD"},
        {'A', false, false, nullptr},
        {'R', false, false, nullptr},
        {'D', false, false, nullptr},
    };
    for (const auto& c : cases) {
        // Alt is up in all cases, and the callback accepts every action, so the choice rests on
        // the key, the modifiers and the priorities alone.
        const int chosen = vrn::host::chooseHotKeyAction(bindings, vrn::host::gameKeyNumber(c.key), c.shift,
                                                         c.ctrl, false, [](std::int32_t) { return true; });
        // No matching binding gives -1, the expected answer for the rows without an action.
        EXPECT_EQ(chosen, c.action != nullptr ? typeOf(c.action) : -1)
            << "key " << c.key << (c.shift ? "+shift" : "") << (c.ctrl ? "+ctrl" : "");
    }
}

} // namespace
