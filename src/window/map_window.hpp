#pragma once
// The program's one window: it owns the render device and the map view over it, turns window events into
// the viewer's commands, keeps the camera over the map, draws frames and saves screenshots. Headless it has
// no system window and no input, and its frames are only read back. Main thread only.
#include "assets/asset_resolver.hpp"
#include "mapview/map_snapshot.hpp"
#include "mapview/map_view.hpp"
#include "render/camera.hpp"
#include "render/gpu_device.hpp"
#include "ui/popup_dialog.hpp"
#include "ui/screens_window.hpp"
#include "window/frame_pacer.hpp"
#include "window/input_state.hpp"
#include "window/layer_input.hpp"
#include "window/map_camera.hpp"
#include "window/map_picking.hpp"
#include "window/overlay_input.hpp"
#include "window/window_cursor.hpp"
#include "window/window_interface.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Window;

namespace vrn::window {

// A key for the game: its Windows virtual-key code and the modifiers held with it.
struct KeyPress
{
    uint32_t vk = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool operator==(const KeyPress&) const = default;
};

// A click on the map's plot.
struct PlotClick
{
    int32_t x = 0;
    int32_t y = 0;
    bool right = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool unitHit = false; // the click hit a unit figure

    bool operator==(const PlotClick&) const = default;
};

// The window is what the screens bridge draws into and takes the interface's input from.
class MapWindow final : public ui::ScreensWindow
{
public:
    struct Impl;

    // A click on an item of the screens' display list.
    using UiClick = ui::UiClick;
    // One plot of the go-to path and the turn it is reached in.
    struct PathStep
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t turn = 0;
    };
    // A coloured plot of the game's marks or of a globe layer.
    struct PlotOverlay
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t layer = 0; // the mark's layer, 1000 for a globe colour
        std::array<float, 4> colour{};
        uint8_t kind = 0;
        uint8_t globe = 0;
    };
    struct PlotSign
    {
        int32_t x = 0;
        int32_t y = 0;
        std::string text; // engine markup
        std::array<float, 4> look{};
    };
    struct GlobeLayers
    {
        std::vector<PlotOverlay> plots;
        std::vector<PlotSign> signs;
    };
    // What the game's interface and engine switch on over the map, handed over every frame.
    struct GameOverlays
    {
        bool showYields = false;
        bool showResources = false;
        bool showUnitIcons = false;
        bool bareMap = false;
        bool showGrid = false;

        bool operator==(const GameOverlays&) const = default;
    };
    struct EventMessage
    {
        std::wstring text;
        float alpha = 1;
    };

    // Opens the window (shown once fully built) with its device and map view, or a headless device alone.
    // Throws std::runtime_error "cannot start SDL: ..." or "cannot create the map window: ..." and the
    // device's own errors.
    MapWindow(const assets::AssetResolver& resolver, int width, int height, bool headless);
    ~MapWindow();
    MapWindow(const MapWindow&) = delete;
    MapWindow& operator=(const MapWindow&) = delete;

    // Waits until the next frame is due (a window on a display only; headless there is no wait), taking
    // the events that come meanwhile, and ends the wait at once for input a frame should show (a key, a
    // click, the wheel, the window's own events). Then takes every pending event; false once the window
    // was asked to close.
    bool pollEvents();
    // Input that should end the wait for a frame has come and is not yet taken: for a loop that works
    // between its frames instead of waiting, to stop that work early.
    bool inputWaiting();
    // Gives the snapshot to the map view; the first time the view is built the camera frames the whole map
    // (a negative look coordinate) or looks at the plot from 9 plots away.
    void update(const mapview::MapSnapshot& snapshot, int32_t lookX, int32_t lookY);
    void lookAt(int32_t x, int32_t y, float distanceInPlots);
    // lookAt at the current distance.
    void centerOn(int32_t x, int32_t y);
    // "camera at X,Y (height Z), D plots away, pitch P".
    std::string describeCamera() const;
    // The map view's minimap colour of each terrain type (red in the lowest byte); empty before its art.
    std::vector<uint32_t> terrainColors() const;

    // Play mode: keys go to the game, left clicks select, right drags lead a go-to path, fog of war on.
    void beginPlay();
    std::vector<PlotClick> takePlotClicks();
    std::vector<KeyPress> takeKeys();
    std::optional<int32_t> takeActionClick();
    // The plot under the mouse, noPlot when the mouse is outside the window or off the map.
    PackedPlot hoveredPlot() const;
    // The plot the go-to preview leads to: VRN_PATH_AT's pixel when it is set, else the hovered plot while
    // the right button leads a path and no popup is shown.
    std::optional<std::pair<int32_t, int32_t>> pathTarget();
    void setPath(std::vector<PathStep> path, bool reachable);
    // What a click at the pixel would hit: a unit figure first, else the plot; buttons and modifiers off.
    std::optional<PlotClick> pick(int32_t x, int32_t y) const;
    // A left click as the player makes it: move there, press, release.
    void click(int32_t x, int32_t y);
    void setGlobeView(bool on);
    void setGlobeLayers(GlobeLayers&& layers);
    // Hands an effect at a point of a plot to the map view's effects (angle in degrees).
    void triggerEffect(const std::string& path, int32_t x, int32_t y, float dx, float dy, float angle,
                       float scale);
    void setEventMessages(std::vector<std::pair<std::string, float>> messages);
    // The yields, resource and unit icons are drawn over the map while on; the grid and the bare map switch
    // the map view's own switches when they change, so the window's keys for those still work between.
    void setGameOverlays(const GameOverlays& overlays);
    void setSelectionText(const std::string& text);
    // The host's action bar: a list that differs from the one shown replaces it and forgets the hovered
    // button. The help of a button by its index is asked when the pointer comes to rest on it, never
    // while a job runs.
    void setActionButtons(std::vector<ActionButton> buttons);
    void setActionHelp(std::function<std::string(int)> help);
    // The cursor file to show, read through the resolver; none, or a file that holds no cursor, shows the
    // system's default.
    void setCursor(const std::optional<assets::AssetResolver::Location>& file);
    void setYieldSymbols(const std::array<std::string, 3>& symbols);
    // The game font's symbol groups, by which its pictures ("font:" images) are cut; the cells cut before
    // are cut again.
    void setFontSymbols(std::vector<ui::FontSymbolGroup> groups);

    // The game's popup for the dialog (null hides it), and the player's answer once there is one.
    void setPopup(const ui::PopupDialog::Content* content);
    std::optional<ui::PopupDialog::Answer> takePopupAnswer();
    // The help of a dialog item by its index; asked while drawing, never while a job runs.
    void setPopupHelp(std::function<std::string(int)> help);
    // Pixels of the text (engine markup) in the interface font of a screens style: one line wide, and
    // high when wrapped at the width (at least 20). Zero without fonts.
    int32_t textWidth(const std::string& text, int32_t style) const;
    int32_t textHeight(const std::string& text, int32_t width, int32_t style) const;
    // The window has fonts to measure with.
    bool measuresText() const;

    // What the screens bridge asks of the window.
    std::pair<int, int> mousePosition() const override;
    std::vector<UiClick> takeUiClicks() override;
    std::vector<std::string> takeFinishedMovies() override;
    void setUiItems(std::vector<ui::UiItem> items) override;
    void setMinimapOverlay(ui::MinimapOverlay overlay) override;
    ui::ScreenLayer& screenLayer() override;

    // The state the loops read and write, and the operations they call directly.
    Impl& state() { return *impl_; }
    const Impl& state() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

