// The game core's diplomacy as the engine meets it: borders that open with a deal or a war, the AI's
// greetings and proposals, the comments of an open talk, every popup the game raises or the engine opens,
// and the messages the core posts through the interface's message slots.
#include "commands/game_commands.hpp"
#include "core_encounter.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <string>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

constexpr int tradeGold = 0, tradeTech = 3, tradePeace = 6, tradeOpenBorders = 8;

void giveTech(int team, const char* tech)
{
    ASSERT_TRUE(vrn::python::runPython("import GkPythonExtensions as gk\ngk.GyGlobalContext().getTeam(" +
                                       std::to_string(team) + ").setHasTech(" + std::to_string(typeOf(tech)) +
                                       ", True)\n"));
}

// A turn later, the AI (player 1) knows Tilling and the person Vassalage; answers the most gold the AI can
// pay the person.
int techsToSwapAndGold()
{
    endTurn();
    giveTech(player(1).getTeam(), "TECH_TILLING");
    giveTech(player(0).getTeam(), "TECH_VASSALAGE");
    return player(1).AI_maxGoldTrade(0);
}

// The engine shows the player's popups in order: those before the AI's proposal (type 18) are dismissed
// here, and the proposal stays on screen (none is, when the player has none).
void showProposal()
{
    for (int guard = 0; guard < 50; ++guard) {
        ui().showNextPopup(0);
        if (ui().currentPopup == nullptr || ui().currentPopup->info->getButtonPopupType() == 18)
            return;
        ui().closeCurrentPopup();
    }
}

// A condition on the game as the scripts see it.
bool holdsInPython(const std::string& condition)
{
    return vrn::python::runPython("import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\nassert " +
                                  condition + "\n");
}

int evalPython(const std::string& expression)
{
    namespace py = pybind11;
    vrn::python::runPython("import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\n");
    return py::eval(expression, py::module_::import("__main__").attr("__dict__")).cast<int>();
}

bool hasTech(int team, const char* tech)
{
    return holdsInPython("gc.getTeam(" + std::to_string(team) + ").isHasTech(" +
                         std::to_string(typeOf(tech)) + ")");
}

CLinkList<TradeData> items(std::initializer_list<TradeData> list)
{
    CLinkList<TradeData> result;
    for (const TradeData& item : list)
        result.insertAtEnd(item);
    return result;
}

// Whether a running deal between the two holds an item of the type.
bool dealHolds(int a, int b, int itemType)
{
    int iterator = 0;
    for (GkDeal* deal = game().firstDeal(&iterator, false); deal != nullptr;
         deal = game().nextDeal(&iterator, false)) {
        if (!((deal->getFirstPlayer() == a && deal->getSecondPlayer() == b) ||
              (deal->getFirstPlayer() == b && deal->getSecondPlayer() == a)))
            continue;
        for (const CLinkList<TradeData>* list : {deal->getFirstTrades(), deal->getSecondTrades()})
            for (CLLNode<TradeData>* node = list->head(); node != nullptr; node = node->m_pNext)
                if (node->m_data.itemType == itemType)
                    return true;
    }
    return false;
}

bool logged(int p, int type, const std::wstring& part)
{
    for (const GkTalkingHeadMessage& message : player(p).getGameMessages())
        if (message.getMessageType() == type && message.getDescription().find(part) != std::wstring::npos)
            return true;
    return false;
}

// The next talk for the local player: the engine's screens queue it, or it waits in the player's list.
GkDiploParameters* takeTalk()
{
    auto& pending = utility().diplomacy.pendingRequests;
    if (!pending.empty()) {
        GkDiploParameters* talk = pending.front().parameters.release();
        pending.erase(pending.begin());
        return talk;
    }
    return player(0).getDiplomacy().empty() ? nullptr : player(0).popFrontDiplomacy();
}

int buttonItem(int id);

class Diplomacy : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        ui().clearPopupQueue();
        ui().closeCurrentPopup();
    }

    void TearDown() override
    {
        utility().diplomacy.pendingRequests.clear();
        ui().clearPopupQueue();
        ui().closeCurrentPopup();
        utility().diplomacy.close();
    }
};

