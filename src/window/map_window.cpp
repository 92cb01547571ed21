#include "window/map_window.hpp"

#include "mapview/map_view_impl.hpp"
#include "platform/warn.hpp"
#include "render/png_writer.hpp"
#include "window/map_camera.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <stdexcept>
#include <system_error>

namespace vrn::render {

namespace {

constexpr const char* windowTitle = "vantorel";
// The first framing of a plot, in plots.
constexpr float firstLookDistance = 9;
constexpr float initialYaw = -1.5707964f; // looking north, east to the right

// Windows virtual-key codes of the window's commands.
constexpr uint32_t keyEscape = 0x1B;
constexpr uint32_t keySpace = 0x20;
constexpr uint32_t keyHome = 0x24;

CameraGround groundOf(const MapView& view)
{
    CameraGround ground;
    if (!view.impl)
        return ground;
    const MapSnapshot& s = view.impl->snapshot;
    ground.width = s.width;
    ground.height = s.height;
    ground.wrapX = s.wrapX;
    ground.plotSize = s.plotSize;
    const MapView::Impl* state = view.impl.get();
    ground.heightAt = [state](float x, float y) { return state->groundHeight(x, y); };
    return ground;
}

// The display switch that a layer letter toggles, or null.
uint8_t* layerSwitch(MapView& view, uint32_t key)
{
    switch (key) {
    case 'G':
        return &view.grid;
    case 'B':
        return &view.borders;
    case 'F':
        return &view.features;
    case 'I':
        return &view.improvements;
    case 'C':
        return &view.cities;
    case 'U':
        return &view.units;
    case 'L':
        return &view.labels;
    case 'V':
        return &view.fogOfWar;
    case 'P':
        return &view.unitFlags;
    default:
        return nullptr;
    }
}

} // namespace

std::string screenshotName(int year, int month, int day, int hour, int minute, int second, int number)
{
    const std::string stem =
        fmt::format("vantorel-{:04}{:02}{:02}-{:02}{:02}{:02}", year, month, day, hour, minute, second);
    return number < 2 ? stem + ".png" : fmt::format("{}-{}.png", stem, number);
}

MapWindow::Impl::Impl(const AssetResolver& resolver, int width, int height, bool headless)
    : resolver(resolver)
{
    try {
        uint32_t pixelWidth = uint32_t(std::max(1, width)), pixelHeight = uint32_t(std::max(1, height));
        if (!headless) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
            videoStarted = true;
            window = SDL_CreateWindow(
                windowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_VULKAN);
            if (!window)
                throw std::runtime_error(std::string("cannot create the map window: ") + SDL_GetError());
            int w = 0, h = 0;
            SDL_Vulkan_GetDrawableSize(window, &w, &h);
            pixelWidth = uint32_t(std::max(1, w));
            pixelHeight = uint32_t(std::max(1, h));
        }
        device = std::make_unique<GpuDevice>(window, pixelWidth, pixelHeight);
        mapView = std::make_unique<MapView>();
        mapView->impl = std::make_unique<MapView::Impl>(*device, resolver);
        overlay = std::make_unique<ScreenOverlay>(*device, resolver);
        camera.yaw = initialYaw;
        if (window)
            SDL_ShowWindow(window);
    } catch (...) {
        overlay.reset();
        mapView.reset();
        device.reset();
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
}

MapWindow::Impl::~Impl()
{
    // The map view's textures and buffers release through the device; the device's surface needs the
    // window.
    overlay.reset();
    mapView.reset();
    device.reset();
    if (window)
        SDL_DestroyWindow(window);
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void MapWindow::Impl::frame(float dt)
{
    clock += dt;
    mapView->tick(dt);
    render();
    if (device->clearColourPending || device->clearDepthPending)
        device->beginPass(); // an empty frame still clears
    device->endPass();
    if (window)
        device->blitToWindow();
    device->submit();
}

void MapWindow::Impl::render()
{
    device->globe = {0, 0, 0, 0};
    device->endPass();
    device->camera = camera;
    device->startFrame();
    mapView->draw();
    device->flush();
    overlay->paint(clock);
}

void MapWindow::Impl::saveScreenshot(const std::filesystem::path& path)
{
    render();
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = device->readPixels(width, height);
    writePng(path, pixels, uint32_t(width), uint32_t(height));
}

void MapWindow::Impl::saveTimedScreenshot()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::filesystem::path path;
    for (int number = 1;; ++number) {
        path = screenshotFolder / screenshotName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                 local.tm_hour, local.tm_min, local.tm_sec, number);
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            break;
    }
    try {
        saveScreenshot(path);
    } catch (const std::exception& failure) {
        vrn::warn("screenshot {} not saved: {}", path.string(), failure.what());
    }
}

