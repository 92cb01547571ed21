// The game core's rules where they were once unfair or lost something: war and peace between teams that
// know each other, a beaten player's land, the options and victories chosen, every worker's build, answers
// to the scripts, the hand-back after autoplay, what waits for an absent player in a save, city names, the
// bars at the game's speed and a settler with nowhere to settle. Driven as the engine drives the core.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "platform/shared_library.hpp"
#include "platform/system_paths.hpp"
#include "python/python_host.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

constexpr int eventDeclareWar = 1, eventMakePeace = 2;
constexpr int tradePeace = 6;

void endTurnAndPlay()
{
    runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
    ASSERT_GT(playTurn(), 0);
}

std::string stderrOf(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

bool hasPeaceDeal(int a, int b)
{
    int iterator = 0;
    for (GkDeal* deal = game().firstDeal(&iterator, false); deal != nullptr;
         deal = game().nextDeal(&iterator, false))
        if ((deal->getFirstPlayer() == a && deal->getSecondPlayer() == b) ||
            (deal->getFirstPlayer() == b && deal->getSecondPlayer() == a))
            for (CLLNode<TradeData>* node = deal->getFirstTrades()->head(); node != nullptr;
                 node = node->m_pNext)
                if (node->m_data.itemType == tradePeace)
                    return true;
    return false;
}

// The chronicle the game core keeps of the game, by the name the report tools use: its line of the key.
std::string chronicleLine(const std::string& key)
{
    std::string error;
    void* core = vrn::platform::openLibrary(
        vrn::platform::executablePath().parent_path() / "GkGameCoreDLL-x64.dll", error);
    using Text = const char* (*)();
    const auto text = core != nullptr
                          ? reinterpret_cast<Text>(vrn::platform::librarySymbol(core, "vrnCoreChronicle"))
                          : nullptr;
    const std::string all = text != nullptr ? text() : std::string();
    const std::size_t at = all.find("\n" + key + " ");
    return at == std::string::npos ? std::string() : all.substr(at + 1, all.find('\n', at + 1) - at - 1);
}

bool python(const std::string& source)
{
    return vrn::python::runPython("import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\n" + source);
}

class FairRules : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        beginPlay();
        player(0).setOption(typeOf("PLAYEROPTION_WAIT_END_TURN"), false);
    }
};

TEST_F(FairRules, WarNeedsContactAndWaitsOutAPeaceTreatyAndPeaceTakesBothSides)
{
    const int them = player(1).getTeam();
    // Nobody makes war on a team it has not met, on a team with nobody in it, or on the barbarians.
    for (const int team : {them, 7, 18}) {
        const std::string printed = stderrOf([&] {
            runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {team, 1});
        });
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << team << ": " << printed;
    }
    EXPECT_FALSE(atWar(0, them));
    meet(0, them);
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {them, 1});
    ASSERT_TRUE(atWar(0, them));
    // One side's word is no peace: not as a message, and not as an offer the other side has not taken.
    const std::string refused = stderrOf([&] {
        runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {them, 0});
        player(0).handleDiploEvent(eventMakePeace, 1, -1, -1);
    });
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 2) << refused;
    EXPECT_TRUE(atWar(0, them));
    // After ten turns the computer weighs peace by how the war stands: far ahead of a person who has only a
    // warrior and a worker, it fights on; once the person stands as strong, a treaty both sign ends the war.
    for (int turn = 0; turn < 10; ++turn)
        endTurnAndPlay();
    stderrOf([&] { player(0).handleDiploEvent(eventMakePeace, 1, -1, -1); });
    EXPECT_TRUE(atWar(0, them));
    EXPECT_FALSE(hasPeaceDeal(0, 1));
    ASSERT_TRUE(python("me = gc.getPlayer(0)\n"
                       "x, y = me.getStartingPlot().getX(), me.getStartingPlot().getY()\n"
                       "for i in range(3):\n    me.initUnit(gc.getInfoTypeForString('UNIT_TANK'), x, y)\n"));
    player(0).handleDiploEvent(eventMakePeace, 1, -1, -1);
    EXPECT_FALSE(atWar(0, them));
    EXPECT_TRUE(hasPeaceDeal(0, 1));
    // While the treaty runs, neither a message nor a diplomacy event starts a war.
    stderrOf([&] {
        runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {them, 1});
        player(0).handleDiploEvent(eventDeclareWar, 1, -1, -1);
    });
    EXPECT_FALSE(atWar(0, them));
}