TEST_F(Diplomacy, PeacefulNeighboursStayOutsideUntilOpenBordersOrWarAndLeaveWhenTheDealEnds)
{
    endTurn(); // the AI founds its city in its first turn
    ASSERT_EQ(player(1).getNumCities(), 1);
    const auto crossing = borderCrossing(1);
    ASSERT_TRUE(crossing);
    const auto [inside, outside] = *crossing;
    GkUnit* warrior = placeUnit(0, "UNIT_WARRIOR", outside->getX(), outside->getY());
    ASSERT_NE(warrior, nullptr);
    const int id = warrior->getID();
    const auto moveIn = [&] {
        runPlayerZeroMessage(GAMEMESSAGE_MISSION,
                             {id, typeOf("MISSION_MOVE_TO"), inside->getX(), inside->getY()});
        return warrior->getX() == inside->getX() && warrior->getY() == inside->getY();
    };
    ASSERT_FALSE(atWar(0, 1));
    EXPECT_FALSE(moveIn()); // at peace the path finder finds no way in

    auto borders = items({TradeData{tradeOpenBorders, 0, false, false}});
    game().implementDeal(0, 1, &borders, &borders, false);
    ASSERT_TRUE(dealHolds(0, 1, tradeOpenBorders));
    EXPECT_TRUE(logged(0, 6, L"A deal was made"));
    EXPECT_TRUE(moveIn());

    // The deal ends: the warrior is put outside at once, and the person hears of it.
    int iterator = 0;
    game().firstDeal(&iterator, false)->kill(true);
    EXPECT_FALSE(dealHolds(0, 1, tradeOpenBorders));
    const GkPlot* now = warrior->plot();
    EXPECT_NE(now->getOwner(), 1);
    EXPECT_FALSE(now->isWater());
    bool notice = false;
    for (const GkPopupInfo* info : player(0).getPopups())
        notice = notice || (info->getButtonPopupType() == 12 && info->getData1() == 1);
    EXPECT_TRUE(notice);
    EXPECT_TRUE(logged(0, 6, L"has ended"));

    // War opens the land too (on a new turn: the warrior spent its moves).
    endTurn();
    ASSERT_EQ(player(0).getUnit(id), warrior);
    meet(player(0).getTeam(), player(1).getTeam());
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
    ASSERT_TRUE(atWar(0, 1));
    EXPECT_TRUE(moveIn());
}

TEST_F(Diplomacy, MovingTheSelectionIntoClosedLandAsksFirstAndWarLetsItIn)
{
    endTurn();
    const auto crossing = borderCrossing(1);
    ASSERT_TRUE(crossing);
    const auto [inside, outside] = *crossing;
    GkUnit* warrior = placeUnit(0, "UNIT_WARRIOR", outside->getX(), outside->getY());
    ASSERT_NE(warrior, nullptr);
    meet(player(0).getTeam(), player(1).getTeam());
    game().selectUnit(warrior, true, false, false);
    ASSERT_EQ(ui().getHeadSelectedUnit(), warrior);
    // The right click asks; nothing goes to the peers yet.
    game().selectionListMove(inside, false, false, false);
    EXPECT_TRUE(utility().queuedMessages.empty());
    ui().showNextPopup(0);
    ASSERT_NE(ui().currentPopup, nullptr);
    ASSERT_EQ(ui().currentPopup->info->getButtonPopupType(), 3);
    EXPECT_EQ(ui().currentPopup->info->getData1(), player(1).getTeam());
    ui().handlePopupAnswer(buttonItem(1), {}, {}, {});
    utility().runQueuedMessages();
    EXPECT_TRUE(atWar(0, 1));
    EXPECT_EQ(warrior->plot(), inside);
    ui().clearSelectionList();
}

TEST_F(Diplomacy, TheAIKeepsToOthersBordersAndTradesWithTheAIsItKnows)
{
    // The course of an AI game turns on every rule: a change of the rules may call for another seed in which
    // AIs that know each other still come to trade.
    vrn::test::startNewGame({"Continents", "WORLDSIZE_SMALL", 21, 0});
    vrn::test::beginPlay();
    vrn::test::startAutoPlay(120);
    bool openBorders = false, trespass = false;
    GkMap& map = globals().getMap();
    while (game().getGameTurn() < 120 && game().getGameState() != GAMESTATE_OVER) {
        ASSERT_GT(vrn::test::playTurn(), 0);
        for (int i = 0; i < map.numPlots(); ++i) {
            const GkPlot* plot = map.plotByIndex(i);
            const int owner = plot->getOwner();
            if (owner < 0 || owner >= 18)
                continue;
            for (int u = 0; u < plot->getNumUnits(); ++u) {
                const int visitor = plot->getUnitByIndex(u)->getOwner();
                if (visitor >= 18 || player(visitor).getTeam() == player(owner).getTeam())
                    continue;
                trespass = trespass || !(atWar(player(visitor).getTeam(), player(owner).getTeam()) ||
                                         dealHolds(visitor, owner, tradeOpenBorders));
            }
        }
        for (int a = 1; a < 18; ++a)
            for (int b = a + 1; b < 18; ++b)
                openBorders = openBorders || dealHolds(a, b, tradeOpenBorders);
    }
    EXPECT_GE(game().getGameTurn(), 100);
    EXPECT_FALSE(trespass);
    EXPECT_TRUE(openBorders); // the AIs agreed among themselves
}