void MapWindow::Impl::showWholeMap()
{
    if (!mapView->impl || !mapView->impl->built)
        return;
    pitchOffset = 0;
    render::showWholeMap(camera, groundOf(*mapView), float(device->width) / float(device->height));
}

void MapWindow::Impl::lookAt(int32_t x, int32_t y, float distanceInPlots)
{
    if (!mapView->impl || !mapView->impl->built)
        return;
    lookAtPlot(camera, groundOf(*mapView), pitchOffset, x, y, distanceInPlots);
}

void MapWindow::Impl::beginMenu()
{
    menuMode = true;
    updateTitle();
}

void MapWindow::Impl::onKey(uint32_t key)
{
    if (menuMode) {
        menuKeys.push_back(key);
        return;
    }
    if (key == keyEscape)
        running = false;
    else if (key == keySpace)
        aiRunning = !aiRunning;
    else if (key == keyHome)
        showWholeMap();
    else if (key == 'N')
        nextTurnRequested = true;
    else if (key == 'S')
        saveTimedScreenshot();
    else if (uint8_t* layer = layerSwitch(*mapView, key))
        *layer = *layer ? 0 : 1;
    updateTitle();
}

void MapWindow::Impl::updateTitle()
{
    if (!window)
        return;
    std::string title = windowTitle;
    if (!status.empty())
        title += "  -  " + status;
    if (!menuMode)
        title += aiRunning ? "  -  AI playing (Space: pause)" : "  -  paused (Space: run, N: next turn)";
    if (title != lastTitle) {
        lastTitle = title;
        SDL_SetWindowTitle(window, title.c_str());
    }
}

MapWindow::MapWindow(const AssetResolver& resolver, int width, int height, bool headless)
    : impl_(std::make_unique<Impl>(resolver, width, height, headless))
{}

MapWindow::~MapWindow() = default;

void MapWindow::update(const MapSnapshot& snapshot, int32_t lookX, int32_t lookY)
{
    impl_->mapView->update(snapshot);
    if (impl_->framed || !impl_->mapView->impl->built)
        return;
    impl_->framed = true;
    if (lookX < 0 || lookY < 0)
        impl_->showWholeMap();
    else
        impl_->lookAt(lookX, lookY, firstLookDistance);
}

void MapWindow::lookAt(int32_t x, int32_t y, float distanceInPlots)
{
    impl_->lookAt(x, y, distanceInPlots);
}

void MapWindow::centerOn(int32_t x, int32_t y)
{
    const float plotSize = impl_->mapView->impl ? impl_->mapView->impl->snapshot.plotSize : 1;
    impl_->lookAt(x, y, impl_->camera.distance / plotSize);
}

std::string MapWindow::describeCamera() const
{
    const Camera& c = impl_->camera;
    const float plotSize = impl_->mapView->impl ? impl_->mapView->impl->snapshot.plotSize : 1;
    return fmt::format("camera at {:.1f},{:.1f} (height {:.0f}), {:.1f} plots away, pitch {:.2f}",
                       c.target[0] / plotSize, c.target[1] / plotSize, c.target[2], c.distance / plotSize,
                       c.pitch);
}

std::vector<uint32_t> MapWindow::terrainColors() const
{
    std::vector<uint32_t> colours;
    if (!impl_->mapView->impl)
        return colours;
    // Kept as blue, green, red, alpha bytes (0xAARRGGBB); given with red in the lowest byte.
    for (const uint32_t c : impl_->mapView->impl->textures.terrainColours)
        colours.push_back((c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16));
    return colours;
}

} // namespace vrn::render
