/*
 * Drives a DiplomacySession against a fake game core and a root interface that records what it is
 * sent. A test hands parameters to begin, which takes ownership of them, then changes the offers
 * or starts a trade and checks the session's public state. Calls that leave the session show up in
 * the root's list, and a counter shows when parameters are deleted. Item lists are compared as
 * text, where [3:5 1:20] is item type 3 with datum 5 followed by type 1 with datum 20.
 */
#include "diplomacy/diplomacy_session.hpp"
#include "fake_core.hpp"
#include "iface/stub_ifaces.hpp"
#include "platform/text.hpp"
#include "stand_ins.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using vrn::diplomacy::DiplomacySession;
using vrn::diplomacy::TradeItemRow;

// Item types for these tests. The fixture tells the fake core which one is gold and which carries
// no datum, and the matching rules depend on that.
constexpr int gold = 1;
constexpr int city = 2;
constexpr int tech = 3;
constexpr int peace = 4; // carries no datum
constexpr int refuseComment = 40;
constexpr int tradingComment = 41;

// The root interface as far as the session uses it: deals, deal cancellations and texts, noted in order.
struct Root : vrn::test::RootWithoutMemory
{
    // Deals and kills share one list, so a test also sees their order and any call it did not
    // expect.
    std::vector<std::string> sent;

    void sendImplementDealMessage(PlayerTypes other, const CLinkList<TradeData>& ours,
                                  const CLinkList<TradeData>& theirs) override
    {
        sent.push_back(fmt::format("deal {} {} {}", static_cast<int>(other), fake::describe(ours),
                                   fake::describe(theirs)));
    }
    void sendKillDeal(int id, bool fromDiplomacy) override
    {
        sent.push_back(fmt::format("kill {} {}", id, fromDiplomacy));
        // The kill takes effect at once, as cancelDeal reloads the offers right after it and must
        // no longer find the deal. The deal is marked rather than removed, so references returned
        // by addDeal stay usable.
        for (auto& deal : fake::core().deals)
            if (deal->id == id)
                deal->killed = true;
    }
    std::wstring getText(const std::wstring& key, const GkTextArgs&) override
    {
        // Any other key gives a question mark, so a wrong key shows up in the compared message.
        return key == L"TXT_KEY_POPUP_CANNOT_CANCEL_DEAL" ? L"Cannot cancel" : L"?";
    }
};

class Diplomacy : public testing::Test
{
protected:
    Diplomacy()
    {
        // The session finds these two comments by name, so the fake core has to know them before
        // begin is called.
        core.infoTypes = {{"AI_DIPLOCOMMENT_REFUSE_TO_TALK", refuseComment},
                          {"AI_DIPLOCOMMENT_TRADING", tradingComment}};
        core.goldTypes = {gold};
        core.dataLessTypes = {peace};
        // The order counts: the trade tables keep it, and the tests pick table items by index.
        core.player(0).tradeable = {{gold, 100}, {tech, 5}, {tech, 6}, {city, 9}};
        core.player(1).tradeable = {{gold, 50}, {peace, 0}, {city, 3}};
        core.player(1).greeting = 12;
    }

    // Parameters as the game core makes them: player 1 talks to us (player 0).
    fake::DiploParameters* parameters(int comment, std::vector<TradeData> ours = {},
                                      std::vector<TradeData> theirs = {}, int who = 1)
    {
        // Whoever receives the pointer must delete it: the session after begin, or the unique_ptr
        // of a pending request. Each deletion adds one to the counter.
        auto* p = new fake::DiploParameters(who, &deletions);
        p->m_diploComment = comment;
        p->m_ourOffer = fake::tradeList(ours);
        p->m_theirOffer = fake::tradeList(theirs);
        return p;
    }

    // The order of these members matters. They are destroyed in reverse, so the session goes
    // first, while the root, the core and the counter that its parameters write to still exist.
    fake::Core core;
    Root root;
    int deletions = 0;
    DiplomacySession session{root};
};

bool sameItems(const CLinkList<TradeData>& list, const std::string& expected)
{
    return fake::describe(list) == expected;
}

