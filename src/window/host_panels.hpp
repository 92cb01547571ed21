#pragma once
// The window's own small interface, drawn when the game's screens are not running: the status box, the
// hovered plot's coordinates, the players by score, the minimap with the camera's view outline, the
// selection panel and the action bar with its tooltip. The minimap also serves the screens' minimap
// items, and a screen's own map (an advisor's, a replay's) is composed here from its overlay.
#include "mapview/map_snapshot.hpp"
#include "render/camera.hpp"
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/screens_window.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrn::window {

// A rectangle of window pixels: x0, y0, x1, y1.
using PanelRect = std::array<float, 4>;

struct ActionButton
{
    std::string icon; // a picture name for the image cache
    bool enabled = true;
};

// The minimap's place in its rectangle: the map's proportions, in the bottom-right corner. The ratio is
// taken in floating point, so a wide map keeps its height; an empty map or rectangle gives none.
std::optional<PanelRect> minimapPlace(float x0, float y0, float x1, float y1, int32_t mapWidth,
                                      int32_t mapHeight);

// The action bar's buttons for a window width, laid out row by row and centred, the last row at the bottom.
std::vector<PanelRect> actionBarLayout(size_t count, float width, float height);
// The first button containing the point, or -1.
int actionButtonAt(const std::vector<PanelRect>& rects, float x, float y);

// The status box's hint of what the mouse and keys do in the window's mode.
std::wstring statusModeLine(bool playMode, bool aiRunning);
// Nothing when both texts are empty.
void drawStatusBox(ui::Painter& painter, const std::string& status, const std::wstring& modeLine);
void drawPlotCoordinates(ui::Painter& painter, int32_t x, int32_t y, float height);
void drawPlayerList(ui::Painter& painter, const mapview::MapSnapshot& map, float width);
// The map view's minimap picture (W x H, blue, green, red, alpha, rows from the north) in the rectangle,
// with the view outline of the four ground points under the window's corners (world x, y). Returns the
// rectangle the minimap took.
std::optional<PanelRect> drawMinimap(ui::Painter& painter, const std::vector<uint8_t>& minimap,
                                     uint64_t revision, int32_t mapWidth, int32_t mapHeight, float plotSize,
                                     PanelRect area, bool frame,
                                     const std::array<std::array<float, 2>, 4>& viewCorners);
void drawSelectionPanel(ui::Painter& painter, const std::wstring& text, float height);
// Draws the bar and, over the hovered button, its tooltip; returns the buttons' rectangles.
std::vector<PanelRect> drawActionBar(ui::Painter& painter, ui::ImageCache* images,
                                     const std::vector<ActionButton>& buttons, float width, float height,
                                     float mouseX, float mouseY, const std::wstring& tooltip);

// A screen's own map composed from its overlay over the map view's minimap picture.
class ScreenMap
{
public:
    // base: the map view's minimap picture tinted for the overlay, made only when the picture is composed.
    void draw(ui::Painter& painter, const ui::MinimapOverlay& overlay, int32_t mapWidth, int32_t mapHeight,
              uint64_t minimapRevision, const std::function<std::vector<uint8_t>(float, bool)>& base,
              PanelRect area, double clock);
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
    int64_t version_ = -1;
    uint64_t minimapRevision_ = ~uint64_t(0);
};

} // namespace vrn::window
