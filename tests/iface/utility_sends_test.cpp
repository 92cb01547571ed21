// The root interface's diplomacy slots and the actions that travel as game commands, called as the game
// core calls them.
#include "fake_core.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "stand_ins.hpp"
#include "temp_folder.hpp"
#include "texts/game_text.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace {

using vrn::iface::Utility;
using vrn::net::Multiplayer;

struct Python : vrn::test::PythonStandIn
{};

// A hosted multiplayer game for the length of one test: the host's own commands wait for its next frame.
struct MultiplayerGame
{
    MultiplayerGame()
    {
        Multiplayer::instance().takePendingCommands();
        Multiplayer::instance().host.store(true);
        Multiplayer::instance().active.store(true);
    }
    ~MultiplayerGame()
    {
        Multiplayer::instance().active.store(false);
        Multiplayer::instance().host.store(false);
        Multiplayer::instance().takePendingCommands();
    }
};

std::vector<uint8_t> bytes(std::initializer_list<uint32_t> words, uint8_t kind)
{
    std::vector<uint8_t> out{kind};
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(word >> shift));
    return out;
}

class RootSends : public testing::Test
{
protected:
    RootSends()
    {
        core.activePlayer = 0;
        core.infoTypes = {{"AI_DIPLOCOMMENT_REFUSE_TO_TALK", 40}, {"AI_DIPLOCOMMENT_TRADING", 41}};
        core.player(0).tradeable = {{3, 5}};
        core.player(1).tradeable = {{2, 9}};
    }

    int deletions = 0;
    vrn::test::TempFolder game;
    fake::Core core;
    vrn::assets::AssetResolver resolver{game.path()};
    vrn::iface::Xml xml{resolver};
    Python python;
    Utility utility{resolver, python, xml, {}};
    GkDLLUtilityIFaceBase& root = utility;
    GkDLLInterfaceIFaceBase& ui = utility.interface;
};

TEST_F(RootSends, AConversationOpensIsEditedAndCloses)
{
    // The game core queues a contact for the active player through the user interface.
    EXPECT_FALSE(utility.interface.pendingDiplomacyTest());
    auto* parameters = new fake::DiploParameters(1, &deletions);
    parameters->m_diploComment = -1;
    core.player(1).greeting = 41;
    ui.addDiplomacy(parameters, static_cast<PlayerTypes>(0));
    ASSERT_EQ(utility.diplomacy.pendingRequests.size(), 1u);
    EXPECT_TRUE(utility.interface.pendingDiplomacyTest());
    EXPECT_FALSE(root.isDiplomacy());
    EXPECT_EQ(root.getDiplomacyPlayer(), -1);

    // The screens open the oldest request.
    auto request = std::move(utility.diplomacy.pendingRequests.front());
    utility.diplomacy.pendingRequests.erase(utility.diplomacy.pendingRequests.begin());
    utility.diplomacy.begin(request.parameters.release(), request.player);
    EXPECT_TRUE(root.isDiplomacy());
    EXPECT_EQ(root.getDiplomacyPlayer(), 1);
    EXPECT_TRUE(utility.diplomacy.trading);
    EXPECT_TRUE(utility.interface.pendingDiplomacyTest());

    // The player offers a tech for a city; the deal goes to the game core at once.
    vrn::diplomacy::DiplomacySession::appendTradeItem(utility.diplomacy.ourOffer, {3, 5});
    vrn::diplomacy::DiplomacySession::appendTradeItem(utility.diplomacy.theirOffer, {2, 9});
    utility.diplomacy.rebuildTradeTables();
    EXPECT_TRUE(utility.diplomacy.tradeItemRows(0).empty()); // the only item is on the table
    utility.diplomacy.implementOffer();
    EXPECT_EQ(core.log, std::vector<std::string>{"implementDeal 0 1 [3:5] [2:9] false"});

    // The game core closes the screen.
    root.endDiplomacy();
    EXPECT_FALSE(root.isDiplomacy());
    EXPECT_EQ(root.getDiplomacyPlayer(), -1);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(utility.interface.pendingDiplomacyTest());
}

