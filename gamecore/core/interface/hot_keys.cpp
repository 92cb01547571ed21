// Hot keys as text.
#include "gamecore/core/interface/hot_keys.hpp"

namespace gk {

namespace {

// The game key numbers of the keys an action can be bound to here.
constexpr int letterA = 13, letterZ = 38, digit0 = 2, digit9 = 11, f1 = 59, f10 = 68, f11 = 84, f12 = 85,
              enter = 44, space = 57;

} // namespace

std::wstring hotKeyText(const GkActionInfo& info)
{
    const int key = info.getHotKeyVal();
    std::wstring text;
    if (info.isCtrlDown())
        text += L"Ctrl+";
    if (info.isAltDown())
        text += L"Alt+";
    if (info.isShiftDown())
        text += L"Shift+";
    if (key == enter)
        return text + L"Enter";
    if (key == space)
        return text + L"Space";
    if (key >= letterA && key <= letterZ)
        return text + static_cast<wchar_t>(L'A' + key - letterA);
    if (key >= digit0 && key <= digit9)
        return text + static_cast<wchar_t>(L'0' + key - digit0);
    if (key >= f1 && key <= f10)
        return text + L"F" + std::to_wstring(key - f1 + 1);
    if (key == f11 || key == f12)
        return text + L"F" + std::to_wstring(key - f11 + 11);
    return {};
}

} // namespace gk