TEST_F(Diplomacy, TheAIGreetsThePersonItMeetsAndLaterProposesATrade)
{
    foundCapital(); // the AI trades with those who have a city
    endTurn();
    EXPECT_EQ(takeTalk(), nullptr);
    walkUpToTheirLand();
    ASSERT_TRUE(holdsInPython("gc.getTeam(" + std::to_string(player(0).getTeam()) + ").isHasMet(" +
                              std::to_string(player(1).getTeam()) + ")"));
    GkDiploParameters* greeting = takeTalk();
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(takeTalk(), nullptr); // one greeting
    EXPECT_EQ(greeting->getWhoTalkingTo(), 1);
    EXPECT_EQ(greeting->getDiploComment(), typeOf("AI_DIPLOCOMMENT_FIRST_CONTACT"));
    delete greeting;
    EXPECT_TRUE(logged(0, 6, L"You have met"));

    // Now and then the AI proposes a trade: a popup of its own, which the person accepts.
    const GkPopupInfo* proposal = nullptr;
    for (int turn = 0; turn < 20 && proposal == nullptr; ++turn) {
        endTurn();
        for (const GkPopupInfo* info : player(0).getPopups())
            proposal = info->getButtonPopupType() == 18 ? info : proposal;
    }
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->getData1(), 1);
    showProposal();
    ASSERT_NE(ui().currentPopup, nullptr);
    const auto& popup = *ui().currentPopup;
    ASSERT_EQ(popup.info->getButtonPopupType(), 18);
    EXPECT_NE(popup.text.find(L"proposes a trade"), std::wstring::npos);
    const bool bordersOffered = popup.text.find(L"Open borders") != std::wstring::npos;
    int accept = -1;
    for (std::size_t i = 0; i < popup.items.size(); ++i)
        accept = popup.items[i].kind == 1 && popup.items[i].itemId == 1 ? static_cast<int>(i) : accept;
    ASSERT_GE(accept, 0);
    const std::uint32_t before = game().calculateSyncChecksum();
    ui().handlePopupAnswer(accept, {}, {}, {});
    utility().runQueuedMessages();
    EXPECT_NE(game().calculateSyncChecksum(), before);
    if (bordersOffered) {
        EXPECT_TRUE(dealHolds(0, 1, tradeOpenBorders));
    }
}