TEST_F(RootSends, BeginDiplomacyHandsTheContactToThePlayer)
{
    root.beginDiplomacy(nullptr, static_cast<PlayerTypes>(2));
    root.beginDiplomacy(new fake::DiploParameters(1, &deletions), NO_PLAYER);
    root.beginDiplomacy(new fake::DiploParameters(1, &deletions), static_cast<PlayerTypes>(19));
    EXPECT_EQ(deletions, 2); // a contact with no player is dropped
    auto* parameters = new fake::DiploParameters(1, &deletions);
    root.beginDiplomacy(parameters, static_cast<PlayerTypes>(2));
    ASSERT_EQ(core.player(2).diplomacy.size(), 1u);
    EXPECT_EQ(core.player(2).diplomacy.front(), parameters);

    core.activePlayer = 2;
    EXPECT_TRUE(utility.interface.pendingDiplomacyTest());
    core.activePlayer = -1;
    EXPECT_FALSE(utility.interface.pendingDiplomacyTest());
}

// The translator's player of the calling thread wins over the open session's partner.
struct Translator : vrn::texts::GameTextCore
{
    int32_t infoTypeForString(const std::string&) override { return -1; }
    int32_t numColorInfos() override { return 0; }
    Color color(int32_t) override { return {}; }
    int32_t diplomacyPlayer() override { return root->getDiplomacyPlayer(); }
    int32_t lastDiplomacyPartner() override { return vrn::diplomacy::lastDiplomacyPartner(); }
    int32_t activePlayer() override { return 2; }
    bool replaceOur(const std::wstring&, int32_t, std::wstring& out) override { return answer(out); }
    bool replaceCt(const std::wstring&, int32_t, std::wstring& out) override { return answer(out); }
    bool answer(std::wstring& out)
    {
        out = std::to_wstring(root->getDiplomacyPlayer());
        return true;
    }
    GkDLLUtilityIFaceBase* root = nullptr;
};

TEST_F(RootSends, TheTranslatorsPlayerWinsOverTheSession)
{
    Translator translator;
    translator.root = &root;
    vrn::texts::setGameTextCore(&translator);
    utility.diplomacy.begin(new fake::DiploParameters(1, &deletions), 0);
    std::wstring out;
    EXPECT_TRUE(vrn::texts::expandGameTextTags(L"CT_NAME", out));
    EXPECT_EQ(out, L"2");
    EXPECT_TRUE(vrn::texts::expandGameTextTags(L"OUR_NAME", out));
    EXPECT_EQ(out, L"1");
    EXPECT_EQ(root.getDiplomacyPlayer(), 1);
    vrn::texts::setGameTextCore(nullptr);
}

// The root installs the game core's side of tag expansion, so colour, player and calendar tags expand in
// every text the engine formats or converts; what the core does not answer stays as written.
TEST_F(RootSends, ColorPlayerAndCalendarTagsAskTheBoundGameCore)
{
    core.root = &root;
    core.infoTypes["COLOR_WARN"] = 0;
    core.infoTypes["COLOR_GONE"] = 1; // a type with no colour info behind it
    core.colorInfos.push_back(std::make_unique<fake::ColorInfo>(GkColor{1.0f, 0.5f, 0.0f, 1.0f}));
    core.activePlayer = 3;
    root.addText("TXT_KEY_TAGGED", L"[COLOR_WARN]%s1[COLOR_REVERT] [CT_NAME:2] [OUR_NAME] [COLOR_GONE]",
                 nullptr, nullptr);
    const GkTextArgs name = {std::wstring(L"x")};

    // A core that answers nothing leaves the player tags in place.
    EXPECT_EQ(root.getText(L"TXT_KEY_TAGGED", name),
              L"<color=255,127,0,255>x</color> [CT_NAME:2] [OUR_NAME] [COLOR_GONE]");
    core.playerNames = {{2, L"Ann"}, {3, L""}};
    EXPECT_EQ(vrn::texts::gameTextToPlain(L"[CT_NAME] wins"), "[CT_NAME] wins");

    core.playerNames[3] = L"Bo";
    utility.diplomacy.begin(new fake::DiploParameters(2, &deletions), 3);
    EXPECT_EQ(root.getText(L"TXT_KEY_TAGGED", name), L"<color=255,127,0,255>x</color> Bo:1 Ann [COLOR_GONE]");
    EXPECT_EQ(vrn::texts::gameTextToPlain(L"[CT_NAME] meets [OUR_NAME]"), "Bo meets Ann");
    utility.diplomacy.close();

    // A root that goes takes its installation along: no tag reaches a core that may be gone with it.
    std::optional<Utility> second;
    second.emplace(resolver, python, xml, std::filesystem::path());
    std::wstring out;
    EXPECT_TRUE(vrn::texts::expandGameTextTags(L"CT_NAME", out));
    second.reset();
    EXPECT_FALSE(vrn::texts::expandGameTextTags(L"CT_NAME", out));
}