struct MapWindow::Impl
{
    Impl(const assets::AssetResolver& resolver, int width, int height, bool headless);
    ~Impl();
    // Lets go of everything the window made, in the order its parts need; a failed start does the same.
    void release();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // One frame: clocks, the map view's animation, the picture, shown on the window. A paced window waits
    // until the picture is made, so that the time until the next frame is idle for the driver too.
    void frame(float dt);
    // Draws the picture into the device's colour target.
    void render();
    // Draws the picture and writes it as a PNG; throws when either fails, and the file is then not written.
    void saveScreenshot(const std::filesystem::path& path);
    // The S command: a screenshot named by the local time in the screenshot folder, with a suffix when
    // that name is taken; a failure is one "[vrncore] " line and nothing more.
    void saveTimedScreenshot();
    void showWholeMap();
    void lookAt(int32_t x, int32_t y, float distanceInPlots);
    // A key as if typed (a Windows virtual-key code) with the modifiers held when it was pressed: the
    // dialog's when a popup is shown, queued for the game in play mode, else a window command (Esc, Space,
    // Home, N, S and the layer letters).
    void onKey(uint32_t key, Modifiers held);
    // A key with the modifiers held now, for callers that have no event of their own to read them from.
    void onKey(uint32_t key);
    // The mouse in window pixels.
    void onMouseMove(int32_t x, int32_t y);
    // `held`: the modifiers at the press or release itself.
    void onMouseButton(bool leftPress, bool down, int32_t x, int32_t y, Modifiers held);
    // delta: notches x 120, positive away from the user.
    void onWheel(int32_t delta);
    // The arrow keys, the border and Q/E, once a frame.
    void scrollCamera(float dt);
    void updateTitle();

    void updatePitch();
    CameraGround ground() const;
    Viewport viewport() const;
    PackedPlot plotAt(int32_t px, int32_t py) const;
    std::optional<std::pair<int32_t, int32_t>> pickUnit(int32_t px, int32_t py) const;
    // Keeps the figures of the frame just drawn for picking.
    void keepUnitFigures();
    // The plot help (plot_help.cpp): the plot under the resting mouse, whether its help is due, the
    // game's text fetched (not while busy) and drawn over the map.
    PackedPlot hoveredPlot() const;
    bool plotHelpDue(PackedPlot plot) const;
    void updatePlotHelp();
    void drawPlotHelp(ui::Painter& painter);
    bool popupShown() const { return popup && popup->shown(); }
    bool screensEmpty() const { return !screens || screens->empty(); }
    // The host's action button under the pixel, or -1.
    int actionButtonAt(int32_t x, int32_t y) const;
    // Before the interface paints in play mode: what the play loop set, into the host's panels and the
    // map's overlays.
    void syncPanels();

