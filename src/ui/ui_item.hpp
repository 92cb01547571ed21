#pragma once
// One element of the screens' display list as the window keeps, paints and hit-tests it.
#include <algorithm>
#include <cstdint>
#include <string>

namespace vrn::ui {

enum class UiItemKind : uint8_t
{
    Panel = 0,
    Image = 1,
    ImageButton = 2,
    Button = 3,
    CheckBox = 4,
    Label = 5,
    Text = 6,
    Multiline = 7,
    Bar = 8,
    Line = 9,
    Header = 10,
    Cell = 11,
    Dropdown = 12,
    EndTurn = 13,
    EndButton = 14,
    Minimap = 15,
    Graphic = 16,
    Separator = 17,
    Edit = 18,
    Slider = 19,
    Flag = 20,
    ScrollBar = 21,
    Leaderhead = 22,
    Model = 23,
    Movie = 24,
};

struct UiItem
{
    UiItemKind kind = UiItemKind::Panel;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    bool hasClip = false;
    float clip[4] = {0, 0, 0, 0}; // x0, y0, x1, y1
    std::string style;
    std::string text; // UTF-8 with engine markup
    std::string texture;
    std::string texture2;
    int font = 1;
    int flags = 1;
    bool state = false;
    bool enabled = true;
    bool takesClicks = false;
    bool opaque = false;
    bool hasColour = false;
    float colour[3] = {1, 1, 1};
    float alpha = 1;
    float barStart = 0;
    float barPercent = 0;
    bool barBorder = false;
    // Leaderhead items.
    std::string background;
    std::string button; // also model items
    int attitude = -1;
    int action = -1;
    int actionCount = 0;
    // Model items.
    float xRotation = 0; // degrees
    float zRotation = 0;
    float scale = 1;
    bool animate = true;
    std::string spec;

    // The point is inside the clip rectangle, if any, and the item: left and right may come in either
    // order, top must be above bottom.
    bool contains(int x, int y) const
    {
        const float px = float(x), py = float(y);
        if (hasClip && !(clip[0] <= px && px < clip[2] && clip[1] <= py && py < clip[3]))
            return false;
        return std::min(x0, x1) <= px && px < std::max(x0, x1) && y0 <= py && py < y1;
    }
};

} // namespace vrn::ui