// The AI that knows more sells a tech for gold: the person gets the tech, the AI the gold, and the person
// keeps a reserve of 50 gold after paying (the AI never asks for the last of a treasury).
TEST_F(Diplomacy, TheAISellsATechForGoldThatBothSidesGainFrom)
{
    foundCapital();
    endTurn();
    vrn::test::meet(player(0).getTeam(), player(1).getTeam());
    // The AI knows every tech: it has nothing to gain from the person but gold.
    ASSERT_TRUE(holdsInPython("True\n"
                              "for t in range(gc.getNumTechInfos()):\n"
                              "    gc.getTeam(" +
                              std::to_string(player(1).getTeam()) +
                              ").setHasTech(t, True)\n"
                              "assert True"));
    // Cities fill the person's treasury and make the AI think twice before a war.
    ASSERT_TRUE(holdsInPython(R"(True
m = gk.GyMap()
made = 0
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    if made == 8 or p.isWater() or p.getPlotType() == gk.PlotTypes.PLOT_PEAK or p.getOwner() not in (-1, 0):
        continue
    if all(m.plot(p.getX() + dx, p.getY() + dy).isNone() or m.plot(p.getX() + dx, p.getY() + dy).getPlotCity().isNone()
           for dx in range(-3, 4) for dy in range(-3, 4)):
        gc.getPlayer(0).initCity(p.getX(), p.getY())
        made += 1
assert made == 8)"));
    constexpr int reserve = 50;
    const GkPopupInfo* sale = nullptr;
    int goldBefore = 0, aiGoldBefore = 0;
    for (int turn = 0; turn < 250 && sale == nullptr; ++turn) {
        goldBefore = evalPython("gc.getPlayer(0).getGold()");
        aiGoldBefore = evalPython("gc.getPlayer(1).getGold()");
        endTurn();
        ASSERT_FALSE(atWar(player(0).getTeam(), player(1).getTeam()));
        for (const GkPopupInfo* info : player(0).getPopups())
            if (info->getButtonPopupType() == 18 && info->getData2() / 10000 == tradeTech &&
                info->getData3() / 10000 == tradeGold)
                sale = info;
    }
    ASSERT_NE(sale, nullptr);
    const int tech = sale->getData2() % 10000, price = sale->getData3() % 10000;
    EXPECT_GT(price, 0);
    EXPECT_GE(evalPython("gc.getPlayer(0).getGold()") - price, reserve);
    goldBefore = evalPython("gc.getPlayer(0).getGold()");
    aiGoldBefore = evalPython("gc.getPlayer(1).getGold()");
    const auto gives = items({TradeData{tradeTech, tech, false, false}});
    const auto asks = items({TradeData{tradeGold, price, false, false}});
    game().implementDeal(1, 0, const_cast<CLinkList<TradeData>*>(&gives),
                         const_cast<CLinkList<TradeData>*>(&asks), false);
    EXPECT_TRUE(holdsInPython("gc.getTeam(" + std::to_string(player(0).getTeam()) + ").isHasTech(" +
                              std::to_string(tech) + ")"));
    EXPECT_EQ(evalPython("gc.getPlayer(0).getGold()"), goldBefore - price);
    EXPECT_EQ(evalPython("gc.getPlayer(1).getGold()"), aiGoldBefore + price);
}

TEST_F(Diplomacy, TheCommentOfAnOpenTalkTakesEffectAndUnknownOnesChangeNothing)
{
    giveTech(player(0).getTeam(), "TECH_TILLING");
    const auto offerTech = items({TradeData{tradeTech, typeOf("TECH_TILLING"), false, false}});
    const auto askGold = items({TradeData{tradeGold, 1, false, false}});
    ASSERT_TRUE(player(1).AI_considerOffer(0, &offerTech, &askGold, true));
    const auto state = [](const std::string& key) {
        return vrn::python::runPython("import GkDiplomacyInterface as d\nassert " + key + "\n");
    };
    const int refuse = typeOf("AI_DIPLOCOMMENT_REFUSE_TO_TALK");
    const int accept = typeOf("AI_DIPLOCOMMENT_ACCEPT");
    const int exitAnswer = typeOf("USER_DIPLOCOMMENT_EXIT");

    // Without a talk the comment changes nothing.
    ASSERT_TRUE(vrn::python::runPython("import GkDiplomacyInterface as d\nd.state['comment'] = -5\n"));
    game().handleDiplomacySetAIComment(refuse);
    EXPECT_TRUE(state("d.state['comment'] == -5"));
    EXPECT_TRUE(player(1).AI_considerOffer(0, &offerTech, &askGold, true));

    // The talk the AI opens when the two meet, as the engine's screens begin it.
    endTurn();
    walkUpToTheirLand();
    GkDiploParameters* talk = takeTalk();
    ASSERT_NE(talk, nullptr);
    utility().diplomacy.begin(talk, 0);
    ASSERT_TRUE(utility().isDiplomacy());
    // The AI refuses: it takes no offer this turn, and the game's script gives the answers that follow.
    game().handleDiplomacySetAIComment(refuse);
    EXPECT_TRUE(state("d.state['comment'] == " + std::to_string(refuse)));
    EXPECT_TRUE(state("d.diplomacy.answers == [" + std::to_string(exitAnswer) + "]"));
    EXPECT_FALSE(player(1).AI_considerOffer(0, &offerTech, &askGold, true));
    EXPECT_FALSE(player(1).AI_isWillingToTalk(0));
    CLinkList<TradeData> table, counterOurs, counterTheirs;
    EXPECT_FALSE(
        player(1).AI_counterPropose(0, &offerTech, &askGold, &table, &table, &counterOurs, &counterTheirs));

    // A comment the core does not know leaves the talk as it was.
    game().handleDiplomacySetAIComment(100000);
    game().handleDiplomacySetAIComment(-1);
    EXPECT_TRUE(state("d.state['comment'] == " + std::to_string(refuse)));
    // The next comment rebuilds the answers; the refusal holds for the turn.
    game().handleDiplomacySetAIComment(accept);
    EXPECT_TRUE(state("d.state['comment'] == " + std::to_string(accept)));
    EXPECT_FALSE(player(1).AI_considerOffer(0, &offerTech, &askGold, true));
    utility().diplomacy.close();
    endTurn();
    EXPECT_TRUE(player(1).AI_considerOffer(0, &offerTech, &askGold, true));
}

TEST_F(Diplomacy, ACounterProposalHoldsOnlyWhatItAddsToTheTable)
{
    // The AI pays the person gold to have some; then asks back part of it for a tech.
    const int aiGold = techsToSwapAndGold();
    ASSERT_GT(aiGold, 0);
    auto vassalage = items({TradeData{tradeTech, typeOf("TECH_VASSALAGE"), false, false}});
    auto gold = items({TradeData{tradeGold, aiGold, false, false}});
    game().implementDeal(0, 1, &vassalage, &gold, false);
    ASSERT_GE(player(0).AI_maxGoldTrade(1), aiGold);
    const auto ours = items({});
    const auto theirs = items({TradeData{tradeTech, typeOf("TECH_TILLING"), false, false}});
    CLinkList<TradeData> table, counterOurs, counterTheirs;
    ASSERT_TRUE(player(1).AI_counterPropose(0, &ours, &theirs, &table, &table, &counterOurs, &counterTheirs));
    ASSERT_EQ(counterOurs.getLength(), 1); // the gold that makes up the difference, nothing twice
    EXPECT_EQ(counterOurs.head()->m_data.itemType, tradeGold);
    EXPECT_GT(counterOurs.head()->m_data.data, 0);
    EXPECT_EQ(counterTheirs.getLength(), 0);
}

// A deal as a peer sends it: the sender, the other player, what each gives.
void dealFromPeer(int sender, int other, const CLinkList<TradeData>& gives, const CLinkList<TradeData>& gets)
{
    vrn::commands::CoreCommands commands;
    vrn::net::applyGameCommand(vrn::net::encodeImplementDeal(static_cast<std::uint32_t>(sender),
                                                             static_cast<std::uint32_t>(other), &gives,
                                                             &gets),
                               commands);
}

TEST_F(Diplomacy, APeersDealWithTheComputerTakesEffectOnlyWithTheComputersConsent)
{
    const int aiGold = techsToSwapAndGold();
    ASSERT_GT(aiGold, 0);
    const TradeData tilling{tradeTech, typeOf("TECH_TILLING"), false, false};
    const TradeData vassalage{tradeTech, typeOf("TECH_VASSALAGE"), false, false};
    const TradeData peace{tradePeace, 0, false, false};
    struct Case
    {
        const char* what;
        int other;
        CLinkList<TradeData> ours, theirs;
    };
    const Case refused[] = {
        {"the AI's tech for nothing", 1, items({}), items({tilling})},
        {"the AI's gold for nothing", 1, items({}), items({TradeData{tradeGold, aiGold, false, false}})},
        {"the AI's tech for gold it does not want", 1, items({TradeData{tradeGold, 1, false, false}}),
         items({tilling})},
        {"peace with the barbarians", 18, items({peace}), items({peace})},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::uint32_t before = game().calculateSyncChecksum();
        testing::internal::CaptureStderr();
        dealFromPeer(0, c.other, c.ours, c.theirs);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[vrncore] "), std::string::npos) << said;
        EXPECT_NE(said.find("a deal the computer did not agree to was refused"), std::string::npos) << said;
        EXPECT_EQ(game().calculateSyncChecksum(), before);
    }
    EXPECT_FALSE(hasTech(player(0).getTeam(), "TECH_TILLING"));

    // The same tech for one worth more to the AI: it agrees, whichever side sends the deal.
    dealFromPeer(0, 1, items({vassalage}), items({tilling}));
    EXPECT_TRUE(hasTech(player(0).getTeam(), "TECH_TILLING"));
    EXPECT_TRUE(hasTech(player(1).getTeam(), "TECH_VASSALAGE"));
}

// A deal between two people is an offer until the other makes the same deal from its end, each as a
// command: a peer cannot take another person's techs by sending a deal alone.
TEST_F(Diplomacy, ADealBetweenPeopleTakesEffectOnlyWhenTheOtherAnswersIt)
{
    GkGlobals::getInstance().getInitCore().setSlotStatus(1, 3);
    player(1).updateHuman();
    ASSERT_TRUE(player(1).isHuman());
    giveTech(player(1).getTeam(), "TECH_TILLING");
    const auto tilling = items({TradeData{tradeTech, typeOf("TECH_TILLING"), false, false}});
    const auto nothing = items({});

    const std::uint32_t before = game().calculateSyncChecksum();
    dealFromPeer(0, 1, nothing, tilling); // player 0 takes player 1's tech, unasked
    EXPECT_FALSE(hasTech(player(0).getTeam(), "TECH_TILLING"));
    EXPECT_EQ(game().calculateSyncChecksum(), before);
    // An answer that is not the offer's mirror is an offer of its own.
    dealFromPeer(1, 0, nothing, nothing);
    dealFromPeer(1, 0, items({TradeData{tradeTech, typeOf("TECH_TILLING"), false, false}}),
                 items({TradeData{tradeGold, 1, false, false}}));
    EXPECT_FALSE(hasTech(player(0).getTeam(), "TECH_TILLING"));
    // Player 1 answers with the same deal from its end.
    dealFromPeer(1, 0, tilling, nothing);
    EXPECT_TRUE(hasTech(player(0).getTeam(), "TECH_TILLING"));
}

TEST_F(Diplomacy, TheAIsOwnProposalIsTakenThoughItPaysMoreThanItsPrice)
{
    foundCapital(); // the AI trades with those who have a city
    endTurn();
    walkUpToTheirLand();
    while (GkDiploParameters* talk = takeTalk())
        delete talk;
    // The AI wants the person's dearest tech and offers the cheapest of its own that is worth as much to
    // the person: here a dearer one.
    giveTech(player(0).getTeam(), "TECH_RECKONING");
    giveTech(player(1).getTeam(), "TECH_VASSALAGE");
    const auto reckoning = items({TradeData{tradeTech, typeOf("TECH_RECKONING"), false, false}});
    const auto vassalage = items({TradeData{tradeTech, typeOf("TECH_VASSALAGE"), false, false}});
    ASSERT_FALSE(player(1).AI_considerOffer(0, &reckoning, &vassalage, true));
    bool proposed = false;
    for (int turn = 0; turn < 20 && !proposed; ++turn) {
        endTurn();
        for (const GkPopupInfo* info : player(0).getPopups())
            proposed = proposed || info->getButtonPopupType() == 18;
    }
    ASSERT_TRUE(proposed);
    const vrn::test::SavedGame saved = vrn::test::saveGame();

    // Accepted through its popup.
    showProposal();
    ASSERT_NE(ui().currentPopup, nullptr);
    ASSERT_EQ(ui().currentPopup->info->getData1(), 1);
    ASSERT_EQ(ui().currentPopup->info->getData2(), tradeTech * 10000 + typeOf("TECH_VASSALAGE"));
    ASSERT_EQ(ui().currentPopup->info->getData3(), tradeTech * 10000 + typeOf("TECH_RECKONING"));
    ui().handlePopupAnswer(buttonItem(1), {}, {}, {});
    utility().runQueuedMessages();
    EXPECT_TRUE(hasTech(player(0).getTeam(), "TECH_VASSALAGE"));
    EXPECT_TRUE(hasTech(player(1).getTeam(), "TECH_RECKONING"));

    // The open proposal is part of the saved game, so every peer takes the person's answer alike; a deal
    // that is not exactly the proposal still needs the AI's price.
    ASSERT_TRUE(vrn::test::loadGame(saved));
    ASSERT_FALSE(hasTech(player(0).getTeam(), "TECH_VASSALAGE"));
    testing::internal::CaptureStderr();
    dealFromPeer(0, 1, items({}), vassalage);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not agree"), std::string::npos);
    EXPECT_FALSE(hasTech(player(0).getTeam(), "TECH_VASSALAGE"));
    dealFromPeer(0, 1, reckoning, vassalage);
    EXPECT_TRUE(hasTech(player(0).getTeam(), "TECH_VASSALAGE"));
    EXPECT_TRUE(hasTech(player(1).getTeam(), "TECH_RECKONING"));
}

// The shown popup's button with that id, as an item index; -1 when there is none.
int buttonItem(int id)
{
    const auto& items = ui().currentPopup->items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == 1 && items[i].itemId == id)
            return static_cast<int>(i);
    return -1;
}

