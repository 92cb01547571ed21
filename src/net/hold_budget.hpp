#pragma once
// How long one side has held the game up, as a budget: every moment it holds the game counts in full, and
// every moment it keeps up earns back a quarter of that. So a player whose machine falls behind now and
// then (an AI turn, a busy moment) is never dropped, while one that holds the game for more than a fifth
// of the time spends the budget and is: a peer that acknowledges a frame every few seconds no longer
// slows everyone to its pace for good by letting a frame through now and then.
#include <algorithm>
#include <cstdint>

namespace vrn::net {

class HoldBudget
{
public:
    // How much time holding earns back one unit of time spent keeping up.
    static constexpr int64_t recovery = 4;

    // Counts the time since the last call (nanoseconds on the link's clock) as held or kept up.
    void observe(int64_t now, bool holding)
    {
        const int64_t elapsed = last_ < 0 ? 0 : std::max<int64_t>(0, now - last_);
        last_ = now;
        spent_ = holding ? spent_ + elapsed : std::max<int64_t>(0, spent_ - elapsed / recovery);
        heldSince_ = holding ? (heldSince_ < 0 ? now - elapsed : heldSince_) : -1;
    }
    // The time held, less what keeping up earned back.
    int64_t spent() const { return spent_; }
    // How long it has held the game without a break; 0 when it does not hold it now.
    int64_t heldInARow(int64_t now) const { return heldSince_ < 0 ? 0 : now - heldSince_; }

private:
    int64_t last_ = -1;
    int64_t spent_ = 0;
    int64_t heldSince_ = -1;
};

} // namespace vrn::net
