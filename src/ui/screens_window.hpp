#pragma once
// What the screens bridge needs of the map window, as plain data: the window's queues of clicks on display
// items and of finished movies, its mouse position, the display list and minimap overlay it draws, and
// the screen layer it owns (the hovered item and the help box). The map window implements it; tests give
// a window of their own.
#include "ui/screen_layer.hpp"
#include "ui/ui_item.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vrn::ui {

// A click on a display-list item, queued by the window on the button's release over the item.
struct UiClick
{
    int32_t index = -1; // in the display list, and in the bridge's entries
    uint8_t right = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
    uint8_t alt = 0;
};
static_assert(sizeof(UiClick) == 8);

// The overlay that a shown screen draws over its own minimap. Colours are packed RGBA, red lowest.
struct MinimapOverlay
{
    struct Flash
    {
        int x = 0;
        int y = 0;
        uint32_t colour = 0;
        bool operator==(const Flash&) const = default;
    };
    int width = 0;
    int height = 0;
    bool gameMap = true;
    bool wholeMap = false;
    float territory = 0;
    std::vector<uint32_t> cells; // width x height, row by row; 0 no colour
    std::vector<Flash> flashes;
    int64_t version = 0;
};

class ScreensWindow
{
public:
    // The last mouse position in pixels; negative when the window has none.
    virtual std::pair<int, int> mousePosition() const = 0;
    virtual std::vector<UiClick> takeUiClicks() = 0;
    virtual std::vector<std::string> takeFinishedMovies() = 0;
    virtual void setUiItems(std::vector<UiItem> items) = 0;
    virtual void setMinimapOverlay(MinimapOverlay overlay) = 0;
    virtual ScreenLayer& screenLayer() = 0;

protected:
    ~ScreensWindow() = default;
};

} // namespace vrn::ui
