#pragma once
// What waits for a player who is not at this machine: the popups and talks the game raised for them, kept
// in their lists until they come to play, and kept in a save with them.
#include "gamecore/core/game/state.hpp"

#include <memory>
#include <vector>

namespace gk {

class Reader;
class Writer;

struct PendingItems
{
    std::vector<std::unique_ptr<GkPopupInfo>> popups;
    std::vector<std::unique_ptr<GkDiploParameters>> talks;
};

void writePending(const Player& player, Writer& out);
// Reads them whole; the player's lists take them over only once the rest of its block has read cleanly.
PendingItems readPending(Reader& in);

} // namespace gk
