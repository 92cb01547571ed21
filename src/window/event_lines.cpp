/*
 * Draws each entry centred by its measured width and moves down one fixed step per entry, whether
 * or not it had text.
 */
#include "window/event_lines.hpp"

#include <cmath>

namespace vrn::window {

namespace {

const ui::Rgb lineColour{0.93f, 0.93f, 0.9f};
constexpr float lineSpacing = 1.4f;

} // namespace

void drawEventLines(ui::Painter& painter, const std::vector<EventLine>& lines, float fontSize, float top)
{
    if (lines.empty() || !painter.drawing())
        return;
    // Rounded so that the spacing is a whole number: size 16 gives 22.4, so 22.
    const float step = std::round(fontSize * lineSpacing);
    const float centre = painter.targetWidth() / 2;
    float y = top;
    for (const EventLine& line : lines) {
        if (!line.text.empty()) {
            const ui::TextLayout& laid = painter.layoutText(line.text, fontSize, false, 4096, true);
            painter.drawText(laid, centre - laid.width / 2, y, lineColour, line.alpha, true);
        }
        y += step;
    }
}

} // namespace vrn::window