TEST_F(Diplomacy, BeginTakesTheOffersAndBuildsTheTables)
{
    struct Case
    {
        std::vector<TradeData> ours;
        std::vector<TradeData> theirs;
        // True as soon as either side's list holds an item.
        bool aiOffer;
    };
    const Case cases[] = {
        {{}, {}, false},
        {{{tech, 5}}, {}, true},
        {{}, {{city, 3}}, true},
    };
    for (const Case& c : cases) {
        // One session serves all the cases and its revision keeps counting, so each case compares
        // with the value before its own begin.
        const uint32_t revision = session.revision;
        session.begin(parameters(17, c.ours, c.theirs), 0);
        EXPECT_TRUE(session.isOpen());
        EXPECT_EQ(session.aiOffer, c.aiOffer);
        EXPECT_EQ(session.ourPlayer, 0);
        EXPECT_EQ(session.otherPlayer, 1);
        EXPECT_EQ(vrn::diplomacy::lastDiplomacyPartner(), 1);
        EXPECT_EQ(session.comment, 17);
        EXPECT_FALSE(session.trading);
        EXPECT_EQ(session.revision, revision + 1);
        EXPECT_EQ(fake::items(session.ourOffer).size(), c.ours.size());
        EXPECT_EQ(fake::items(session.theirOffer).size(), c.theirs.size());
        EXPECT_TRUE(sameItems(session.ourTable, "[1:100 3:5 3:6 2:9]"));
        EXPECT_TRUE(sameItems(session.theirTable, "[1:50 4:0 2:3]"));
        // Table items that are also offered carry the flag.
        std::vector<TradeData> ourTable = fake::items(session.ourTable);
        // Index 1 is 3:5, the item offered in the second case. Index 2 is 3:6, which has the same
        // type but another datum and must stay unmarked.
        EXPECT_EQ(ourTable[1].inOffer, !c.ours.empty());
        EXPECT_FALSE(ourTable[2].inOffer);
        EXPECT_EQ(fake::items(session.theirTable)[2].inOffer, !c.theirs.empty());
        session.close();
    }
    // One deletion for each case, made by close.
    EXPECT_EQ(deletions, 3);
}

TEST_F(Diplomacy, AMissingCommentAsksTheAi)
{
    // A comment of -1 means that none was given, so the session takes the other player's greeting,
    // 12 in the fixture.
    session.begin(parameters(-1), 0);
    EXPECT_EQ(session.comment, 12);

    // An unwilling player gets the refusal comment in place of the greeting.
    core.player(1).willingToTalk = false;
    session.begin(parameters(-1), 0);
    EXPECT_EQ(session.comment, refuseComment);
    EXPECT_FALSE(session.trading);
    EXPECT_EQ(deletions, 1); // the first session's parameters went when the second began

    core.player(1).willingToTalk = true;
    // A greeting that is the trading comment opens the session in trading mode without a call to
    // startTrade.
    core.player(1).greeting = tradingComment;
    session.begin(parameters(-1), 0);
    EXPECT_TRUE(session.trading);
}

TEST_F(Diplomacy, CloseReleasesEverythingButThePendingRequests)
{
    // Queued requests own their parameters apart from the open session, so close must leave them
    // alone.
    session.pendingRequests.push_back({std::unique_ptr<GkDiploParameters>(parameters(1)), 0});
    session.begin(parameters(2, {{tech, 5}}), 0);
    session.replyText = L"hello";
    session.userResponses.push_back({{1, 2, 3}, L"yes"});
    session.startTrade(false);
    session.showAll = false;

    session.close();
    EXPECT_FALSE(session.isOpen());
    // Only the parameters given to begin are gone; the pending ones still exist.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(session.otherPlayer, -1);
    EXPECT_EQ(session.ourOffer.getLength() + session.theirOffer.getLength(), 0);
    EXPECT_EQ(session.ourTable.getLength() + session.theirTable.getLength(), 0);
    EXPECT_TRUE(session.replyText.empty());
    EXPECT_TRUE(session.userResponses.empty());
    EXPECT_FALSE(session.aiOffer);
    EXPECT_FALSE(session.trading);
    EXPECT_TRUE(session.showAll);
    EXPECT_EQ(session.pendingRequests.size(), 1u);
    // Both queries still work on a closed session and return nothing, although the parameters they
    // would read have been deleted.
    EXPECT_TRUE(session.commentArgs().empty());
    EXPECT_TRUE(session.tradeItemRows(0).empty());

    {
        DiplomacySession other{root};
        other.pendingRequests.push_back({std::unique_ptr<GkDiploParameters>(parameters(1)), 0});
        other.begin(parameters(2), 0);
    }
    // The inner session was destroyed while open and with a request pending, which deletes both
    // sets of parameters: 1 + 2 = 3.
    EXPECT_EQ(deletions, 3);
}