int buttonCount()
{
    int count = 0;
    for (const auto& item : ui().currentPopup->items)
        count += item.kind == 1 ? 1 : 0;
    return count;
}

// Queues the popup for the local player as the game does and lets the engine show it: described through
// the interface's slots with its text and buttons (none: an OK button alone), then answered with the
// button of id `click` (0: the OK button) and closed once the queued messages have run.
void showAndAnswer(GkPopupInfo* info, const std::wstring& text, int buttons, int click)
{
    ui().addPopup(info, static_cast<PlayerTypes>(0), true, false);
    ui().showNextPopup(0);
    ASSERT_NE(ui().currentPopup, nullptr);
    EXPECT_TRUE(ui().currentPopup->launched);
    EXPECT_NE(ui().currentPopup->text.find(text), std::wstring::npos);
    EXPECT_EQ(buttonCount(), buttons);
    EXPECT_EQ(ui().currentPopup->okButton, buttons == 0);
    ui().handlePopupAnswer(click > 0 ? buttonItem(click) : -1, {}, {}, {});
    utility().runQueuedMessages();
    EXPECT_EQ(ui().currentPopup, nullptr);
}

// A popup with nothing (left) to decide is closed without being shown.
void expectClosedUnseen(GkPopupInfo* info)
{
    ui().addPopup(info, static_cast<PlayerTypes>(0), true, false);
    ui().showNextPopup(0);
    EXPECT_EQ(ui().currentPopup, nullptr);
}

