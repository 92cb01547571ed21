// Game commands applied to the game core: each becomes the call that its send slot makes without a link,
// and one that acts for someone else reaches the core not at all.
#include "commands/game_commands.hpp"
#include "fake_core.hpp"
#include "gamecore/sdk/GkGame.h"

#include <gtest/gtest.h>

namespace {

using namespace vrn::commands;

// This core's game messages, as the tests write them: player, unit, city, plot x and y.
std::optional<vrn::net::MessageClaims> readClaims(uint32_t, std::span<const uint8_t> body)
{
    vrn::net::WireReader in(body);
    vrn::net::MessageClaims claims;
    claims.player = in.i32();
    claims.units = {in.i32()};
    claims.cities = {in.i32()};
    const int32_t x = in.i32();
    claims.plots = {{x, in.i32()}};
    // Asked once after the last read, so that one check covers all five values; a body that fails
    // it claims nothing.
    if (!in.whole())
        return std::nullopt;
    return claims;
}

// Wraps the words as a game message of type 4; readClaims takes them as player, unit, city, x and
// y.
std::vector<uint8_t> message(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> body;
    for (uint32_t word : words)
        vrn::net::putU32(body, word);
    return vrn::net::encodeNetMessage(0, 4, body);
}

TEST(CoreCommands, CommandsBecomeTheCallsOfTheirSlotsForTheSenderOnly)
{
    fake::Core core;
    // Player 2 is the one at this machine, which sets the two encodePlayerLeft commands below
    // apart: player 4's leaving updates the core, player 2's own makes no call.
    core.activePlayer = 2;
    core.makeMap(4, 4);
    // The owner comes first, then the id: unit 11 is player 0's and unit 12 is player 1's. City 22
    // is never added, and a claim on it is refused in the same words as one on another player's
    // city.
    core.addUnit(0, 11, 1, 1);
    core.addUnit(1, 12, 2, 2);
    core.addCity(0, 21, 0, 0);
    core.addDeal(5, 0, 1, {}, {});
    core.addDeal(6, 1, 3, {}, {});
    CoreCommands commands(readClaims);
    const CLinkList<TradeData> offer = fake::tradeList({{3, 5}});

    testing::internal::CaptureStderr();
    // The first message claims only what player 0 owns, and the next three each change one claim:
    // the unit, the city, then the plot. On a 4 by 4 map x runs from 0 to 3, so (4, 0) is just
    // outside.
    for (const auto& command : {
             message({0, 11, 21, 3, 3}),
             message({0, 12, 21, 3, 3}),
             message({0, 11, 22, 3, 3}),
             message({0, 11, 21, 4, 0}),
             vrn::net::encodeDiploEvent(0, 1, 7, 8, -9),
             vrn::net::encodeImplementDeal(0, 1, &offer, nullptr),
             vrn::net::encodeKillDeal(0, 5),
             vrn::net::encodeKillDeal(0, 6),
             vrn::net::encodeKillDeal(0, 99),
             vrn::net::encodePlayerOption(0, 3, true),
             vrn::net::encodePlayerLeft(4),
             vrn::net::encodePlayerLeft(2),
         })
        applyGameCommand(command, commands);
    // The whole output is compared, so an unexpected refusal fails the test as well. Deal 99 does
    // not exist and is passed over without a line here or a call in the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command refused: player 0 moves unit 12 of another player\n"
              "[vrncore] game command refused: player 0 runs city 22 of another player\n"
              "[vrncore] game command refused: player 0 names the plot (4, 0) off the map\n"
              "[vrncore] game command refused: player 0 ends deal 6 between players 1 and 3\n");
    // An accepted message is executed and then deleted. Deal 5 may be ended because player 0 is a
    // party to it, while deal 6 is between players 1 and 3 and stays out of the log.
    EXPECT_EQ(core.log,
              (std::vector<std::string>{"execute 4 0", "delete 4 0", "diploEvent 0 7 to 1 8 -9",
                                        "implementDeal 0 1 [3:5] [] false", "kill 5 true",
                                        "setOption 0 3 true", "setSlotStatus 4 1", "updateHuman 4"}));