TEST_F(FairRules, ABeatenPlayersLandIsNobodysAndItsCitiesNamesAreNotRepeated)
{
    // An AI game in which a civilization is destroyed: when the rules change, take a seed that still has one.
    startNewGame({"Continents", "WORLDSIZE_TINY", 6, 0});
    beginPlay();
    startAutoPlay(300);
    GkMap& map = globals().getMap();
    std::set<int> alive, beaten;
    for (int p = 0; p < globals().getMAX_CIV_PLAYERS(); ++p)
        if (player(p).isAlive())
            alive.insert(p);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 300) {
        ASSERT_GT(playTurn(), 0);
        for (const int p : alive)
            if (!player(p).isAlive())
                beaten.insert(p);
        std::set<std::wstring> names;
        for (int i = 0; i < map.numPlots(); ++i) {
            const GkPlot* plot = map.plotByIndex(i);
            ASSERT_EQ(beaten.count(plot->getOwner()), 0u) << "turn " << game().getGameTurn();
            if (GkCity* city = plot->getPlotCity()) {
                std::wstring name;
                GkGameTextMgr::GetInstance().buildCityBillboardCityNameString(name, city);
                EXPECT_TRUE(names.insert(name).second) << "turn " << game().getGameTurn();
            }
        }
    }
    EXPECT_FALSE(beaten.empty()); // this seed sees a civilization destroyed
}

TEST_F(FairRules, NoBarbariansQuickCombatAndTheVictoriesChosenActAsNamed)
{
    // Only the time victory: one team may be left standing, the game still runs to the limit of a normal
    // game (300 turns), and nobody wins.
    startNewGame({"Continents",
                  "WORLDSIZE_DUEL",
                  2,
                  2,
                  "GAMESPEED_NORMAL",
                  {"GAMEOPTION_NO_BARBARIANS", "GAMEOPTION_QUICK_COMBAT"},
                  {"VICTORY_TIME"}});
    beginPlay();
    EXPECT_FALSE(player(globals().getBARBARIAN_PLAYER()).isAlive());
    // Battles of earlier games may still be on the engine's list until they age out.
    std::vector<vrn::iface::Entities::Action> actions;
    utility().entities.snapshotActions(actions);
    std::set<std::uint64_t> earlier;
    for (const auto& action : actions)
        earlier.insert(action.battle);
    startAutoPlay(400);
    bool war = false;
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 400) {
        ASSERT_GT(playTurn(), 0);
        EXPECT_EQ(player(globals().getBARBARIAN_PLAYER()).getNumUnits(), 0);
        war = war || atWar(0, 1);
        // Quick combat: no battle (an action of rounds) is played out on the map.
        utility().entities.snapshotActions(actions);
        for (const auto& action : actions)
            EXPECT_TRUE(action.rounds.empty() || earlier.count(action.battle) != 0)
                << "turn " << game().getGameTurn();
    }
    EXPECT_TRUE(war);
    EXPECT_EQ(game().getGameTurn(), 300);
    const auto heard = [](int p, const wchar_t* text) {
        for (const GkTalkingHeadMessage& message : player(p).getGameMessages())
            if (message.getDescription().find(text) != std::wstring::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(heard(0, L"Victory!") || heard(1, L"Victory!"));
    // The chronicle reads the outcome from the game, not from what the players were told.
    EXPECT_EQ(chronicleLine("victory"), "victory nobody turn 300 team -1");

    // The score victory: at the limit the best score wins.
    startNewGame({"Continents", "WORLDSIZE_DUEL", 2, 2, "GAMESPEED_NORMAL", {}, {"VICTORY_SCORE"}});
    beginPlay();
    startAutoPlay(400);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 400)
        ASSERT_GT(playTurn(), 0);
    EXPECT_EQ(game().getGameTurn(), 300);
    int best = -1;
    for (int p = 0; p < 2; ++p)
        if (player(p).isAlive() && (best < 0 || game().getPlayerScore(p) > game().getPlayerScore(best)))
            best = p;
    ASSERT_GE(best, 0);
    EXPECT_TRUE(heard(best, L"Victory!"));
    EXPECT_EQ(chronicleLine("victory"),
              "victory score turn 300 team " + std::to_string(player(best).getTeam()));
}

