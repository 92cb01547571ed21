// Game commands byte for byte, their lenient decoding, and the check that a command acts only for its
// sender, applied to a recording target.
#include "net/game_command.hpp"
#include "net/multiplayer.hpp"
#include "platform/warn.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

using namespace vrn::net;

// Takes ints so that bytes can be written as plain literals; each is narrowed to uint8_t as the
// vector is filled.
std::vector<uint8_t> hex(std::initializer_list<int> bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Appends in the order given, which the byte-for-byte test relies on.
CLinkList<TradeData> tradeList(std::initializer_list<TradeData> items)
{
    CLinkList<TradeData> list;
    for (const TradeData& item : items)
        list.insertAtEnd(item);
    return list;
}

// A game of two players with units, cities, a 10x10 map and deals; it records what it is asked to do.
// Its game messages are: player, unit count, units, city count, cities, plot count, plots (x, y).
struct Target final : CommandTarget
{
    // Returns what a message touches, so that the caller can check it before runMessage() gets the
    // body. No value means that the message cannot be read, which is refused as well.
    std::optional<MessageClaims> messageClaims(uint32_t type, std::span<const uint8_t> body) const override
    {
        if (type != 7)
            return std::nullopt;
        WireReader in(body);
        MessageClaims claims;
        claims.player = in.i32();
        // The count comes from the message, so the loop also stops when the body runs out; a huge
        // count cannot keep it turning. The body {0, 1} promises a unit and ends there: no unit is
        // read, the next count is missing and whole() fails.
        for (uint32_t n = in.u32(); n > 0 && in.remaining() > 0; --n)
            claims.units.push_back(in.i32());
        for (uint32_t n = in.u32(); n > 0 && in.remaining() > 0; --n)
            claims.cities.push_back(in.i32());
        for (uint32_t n = in.u32(); n > 0 && in.remaining() > 0; --n) {
            // x is read in a statement of its own because the order in which function arguments
            // are evaluated is not fixed; two reads inside emplace_back could swap x and y.
            const int32_t x = in.i32();
            claims.plots.emplace_back(x, in.i32());
        }
        if (!in.whole())
            return std::nullopt;
        return claims;
    }
    // The hundreds of an id name its owner: unit 7 belongs to player 0, unit 112 to player 1.
    // Cities follow the same rule.
    bool ownsUnit(int32_t player, int32_t unit) const override { return unit / 100 == player; }
    bool ownsCity(int32_t player, int32_t city) const override { return city / 100 == player; }
    bool onMap(int32_t x, int32_t y) const override { return x >= 0 && x < 10 && y >= 0 && y < 10; }
    // An unknown deal gives no value, and ending such a deal is let through to killDeal() rather
    // than refused, as deal 99 shows below.
    std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t deal) const override
    {
        const auto found = deals.find(deal);
        if (found == deals.end())
            return std::nullopt;
        return found->second;
    }
    // Seat 1 stands for the player of this process. Its own departure hands no seat to the AI, and
    // what the game says of its commands is not held back.
    int32_t ownSeat() const override { return 1; }
    void runMessage(uint32_t type, const std::vector<uint8_t>& body) override
    {
        // Throws before anything is recorded, so a failed message leaves no entry in the log.
        if (body.size() > 100)
            throw std::runtime_error("a message too long for this game");
        log.push_back(fmt::format("message {} of {} bytes", type, body.size()));
    }
    // The event comes before the player here, while encodeDiploEvent() takes the player first: (0,
    // 1, 7, 8, -9) is recorded as event 7 to player 1.
    void handleDiploEvent(int32_t sender, uint32_t event, uint32_t player, uint32_t data1,
                          int32_t data2) override
    {
        log.push_back(fmt::format("diplo {} {} to {} {} {}", sender, event, player, data1, data2));
    }
    void implementDeal(int32_t sender, uint32_t other, CLinkList<TradeData>& first,
                       CLinkList<TradeData>& second) override
    {
        // The game refuses an empty deal with a line of its own, as the game core does.
        if (first.getLength() == 0 && second.getLength() == 0) {
            vrn::platform::warn("GkGame: a deal that cannot be kept was refused");
            return;
        }
        log.push_back(fmt::format("deal {} {} {} {}", sender, other, first.getLength(), second.getLength()));
    }
    void killDeal(int32_t deal) override { log.push_back(fmt::format("kill {}", deal)); }
    void setPlayerOption(int32_t sender, uint32_t option, bool value) override
    {
        log.push_back(fmt::format("option {} {} {}", sender, option, value));
    }
    void handSeatToAi(int32_t seat) override { log.push_back(fmt::format("ai {}", seat)); }

    // Players 0 and 1 share deal 5, players 2 and 3 share deal 6, so player 0 may end the first
    // but not the second.
    std::map<int32_t, std::pair<int32_t, int32_t>> deals{{5, {0, 1}}, {6, {2, 3}}};
    std::vector<std::string> log;
};

