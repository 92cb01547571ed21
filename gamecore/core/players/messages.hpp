#pragma once
// Messages to players: their logs, and the local player's screen.
#include <string>

namespace gk {

// A message into the player's log and onto the engine's screen when the player is the local one.
void tell(int player, const std::wstring& text, int x = -1, int y = -1);
// Into the player's log only (the engine's type-5 combat and type-6 diplomacy messages), on every peer.
void logCombat(int player, const std::wstring& text);
void logDiplomacy(int player, const std::wstring& text);
// On the local player's screen for a while, kept in no log.
void showNotice(const std::wstring& text);

} // namespace gk