TEST_F(Diplomacy, CommentArgumentsAreConvertedByType)
{
    auto* p = parameters(5);
    const wchar_t* wide = L"wide";
    // Sets the type tag together with the member of value that it selects: 3 is i32, 6 u32, 7 f32,
    // 8 f64, 9 UTF-8 text and 10 wide text.
    auto arg = [](int type, auto setter) {
        GkDiploCommentArg a;
        a.type = type;
        setter(a);
        return a;
    };
    p->m_commentArgs = {
        arg(6, [](GkDiploCommentArg& a) { a.value.u32 = 4000000000u; }),
        arg(7, [](GkDiploCommentArg& a) { a.value.f32 = 1.5f; }),
        arg(8, [](GkDiploCommentArg& a) { a.value.f64 = 2.25; }),
        arg(9, [](GkDiploCommentArg& a) { a.value.utf8 = "caf\xc3\xa9"; }),
        arg(9, [](GkDiploCommentArg& a) { a.value.utf8 = nullptr; }),
        arg(10, [&](GkDiploCommentArg& a) { a.value.wide = wide; }),
        arg(10, [](GkDiploCommentArg& a) { a.value.wide = nullptr; }),
        arg(3, [](GkDiploCommentArg& a) { a.value.i32 = -7; }),
    };
    session.begin(p, 0);
    // Integers widen to 64 bits by their own signedness: 4000000000 does not fit in a signed
    // 32-bit value and would turn into -294967296. Null text of either kind becomes an empty
    // string. 1.5 is exact as a float, so it can be compared after widening.
    const std::vector<vrn::texts::TextArg> expected = {
        int64_t{4000000000},
        1.5,
        2.25,
        std::wstring(L"caf\u00e9"),
        std::wstring(),
        std::wstring(L"wide"),
        std::wstring(),
        int64_t{-7},
    };
    EXPECT_EQ(session.commentArgs(), expected);
}

TEST_F(Diplomacy, ItemsMatchByTypeAndByDatumUnlessGoldOrDataLess)
{
    CLinkList<TradeData> list = fake::tradeList({{gold, 100}, {tech, 5}, {peace, 0}});
    // The amount asked for, 30, plays no part, and neither does the 9 for peace below. For tech
    // the datum must be equal, so 6 does not find 5.
    EXPECT_EQ(DiplomacySession::findTradeItem(list, gold, 30)->m_data.data, 100); // gold with another amount
    EXPECT_EQ(DiplomacySession::findTradeItem(list, peace, 9)->m_data.itemType, peace);
    EXPECT_EQ(DiplomacySession::findTradeItem(list, tech, 6), nullptr);
    EXPECT_NE(DiplomacySession::findTradeItem(list, tech, 5), nullptr);
    // Removing gold 1 takes out the entry of 100 by the same matching rule, and removing a city
    // that is not in the list changes nothing.
    DiplomacySession::removeTradeItem(list, gold, 1);
    DiplomacySession::removeTradeItem(list, city, 1);
    EXPECT_TRUE(sameItems(list, "[3:5 4:0]"));
    CLinkList<TradeData> copy = fake::tradeList({{city, 1}});
    DiplomacySession::copyTradeList(list, copy);
    // The city that the target held before is gone: copying replaces the contents and does not
    // append.
    EXPECT_TRUE(sameItems(copy, "[3:5 4:0]"));
}

TEST_F(Diplomacy, CounterOfferAppendsTheAisProposal)
{
    // Without an open session there is nobody to ask, and the call just returns false.
    EXPECT_FALSE(session.counterOffer());

    session.begin(parameters(5), 0);
    DiplomacySession::appendTradeItem(session.ourOffer, {tech, 5});
    const uint32_t revision = session.revision;
    // The other player has no proposal yet, so the offers, the revision and the AI mark all stay
    // as they were.
    EXPECT_FALSE(session.counterOffer());
    EXPECT_EQ(session.revision, revision);
    EXPECT_FALSE(session.aiOffer);

    core.player(1).counterForUs = {{gold, 20}};
    core.player(1).counterForThem = {{city, 3}};
    EXPECT_TRUE(session.counterOffer());
    // The proposed gold goes behind the tech already on the table; nothing offered before is lost.
    EXPECT_TRUE(sameItems(session.ourOffer, "[3:5 1:20]"));
    EXPECT_TRUE(sameItems(session.theirOffer, "[2:3]"));
    EXPECT_TRUE(session.aiOffer);
    EXPECT_EQ(session.revision, revision + 1);
    EXPECT_TRUE(fake::items(session.theirTable)[2].inOffer);
}

