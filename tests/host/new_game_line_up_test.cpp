// The seats of a new game: the civilizations and leaders drawn for them from the game's seed.
#include "host/game_session.hpp"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using vrn::host::drawLineUp;
using vrn::host::LineUpRequest;
using vrn::host::LineUpSeat;

// Five playable civilizations; the one with index 4 has no leaders, so it is not among them.
LineUpRequest sampleRequest(std::uint32_t seed)
{
    static const std::map<int, std::vector<int>> leaders = {{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5}},
                                                            {3, {6, 7}}, {4, {}},     {5, {8, 9, 10}}};
    LineUpRequest request;
    request.seed = seed;
    request.candidates = {0, 1, 2, 3, 5};
    request.leadersOf = [](int civ) { return leaders.at(civ); };
    request.players = 3;
    return request;
}

std::vector<std::pair<int, int>> seats(const std::vector<LineUpSeat>& lineUp)
{
    std::vector<std::pair<int, int>> result;
    for (const LineUpSeat& seat : lineUp)
        result.emplace_back(seat.civilization, seat.leader);
    return result;
}

// The expected seats were worked out by hand from the generator (x = seed * 0x9E3779B97F4A7C15 + 1, then
// x ^= x << 13, x ^= x >> 7, x ^= x << 17 per draw): the shuffle takes four draws, then one per leader.
TEST(LineUp, OneSeedGivesOneLineUpAndRequestsTakeNoDraws)
{
    struct Case
    {
        const char* what;
        std::uint32_t seed;
        int civilization;
        int leader;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"drawn", 1, -1, -1, {{3, 7}, {1, 3}, {2, 5}}},
        {"another seed", 7, -1, -1, {{1, 2}, {0, 0}, {2, 5}}},
        // Not a candidate, and without leaders: first all the same, leader 0, and no draw spent on it.
        {"requested civilization", 1, 4, -1, {{4, 0}, {3, 7}, {1, 3}}},
        {"requested civilization and its leader", 1, 2, 5, {{2, 5}, {3, 7}, {1, 3}}},
        // A leader of another civilization is ignored and player 0's leader is drawn.
        {"foreign leader", 1, -1, 9, {{3, 7}, {1, 3}, {2, 5}}},
    };
    for (const Case& c : cases) {
        LineUpRequest request = sampleRequest(c.seed);
        request.civilization = c.civilization;
        request.leader = c.leader;
        EXPECT_EQ(seats(drawLineUp(request)), c.expected) << c.what;
        EXPECT_EQ(seats(drawLineUp(request)), c.expected) << c.what << ", again";
    }
}

TEST(LineUp, ThePlayerCountDefaultsIsAtLeastTwoAndNeverExceedsTheCandidates)
{
    struct Case
    {
        int players;
        int defaultPlayers;
        int maxCivPlayers;
        std::size_t expected;
    };
    const Case cases[] = {{1, 4, 18, 2}, {0, 4, 18, 4}, {-3, 1, 18, 2}, {50, 4, 18, 5}, {50, 4, 3, 3}};
    for (const Case& c : cases) {
        LineUpRequest request = sampleRequest(1);
        request.players = c.players;
        request.defaultPlayers = c.defaultPlayers;
        request.maxCivPlayers = c.maxCivPlayers;
        EXPECT_EQ(drawLineUp(request).size(), c.expected) << c.players << " players";
    }
    // A requested civilization counts among the candidates it joins.
    LineUpRequest request = sampleRequest(1);
    request.players = 50;
    const int leaderlessCivilization = 4;
    request.civilization = leaderlessCivilization;
    EXPECT_EQ(drawLineUp(request).size(), 6u);
}

} // namespace