TEST_F(FairRules, EveryBuildTheDataOffersIsAWorkersOrder)
{
    // Each build has its action, which orders that build of the selected worker.
    std::map<std::string, int> actions;
    for (int a = 0; a < globals().getNumActionInfos(); ++a)
        actions[globals().getActionInfo(a).getType()] = a;
    for (const char* build :
         {"BUILD_FARM", "BUILD_MINE", "BUILD_PASTURE", "BUILD_LUMBER_CAMP", "BUILD_ROAD"}) {
        ASSERT_EQ(actions.count(std::string("ACTION_") + build), 1u) << build;
        EXPECT_EQ(globals().getActionInfo(actions[std::string("ACTION_") + build]).getMissionType(),
                  typeOf("MISSION_BUILD"));
    }
    // A worker on open grassland, its team knowing farming: a farm or a road, each as ordered.
    GkMap& map = globals().getMap();
    int x = -1, y = -1;
    for (int i = 0; i < map.numPlots() && x < 0; ++i) {
        const GkPlot* plot = map.plotByIndex(i);
        if (!plot->isWater() && !plot->isHills() && !plot->isPeak() && plot->getFeatureType() < 0 &&
            plot->getOwner() < 0 && plot->getNumUnits() == 0 &&
            plot->getTerrainType() == typeOf("TERRAIN_GRASS")) {
            x = plot->getX();
            y = plot->getY();
        }
    }
    ASSERT_GE(x, 0);
    ASSERT_TRUE(
        python(fmt::format("gc.getTeam(0).setHasTech(gc.getInfoTypeForString('TECH_TILLING'), True)\n"
                           "gc.getPlayer(0).initUnit(gc.getInfoTypeForString('UNIT_WORKER'), {}, {})\n",
                           x, y)));
    GkUnit* worker = nullptr;
    for (GkUnit* unit : unitsOf(0))
        worker = unit->getX() == x && unit->getY() == y ? unit : worker;
    ASSERT_NE(worker, nullptr);
    for (const char* build : {"BUILD_FARM", "BUILD_ROAD"}) {
        game().selectUnit(worker, true, false, false);
        const int action = actions[std::string("ACTION_") + build];
        ASSERT_TRUE(game().canHandleAction(action, nullptr, false, false)) << build;
        game().handleAction(action);
        utility().runQueuedMessages();
        EXPECT_EQ(worker->getBuildType(), typeOf(build));
    }
    // A mine wants hills: the worker on grassland cannot start one.
    game().selectUnit(worker, true, false, false);
    EXPECT_FALSE(game().canHandleAction(actions["ACTION_BUILD_MINE"], nullptr, false, false));
    ui().clearSelectionList();
}

TEST_F(FairRules, TheAIJoinsItsCitiesWithRoads)
{
    startNewGame({"Continents", "WORLDSIZE_TINY", 14, 0});
    beginPlay();
    startAutoPlay(150);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 150)
        ASSERT_GT(playTurn(), 0);
    GkMap& map = globals().getMap();
    int roads = 0;
    for (int i = 0; i < map.numPlots(); ++i)
        roads +=
            map.plotByIndex(i)->getRouteType() >= 0 && map.plotByIndex(i)->getPlotCity() == nullptr ? 1 : 0;
    EXPECT_GT(roads, 0);
}

TEST_F(FairRules, PromotionsAndAttitudesAnswerFromTheGame)
{
    // A unit's promotions are the ones it earned: one per level above the first.
    startNewGame({"Continents", "WORLDSIZE_TINY", 14, 0});
    beginPlay();
    startAutoPlay(200);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < 200)
        ASSERT_GT(playTurn(), 0);
    EXPECT_TRUE(python(R"(
promoted = 0
for p in range(gc.getMAX_PLAYERS()):
    player = gc.getPlayer(p)
    unit, at = player.firstUnit(False)
    while not unit.isNone():
        held = [n for n in range(gc.getNumPromotionInfos()) if unit.isHasPromotion(n)]
        assert len(held) == unit.getLevel() - 1, (len(held), unit.getLevel())
        assert not unit.isHasPromotion(-1) and not unit.isHasPromotion(gc.getNumPromotionInfos())
        promoted += len(held) > 0
        unit, at = player.nextUnit(at, False)
assert promoted > 0, "no unit of the game was promoted"
)")) << "a unit's promotions and level disagree";
    // Attitudes: friendly toward one's own, cautious toward a stranger or a neighbour at peace, furious at
    // war.
    startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
    beginPlay();
    EXPECT_TRUE(python("assert gc.getPlayer(1).AI_getAttitude(1) == 4\n"
                       "assert gc.getPlayer(1).AI_getAttitude(0) == 2\n"));
    meet(0, 1);
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {1, 1});
    EXPECT_TRUE(python("assert gc.getPlayer(1).AI_getAttitude(0) == 0\n"));
}