    const assets::AssetResolver& resolver;
    SDL_Window* window = nullptr;
    bool videoStarted = false;
    std::unique_ptr<render::GpuDevice> device;
    std::unique_ptr<mapview::MapView> mapView;
    // The 2D drawing and the screens' live items over the map; made with the device, gone before it.
    std::unique_ptr<WindowInterface> interface;
    // The dialog of the game's popups, over the interface's pictures and looks.
    std::unique_ptr<ui::PopupDialog> popupDialog;
    // The screens measure their texts with the painter from whichever thread runs the scripts, the
    // game-core worker included, while the main thread may be painting: both hold this.
    mutable std::recursive_mutex painterMutex;

    render::Camera camera;
    float pitchOffset = 0;
    double clock = 0;

    // When a window on a display draws its next frame; headless: back to back.
    FramePacer pacer{std::chrono::nanoseconds{0}};

    bool running = true;
    bool aiRunning = false;
    bool nextTurnRequested = false;
    bool framed = false;
    bool playMode = false;
    // A game-core job runs: nothing the window calls may reach Python or the game core.
    bool busy = false;
    // Run before each frame to follow the player's graphic options (window/graphic_options.hpp); empty: none.
    std::function<void(Impl&)> followOptions;
    bool edgeScroll = false;
    std::string status;
    std::string lastTitle;

    // The mouse, in window pixels.
    int32_t hoverX = -1;
    int32_t hoverY = -1;
    double hoverSince = 0;
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;
    int32_t pressX = 0;
    int32_t pressY = 0;
    bool pressWasLeft = false;
    bool groundDrag = false;
    bool rotateDrag = false;
    bool minimapDrag = false;
    render::Vec3 grabPoint{};
    bool pressInPopup = false;
    bool pressOnUi = false;
    bool pressOnAction = false;
    bool pathMode = false;
    // The modifiers as of the last key event taken from the queue. A frame may take the events of several
    // presses at once, so what is held now can differ from what was held at any one of them; mouse events
    // carry no modifiers of their own and read these.
    Modifiers heldAtEvent;
    // The arrow keys (left, up, right, down by virtual-key code from 37) scroll at least this long after
    // their press, so that a tap let go before the next frame still moves the camera a little.
    static constexpr uint32_t firstArrowKey = 37;
    static constexpr double arrowTapSeconds = 0.15;
    std::array<double, 4> arrowTapEnds{};

    std::vector<PlotClick> plotClicks;
    std::vector<KeyPress> keys;
    std::vector<MapWindow::UiClick> uiClicks;
    std::optional<int32_t> actionClick;

    bool globeView = false;
    render::Vec3 savedTarget{};
    float savedDistance = 0;
    float savedPitchOffset = 0;
    PixelRect minimapRect;
    // The host's action buttons as the last frame laid them out.
    std::vector<PixelRect> actionRects;
    // The unit figures the last frame drew, for picking.
    std::vector<UnitSphere> unitSpheres;

    // Drawn over the map by the frame's overlays.
    std::vector<MapWindow::PathStep> path;
    bool pathReachable = true;
    MapWindow::GlobeLayers globeLayers;
    std::vector<MapWindow::EventMessage> eventMessages;
    MapWindow::GameOverlays gameOverlays;
    std::wstring selectionText;
    std::array<std::wstring, 3> yieldSymbols;
    std::vector<ActionButton> actionButtons;
    std::function<std::string(int)> actionHelp;
    int hoveredAction = -1;
    std::wstring actionTooltip;
    WindowCursor cursor;

    // How the mouse and keys reach the two layers over the map: the window's own unless a test plugs
    // in others; null for none.
    std::unique_ptr<DialogInput> ownPopupInput;
    std::unique_ptr<LayerInput> ownScreenInput;
    PopupInput* popup = nullptr;
    ScreenInput* screens = nullptr;
    std::function<std::string(int)> popupHelp;
    ui::MinimapOverlay minimapOverlay;
    std::vector<std::string> finishedMovies;
    std::function<bool(int32_t x, int32_t y, int32_t delta)> wheelHandler;
    // Where triggered effects go until the map view plays them itself.
    std::function<void(const std::string&, int32_t, int32_t, float, float, float, float)> effectHandler;

    std::filesystem::path screenshotFolder;
    std::function<std::string(int32_t, int32_t)> plotHelp;
    int32_t helpPlotX = -1;
    int32_t helpPlotY = -1;
    bool helpPathMode = false;
    double helpFetchedAt = 0;
    std::wstring plotHelpText;
    std::unordered_map<PackedPlot, std::wstring> plotHelpCache;
};

// "vantorel-YYYYMMDD-HHMMSS.png" for a local time; with a number from 2 on, "-N" before the extension.
std::string screenshotName(int year, int month, int day, int hour, int minute, int second, int number);

} // namespace vrn::window