TEST_F(Diplomacy, ImplementSendsTheOffersThroughTheRoot)
{
    session.begin(parameters(5), 0);
    const uint32_t revision = session.revision;
    // With both offers empty there is nothing to send, and the revision does not move.
    session.implementOffer();
    EXPECT_TRUE(root.sent.empty());
    EXPECT_EQ(session.revision, revision);

    DiplomacySession::appendTradeItem(session.ourOffer, {tech, 5});
    DiplomacySession::appendTradeItem(session.theirOffer, {gold, 50});
    session.aiOffer = true;
    session.implementOffer();
    // Sends the receiving player, our items and then theirs. The offers are cleared afterwards, so
    // a second call could not send the same deal again.
    EXPECT_EQ(root.sent, std::vector<std::string>{"deal 1 [3:5] [1:50]"});
    EXPECT_EQ(session.ourOffer.getLength() + session.theirOffer.getLength(), 0);
    EXPECT_FALSE(session.aiOffer);
    EXPECT_EQ(session.revision, revision + 1);
}

TEST_F(Diplomacy, TradeRowsHaveAHeadingBeforeEachRunOfOneType)
{
    core.player(0).headings = {{tech, L"Techs"}, {gold, L"Gold"}};
    core.player(0).deniedTypes = {city};
    core.player(0).excludedTypes = {};
    // The city stands between two runs of techs, so the Techs heading has to appear twice. Tech 6
    // is offered by the begin below and therefore gets no row.
    core.player(0).tradeable = {{gold, 100}, {tech, 5}, {tech, 6}, {city, 9}, {tech, 7}};
    session.begin(parameters(5, {{tech, 6}}), 0);

    std::vector<std::string> rows;
    // Each row becomes one string: an H for a heading, type and datum, text, art, and a mark when
    // the item is denied.
    for (const TradeItemRow& row : session.tradeItemRows(0))
        rows.push_back(fmt::format("{}{}:{} {} {}{}", row.heading ? "H " : "", row.itemType, row.data,
                                   vrn::platform::utf8FromWide(row.text), row.art,
                                   row.denied ? " denied" : ""));
    const std::vector<std::string> expected = {
        "H 1:0 Gold heading",
        "1:100 1:100 from 0 to 1 art1",
        "H 3:0 Techs heading",
        "3:5 3:5 from 0 to 1 art3",
        "2:9 2:9 from 0 to 1 art2 denied", // no heading for cities
        "H 3:0 Techs heading",
        "3:7 3:7 from 0 to 1 art3",
    };
    EXPECT_EQ(rows, expected);

    // The other side's table, with an excluded item left out.
    core.player(1).excludedTypes = {peace};
    // The exclusion applies when the tables are rebuilt. Player 1's three items lose peace, and
    // with no headings set for that player two rows remain.
    session.rebuildTradeTables();
    EXPECT_EQ(session.tradeItemRows(1).size(), 2u);

    // An offered item is described by the other player, for the recipient.
    const TradeItemRow offered = session.tradeItemRow(0, {tech, 6}, true);
    EXPECT_EQ(offered.text, L"3:6 from 1 to 0 offered");
    EXPECT_FALSE(offered.denied);
}

