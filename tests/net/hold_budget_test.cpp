// The budget of time a player may hold the game up: a player that holds it most of the time spends it
// soon, however often it lets a frame through; one that falls behind now and then never does.
#include "net/hold_budget.hpp"

#include <gtest/gtest.h>

namespace {

using vrn::net::HoldBudget;

constexpr int64_t second = 1'000'000'000;
constexpr int64_t deadline = 15 * second;
constexpr int64_t tick = second * 33 / 1000;

// Plays `cycles` rounds of holding for `held` then keeping up for `kept`, watched every frame tick; the
// time at which the budget was first spent past the deadline, or -1.
int64_t spentAt(int64_t held, int64_t kept, int cycles)
{
    HoldBudget budget;
    int64_t time = 0;
    budget.observe(time, false);
    for (int cycle = 0; cycle < cycles; ++cycle)
        for (const auto& [span, holding] : {std::pair{held, true}, std::pair{kept, false}})
            for (int64_t end = time + span; time < end;) {
                time = std::min(end, time + tick);
                budget.observe(time, holding);
                if (budget.spent() > deadline)
                    return time;
            }
    return -1;
}

TEST(HoldBudget, HoldingMostOfTheTimeSpendsItAndKeepingUpMostOfTheTimeNever)
{
    const struct
    {
        const char* what;
        int64_t held, kept;
        int64_t spentBefore; // -1: never within 300 rounds
    } cases[] = {
        {"held without a break", 400 * second, 0, 16 * second},
        {"a frame let through every 4 s", 4 * second, tick, 17 * second},
        {"a frame every 15 s", 15 * second, tick, 16 * second},
        {"a fifth of the time and a little more", 2100 * second / 1000, 8 * second, 300 * 10 * second},
        {"an AI turn of 2 s in every 12", 2 * second, 10 * second, -1},
        {"a fifth of the time", 2 * second, 8 * second, -1},
        {"a busy moment now and then", second / 2, 30 * second, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t at = spentAt(c.held, c.kept, 300);
        if (c.spentBefore < 0) {
            EXPECT_EQ(at, -1);
        } else {
            EXPECT_GT(at, deadline);
            EXPECT_LE(at, c.spentBefore);
        }
    }
}

TEST(HoldBudget, TheHoldInARowStartsWithTheFirstTimeHeldAndEndsWithTheFirstKeptUp)
{
    HoldBudget budget;
    budget.observe(0, false);
    budget.observe(2 * second, true); // held since 0
    EXPECT_EQ(budget.heldInARow(3 * second), 3 * second);
    budget.observe(4 * second, false);
    EXPECT_EQ(budget.heldInARow(5 * second), 0);
    EXPECT_EQ(budget.spent(), 2 * second - 2 * second / HoldBudget::recovery);
}

} // namespace
