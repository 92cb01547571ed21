#pragma once
// Game commands: the game core's actions as small byte records that travel in the lockstep frames of a
// multiplayer game. One byte of kind, the acting player's slot, then the kind's fields; every integer is
// 32 bits little-endian.
#include "gamecore/sdk/CLinkList.h"

#include <cstdint>
#include <vector>

namespace vrn::host {

struct GameCommand
{
    enum Kind : uint8_t
    {
        netMessage = 1,
        diploEvent = 2,
        implementDeal = 3,
        killDeal = 4,
        playerOption = 5,
        playerLeft = 6,
    };

    // A command of that kind from `sender`, ready for its fields.
    static std::vector<uint8_t> begin(Kind kind, uint32_t sender);
};

void putU32(std::vector<uint8_t>& bytes, uint32_t value);
// The count of the list's items, then per item its type, datum and two flags (1 or 0); null is empty.
void writeTradeList(std::vector<uint8_t>& bytes, const CLinkList<TradeData>* list);

} // namespace vrn::host
