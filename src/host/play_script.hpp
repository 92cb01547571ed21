#pragma once
// The tokens of a --keys script for interactive play: typed texts, popup answers, clicks on plots and on
// window pixels, widget clicks and hovers, and keys with their modifiers. Reading a token never fails: a
// token that does not pass its test is read as the next kind down, in the end as a key (most of which are
// none).
#include <cstdint>
#include <string>
#include <string_view>

namespace vrn::host {

struct ScriptToken
{
    enum class Kind
    {
        typedText,   // text
        popupAnswer, // number
        plotClick,   // x, y, right
        windowClick, // x, y
        widget,      // text (the name), number (the part, -1 for none), hover, the modifiers
        key,         // virtualKey (0: none), the modifiers
    };

    Kind kind = Kind::key;
    // Characters of the script the token takes.
    std::size_t length = 0;
    std::string text;
    int32_t number = -1;
    int32_t x = 0;
    int32_t y = 0;
    bool right = false;
    bool hover = false;
    uint32_t virtualKey = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The token at the front of a non-empty script.
ScriptToken readScriptToken(std::string_view script);

} // namespace vrn::host