// Starts are fair on every map script and size: each start's food in reach (what its first city works) is
// at least nine tenths of the best start's, its land in reach (three plots about it) at least two thirds.
TEST_F(FairRules, EveryStartHasLandAndFoodInReachWithinABandOfTheBest)
{
    for (const char* script : {"Continents", "Archipelago"})
        for (const char* size : {"WORLDSIZE_SMALL", "WORLDSIZE_STANDARD", "WORLDSIZE_LARGE"})
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                startNewGame({script, size, seed, 0});
                EXPECT_TRUE(python(R"(
m = gc.getMap()
def reach(x, y, radius, corners):
    plots = [m.plot(x + dx, y + dy) for dy in range(-radius, radius + 1) for dx in range(-radius, radius + 1)
             if corners or abs(dx) != radius or abs(dy) != radius]
    return [p for p in plots if p is not None and not p.isNone()]
food, land = [], []
for i in range(gc.getMAX_CIV_PLAYERS()):
    if gc.getPlayer(i).isAlive():
        start = gc.getPlayer(i).getStartingPlot()
        food.append(sum(p.getYield(0) for p in reach(start.getX(), start.getY(), 2, False)))
        land.append(sum(1 for p in reach(start.getX(), start.getY(), 3, True) if not p.isWater()))
assert len(food) >= 4, food
assert min(food) * 10 >= max(food) * 9, ("food", food)
assert min(land) * 3 >= max(land) * 2, ("land", land)
)")) << script
     << " " << size << " seed " << seed;
            }
}

// Player 0's units as its save block holds them: nineteen numbers each, after the player's own fields.
std::vector<std::vector<std::int32_t>> savedUnitsOfPlayerZero()
{
    const std::vector<std::uint8_t> data = saveGame().data;
    const auto word = [&](std::size_t at) {
        return static_cast<std::int32_t>(data.at(at) | data.at(at + 1) << 8 | data.at(at + 2) << 16 |
                                         static_cast<std::uint32_t>(data.at(at + 3)) << 24);
    };
    const std::vector<std::uint8_t> tag = {0x47, 0x4B, 0x50, 0x4C, 4, 0,
                                           0,    0,    0,    0,    0, 0}; // "GKPL", 4, player 0
    const auto found = std::search(data.begin(), data.end(), tag.begin(), tag.end());
    EXPECT_NE(found, data.end());
    std::vector<std::vector<std::int32_t>> units;
    if (found == data.end())
        return units;
    const std::size_t block = static_cast<std::size_t>(found - data.begin());
    const std::size_t count = static_cast<std::size_t>(word(block + 76));
    for (std::size_t u = 0; u < count; ++u) {
        std::vector<std::int32_t> fields;
        for (std::size_t f = 0; f < 19; ++f)
            fields.push_back(word(block + 80 + 4 * (19 * u + f)));
        units.push_back(fields);
    }
    return units;
}

TEST_F(FairRules, AutoplayGivesTheSeatBackWithoutTheAIsPlansWhenThePersonPlaysIt)
{
    startAutoPlay(30);
    for (int turn = 0; turn < 30; ++turn)
        ASSERT_GT(playTurn(), 0);
    ASSERT_EQ(game().getGameTurn(), 30);
    constexpr std::size_t activity = 11, targetX = 14, targetY = 15, home = 16;
    constexpr int exploring = 3;
    const auto planned = [&](const std::vector<std::int32_t>& unit) {
        return unit[targetX] != -1 || unit[targetY] != -1 || unit[home] != -1 || unit[activity] == exploring;
    };
    // When autoplay ends the AI's plans for the person's units (a target, exploring, a city to guard) are
    // still there: a game saved now and played on by AI goes on as if autoplay had never stopped.
    const auto atTheEnd = savedUnitsOfPlayerZero();
    ASSERT_TRUE(std::any_of(atTheEnd.begin(), atTheEnd.end(), planned));
    // The person's first update takes the seat back: the plans are gone, only the person's own orders move
    // the units from now on.
    game().update();
    const auto handedBack = savedUnitsOfPlayerZero();
    ASSERT_FALSE(handedBack.empty());
    for (const auto& unit : handedBack)
        EXPECT_FALSE(planned(unit)) << "unit " << unit[0];
    // And they stay where the AI left them while the person gives no orders.
    std::map<int, std::pair<int, int>> where;
    for (GkUnit* unit : unitsOf(0))
        where[unit->getID()] = {unit->getX(), unit->getY()};
    for (int turn = 0; turn < 3; ++turn)
        endTurnAndPlay();
    for (GkUnit* unit : unitsOf(0))
        if (where.count(unit->getID()) != 0) {
            EXPECT_EQ(std::make_pair(unit->getX(), unit->getY()), where[unit->getID()]) << unit->getID();
        }
}

