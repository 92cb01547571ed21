// The game core's rules of play, driven as the engine drives them: turns through GkGame::update after the
// queued game messages, the selection and actions through the engine's interface slots, game messages
// written and read through the engine's streams, and AI games of every world size.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <cstdio>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

class Rules : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
    }
};

// A game message as a peer sends it: type, player, the count of values and the values.
std::vector<std::uint8_t> payload(std::initializer_list<std::int32_t> words)
{
    vrn::streams::MemoryStream stream;
    for (const std::int32_t word : words)
        stream.writeLong(word);
    return {stream.bytes().begin(), stream.bytes().end()};
}

// Reads a message from the bytes and runs it; answers what the core printed.
std::string receive(int type, const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<GkMessageData> message(GkMessageData::createMessage(type));
    EXPECT_NE(message, nullptr);
    if (message == nullptr)
        return {};
    testing::internal::CaptureStderr();
    vrn::streams::MemoryStream incoming(bytes);
    message->read(&incoming);
    message->execute();
    return testing::internal::GetCapturedStderr();
}

TEST_F(Rules, EveryGameMessageTypeIsWrittenReadAndApplied)
{
    GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ASSERT_TRUE(settler && warrior);
    const int settlerId = settler->getID(), warriorId = warrior->getID();
    struct Case
    {
        const char* what;
        int type;
        std::function<std::vector<std::int32_t>()> values;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"found a city", 1,
         [&] {
             return std::vector<std::int32_t>{settlerId, typeOf("MISSION_FOUND"), -1, -1};
         },
         [] { return player(0).getNumCities() == 1; }},
        {"fortify", 1,
         [&] {
             return std::vector<std::int32_t>{warriorId, typeOf("MISSION_FORTIFY"), -1, -1};
         },
         [&] { return player(0).getUnit(warriorId)->isWaiting(); }},
        {"train a unit", 2,
         [] {
             GkCity* city = player(0).getCapitalCity();
             return std::vector<std::int32_t>{city->getID(), 0, typeOf("UNIT_WARRIOR"), 0};
         },
         [] { return player(0).getCapitalCity()->getNumOrdersQueued() == 1; }},
        {"research", 3, [] { return std::vector<std::int32_t>{typeOf("TECH_TILLING")}; },
         [] { return player(0).getCurrentResearch() == typeOf("TECH_TILLING"); }},
        {"declare war", 4,
         [] {
             meet(player(0).getTeam(), player(1).getTeam());
             return std::vector<std::int32_t>{player(1).getTeam(), 1};
         },
         [] { return atWar(player(0).getTeam(), player(1).getTeam()); }},
        {"end the turn", 0, [] { return std::vector<std::int32_t>{}; },
         [] { return !player(0).isTurnActive(); }},
    };
    for (const Case& c : cases) {
        const std::vector<std::int32_t> values = c.values();
        vrn::streams::MemoryStream sent;
        for (const std::int32_t word : {c.type, 0, static_cast<std::int32_t>(values.size())})
            sent.writeLong(word);
        for (const std::int32_t value : values)
            sent.writeLong(value);
        const std::vector<std::uint8_t> bytes(sent.bytes().begin(), sent.bytes().end());
        std::unique_ptr<GkMessageData> message(GkMessageData::createMessage(c.type));
        ASSERT_NE(message, nullptr) << c.what;
        EXPECT_EQ(message->getType(), c.type);
        vrn::streams::MemoryStream incoming(bytes);
        message->read(&incoming);
        EXPECT_TRUE(incoming.atEnd()) << c.what;
        vrn::streams::MemoryStream echoed;
        message->write(&echoed);
        EXPECT_EQ(std::vector<std::uint8_t>(echoed.bytes().begin(), echoed.bytes().end()), bytes) << c.what;
        message->execute();
        EXPECT_TRUE(c.applied()) << c.what;
    }
    EXPECT_EQ(GkMessageData::createMessage(-1), nullptr);
    EXPECT_EQ(GkMessageData::createMessage(NUM_GAMEMESSAGE_TYPES), nullptr);
}