TEST_F(RootSends, WithoutASessionActionsTakeEffectAtOnce)
{
    auto* first = new fake::Message(4, &core.log);
    first->payload = 11;
    auto* second = new fake::Message(5, &core.log);
    root.sendMessageData(first);
    root.sendMessageData(nullptr);
    root.sendMessageData(second);
    EXPECT_EQ(utility.queuedMessages.size(), 2u);
    EXPECT_TRUE(core.log.empty());
    utility.runQueuedMessages();
    EXPECT_TRUE(utility.queuedMessages.empty());

    core.addDeal(9, 0, 1, {}, {});
    root.sendPlayerOption(3, true);
    root.sendDiploEvent(static_cast<PlayerTypes>(4), 7, 8, -9);
    root.sendKillDeal(9, true);
    root.sendKillDeal(10, true); // gone already: nothing
    EXPECT_EQ(core.log,
              (std::vector<std::string>{"execute 4 11", "delete 4 11", "execute 5 0", "delete 5 0",
                                        "setOption 0 3 true", "diploEvent 0 7 to 4 8 -9", "kill 9 true"}));

    // Without an active player, none of the player's actions goes anywhere.
    core.log.clear();
    core.activePlayer = -1;
    CLinkList<TradeData> empty;
    root.sendPlayerOption(3, true);
    root.sendDiploEvent(static_cast<PlayerTypes>(4), 7, 8, 9);
    root.sendImplementDealMessage(static_cast<PlayerTypes>(1), empty, empty);
    EXPECT_TRUE(core.log.empty());
}

TEST_F(RootSends, InAMultiplayerGameActionsBecomeGameCommands)
{
    MultiplayerGame session;
    core.activePlayer = 3;
    core.addDeal(9, 0, 1, {}, {});

    auto* message = new fake::Message(4, &core.log);
    message->payload = 0x01020304;
    root.sendMessageData(message);
    root.sendPlayerOption(6, true);
    root.sendDiploEvent(static_cast<PlayerTypes>(4), 7, 8, -9);
    const CLinkList<TradeData> ours = fake::tradeList({{1, 50}, {3, 5}});
    CLinkList<TradeData> theirs = fake::tradeList({{2, 9}});
    theirs.head()->m_data.excluded = true;
    root.sendImplementDealMessage(static_cast<PlayerTypes>(1), ours, theirs);
    root.sendKillDeal(9, true);

    const auto commands = Multiplayer::instance().takePendingCommands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0], bytes({3, 4, 0x01020304}, 1));
    EXPECT_EQ(commands[1], bytes({3, 6, 1}, 5));
    EXPECT_EQ(commands[2], bytes({3, 4, 7, 8, static_cast<uint32_t>(-9)}, 2));
    EXPECT_EQ(commands[3], bytes({3, 1, 2, 1, 50, 0, 0, 3, 5, 0, 0, 1, 2, 9, 0, 1}, 3));
    EXPECT_EQ(commands[4], bytes({3, 9}, 4));
    // The message went out and was deleted; nothing took effect here.
    EXPECT_EQ(core.log, std::vector<std::string>{"delete 4 16909060"});
    EXPECT_TRUE(utility.queuedMessages.empty());
    EXPECT_FALSE(core.deals[0]->killed);
}

} // namespace
