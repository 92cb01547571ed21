#pragma once
// The program's one window: it owns the render device and the map view over it, turns window events into
// the viewer's commands, keeps the camera over the map, draws frames and saves screenshots. Headless it has
// no system window and no input, and its frames are only read back. Main thread only.
#include "assets/asset_resolver.hpp"
#include "mapview/map_snapshot.hpp"
#include "mapview/map_view.hpp"
#include "render/camera.hpp"
#include "render/gpu_device.hpp"
#include "window/screen_overlay.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace vrn::render {

class MapWindow
{
public:
    struct Impl;

    // Opens the window (shown once fully built) with its device and map view, or a headless device alone.
    // Throws std::runtime_error "cannot start SDL: ..." or "cannot create the map window: ..." and the
    // device's own errors.
    MapWindow(const AssetResolver& resolver, int width, int height, bool headless);
    ~MapWindow();
    MapWindow(const MapWindow&) = delete;
    MapWindow& operator=(const MapWindow&) = delete;

    // Takes every pending window event; false once the window was asked to close.
    bool pollEvents();
    // Gives the snapshot to the map view; the first time the view is built the camera frames the whole map
    // (a negative look coordinate) or looks at the plot from 9 plots away.
    void update(const MapSnapshot& snapshot, int32_t lookX, int32_t lookY);
    void lookAt(int32_t x, int32_t y, float distanceInPlots);
    // lookAt at the current distance.
    void centerOn(int32_t x, int32_t y);
    // "camera at X,Y (height Z), D plots away, pitch P".
    std::string describeCamera() const;
    // The map view's minimap colour of each terrain type (red in the lowest byte); empty before its art.
    std::vector<uint32_t> terrainColors() const;

    // The state the loops read and write, and the operations they call directly.
    Impl& state() { return *impl_; }
    const Impl& state() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

struct MapWindow::Impl
{
    Impl(const AssetResolver& resolver, int width, int height, bool headless);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // One frame: clocks, the map view's animation, the picture, shown on the window.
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
    // A key as if typed (a Windows virtual-key code): Esc, Space, Home, N, S and the layer letters.
    void onKey(uint32_t key);
    void updateTitle();
    // The main menu's mode: every key press is queued for the menu (taken by takeMenuKeys) instead of being
    // a window command, and the title shows no AI status.
    void beginMenu();
    std::vector<uint32_t> takeMenuKeys() { return std::exchange(menuKeys, {}); }

    const AssetResolver& resolver;
    SDL_Window* window = nullptr;
    bool videoStarted = false;
    std::unique_ptr<GpuDevice> device;
    std::unique_ptr<MapView> mapView;
    // The screens' display list over the map; made after the device and gone before it.
    std::unique_ptr<ScreenOverlay> overlay;

    Camera camera;
    float pitchOffset = 0;
    double clock = 0;

    bool running = true;
    bool aiRunning = false;
    bool nextTurnRequested = false;
    bool framed = false;
    std::string status;
    std::string lastTitle;
    bool menuMode = false;
    std::vector<uint32_t> menuKeys;

    std::filesystem::path screenshotFolder;
    std::function<std::string(int32_t, int32_t)> plotHelp;
};

// "vantorel-YYYYMMDD-HHMMSS.png" for a local time; with a number from 2 on, "-N" before the extension.
std::string screenshotName(int year, int month, int day, int hour, int minute, int second, int number);

} // namespace vrn::render