TEST_F(Rules, DamagedAndHostileMessagesAreDroppedWithOneLineAndChangeNothing)
{
    const int theirUnit = unitsOf(1).front()->getID();
    const int ourUnit = unitOfType(0, "UNIT_WARRIOR")->getID();
    const std::uint32_t before = game().calculateSyncChecksum();
    struct Case
    {
        const char* what;
        int type;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a player out of range", 3, payload({3, 99, 1, typeOf("TECH_TILLING")})},
        {"a player not in the game", 3, payload({3, 7, 1, typeOf("TECH_TILLING")})},
        {"the barbarians", 4, payload({4, 18, 2, 0, 1})},
        {"a unit of the computer's player", 1,
         payload({1, 1, 4, theirUnit, typeOf("MISSION_FORTIFY"), -1, -1})},
        {"a unit the sender does not have", 1, payload({1, 0, 4, 4, typeOf("MISSION_FORTIFY"), -1, -1})},
        {"a unit that is none", 1, payload({1, 0, 4, 9999, typeOf("MISSION_FORTIFY"), -1, -1})},
        {"a plot off the map", 1, payload({1, 0, 4, ourUnit, typeOf("MISSION_MOVE_TO"), 5000, -3})},
        {"a city that is none", 2, payload({2, 0, 4, 77, 0, typeOf("UNIT_WARRIOR"), 0})},
        {"a tech out of range", 3, payload({3, 0, 1, 1000})},
        {"a count that lies", 3, payload({3, 0, 9, typeOf("TECH_TILLING")})},
        {"a count beyond the data", 1, payload({1, 0, 0x7FFFFFFF, 1})},
        {"another type", 4, payload({3, 0, 1, typeOf("TECH_TILLING")})},
        {"a message cut short", 1, payload({1, 0, 4, ourUnit, typeOf("MISSION_FORTIFY")})},
        {"nothing at all", 0, {}},
    };
    for (const Case& c : cases) {
        const std::string printed = receive(c.type, c.bytes);
        EXPECT_EQ(printed.rfind("[vrncore] ", 0), 0u) << c.what << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
        EXPECT_EQ(game().calculateSyncChecksum(), before) << c.what;
    }
}

TEST_F(Rules, TheHumansTurnEndsThroughTheCoreWhenEveryUnitHasOrdersAndComesBack)
{
    ASSERT_TRUE(player(0).isTurnActive());
    for (int i = 0; i < 20; ++i) {
        utility().runQueuedMessages();
        game().update();
        game().updateTestEndTurn();
    }
    EXPECT_EQ(game().getGameTurn(), 0); // units wait for orders
    // Orders through the engine's selection: found with the settler, fortify or sleep the rest.
    int found = -1, fortify = -1, sleep = -1;
    for (int a = 0; a < globals().getNumActionInfos(); ++a) {
        const std::string type = globals().getActionInfo(a).getType();
        found = type == "ACTION_FOUND" ? a : found;
        fortify = type == "ACTION_FORTIFY" ? a : fortify;
        sleep = type == "ACTION_SLEEP" ? a : sleep;
    }
    game().updateSelectionList();
    for (int guard = 0; guard < 10 && ui().getHeadSelectedUnit() != nullptr; ++guard) {
        GkUnit* head = ui().getHeadSelectedUnit();
        const int action = game().canHandleAction(found, nullptr, false, false)     ? found
                           : game().canHandleAction(fortify, nullptr, false, false) ? fortify
                                                                                    : sleep;
        ASSERT_TRUE(game().canHandleAction(action, nullptr, false, false)) << head->getUnitType();
        game().handleAction(action);
        EXPECT_GT(ui().getSelectionCountdown(), 0); // the engine will ask for the next unit
        utility().runQueuedMessages();
        game().updateSelectionList();
    }
    EXPECT_EQ(player(0).getNumCities(), 1);
    // The player waits at the end of the turn (the option's default): the interface prompts, and the
    // end-turn action ends it.
    game().updateTestEndTurn();
    EXPECT_TRUE(ui().getEndTurnPrompt());
    EXPECT_EQ(vrn::test::playTurn(), -1);
    int endTurn = -1;
    for (int a = 0; a < globals().getNumActionInfos(); ++a)
        endTurn = std::string(globals().getActionInfo(a).getType()) == "ACTION_END_TURN" ? a : endTurn;
    ASSERT_TRUE(game().canHandleAction(endTurn, nullptr, false, false));
    game().handleAction(endTurn);
    EXPECT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(game().getGameTurn(), 1);
    EXPECT_TRUE(player(0).isTurnActive());
    EXPECT_FALSE(player(1).isTurnActive());
    // Without that option the turn ends by itself once every unit has orders.
    player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
    game().updateTestEndTurn();
    EXPECT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(game().getGameTurn(), 2);
    EXPECT_TRUE(player(0).isTurnActive());
}

