#pragma once
// What the local player does, sent as game messages that every peer applies at the same moment.
#include <cstdint>
#include <vector>

namespace gk {

// A game message to the engine, which runs it before the next update on every peer.
void sendMessage(int type, int player, std::vector<std::int32_t> values);
// The local player's action for the selection, or for its head unit alone.
void handleAction(int action, bool headOnly);
// Whether any unit of the player still needs orders this turn.
bool unitsWaitForOrders(int player);
// The mission for the local player's selection, sent to every peer.
void orderSelection(int missionType, int x, int y);

} // namespace gk
