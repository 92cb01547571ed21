#pragma once
// The Utility's modifier bytes hold a click's or key's modifiers while the game core or its scripts run,
// and are cleared after, also when the call fails.
#include "iface/utility.hpp"

namespace vrn::iface {

class HeldModifiers
{
public:
    HeldModifiers(Utility& utility, bool shift, bool ctrl, bool alt) : utility_(utility)
    {
        utility_.shiftDown = shift;
        utility_.ctrlDown = ctrl;
        utility_.altDown = alt;
    }
    ~HeldModifiers() { utility_.shiftDown = utility_.ctrlDown = utility_.altDown = false; }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    Utility& utility_;
};

} // namespace vrn::iface