    // Without a reader of the core's messages, no game message is taken.
    core.log.clear();
    CoreCommands blind;
    testing::internal::CaptureStderr();
    // This is the message accepted above, so the missing reader is the only reason for the
    // refusal.
    applyGameCommand(message({0, 11, 21, 3, 3}), blind);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game command refused: a game message of type 4 that the game cannot read\n");
    EXPECT_TRUE(core.log.empty());
}

// Our game core writes a message as its type, the acting player, its type's count of values and the
// values; only such bytes of the named type are a message, and each type claims what the core acts on.
TEST(CoreCommands, OurCoresMessagesClaimTheirPlayerUnitCityAndPlotAsTheCoreReadsThem)
{
    fake::Core core;
    // Makes 5 the move mission. In the second case below the words are type 1, player 2, count 4,
    // unit 7, mission 5, x and y, so the plot (-1, 9) is claimed; mission 6 with the same layout
    // claims its unit only. The reader does not check the plot against a map.
    core.infoTypes[gameMessageMoveMission] = 5;
    using Plots = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        const char* what;
        // The type handed to the reader. The first word of the body states a type too, and a case
        // can make the two disagree.
        uint32_t type;
        std::vector<uint32_t> words;
        int32_t player; // -2: not a message
        // Claims left out of a case must come back empty, so a reader that claims too much fails
        // too.
        std::vector<int32_t> units = {};
        std::vector<int32_t> cities = {};
        Plots plots = {};
    };
    // The refused cases mark the limits: player 18 is still accepted and 19 is not, and a count
    // must match both its type and the values that follow. A count of 2 with one value behind it
    // is cut short; a count of 2 with two values is still wrong for research, which takes one.
    const Case cases[] = {
        {"the end of a turn", GAMEMESSAGE_END_TURN, {0, 18, 0}, 18},
        {"a move claims its unit and plot",
         GAMEMESSAGE_MISSION,
         {1, 2, 4, 7, 5, 0xFFFFFFFF, 9},
         2,
         {7},
         {},
         Plots{{-1, 9}}},
        {"another mission's data is no plot", GAMEMESSAGE_MISSION, {1, 2, 4, 7, 6, 40, 0xFFFFFFFF}, 2, {7}},
        {"an order claims its city", GAMEMESSAGE_PUSH_ORDER, {2, 3, 4, 21, 0, 1, 0}, 3, {}, {21}},
        {"a name claims its city",
         GAMEMESSAGE_NAME_CITY,
         {6, 1, 25, 21, 'R', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         {},
         {21}},
        {"research", GAMEMESSAGE_RESEARCH, {3, 2, 1, 40}, 2},
        {"war", GAMEMESSAGE_CHANGE_WAR, {4, 0, 2, 1, 1}, 0},
        {"another type's bytes", GAMEMESSAGE_MISSION, {3, 2, 1, 40}, -2},
        {"no such type", NUM_GAMEMESSAGE_TYPES, {5, 2, 0}, -2},
        {"no player", GAMEMESSAGE_END_TURN, {0, 0xFFFFFFFF, 0}, -2},
        {"a player beyond the slots", GAMEMESSAGE_END_TURN, {0, 19, 0}, -2},
        {"fewer values than its type", GAMEMESSAGE_MISSION, {1, 2, 3, 7, 5, 1}, -2},
        {"more values than its type", GAMEMESSAGE_RESEARCH, {3, 2, 2, 40, 41}, -2},
        {"values cut short", GAMEMESSAGE_CHANGE_WAR, {4, 1, 2, 5}, -2},
        {"cut inside the count", GAMEMESSAGE_END_TURN, {0, 1}, -2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body;
        for (uint32_t word : c.words)
            vrn::net::putU32(body, word);
        const std::optional<vrn::net::MessageClaims> claims = readCoreMessage(c.type, body);
        if (c.player == -2) {
            EXPECT_FALSE(claims) << c.what;
            continue;
        }
        // Stops the test here on a refusal, because the lines below read through the optional.
        ASSERT_TRUE(claims) << c.what;
        EXPECT_EQ(claims->player, c.player) << c.what;
        EXPECT_EQ(claims->units, c.units) << c.what;
        EXPECT_EQ(claims->cities, c.cities) << c.what;
        EXPECT_EQ(claims->plots, c.plots) << c.what;
    }
}

} // namespace
