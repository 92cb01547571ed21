#pragma once
// The game's event messages ("Game saved: ...", a city grown, a unit finished), drawn centred near the top
// of the window over the host's panels or the game's screens, one line each, oldest first, each fading out
// with its own opacity.
#include "ui/painter.hpp"

#include <string>
#include <vector>

namespace vrn::window {

struct EventLine
{
    std::wstring text; // engine markup: a colour inside the text overrides the line's own
    float alpha = 1;
};

// The first line's top: just under the host's status box and player list, or under the screens' top bar.
constexpr float eventLinesTopOverPanels = 70;
constexpr float eventLinesTopOverScreens = 74;

// fontSize: the interface's regular font size. An empty line keeps its place.
void drawEventLines(ui::Painter& painter, const std::vector<EventLine>& lines, float fontSize, float top);

} // namespace vrn::window
