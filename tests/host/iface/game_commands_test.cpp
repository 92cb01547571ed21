// Game commands applied to the game core: each becomes the call that its send slot makes without a link,
// and one that acts for someone else reaches the core not at all.
#include "fake_core.hpp"
#include "host/iface/game_commands.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vrn::host;

// This core's game messages, as the tests write them: player, unit, city, plot x and y.
std::optional<MessageClaims> readClaims(uint32_t, std::span<const uint8_t> body)
{
    WireReader in(body);
    MessageClaims claims;
    claims.player = in.i32();
    claims.units = {in.i32()};
    claims.cities = {in.i32()};
    const int32_t x = in.i32();
    claims.plots = {{x, in.i32()}};
    if (!in.whole())
        return std::nullopt;
    return claims;
}

std::vector<uint8_t> message(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> body;
    for (uint32_t word : words)
        putU32(body, word);
    return encodeNetMessage(0, 4, body);
}

TEST(CoreCommands, CommandsBecomeTheCallsOfTheirSlotsForTheSenderOnly)
{
    fake::Core core;
    core.activePlayer = 2;
    core.makeMap(4, 4);
    core.addUnit(0, 11, 1, 1);
    core.addUnit(1, 12, 2, 2);
    core.addCity(0, 21, 0, 0);
    core.addDeal(5, 0, 1, {}, {});
    core.addDeal(6, 1, 3, {}, {});
    CoreCommands commands(readClaims);
    const CLinkList<TradeData> offer = fake::tradeList({{3, 5}});

    testing::internal::CaptureStderr();
    for (const auto& command : {
             message({0, 11, 21, 3, 3}),
             message({0, 12, 21, 3, 3}),
             message({0, 11, 22, 3, 3}),
             message({0, 11, 21, 4, 0}),
             encodeDiploEvent(0, 1, 7, 8, -9),
             encodeImplementDeal(0, 1, &offer, nullptr),
             encodeKillDeal(0, 5),
             encodeKillDeal(0, 6),
             encodeKillDeal(0, 99),
             encodePlayerOption(0, 3, true),
             encodePlayerLeft(4),
             encodePlayerLeft(2),
         })
        applyGameCommand(command, commands);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command refused: player 0 moves unit 12 of another player\n"
              "[vrncore] game command refused: player 0 runs city 22 of another player\n"
              "[vrncore] game command refused: player 0 names the plot (4, 0) off the map\n"
              "[vrncore] game command refused: player 0 ends deal 6 between players 1 and 3\n");
    EXPECT_EQ(core.log,
              (std::vector<std::string>{"execute 4 0", "delete 4 0", "diploEvent 0 7 to 1 8 -9",
                                        "implementDeal 0 1 [3:5] [] false", "kill 5 true",
                                        "setOption 0 3 true", "setSlotStatus 4 1", "updateHuman 4"}));

    // Without a reader of the core's messages, no game message is taken.
    core.log.clear();
    CoreCommands blind;
    testing::internal::CaptureStderr();
    applyGameCommand(message({0, 11, 21, 3, 3}), blind);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command refused: a game message of type 4 that the game cannot read\n");
    EXPECT_TRUE(core.log.empty());
}

// Our game core writes a message as its type, the acting player, a count of at most 16 values and the
// values; only such bytes of the named type tell who acts.
TEST(CoreCommands, OurCoresMessagesTellTheirPlayerAndNothingElseIsAMessage)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        std::vector<uint32_t> words;
        int32_t player; // -2: not a message
    };
    const Case cases[] = {
        {"two values", 3, {3, 2, 2, 17, 0xFFFFFFFB}, 2},
        {"no values", 7, {7, 18, 0}, 18},
        {"another type's bytes", 4, {3, 2, 0}, -2},
        {"no player", 3, {3, 0xFFFFFFFF, 0}, -2},
        {"a player beyond the slots", 3, {3, 19, 0}, -2},
        {"more values than a message holds", 3, {3, 1, 17}, -2},
        {"values cut short", 3, {3, 1, 2, 5}, -2},
        {"cut inside the count", 3, {3, 1}, -2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body;
        for (uint32_t word : c.words)
            putU32(body, word);
        const std::optional<MessageClaims> claims = readCoreMessage(c.type, body);
        if (c.player == -2) {
            EXPECT_FALSE(claims) << c.what;
            continue;
        }
        ASSERT_TRUE(claims) << c.what;
        EXPECT_EQ(claims->player, c.player) << c.what;
        EXPECT_TRUE(claims->units.empty() && claims->cities.empty() && claims->plots.empty()) << c.what;
    }
}

} // namespace
