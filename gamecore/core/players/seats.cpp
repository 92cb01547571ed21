// Who plays a player's seat.
#include "gamecore/core/players/seats.hpp"

namespace gk {

bool playedByAI(const Player& p)
{
    // A human seat the engine handed to the computer (autoplay does so without telling the player) plays
    // as one.
    const InitCore::Slot* slot = initCore().slot(p.id);
    if (!p.human || (slot != nullptr && slot->status != SS_TAKEN))
        return true;
    // Autoplay plays every human seat: peers of a multiplayer game each have another active player, and
    // the seats must play alike on all of them.
    return game().aiAutoPlay > 0;
}

} // namespace gk
