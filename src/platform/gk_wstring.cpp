// The SDK's wide string widens narrow text with the engine's one UTF-8 decoder.
#include "gamecore/sdk/GkWString.h"
#include "platform/text.hpp"

void GkWString::copyNarrow(const char* narrow)
{
    if (narrow && *narrow)
        assign(vrn::platform::wideFromUtf8(narrow));
    else
        clear();
}