// The save with every player block in a former layout: version 3 lacks what carries each unit and the
// path it keeps (22 bytes a unit: no ship, no attack, no steps, no goal without a way, as in a new game),
// version 2 lacks besides the two empty lists of what waits for a person before them.
SavedGame inFormerLayout(const SavedGame& saved, int version)
{
    SavedGame former = saved;
    std::vector<std::uint8_t>& data = former.data;
    const std::vector<std::uint8_t> tag = {0x47, 0x4B, 0x50, 0x4C, 4, 0, 0, 0}; // "GKPL", version 4
    std::vector<std::size_t> starts;
    for (auto at = data.begin(); (at = std::search(at, data.end(), tag.begin(), tag.end())) != data.end();
         ++at)
        starts.push_back(static_cast<std::size_t>(at - data.begin()));
    EXPECT_EQ(starts.size(), 19u);
    // The statistics follow the last player, opening with their tag.
    const std::vector<std::uint8_t> statisticsTag = {'K', 'G', 'S', 'T'};
    const std::size_t statistics =
        static_cast<std::size_t>(std::search(data.begin() + static_cast<std::ptrdiff_t>(starts.back()),
                                             data.end(), statisticsTag.begin(), statisticsTag.end()) -
                                 data.begin());
    for (std::size_t i = starts.size(); i-- > 0;) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : statistics;
        const std::size_t units = data.at(starts[i] + 76) | data.at(starts[i] + 77) << 8;
        const std::size_t cut = 22 * units + (version == 2 ? 8 : 0);
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(end - cut),
                   data.begin() + static_cast<std::ptrdiff_t>(end));
        data[starts[i] + 4] = static_cast<std::uint8_t>(version);
    }
    return former;
}

TEST_F(FairRules, WhatWaitsForAnAbsentPlayerIsSavedAndFormerSavesStillLoad)
{
    const SavedGame fresh = saveGame();
    for (const int version : {2, 3}) {
        ASSERT_TRUE(loadGame(inFormerLayout(fresh, version))) << version;
        EXPECT_EQ(saveGame().data, fresh.data) << version;
    }

    // Player 0 is not at this machine: a popup and a talk wait in its lists.
    game().setActivePlayer(-1, false);
    auto* popup = new GkPopupInfo(13, 4, 5, 6, 0, true, false);
    popup->setText(L"Pick one");
    popup->addPythonButton(L"First", "art/first.dds");
    player(0).addPopup(popup, false);
    meet(0, 1); // the computer greets the person it met
    ASSERT_EQ(player(0).getPopups().size(), 1u);
    ASSERT_EQ(player(0).getDiplomacy().size(), 1u);
    const int comment = player(0).getDiplomacy().front()->getDiploComment();
    const SavedGame saved = saveGame();
    ASSERT_TRUE(loadGame(saved));
    ASSERT_EQ(player(0).getPopups().size(), 1u);
    const GkPopupInfo& kept = *player(0).getPopups().front();
    EXPECT_EQ(kept.getButtonPopupType(), 13);
    EXPECT_EQ(std::vector<int>({kept.getData1(), kept.getData2(), kept.getData3()}),
              std::vector<int>({4, 5, 6}));
    EXPECT_TRUE(kept.getOption1());
    EXPECT_EQ(kept.getText(), L"Pick one");
    ASSERT_EQ(kept.getPythonButtons().size(), 1u);
    EXPECT_EQ(kept.getPythonButtons()[0].art, "art/first.dds");
    ASSERT_EQ(player(0).getDiplomacy().size(), 1u);
    EXPECT_EQ(player(0).getDiplomacy().front()->getWhoTalkingTo(), 1);
    EXPECT_EQ(player(0).getDiplomacy().front()->getDiploComment(), comment);
    EXPECT_EQ(saveGame().data, saved.data);
}