// A city of the local player's besides its capital, away from it; -1 when the map has no room.
int foundSecondCity()
{
    foundCapital();
    GkMap& map = globals().getMap();
    const GkCity* capital = player(0).getCapitalCity();
    for (int i = 0; i < map.numPlots(); ++i) {
        const GkPlot* plot = map.plotByIndex(i);
        if (plot->isWater() || plot->isPeak() || plot->getOwner() >= 0 || plot->getNumUnits() > 0 ||
            std::abs(plot->getX() - capital->getX()) < 4)
            continue;
        EXPECT_TRUE(vrn::python::runPython(
            "import GkPythonExtensions as gk\ngk.GyGlobalContext().getPlayer(0).initCity(" +
            std::to_string(plot->getX()) + ", " + std::to_string(plot->getY()) + ")\n"));
        return plot->getPlotCity()->getID();
    }
    return -1;
}

TEST_F(Diplomacy, ANoticeShowsItsTextWithAnOkButtonAlone)
{
    auto* info = new GkPopupInfo(0, -1, -1, -1, 0, false, false);
    info->setText(L"Welcome");
    showAndAnswer(info, L"Welcome", 0, 0);
}

TEST_F(Diplomacy, TheMainMenuFromEscOffersSevenChoicesAndItsQuickSaveReachesTheEngine)
{
    std::vector<std::string> requests;
    utility().quickSaveHandler = [&] { requests.push_back("quick save"); };
    showAndAnswer(new GkPopupInfo(1, -1, -1, -1, 0, false, false), L"Main menu", 7, 3);
    EXPECT_EQ(requests, std::vector<std::string>{"quick save"});
    utility().quickSaveHandler = {};
}

TEST_F(Diplomacy, LeavingAndLoadingAskOnceMoreAndYesDoesIt)
{
    // Leaving goes back to the main menu (an exit with no save to load); loading asks before the game in
    // play is replaced; no answers no.
    std::vector<std::string> calls;
    ui().exitHandler = [&](const std::string& save) { calls.push_back("exit to '" + save + "'"); };
    utility().loadGameHandler = [&] { calls.push_back("load"); };
    utility().quickLoadHandler = [&] { calls.push_back("quick load"); };
    showAndAnswer(new GkPopupInfo(2, 0, -1, -1, 0, false, false), L"Leave the game for the main menu?", 2, 1);
    showAndAnswer(new GkPopupInfo(2, 1, -1, -1, 0, false, false), L"Load another game?", 2, 2);
    showAndAnswer(new GkPopupInfo(2, 1, -1, -1, 0, false, false), L"Load another game?", 2, 1);
    showAndAnswer(new GkPopupInfo(2, 2, -1, -1, 0, false, false), L"Load the quick save?", 2, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"exit to ''", "load", "quick load"}));
    EXPECT_FALSE(utility().GetDone()) << "leaving for the menu does not end the program";
    ui().exitHandler = {};
    utility().loadGameHandler = {};
    utility().quickLoadHandler = {};
}

