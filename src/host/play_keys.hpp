#pragma once
// Keys as the game core knows them: the game's key numbers (those its scripts read as InputTypes.KB_*)
// for Windows virtual-key codes, and the choice of the action a key performs among the actions' hot keys.
#include <cstdint>
#include <functional>
#include <vector>

namespace vrn::host {

// The game's key number of a virtual-key code, -1 for a code without one.
int32_t gameKeyNumber(uint32_t virtualKey);

// An action's two hot keys, as its info gives them.
struct HotKeyBinding
{
    int32_t key = -1;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    int32_t priority = 0;
    int32_t keyAlt = -1;
    bool shiftAlt = false;
    bool ctrlAlt = false;
    bool altAlt = false;
    int32_t priorityAlt = 0;
};

// The action bound to the key with these modifiers that has the highest priority among those `allowed`
// lets through; the lower index on equal priorities; -1 for none.
int32_t chooseHotKeyAction(const std::vector<HotKeyBinding>& actions, int32_t gameKey, bool shift, bool ctrl,
                           bool alt, const std::function<bool(int32_t)>& allowed);

} // namespace vrn::host