// A strip of land in the open sea: a city of player 1 at its west end, a settler of player 1 beside it.
void layStrip(int length)
{
    ASSERT_TRUE(python(fmt::format(R"(
m = gk.GyMap()
grass = gc.getInfoTypeForString("TERRAIN_GRASS")
ocean = gc.getInfoTypeForString("TERRAIN_OCEAN")
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    land = 10 <= p.getX() < 10 + {0} and p.getY() == 10
    if p.getNumUnits() == 0 and p.getPlotCity().isNone():
        p.setPlotType(gk.PlotTypes.PLOT_LAND if land else gk.PlotTypes.PLOT_OCEAN)
        p.setTerrainType(grass if land else ocean)
m.recalculateAreas()
)",
                                   length)));
}

TEST_F(FairRules, ASettlerWithNowhereToSettleJoinsItsCity)
{
    // The players' first units stand somewhere on the map; the strip lies away from them on this map.
    layStrip(3);
    ASSERT_TRUE(python("gc.getPlayer(1).initCity(10, 10).setPopulation(2)\n"
                       "gc.getPlayer(1).initUnit(gc.getInfoTypeForString('UNIT_SETTLER'), 11, 10)\n"));
    GkCity* city = globals().getMap().plot(10, 10)->getPlotCity();
    ASSERT_NE(city, nullptr);
    const int settlers = [] {
        int count = 0;
        for (GkUnit* unit : unitsOf(1))
            count += unit->getX() == 11 && unit->getY() == 10 ? 1 : 0;
        return count;
    }();
    ASSERT_EQ(settlers, 1);
    // The person's turn ends; the next update is the computer's turn (turns come one player at a time).
    runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
    ASSERT_TRUE(player(1).isTurnActive());
    game().update();
    ASSERT_FALSE(player(1).isTurnActive());
    // Every plot of the strip lies within two of the city: the settler joined it.
    EXPECT_EQ(globals().getMap().plot(11, 10)->getNumUnits(), 0);
    EXPECT_EQ(globals().getMap().plot(12, 10)->getPlotCity(), nullptr);
    EXPECT_TRUE(python("c = gc.getPlayer(1).getCity(" + std::to_string(city->getID()) +
                       ")\nassert c.getPopulation() >= 3, c.getPopulation()\n"));
}

TEST_F(FairRules, TheBarsFollowTheGameSpeed)
{
    // An epic game grows cities on half as much food again (150%): a city of one needs 30 * 1.5 = 45.
    startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2, "GAMESPEED_EPIC"});
    beginPlay();
    runPlayerZeroMessage(GAMEMESSAGE_MISSION,
                         {unitOfType(0, "UNIT_SETTLER")->getID(), typeOf("MISSION_FOUND"), -1, -1});
    GkCity* city = player(0).getCapitalCity();
    ASSERT_NE(city, nullptr);
    runPlayerZeroMessage(GAMEMESSAGE_PUSH_ORDER, {city->getID(), 0, typeOf("UNIT_WARRIOR"), 0});
    endTurnAndPlay();
    // An epic game needs half as much again (150%) of a normal one's: a city of one grows at 45 food (30 at
    // normal speed), and a warrior takes one and a half times its cost, in whole points.
    std::vector<float> food, production;
    ASSERT_TRUE(city->getFoodBarPercentages(food));
    ASSERT_TRUE(city->getProductionBarPercentages(production));
    EXPECT_TRUE(python(fmt::format(
        "c = gc.getPlayer(0).getCapitalCity()\n"
        "cost = gc.getUnitInfo(gc.getInfoTypeForString('UNIT_WARRIOR')).getProductionCost()\n"
        "assert c.getPopulation() == 1 and c.getFood() > 0\n"
        "assert abs(c.getFood() / 45.0 - {0}) < 1e-4, (c.getFood(), {0})\n"
        "assert abs(c.getProduction() / float(cost * 3 // 2) - {1}) < 1e-4, (c.getProduction(), {1})\n",
        food[0], production[0])));
}

} // namespace