TEST_F(Diplomacy, AnAcceptedProposalSwapsTheTechsAndOneThatCanNoLongerBeKeptClosesUnseen)
{
    // A tech each side lacks.
    giveTech(player(0).getTeam(), "TECH_TILLING");
    giveTech(player(1).getTeam(), "TECH_TRACKING");
    const auto proposal = [] {
        const int tech = tradeTech * 10000;
        return new GkPopupInfo(18, 1, tech + typeOf("TECH_TRACKING"), tech + typeOf("TECH_TILLING"), 0, false,
                               false);
    };
    showAndAnswer(proposal(), L"proposes a trade", 2, 1);
    EXPECT_TRUE(hasTech(player(0).getTeam(), "TECH_TRACKING"));
    EXPECT_TRUE(hasTech(player(1).getTeam(), "TECH_TILLING"));
    // Both now hold what the same proposal would give.
    expectClosedUnseen(proposal());
}

TEST_F(Diplomacy, EnteringTheirLandAsksAndYesMeansWar)
{
    meet(player(0).getTeam(), player(1).getTeam());
    showAndAnswer(new GkPopupInfo(3, player(1).getTeam(), 0, 0, 0, false, false), L"means war", 2, 1);
    EXPECT_TRUE(atWar(0, 1));
}

TEST_F(Diplomacy, ACityRazedThroughItsPopupIsGoneAndAPopupForAGoneCityClosesUnseen)
{
    const int city = foundSecondCity();
    ASSERT_GE(city, 0);
    showAndAnswer(new GkPopupInfo(7, city, -1, -1, 0, false, false), L"Keep it or raze it", 2, 2);
    EXPECT_EQ(player(0).getCity(city), nullptr);
    expectClosedUnseen(new GkPopupInfo(7, city, -1, -1, 0, false, false));
}

// The name of the local player's city, as the scripts read it.
std::wstring cityName(int city)
{
    return vrn::platform::wideFromUtf8(
        pybind11::eval("__import__('GkPythonExtensions').GyGlobalContext().getPlayer(0).getCity(" +
                       std::to_string(city) + ").getName()")
            .cast<std::string>());
}

TEST_F(Diplomacy, TheNameTypedForANewCityIsCleanedOrKeptAsTheCityIsCalled)
{
    const int city = foundSecondCity();
    ASSERT_GE(city, 0);
    const std::wstring capital = cityName(player(0).getCapitalCity()->getID());
    const std::wstring founded = cityName(city);
    struct Case
    {
        const wchar_t* typed;
        std::wstring named; // empty: the name the city had
    };
    const Case cases[] = {
        {L"  Riverside  ", L"Riverside"},
        {L"Ri\x07ver\x9F", L"River"},
        {L"\U0001F3F0 Keep", L"\xFFFD Keep"},
        {L"Abcdefghijklmnopqrstuvwxyz", L"Abcdefghijklmnopqrstuvwx"},
        {L"Twenty three letters xx  yz", L"Twenty three letters xx"},
        {L"   ", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vrn::platform::utf8FromWide(c.typed));
        const std::wstring before = cityName(city);
        ui().addPopup(new GkPopupInfo(30, city, -1, -1, 0, false, false), static_cast<PlayerTypes>(0), true,
                      false);
        ui().showNextPopup(0);
        ASSERT_NE(ui().currentPopup, nullptr);
        int edit = -1;
        for (std::size_t i = 0; i < ui().currentPopup->items.size(); ++i)
            edit = ui().currentPopup->items[i].kind == 6 ? static_cast<int>(i) : edit;
        ASSERT_GE(edit, 0);
        EXPECT_EQ(ui().currentPopup->items[static_cast<std::size_t>(edit)].text, before);
        ui().handlePopupAnswer(-1, {}, {}, {{edit, c.typed}});
        utility().runQueuedMessages();
        EXPECT_EQ(cityName(city), c.named.empty() ? before : c.named);
    }
    // The name of another city is not taken: the city keeps its own, and the player hears why.
    const std::wstring kept = cityName(city);
    ui().addPopup(new GkPopupInfo(30, city, -1, -1, 0, false, false), static_cast<PlayerTypes>(0), true,
                  false);
    ui().showNextPopup(0);
    ASSERT_NE(ui().currentPopup, nullptr);
    ui().handlePopupAnswer(-1, {}, {}, {{1, capital}});
    utility().runQueuedMessages();
    EXPECT_EQ(cityName(city), kept);
    bool told = false;
    for (const auto& live : ui().liveEventMessages())
        told = told || live.markup.find("keeps its name") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_NE(founded, kept);
}

// The naming message of player 0 for the city, the name's characters after the city's id, zeros after.
void nameCity(int city, std::vector<std::int32_t> name)
{
    name.resize(static_cast<std::size_t>(maxCityNameLength), 0);
    vrn::streams::MemoryStream out;
    for (const std::int32_t word : {static_cast<std::int32_t>(GAMEMESSAGE_NAME_CITY), 0,
                                    static_cast<std::int32_t>(name.size() + 1), city})
        out.writeLong(word);
    for (const std::int32_t value : name)
        out.writeLong(value);
    vrn::streams::MemoryStream in(std::vector<std::uint8_t>(out.bytes().begin(), out.bytes().end()));
    std::unique_ptr<GkMessageData> message(GkMessageData::createMessage(GAMEMESSAGE_NAME_CITY));
    message->read(&in);
    message->execute();
}

