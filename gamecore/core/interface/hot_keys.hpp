#pragma once
// An action's hot key as a person reads it, from its game key number (the numbers the scripts publish as
// InputTypes).
#include "gamecore/sdk/GkGameCore.h"

#include <string>

namespace gk {

// "F", "Ctrl+S", "Shift+Enter", "F5"; empty for a key without a name here.
std::wstring hotKeyText(const GkActionInfo& info);

} // namespace gk