TEST_F(Diplomacy, StartTradeLoadsTheRunningDealsInEitherOrder)
{
    core.addDeal(7, 0, 1, {{gold, 10}}, {{city, 3}});
    // This deal names player 1 first, so its first list belongs to the other side: peace goes to
    // their offer and tech 5 to ours. Deal 9 is with player 2 and must not be loaded.
    core.addDeal(8, 1, 0, {{peace, 0}}, {{tech, 5}});
    core.addDeal(9, 0, 2, {{tech, 6}}, {});
    session.begin(parameters(5, {{city, 9}}), 0);
    session.startTrade(true);
    EXPECT_TRUE(session.trading);
    EXPECT_TRUE(session.currentDealShown);
    EXPECT_FALSE(session.aiOffer);
    // The running deals replace the city offered at begin.
    EXPECT_TRUE(sameItems(session.ourOffer, "[1:10 3:5]"));
    EXPECT_TRUE(sameItems(session.theirOffer, "[2:3 4:0]"));
    // Gold is marked although the table says 100 and the deal 10, since gold matches by type
    // alone.
    EXPECT_EQ(fake::items(session.ourTable)[0].inOffer, true);
    EXPECT_EQ(fake::items(session.ourTable)[1].inOffer, true);
    EXPECT_EQ(fake::items(session.ourTable)[2].inOffer, false);
}

TEST_F(Diplomacy, CancelDealKillsTheDealOrSaysWhyNot)
{
    core.addDeal(7, 0, 1, {{gold, 10}}, {{city, 3}});
    // The reference lets the test change the deal after the session has loaded it.
    fake::Deal& other = core.addDeal(8, 1, 0, {{peace, 0}}, {{tech, 5}});
    session.begin(parameters(5), 0);

    std::wstring message = L"untouched";
    EXPECT_FALSE(session.cancelDeal(gold, 10, message)); // the offers do not show the running deal
    EXPECT_EQ(message, L"untouched");

    session.startTrade(true);
    other.cancelable = false;
    other.refusal = L"Too soon";
    EXPECT_FALSE(session.cancelDeal(tech, 5, message));
    // The core's own reason follows the general text on a new line; when it is empty, as below,
    // the line break is left out too.
    EXPECT_EQ(message, L"Cannot cancel\nToo soon");
    other.refusal.clear();
    // Peace is the other side's item in the same deal, so either side's items lead to it.
    EXPECT_FALSE(session.cancelDeal(peace, 0, message));
    EXPECT_EQ(message, L"Cannot cancel");
    EXPECT_TRUE(root.sent.empty());

    message = L"untouched";
    EXPECT_FALSE(session.cancelDeal(tech, 6, message)); // in no deal
    EXPECT_EQ(message, L"untouched");

    // Gold of any amount names the deal that holds gold; the deal goes and the offers are reloaded.
    EXPECT_TRUE(session.cancelDeal(gold, 999, message));
    EXPECT_EQ(root.sent, std::vector<std::string>{"kill 7 true"});
    // What remains comes from deal 8, because the reload no longer counts the killed deal 7.
    EXPECT_TRUE(sameItems(session.ourOffer, "[3:5]"));
    EXPECT_TRUE(sameItems(session.theirOffer, "[4:0]"));

    // Once it has gone, the same item finds nothing.
    EXPECT_FALSE(session.cancelDeal(gold, 10, message));
    EXPECT_EQ(root.sent.size(), 1u);
}

TEST_F(Diplomacy, APartnerThatIsNoPlayerIsNeverAskedAbout)
{
    // -1 is below the player slots, and 19 and 1000 are beyond them. Each must be turned away
    // before it is used as an index into the core's players.
    for (int who : {-1, 19, 1000}) {
        session.begin(parameters(-1, {{tech, 5}}, {}, who), 0);
        EXPECT_TRUE(session.isOpen());
        EXPECT_EQ(session.otherPlayer, who);
        // The refusal comment is chosen here without asking for a greeting.
        EXPECT_EQ(session.comment, refuseComment);
        EXPECT_EQ(session.ourTable.getLength() + session.theirTable.getLength(), 0);
        EXPECT_FALSE(session.counterOffer());
        EXPECT_TRUE(session.tradeItemRows(0).empty());
        EXPECT_TRUE(session.tradeItemRows(1).empty());
        EXPECT_EQ(session.tradeItemRow(0, {tech, 5}, true).text, L"");
        session.startTrade(true);
        std::wstring message;
        // Even after startTrade no deal is found for such a partner, so there is nothing to
        // cancel.
        EXPECT_FALSE(session.cancelDeal(tech, 5, message));
        // Its offer stays on the table unsent: the game core is handed no such partner.
        session.implementOffer();
        EXPECT_TRUE(root.sent.empty());
        session.close();
    }
    EXPECT_EQ(deletions, 3);
}

} // namespace