TEST_F(Diplomacy, ANamingMessageFromAPeerIsCheckedBeforeItRenamesACity)
{
    const int city = foundSecondCity();
    ASSERT_GE(city, 0);
    const std::wstring capital = cityName(player(0).getCapitalCity()->getID());
    const auto text = [](const std::wstring& name) {
        return std::vector<std::int32_t>(name.begin(), name.end());
    };
    struct Case
    {
        const char* what;
        int city;
        std::vector<std::int32_t> name;
    };
    const Case refused[] = {
        {"a city of another player's", 100000, text(L"Riverside")},
        {"no name", city, {}},
        {"blanks alone", city, text(L"   ")},
        {"a control character", city, {'A', 7, 'B'}},
        {"half of a surrogate pair", city, {'A', 0xD800}},
        {"a character beyond the basic plane", city, {'A', 0x1F3F0}},
        {"a negative character", city, {'A', -5}},
        {"a character after the end", city, {'A', 0, 'B'}},
        {"the name of another city", city, text(capital)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::wstring before = cityName(city);
        testing::internal::CaptureStderr();
        nameCity(c.city, c.name);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("a game message was refused"), std::string::npos) << said;
        EXPECT_EQ(cityName(city), before);
    }
    nameCity(city, text(L"Riverside"));
    EXPECT_EQ(cityName(city), L"Riverside");
}

TEST_F(Diplomacy, ADealThatEndedIsANotice)
{
    showAndAnswer(new GkPopupInfo(12, 1, -1, -1, 0, false, false), L"has ended", 0, 0);
}

TEST_F(Diplomacy, AScriptsPopupShowsItsButtonsAndHandsTheAnswerToItsCallback)
{
    ASSERT_TRUE(
        vrn::python::runPython("import sys, types\nm = types.ModuleType('popup_answers')\nm.clicked = []\n"
                               "m.onClicked = lambda args: m.clicked.append(args[0])\n"
                               "sys.modules['popup_answers'] = m\n"));
    auto* info = new GkPopupInfo(13, -1, -1, -1, 0, false, false);
    info->setText(L"Pick one");
    info->addPythonButton(L"First", "");
    info->addPythonButton(L"Second", "");
    info->setPythonModule("popup_answers");
    info->setOnClickedPythonCallback("onClicked");
    showAndAnswer(info, L"Pick one", 2, 2);
    EXPECT_TRUE(vrn::python::runPython("import popup_answers\nassert popup_answers.clicked == [1]\n"));
}

TEST_F(Diplomacy, APopupWithNothingToShowClosesUnseen)
{
    expectClosedUnseen(new GkPopupInfo(20, -1, -1, -1, 0, false, false));
}

TEST_F(Diplomacy, BattlesAndDealsGoToBothLogsAndNoticesOnlyOnTheScreen)
{
    // Two warriors side by side on open land, then war.
    GkMap& map = globals().getMap();
    GkPlot* ours = nullptr;
    GkPlot* theirs = nullptr;
    for (int i = 0; i < map.numPlots() && theirs == nullptr; ++i) {
        GkPlot* plot = map.plotByIndex(i);
        GkPlot* next = map.plot(plot->getX() + 1, plot->getY());
        if (next != nullptr && !plot->isWater() && !next->isWater() && !plot->isPeak() && !next->isPeak() &&
            plot->getOwner() < 0 && next->getOwner() < 0 && plot->getNumUnits() == 0 &&
            next->getNumUnits() == 0) {
            ours = plot;
            theirs = next;
        }
    }
    ASSERT_NE(theirs, nullptr);
    GkUnit* attacker = placeUnit(0, "UNIT_WARRIOR", ours->getX(), ours->getY());
    ASSERT_NE(placeUnit(1, "UNIT_WARRIOR", theirs->getX(), theirs->getY()), nullptr);
    meet(player(0).getTeam(), player(1).getTeam());
    runPlayerZeroMessage(GAMEMESSAGE_CHANGE_WAR, {player(1).getTeam(), 1});
    runPlayerZeroMessage(GAMEMESSAGE_MISSION,
                         {attacker->getID(), typeOf("MISSION_MOVE_TO"), theirs->getX(), theirs->getY()});
    EXPECT_TRUE(logged(0, 5, L"Warrior"));
    EXPECT_TRUE(logged(1, 5, L"Warrior"));

    // A notice for the local player is shown and kept in no log.
    const std::size_t kept = player(0).getGameMessages().size();
    auto* stale = new GkPopupInfo(18, 1, 3 * 10000 + 999, 3 * 10000 + 998, 0, false, false);
    GkPopupReturn answer;
    answer.buttonClicked = {1};
    GkDLLButtonPopup::getInstance().OnOkClicked(nullptr, &answer, *stale);
    delete stale;
    bool shown = false;
    for (const auto& live : ui().liveEventMessages())
        shown = shown || live.markup.find("can no longer be taken") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(player(0).getGameMessages().size(), kept);
}

} // namespace