// Each word becomes four bytes of the body. The sender is given apart from the body, whose first
// word is the player it claims to act for, so a test can make the two differ.
std::vector<uint8_t> message(std::initializer_list<uint32_t> body, uint32_t sender, uint32_t type = 7)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : body)
        putU32(bytes, word);
    return encodeNetMessage(sender, type, bytes);
}

TEST(GameCommands, EncodeByteForByte)
{
    // One byte tells the kind of command, then the sender and each field follow as four bytes,
    // lowest first. Here -1 becomes four bytes of 0xFF.
    EXPECT_EQ(encodeDiploEvent(2, 3, 7, 1, -1),
              hex({2, 2, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(encodeKillDeal(0, 5), hex({4, 0, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(encodePlayerOption(1, 9, true), hex({5, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0}));
    const CLinkList<TradeData> empty;
    // A null list is written just like an empty one, as a count of 0; the last eight bytes are the
    // two counts.
    EXPECT_EQ(encodeImplementDeal(2, 4, &empty, nullptr),
              hex({3, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encodePlayerLeft(6), hex({6, 6, 0, 0, 0}));
    const auto items = tradeList({{1, 50, true, false}});
    // An entry takes 16 bytes, since its two flags are widened to four bytes each: 1, 50, 1, 0.
    // The count of the second list comes only after the entries of the first.
    EXPECT_EQ(encodeImplementDeal(0, 1, &items, &empty),
              hex({3,  0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                   50, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GameCommands, ShortCommandsReadAsFarAsTheyGo)
{
    // A trade list that says 3 but holds one whole entry, or one and a part.
    std::vector<uint8_t> deal = hex({3, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
    // Four words make exactly one entry, so the list ends after it although its count says 3.
    for (uint32_t word : {1u, 50u, 1u, 0u})
        putU32(deal, word);
    EXPECT_EQ(decodeGameCommand(deal)->firstList.getLength(), 1);
    // A single byte is enough to start a second entry: it becomes the low byte of the item type,
    // and the fields after it read as 0.
    deal.push_back(9);
    const auto partial = decodeGameCommand(deal);
    ASSERT_EQ(partial->firstList.getLength(), 2);
    EXPECT_EQ(partial->firstList.tail()->m_data.itemType, 9);
    EXPECT_EQ(partial->firstList.tail()->m_data.data, 0);

    // A field cut short keeps the bytes it has.
    const auto cut = decodeGameCommand(hex({4, 2, 0, 0, 0, 0x34, 0x12}));
    EXPECT_EQ(cut->deal, 0x1234);
    // Without even the byte for the kind there is no command at all, while a kind alone decodes
    // with its fields at 0.
    EXPECT_FALSE(decodeGameCommand(std::vector<uint8_t>{}));
    EXPECT_EQ(decodeGameCommand(hex({2}))->sender, 0u);
}

TEST(GameCommands, TheSendersOwnActionsApply)
{
    Target target;
    const CLinkList<TradeData> one = tradeList({{1, 2}});
    // The message is player 0 with unit 7, city 12 and the plot (3, 4): eight words, hence 32
    // bytes. Both ids are below 100 and so belong to player 0.
    for (const auto& command :
         {message({0, 1, 7, 1, 12, 1, 3, 4}, 0), encodeDiploEvent(0, 1, 7, 8, -9),
          encodeImplementDeal(0, 1, &one, nullptr), encodeKillDeal(1, 5), encodeKillDeal(0, 99),
          encodePlayerOption(2, 4, true), encodePlayerLeft(3), encodePlayerLeft(1)})
        applyGameCommand(command, target);
    // Eight commands leave seven entries, because the departure of seat 1, this process's own, is
    // passed over.
    EXPECT_EQ(target.log,
              (std::vector<std::string>{"message 7 of 32 bytes", "diplo 0 7 to 1 8 -9", "deal 0 1 1 0",
                                        "kill 5", "kill 99", "option 2 4 true", "ai 3"}));
}

TEST(GameCommands, ActionsForOthersAreRefusedAndOutsidersIgnored)
{
    Target target;
    testing::internal::CaptureStderr();
    // One wrong claim refuses the whole command: unit 7 is player 0's own, but unit 112 beside it
    // stops the message. The word 0xFFFFFFFF reads as -1 in a plot, yet as 4294967295 where it is
    // a sender or a player.
    const struct
    {
        std::vector<uint8_t> command;
        const char* line; // nullptr: ignored silently
    } cases[] = {
        {message({1, 0, 0, 0}, 0), "player 0 acts for player 1"},
        {message({0, 2, 7, 112, 0, 0}, 0), "player 0 moves unit 112 of another player"},
        {message({2, 0, 1, 5, 0}, 2), "player 2 runs city 5 of another player"},
        {message({0, 0, 0, 1, 10, 3}, 0), "player 0 names the plot (10, 3) off the map"},
        {message({0, 0, 0, 1, 2, 0xFFFFFFFF}, 0), "player 0 names the plot (2, -1) off the map"},
        {message({0, 1}, 0), "a game message of type 7 that the game cannot read"},
        {message({0, 0, 0, 0}, 0, 8), "a game message of type 8 that the game cannot read"},
        {encodeKillDeal(0, 6), "player 0 ends deal 6 between players 2 and 3"},
        {encodeKillDeal(0xFFFFFFFF, 5), "player 4294967295 ends deal 5 between players 0 and 1"},
        {encodeDiploEvent(0, 19, 1, 0, 0), "player 0 talks to player 19, who does not exist"},
        {encodeImplementDeal(0, 0xFFFFFFFF, nullptr, nullptr),
         "player 0 deals with player 4294967295, who does not exist"},
        {encodeDiploEvent(19, 0, 1, 0, 0), nullptr},
        {encodePlayerOption(19, 1, true), nullptr},
        {encodePlayerLeft(18), nullptr},
        {hex({7, 0, 0, 0, 0}), nullptr},
        {hex({0}), nullptr},
    };
    vrn::platform::ManualClock clock;
    RefusalLog refusals(clock);
    std::string expected;
    for (const auto& c : cases) {
        applyGameCommand(c.command, target, refusals);
        clock.advance(std::chrono::seconds(1)); // each its own line
        if (c.line != nullptr)
            expected += fmt::format("[vrncore] game command refused: {}\n", c.line);
    }
    // The whole output is compared, so a line written for one of the silent cases would fail the
    // test too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_TRUE(target.log.empty());
}

// Refusals are counted by sender and rule together: player 0 breaks two rules and player 2 one of
// them, which makes three separate counts.
TEST(GameCommands, RefusalsAreToldOncePerSecondForEachSenderAndRule)
{
    Target target;
    vrn::platform::ManualClock clock;
    RefusalLog refusals(clock);
    testing::internal::CaptureStderr();
    // The last round runs at 999 ms, still within the second opened by the first refusals. Each of
    // the three is therefore told once and counted 999 times.
    for (int i = 0; i < 1000; ++i) {
        applyGameCommand(message({1, 0, 0, 0}, 0), target, refusals); // player 0 acts for player 1
        applyGameCommand(message({0, 1, 101, 0, 0}, 0), target, refusals);
        applyGameCommand(message({3, 0, 0, 0}, 2), target, refusals);
        clock.advance(std::chrono::milliseconds(1));
    }
    // The counts are written once over the three flushes, so a flush with nothing new to tell must
    // stay silent. The summaries name no unit or other player, as the refusals they count may
    // differ in these.
    refusals.flush();
    clock.advance(std::chrono::milliseconds(1));
    refusals.flush();
    refusals.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command refused: player 0 acts for player 1\n"
              "[vrncore] game command refused: player 0 moves unit 101 of another player\n"
              "[vrncore] game command refused: player 2 acts for player 3\n"
              "[vrncore] game command refused 999 more times: player 0 acts for another player\n"
              "[vrncore] game command refused 999 more times: player 0 moves units of another player\n"
              "[vrncore] game command refused 999 more times: player 2 acts for another player\n");
    EXPECT_TRUE(target.log.empty());
}

// Empty deals at 180 a second for 10 s: the game refuses every one, and what it says comes through the
// refusal log at a few lines a second; the sender runs out of patience within seconds, once. A player whose
// deals are refused now and then never does.
TEST(GameCommands, WhatTheGameSaysOfAFloodIsHeldToTheSendersShareAndSpendsItsPatience)
{
    const struct
    {
        const char* what;
        int perSecond;
        bool pastPatience;
    } cases[] = {
        {"180 empty deals a second", 180, true},
        {"10 empty deals a second", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target target;
        vrn::platform::ManualClock clock;
        RefusalLog refusals(clock);
        std::vector<uint32_t> past;
        testing::internal::CaptureStderr();
        // Ten seconds' worth of commands: 1800 in the first case, 100 in the second.
        for (int i = 0; i < c.perSecond * 10; ++i) {
            applyGameCommand(encodeImplementDeal(0, 1, nullptr, nullptr), target, refusals);
            // Asked after every command, as the caller would do while the flood goes on, so the
            // same sender can be collected many times.
            for (uint32_t sender : refusals.takeSendersPastPatience())
                past.push_back(sender);
            // Whole microseconds: at 180 a second the step is 5555, so the 1800 steps cover just
            // under ten seconds.
            clock.advance(std::chrono::microseconds(1'000'000 / c.perSecond));
        }
        // Writes out the refusals still being counted, which would otherwise be missing from the
        // captured text.
        refusals.flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with("[vrncore] game command refused: GkGame: a deal that cannot be kept was "
                                    "refused\n"))
            << err;
        // About one line a second, whether 1800 or 100 deals were refused.
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 12) << err;
        EXPECT_NE(
            err.find(" more times: player 0 has commands the game refuses: GkGame: a deal that cannot be "
                     "kept was refused\n"),
            std::string::npos)
            << err;
        // Named from the refusal that spent it on, as long as the refusals go on.
        EXPECT_EQ(past.empty(), !c.pastPatience);
        // This also holds for an empty list, so the case that stays within its patience passes
        // here.
        EXPECT_TRUE(std::ranges::all_of(past, [](uint32_t sender) { return sender == 0; }));
        EXPECT_TRUE(target.log.empty());
    }

    // What the game says of this process's own player's commands is its player's own doing: told in full.
    Target target;
    RefusalLog refusals;
    testing::internal::CaptureStderr();
    // The sender is seat 1, the target's own, so each warning appears as the game wrote it,
    // without the prefix for refused commands and without being counted.
    for (int i = 0; i < 3; ++i)
        applyGameCommand(encodeImplementDeal(1, 0, nullptr, nullptr), target, refusals);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] GkGame: a deal that cannot be kept was refused\n"
              "[vrncore] GkGame: a deal that cannot be kept was refused\n"
              "[vrncore] GkGame: a deal that cannot be kept was refused\n");
}

TEST(GameCommands, WhatTheGameThrowsEndsOnlyThatCommand)
{
    Target target;
    // Claims player 0 and no units, cities or plots, so it passes the checks. The zeros added
    // below make the body longer than 100 bytes without making it unreadable, and so it gets as
    // far as the throw in runMessage().
    std::vector<uint8_t> longMessage = message({0, 0, 0, 0}, 0);
    longMessage.resize(200);
    testing::internal::CaptureStderr();
    applyGameCommand(longMessage, target);
    // Must still run after the failure before it: the exception is caught and told for its own
    // command and does not reach the caller.
    applyGameCommand(encodeKillDeal(0, 5), target);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command failed: a message too long for this game\n");
    EXPECT_EQ(target.log, std::vector<std::string>{"kill 5"});
}

TEST(GameCommands, ADepartureGoesIntoTheHostsNextFrame)
{
    Multiplayer& link = Multiplayer::instance();
    // The link is shared by the whole process, so the flag has to be set back at the end or later
    // tests would run as host. EXPECT_EQ lets the test go on after a mismatch, so the reset is
    // still reached; an ASSERT_EQ would return before it.
    link.host.store(true);
    sendPlayerLeft(4);
    EXPECT_EQ(link.takePendingCommands(), std::vector<std::vector<uint8_t>>{hex({6, 4, 0, 0, 0})});
    link.host.store(false);
}

} // namespace
