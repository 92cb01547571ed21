/*
 * Holds up the calling thread for a number of milliseconds taken from the environment.
 */
#include "gamecore/core/game/test_delay.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace gk {

namespace {

constexpr long longestDelayMs = 60000;

long readDelayMs()
{
    const char* text = std::getenv("VRN_CORE_AI_DELAY_MS");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // The whole text has to be the number: "250" gives 250, while "250ms" stops at the m and gives
    // 0.
    return *end == '\0' && ms > 0 && ms <= longestDelayMs ? ms : 0;
}

} // namespace

void delayAiTurnForTests()
{
    static const long delayMs = readDelayMs();
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

} // namespace gk
