/*
 * Turns a Windows virtual-key code into the game's own key number, and picks the action that such
 * a number triggers. The choice compares the number and the exact modifier states with both hot
 * keys of an action. Neither function keeps state, so their calls need no order.
 */
#include "host/play_keys.hpp"

#include <array>

namespace vrn::host {

namespace {

struct KeyNumber
{
    uint32_t virtualKey;
    int32_t number;
};

// Keys outside the letter, digit and F1-F10 runs. F11, F12 and the number pad have the numbers the
// game's scripts publish for them (InputTypes), which do not continue the runs.
constexpr std::array<KeyNumber, 36> otherKeys{{
    {8, 40},   {9, 41},   {13, 44},  {32, 57},  {33, 101}, {34, 106}, {35, 104}, {37, 102}, {38, 100},
    {39, 103}, {40, 105}, {45, 107}, {46, 108}, {186, 46}, {187, 39}, {188, 51}, {189, 12}, {190, 52},
    {191, 53}, {192, 48}, {219, 42}, {220, 50}, {221, 43}, {222, 47}, {122, 84}, {123, 85}, {96, 82},
    {97, 79},  {98, 80},  {99, 81},  {100, 75}, {101, 76}, {102, 77}, {103, 71}, {104, 72}, {105, 73},
}};

} // namespace

// Each run is consecutive on both sides, so one offset covers it: 'A' is 65 and gives 13, '0' is
// 48 and gives 2, 112 gives 59.
int32_t gameKeyNumber(uint32_t virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return int32_t(virtualKey) - 52;
    if (virtualKey >= '0' && virtualKey <= '9')
        return int32_t(virtualKey) - 46;
    if (virtualKey >= 112 && virtualKey <= 121)
        return int32_t(virtualKey) - 53;
    for (const KeyNumber& k : otherKeys)
        if (k.virtualKey == virtualKey)
            return k.number;
    return -1;
}

int32_t chooseHotKeyAction(const std::vector<HotKeyBinding>& actions, int32_t gameKey, bool shift, bool ctrl,
                           bool alt, const std::function<bool(int32_t)>& allowed)
{
    int32_t best = -1, bestPriority = 0;
    for (int32_t i = 0; i < int32_t(actions.size()); ++i) {
        const HotKeyBinding& a = actions[size_t(i)];
        int32_t priority = 0;
        // When the first hot key matches, its priority alone counts, even if the second matches
        // too with a higher one.
        if (a.key == gameKey && a.shift == shift && a.ctrl == ctrl && a.alt == alt)
            priority = a.priority;
        else if (a.keyAlt == gameKey && a.shiftAlt == shift && a.ctrlAlt == ctrl && a.altAlt == alt)
            priority = a.priorityAlt;
        else
            continue;
        // The test for -1 lets a first match win with priority 0 or less; `allowed` is asked only
        // about actions that would take the lead.
        if ((best == -1 || priority > bestPriority) && allowed(i)) {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

} // namespace vrn::host