TEST_F(Rules, SessionActionsReachTheEnginesHandlersAndEveryNewTurnAsksForOneAutosave)
{
    // The engine's play loop installs these; the core reaches them only through the slots.
    std::vector<std::string> calls;
    utility().saveGameHandler = [&](SaveGameTypes type) { calls.push_back("save " + std::to_string(type)); };
    utility().loadGameHandler = [&] { calls.push_back("load"); };
    utility().quickSaveHandler = [&] { calls.push_back("quick save"); };
    utility().quickLoadHandler = [&] { calls.push_back("quick load"); };
    utility().doneHandler = [&] { calls.push_back("done"); };
    int autosaves = 0;
    utility().engine.autoSaveHandler = [&](bool) { ++autosaves; };
    const struct
    {
        const char* action;
        std::string call;
    } cases[] = {
        {"ACTION_SAVE", "save " + std::to_string(SAVEGAME_NORMAL)},
        {"ACTION_LOAD", "load"},
        {"ACTION_QUICK_SAVE", "quick save"},
        {"ACTION_QUICK_LOAD", "quick load"},
        {"ACTION_DONE", "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        int action = -1;
        for (int a = 0; a < globals().getNumActionInfos(); ++a)
            action = std::string(globals().getActionInfo(a).getType()) == c.action ? a : action;
        ASSERT_GE(action, 0);
        const GkActionInfo& info = globals().getActionInfo(action);
        EXPECT_GT(info.getHotKeyVal(), 0);
        EXPECT_FALSE(info.isVisible()); // not a unit's order: kept off the action bar
        calls.clear();
        ASSERT_TRUE(game().canHandleAction(action, nullptr, false, false));
        game().handleAction(action);
        // Loading asks first whether the game in play may be replaced: yes loads.
        if (c.call == "load" || c.call == "quick load") {
            EXPECT_TRUE(calls.empty());
            ui().showNextPopup(0);
            ASSERT_NE(ui().currentPopup, nullptr);
            ui().handlePopupAnswer(0, {}, {}, {});
        }
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_TRUE(utility().queuedMessages.empty()); // nothing for the peers
    }
    EXPECT_TRUE(utility().GetDone());
    utility().done = false;
    EXPECT_EQ(autosaves, 0);
    // One autosave as each turn begins, not one per update.
    vrn::test::startAutoPlay(3);
    for (int turn = 1; turn <= 3; ++turn) {
        EXPECT_GT(vrn::test::playTurn(), 0);
        EXPECT_EQ(autosaves, turn);
    }
    utility().saveGameHandler = {};
    utility().loadGameHandler = {};
    utility().quickSaveHandler = {};
    utility().quickLoadHandler = {};
    utility().doneHandler = {};
    utility().engine.autoSaveHandler = {};
}

TEST_F(Rules, WithoutResearchChooseTechRaisesAPopupWhoseAnswerSetsIt)
{
    ASSERT_EQ(player(0).getCurrentResearch(), -1);
    ui().clearPopupQueue();
    player(0).chooseTech(0, L"", false);
    EXPECT_TRUE(ui().hasPendingPopups());
    // The engine describes such a popup through the core, which answers through the button-popup slot.
    auto* info = new GkPopupInfo(6, -1, -1, -1, 0, false, false);
    EXPECT_TRUE(GkDLLButtonPopup::getInstance().launchButtonPopup(nullptr, *info));
    GkPopupReturn answer;
    answer.buttonClicked = {typeOf("TECH_TRACKING")};
    GkDLLButtonPopup::getInstance().OnOkClicked(nullptr, &answer, *info);
    utility().runQueuedMessages();
    EXPECT_EQ(player(0).getCurrentResearch(), typeOf("TECH_TRACKING"));
    ui().addPopup(info, static_cast<PlayerTypes>(0), false, false); // the engine owns and frees it
    ui().clearPopupQueue();

    // An idle city of the human asks what to build; the answer fills its queue.
    receive(1, payload({1, 0, 4, unitOfType(0, "UNIT_SETTLER")->getID(), typeOf("MISSION_FOUND"), -1, -1}));
    receive(0, payload({0, 0, 0}));
    EXPECT_GT(vrn::test::playTurn(), 0);
    ASSERT_EQ(player(0).getNumCities(), 1);
    GkCity* city = player(0).getCapitalCity();
    EXPECT_TRUE(ui().hasPendingPopups());
    auto* production = new GkPopupInfo(5, city->getID(), -1, -1, 0, false, false);
    EXPECT_TRUE(GkDLLButtonPopup::getInstance().launchButtonPopup(nullptr, *production));
    answer.buttonClicked = {typeOf("UNIT_WORKER")};
    GkDLLButtonPopup::getInstance().OnOkClicked(nullptr, &answer, *production);
    utility().runQueuedMessages();
    ASSERT_EQ(city->getNumOrdersQueued(), 1);
    EXPECT_EQ(city->getOrderData(0).data1, typeOf("UNIT_WORKER"));
    ui().addPopup(production, static_cast<PlayerTypes>(0), false, false);
    ui().clearPopupQueue();
}

TEST_F(Rules, SimultaneousTurnsGiveEveryoneTheTurnAndAutoplayTakesBothForms)
{
    // Sequential: only the first player has it; with multiplayer option 0 everyone alive does.
    EXPECT_TRUE(player(0).isTurnActive());
    EXPECT_FALSE(player(1).isTurnActive());
    player(0).setTurnActive(false, false);
    globals().getInitCore().setMPOption(MPOPTION_SIMULTANEOUS_TURNS, true);
    vrn::test::beginPlay();
    EXPECT_TRUE(player(0).isTurnActive() && player(1).isTurnActive() && player(18).isTurnActive());
    game().update(); // every AI turn ends in one update; the human's stays
    EXPECT_TRUE(player(0).isTurnActive());
    EXPECT_FALSE(player(1).isTurnActive());
    ASSERT_TRUE(vrn::python::runPython(
        "import GkPythonExtensions\nGkPythonExtensions.GyGame().setAIAutoPlay(0, 2)\n"));
    EXPECT_GT(vrn::test::playTurn(), 0);
    EXPECT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(game().getGameTurn(), 2);
    for (int i = 0; i < 5; ++i)
        game().update();
    EXPECT_EQ(game().getGameTurn(), 2);
    globals().getInitCore().setMPOption(MPOPTION_SIMULTANEOUS_TURNS, false);
}

CLinkList<TradeData> items(std::initializer_list<TradeData> list)
{
    CLinkList<TradeData> result;
    for (const TradeData& item : list)
        result.insertAtEnd(item);
    return result;
}

TEST_F(Rules, DealsTradeAtOnceOrRunForTurnsAndTheAIWeighsThem)
{
    constexpr int gold = 0, goldPerTurn = 1, tech = 3, peace = 6;
    GkPlayerAI& human = player(0);
    GkPlayerAI& ai = player(1);
    const int tilling = typeOf("TECH_TILLING");
    ASSERT_TRUE(vrn::python::runPython(
        "import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\ngc.getTeam(0).setHasTech(" +
        std::to_string(tilling) + ", True)\n"));
    // The AI takes a tech for a little gold, refuses a tech for nothing in return it values less.
    const auto offerTech = items({TradeData{tech, tilling, false, false}});
    const auto askGold = items({TradeData{gold, 5, false, false}});
    EXPECT_TRUE(ai.AI_considerOffer(0, &offerTech, &askGold, true));
    const auto askMuch = items({TradeData{gold, 1000, false, false}});
    EXPECT_FALSE(ai.AI_considerOffer(0, &offerTech, &askMuch, true));
    // What a player could trade: its gold, gold per turn and the techs the other lacks.
    CLinkList<TradeData> table;
    human.buildTradeTable(1, table);
    bool hasTech = false;
    for (CLLNode<TradeData>* node = table.head(); node != nullptr; node = node->m_pNext)
        hasTech = hasTech || (node->m_data.itemType == tech && node->m_data.data == tilling);
    EXPECT_TRUE(hasTech);

    const std::uint32_t before = game().calculateSyncChecksum();
    auto ours = items({TradeData{tech, tilling, false, false}, TradeData{goldPerTurn, 1, false, false}});
    auto theirs = items({});
    game().implementDeal(0, 1, &ours, &theirs, false);
    EXPECT_NE(game().calculateSyncChecksum(), before);
    int iterator = 0;
    GkDeal* deal = game().firstDeal(&iterator, false);
    ASSERT_NE(deal, nullptr); // gold per turn runs on
    EXPECT_EQ(game().nextDeal(&iterator, false), nullptr);
    EXPECT_EQ(deal->getFirstPlayer(), 0);
    EXPECT_EQ(deal->getFirstTrades()->getLength(), 1);
    std::wstring why;
    EXPECT_FALSE(deal->isCancelable(0, &why));
    EXPECT_FALSE(why.empty());
    // A save keeps the deal; a kill ends it.
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    const int id = deal->getID();
    game().getDeal(id)->kill(true);
    EXPECT_EQ(game().getDeal(id), nullptr);
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_NE(game().getDeal(id), nullptr);

    // A deal that cannot be kept changes nothing and says so.
    const std::uint32_t kept = game().calculateSyncChecksum();
    auto tooMuch = items({TradeData{gold, 1 << 30, false, false}});
    testing::internal::CaptureStderr();
    game().implementDeal(0, 1, &tooMuch, &theirs, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[vrncore] ", 0), 0u);
    EXPECT_EQ(game().calculateSyncChecksum(), kept);

    // Peace: refused while the war is young, accepted later.
    meet(0, 1);
    human.handleDiploEvent(1, 1, -1, -1);
    ASSERT_TRUE(atWar(0, 1));
    const auto offerPeace = items({TradeData{peace, 0, false, false}});
    EXPECT_FALSE(ai.AI_considerOffer(0, &offerPeace, &offerPeace, true));
}

// Runs a check written against the sample game's scripts, with their modules imported; false (and the
// traceback on stderr) when an assertion fails.
bool sampleScriptsCheck(const std::string& check)
{
    return vrn::python::runPython(R"(
import os, tempfile
import GkPythonExtensions as gk
import GkEventInterface, GkScreensInterface, GkScreenEnums, GkDiplomacyInterface, GkWBInterface, GkAppInterface
gc = gk.GyGlobalContext()
def paintRoad():
    GkScreensInterface.WorldBuilderNormalMapTabModeCB()
    GkScreensInterface.WorldBuilderOnNormalMapBrushSelected((3, gc.getInfoTypeForString("ROUTE_ROAD"), 2))
    land = next(gk.GyMap().plotByIndex(i) for i in range(gk.GyMap().numPlots())
                if not gk.GyMap().plotByIndex(i).isWater())
    GkScreensInterface.leftMouseDown((land, False, False, False))
    return land
)" + check);
}

TEST_F(Rules, TheSampleGamesEventsTakeF1AndLeaveOtherKeysToTheEngine)
{
    EXPECT_TRUE(sampleScriptsCheck(R"(
assert GkEventInterface.onEvent((b"kbdEvent", 6, 59, 10, 10, 3, 4, False, False, False, False, False, False))
assert not GkEventInterface.onEvent((b"kbdEvent", 6, 13, 10, 10, 3, 4, False, False, False, False, False, False))
)"));
}

TEST_F(Rules, ASampleGamePopupsAnswerReachesOnlyItsOwnHandler)
{
    EXPECT_TRUE(sampleScriptsCheck(R"(
answered = []
GkEventInterface.addPopupHandler(7, lambda player, data, answer: answered.append((player, data)))
GkEventInterface.applyEvent((7, 0, 42, None))
GkEventInterface.applyEvent((8, 0, 0, None))  # nobody's popup: ignored
assert answered == [(0, 42)], answered
)"));
}

TEST_F(Rules, TheSampleGamesScreensKeepTheirStateAndTheWorldBuildersBrushPaintsTheClickedPlot)
{
    EXPECT_TRUE(sampleScriptsCheck(R"(
GkScreensInterface.showMainInterface()
assert GkScreenEnums.MAIN_INTERFACE in GkScreensInterface.shown
assert GkScreensInterface.numPlotListButtons() > 0
plot = gk.GyMap().plot(2, 3)
GkScreensInterface.mouseOverPlot((plot,))
assert tuple(GkScreensInterface.WorldBuilderGetHighlightPlot((plot,))) == (2, 3)
land = paintRoad()
assert land.getRouteType() == gc.getInfoTypeForString("ROUTE_ROAD")
)"));
}

TEST_F(Rules, ASampleGameTalkKeepsTheCommentsArgumentsAndThePlayersAnswers)
{
    EXPECT_TRUE(sampleScriptsCheck(R"(
GkDiplomacyInterface.beginDiplomacy((gc.getInfoTypeForString("AI_DIPLOCOMMENT_OFFER_PEACE"), 1, "Hello"))
assert GkDiplomacyInterface.state["args"] == ["Hello"] and len(GkDiplomacyInterface.diplomacy.answers) == 2
GkDiplomacyInterface.handleUserResponse((1, 2, 3))
assert GkDiplomacyInterface.state["responses"] == [(1, 2, 3)]
)"));
}

TEST_F(Rules, ASampleScenarioReadsBackTheGameItWasWrittenFromAndADamagedOneIsRefused)
{
    EXPECT_TRUE(sampleScriptsCheck(R"(
land = paintRoad()
folder = tempfile.mkdtemp()
path = os.path.join(folder, "scenario.TarqIronValeWBSave")
assert GkWBInterface.writeDesc((path,)) == 0 and GkWBInterface.readDesc(path) == 0
game = GkWBInterface.getGameData()
assert game[0] == gk.GyMap().getWorldSize() and game[4] == gk.GyGame().getGameSpeedType()
assert len(GkWBInterface.getPlayerData()) == 9 * 2 and len(GkWBInterface.getPlayerDesc()) == 5 * 2
assert GkWBInterface.WBDesc.mapDesc.iGridW == gk.GyMap().getGridWidth()
assert {"X": str(land.getX()), "Y": str(land.getY()), "Route": "ROUTE_ROAD", "Rows": []} in GkWBInterface.WBDesc.plots
for damaged in (b"{", b"\x80\x04K\x01.", b"[1, 2]", b'{"version": 1, "plots": 5}'):
    with open(path, "wb") as f:
        f.write(damaged)
    assert GkWBInterface.readDesc(path) == -1, damaged
assert GkWBInterface.readDesc(os.path.join(folder, "missing.TarqIronValeWBSave")) == -1
)"));
}

TEST_F(Rules, ASaveHoldsTheSampleGamesScriptDataAsDataOnly)
{
    // A pickled object or a list where the data's dictionary belongs leaves the data empty.
    EXPECT_TRUE(sampleScriptsCheck(R"(
GkAppInterface.script_data["x"] = 1
GkAppInterface.onLoad((b"\x80\x04K\x01.",))
assert GkAppInterface.script_data == {}
GkAppInterface.script_data["x"] = 1
GkAppInterface.onLoad((b"[1]",))
assert GkAppInterface.script_data == {}
)"));
}

TEST_F(Rules, TheGoToPreviewRunsOnTheInterfaceFinderAndCountsTurns)
{
    game().updateSelectionList(); // the core has set up the states the engine handed over
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ASSERT_NE(warrior, nullptr);
    GkDLLZAStarIFaceBase& finder = *utility().getZAStarIFace();
    GkAStarState* state = globals().getInterfacePathFinder();
    ASSERT_NE(state, nullptr);
    // The farthest land plot the warrior can reach in its own area, found through the engine's finder.
    GkMap& map = globals().getMap();
    finder.setData(state, warrior->getGroup());
    int bestTurns = 0;
    for (int i = 0; i < map.numPlots(); ++i) {
        const GkPlot* plot = map.plotByIndex(i);
        if (plot->isWater() || plot->getAreaIdForGreatWall() != warrior->plot()->getAreaIdForGreatWall() ||
            plot->getNumUnits() > 0 || (i % 7) != 0)
            continue;
        if (!finder.generatePath(state, warrior->getX(), warrior->getY(), plot->getX(), plot->getY(), false,
                                 8, true))
            continue;
        int previous = 1 << 20;
        for (const GkPathNode* node = finder.getLastNode(state); node != nullptr; node = node->parent) {
            EXPECT_GE(node->data2, 1);
            EXPECT_LE(node->data2, previous); // the turn count falls toward the start
            previous = node->data2;
        }
        bestTurns = std::max(bestTurns, finder.getLastNode(state)->data2);
    }
    EXPECT_GT(bestTurns, 2);
}

TEST_F(Rules, AnAIAtWarWithPeopleItCannotReachAsksThemForPeace)
{
    // The people at war with the AI have no city it could reach: after a while it asks them for peace. With
    // no local player the talk waits in their list (the engine's own talk takes the local player's).
    game().setActivePlayer(-1, false);
    meet(0, 1);
    player(0).handleDiploEvent(1, 1, -1, -1);
    ASSERT_TRUE(atWar(0, 1));
    // The two met: the AI's greeting comes first.
    ASSERT_EQ(player(0).getDiplomacy().size(), 1u);
    delete player(0).popFrontDiplomacy();
    for (int turn = 0; turn < 45 && player(0).getDiplomacy().empty(); ++turn) {
        receive(0, payload({0, 0, 0}));
        ASSERT_GT(vrn::test::playTurn(), 0);
    }
    ASSERT_FALSE(player(0).getDiplomacy().empty());
    GkDiploParameters* talk = player(0).popFrontDiplomacy();
    EXPECT_EQ(talk->getWhoTalkingTo(), 1);
    EXPECT_EQ(talk->getDiploComment(), typeOf("AI_DIPLOCOMMENT_OFFER_PEACE"));
    // The answer comes back as a deal of peace, which the AI takes.
    CLinkList<TradeData> ours = talk->getOurOfferList(), theirs = talk->getTheirOfferList();
    EXPECT_TRUE(player(1).AI_considerOffer(0, &ours, &theirs, true));
    game().implementDeal(0, 1, &ours, &theirs, false);
    EXPECT_FALSE(atWar(0, 1));
    delete talk; // the engine owns what it took
}

struct GameRecord
{
    int turns = 0;
    int maxUpdates = 0;
    int state = 0;
    int maxCities = 0;
    int maxPopulation = 0;
    int captures = 0;
    int eliminated = 0;
    bool war = false;
};

GameRecord playAIGame(const char* size, std::uint32_t seed)
{
    vrn::test::startNewGame({"Continents", size, seed, 0});
    vrn::test::beginPlay();
    vrn::test::startAutoPlay(300);
    GameRecord record;
    GkMap& map = globals().getMap();
    std::map<int, int> cityOwners; // plot index -> owner
    std::set<int> alive;
    for (int p = 0; p < globals().getMAX_CIV_PLAYERS(); ++p)
        if (player(p).isAlive())
            alive.insert(p);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 300) {
        const int updates = vrn::test::playTurn();
        if (updates < 0)
            return record;
        record.maxUpdates = std::max(record.maxUpdates, updates);
        ++record.turns;
        int cities = 0;
        for (int p = 0; p < globals().getMAX_CIV_PLAYERS(); ++p) {
            cities += player(p).getNumCities();
            record.maxPopulation = std::max(record.maxPopulation, player(p).getTotalPopulation());
            for (int q = 0; q < globals().getMAX_CIV_PLAYERS(); ++q)
                record.war = record.war || (player(p).isAlive() && player(q).isAlive() &&
                                            atWar(player(p).getTeam(), player(q).getTeam()));
        }
        record.maxCities = std::max(record.maxCities, cities);
        for (int i = 0; i < map.numPlots(); ++i) {
            const GkCity* city = map.plotByIndex(i)->getPlotCity();
            if (city == nullptr) {
                cityOwners.erase(i);
                continue;
            }
            const auto known = cityOwners.find(i);
            if (known != cityOwners.end() && known->second != city->getOwner() && city->getOwner() != 18)
                ++record.captures;
            cityOwners[i] = city->getOwner();
        }
    }
    record.state = game().getGameState();
    for (const int p : alive)
        record.eliminated += player(p).isAlive() ? 0 : 1;
    return record;
}

TEST_F(Rules, AIGamesOfEveryWorldSizeAreDecidedWithinThreeHundredTurns)
{
    // The seed of each size's game. The course of an AI game turns on every rule, so a change of the rules
    // may call for other seeds that still show a capture and an elimination on the small sizes.
    const struct
    {
        const char* size;
        bool small;
        std::uint32_t seed;
    } sizes[] = {{"WORLDSIZE_DUEL", true, 17},  {"WORLDSIZE_TINY", true, 9},
                 {"WORLDSIZE_SMALL", true, 9},  {"WORLDSIZE_STANDARD", false, 9},
                 {"WORLDSIZE_LARGE", false, 9}, {"WORLDSIZE_HUGE", false, 9}};
    for (const auto& [size, small, seed] : sizes) {
        const GameRecord record = playAIGame(size, seed);
        EXPECT_GT(record.turns, 0) << size;
        EXPECT_LE(record.maxUpdates, 20) << size; // every AI turn ends by itself, one update or a few
        EXPECT_EQ(record.state, 1) << size;
        EXPECT_GE(record.maxCities, 4) << size;
        EXPECT_GE(record.maxPopulation, 8) << size;
        EXPECT_TRUE(record.war) << size;
        if (small) {
            EXPECT_GE(record.captures, 1) << size;
            EXPECT_GE(record.eliminated, 1) << size;
        }
        // Research went on: someone learned techs of two eras at least, and of every era in a game that went
        // on for 250 turns or more.
        EXPECT_TRUE(vrn::python::runPython(fmt::format(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
eras = set()
for t in range(gc.getMAX_TEAMS()):
    team = gc.getTeam(t)
    for tech in range(gc.getNumTechInfos()):
        if team.isHasTech(tech):
            eras.add(gc.getTechInfo(tech).getEra())
every = {{gc.getTechInfo(t).getEra() for t in range(gc.getNumTechInfos())}}
assert len(eras) >= 2 and (eras == every or {0} < 250), eras
)",
                                                       record.turns)))
            << size;
    }
}

// The checksum after every turn of an AI game played by the runner in a process of its own, the game read
// back from its own save at `saveAt` when that is a turn.
std::string checksumsOfAnAIGame(const char* size, unsigned seed, int turns, int saveAt)
{
    const std::string command = std::string("'") + VRN_GAMECORE_RUNNER + "' '" + sampleGame.string() +
                                "' - Continents " + size + " " + std::to_string(seed) + " " +
                                std::to_string(turns) + " " + std::to_string(saveAt) + " 2>/dev/null";
    std::string lines;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            if (std::string(line).rfind("turn ", 0) == 0 || std::string(line).rfind("end ", 0) == 0)
                lines += line;
        ::pclose(pipe);
    }
    return lines;
}

TEST_F(Rules, AnAIGameIsTheSameInTwoProcessesAndAcrossASaveAndReadInTheMiddle)
{
    const std::string first = checksumsOfAnAIGame("WORLDSIZE_SMALL", 1, 300, -1);
    ASSERT_NE(first.find("turn 150 checksum"), std::string::npos) << first;
    EXPECT_EQ(checksumsOfAnAIGame("WORLDSIZE_SMALL", 1, 300, -1), first);
    EXPECT_EQ(checksumsOfAnAIGame("WORLDSIZE_SMALL", 1, 300, 150), first);
    EXPECT_NE(checksumsOfAnAIGame("WORLDSIZE_SMALL", 2, 300, -1), first);
}

} // namespace
