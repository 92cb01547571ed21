#pragma once
// A knob for the engine's tests: a slow AI turn, to show that a busy game core never freezes the window.

namespace gk {

// Sleeps VRN_CORE_AI_DELAY_MS milliseconds (read once; 0 to 60000, anything else none) before each AI
// player's turn.
void delayAiTurnForTests();

} // namespace gk
