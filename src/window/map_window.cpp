/*
 * Builds the render device, map view and interface over an optional SDL window, draws frames and
 * screenshots with them, and places the camera. A frame advances the clocks, scrolls the camera,
 * draws the map and then the interface over it, and submits the picture. Drawing also refreshes
 * what the mouse is tested against, namely the unit figures, the minimap's rectangle and the
 * action buttons, so these match the last picture drawn. The outer class works on one shared state
 * object, whose queues of clicks and keys wait there until taken.
 */
#include "window/map_window.hpp"

#include "mapview/map_view_impl.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "render/png_writer.hpp"
#include "window/input_state.hpp"
#include "window/map_camera.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <stdexcept>
#include <system_error>

namespace vrn::window {

namespace {

constexpr const char* windowTitle = "vantorel";
// The first framing of a plot, in plots.
constexpr float firstLookDistance = 9;
constexpr float initialYaw = -1.5707964f; // looking north, east to the right

constexpr float pi = 3.14159265f;
// The globe's distance in globe radii.
constexpr float globeDistance = 3.4f;
// Q and E turn the camera this fast, in radians a second.
constexpr float turnSpeed = 1.2f;
// A Windows virtual-key code like firstArrowKey, not an SDL one, because isKeyDown is asked in
// those codes.
constexpr uint32_t keyCtrl = 17;

} // namespace

std::string screenshotName(int year, int month, int day, int hour, int minute, int second, int number)
{
    const std::string stem =
        fmt::format("vantorel-{:04}{:02}{:02}-{:02}{:02}{:02}", year, month, day, hour, minute, second);
    return number < 2 ? stem + ".png" : fmt::format("{}-{}.png", stem, number);
}

MapWindow::Impl::Impl(const assets::AssetResolver& resolver, int width, int height, bool headless)
    : resolver(resolver)
{
    // A constructor that throws gets no destructor call, so whatever was already made has to be
    // released here before the exception goes on.
    try {
        uint32_t pixelWidth = uint32_t(std::max(1, width)), pixelHeight = uint32_t(std::max(1, height));
        if (!headless) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
            // Set only once SDL's video has started, so that release() quits the subsystem exactly
            // when this object started it.
            videoStarted = true;
            window = SDL_CreateWindow(
                windowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_VULKAN);
            if (!window)
                throw std::runtime_error(std::string("cannot create the map window: ") + SDL_GetError());
            // On a high-density display the drawable has more pixels than the window has units,
            // and the device needs the pixels. The floor of 1 keeps a zero size from reaching it.
            int w = 0, h = 0;
            SDL_Vulkan_GetDrawableSize(window, &w, &h);
            pixelWidth = uint32_t(std::max(1, w));
            pixelHeight = uint32_t(std::max(1, h));
        }
        device = std::make_unique<render::GpuDevice>(window, pixelWidth, pixelHeight);
        mapView = std::make_unique<mapview::MapView>();
        mapView->impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
        interface = std::make_unique<WindowInterface>(*device, resolver);
        if (!interface->loadTheme(resolver))
            vrn::platform::warn(
                "the interface theme could not be read; the interface is drawn in its plain looks");
        // The dialog borrows the interface's pictures and theme by pointer, so the interface has
        // to be made first and outlive it.
        popupDialog = std::make_unique<ui::PopupDialog>(&interface->images, &interface->theme);
        ownPopupInput = std::make_unique<DialogInput>(*popupDialog);
        ownScreenInput = std::make_unique<LayerInput>(interface->layer);
        popup = ownPopupInput.get();
        screens = ownScreenInput.get();
        camera.yaw = initialYaw;
        if (window) {
            // Only a window gets a paced interval; headless keeps the zero interval the pacer was
            // declared with. The window was created hidden and is shown last, once everything
            // above has succeeded.
            pacer = FramePacer(frameIntervalFromSetting(std::getenv("VRN_FRAME_RATE")));
            SDL_ShowWindow(window);
        }
    } catch (...) {
        release();
        throw;
    }
}

MapWindow::Impl::~Impl()
{
    release();
}

// Leaves window and videoStarted as they were, so it must run only once for an object. The
// constructor's catch and the destructor cannot both reach it.
void MapWindow::Impl::release()
{
    // What draws goes before what it draws with: the inputs and the dialog before the interface, whose
    // pictures they use; the map view's textures and buffers release through the device; the device's
    // surface needs the window.
    screens = nullptr;
    popup = nullptr;
    ownScreenInput.reset();
    ownPopupInput.reset();
    popupDialog.reset();
    interface.reset();
    mapView.reset();
    device.reset();
    // The system cursors go while SDL's video still runs, which would otherwise free them itself.
    cursor.show(std::nullopt, false);
    if (window)
        SDL_DestroyWindow(window);
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void MapWindow::Impl::frame(float dt)
{
    if (followOptions)
        followOptions(*this);
    // The clock moves before the camera scrolls, because the arrow taps' ends are compared with
    // it. It sums the frame times, so it stands still between frames.
    clock += dt;
    cursor.advance(dt);
    scrollCamera(dt);
    mapView->tick(dt);
    interface->advance(dt);
    render();
    if (device->clearColourPending || device->clearDepthPending)
        device->beginPass(); // an empty frame still clears
    device->endPass();
    if (window)
        device->blitToWindow();
    device->submit();
    if (window && pacer.paced()) {
        // The moment is taken after the GPU has finished, so the pacer counts from a completed
        // picture and not from the submission.
        device->waitForGpu();
        pacer.frameShown(vrn::platform::steadyClock().now());
    }
}

void MapWindow::Impl::render()
{
    const CameraGround g = ground();
    const float mapWidth = float(g.width) * g.plotSize;
    // The third value is the radius of a globe whose equator is as long as the map is wide: 80
    // plots of 100 units give 8000 / (2 * pi), about 1273. The fourth is the wrapping width, 0 on
    // a map that does not wrap. Four zeros stand for the flat map.
    device->globe = globeView ? std::array<float, 4>{camera.target[0], camera.target[1], mapWidth / (2 * pi),
                                                     g.wrapX ? mapWidth : 0}
                              : std::array<float, 4>{0, 0, 0, 0};
    device->endPass();
    device->camera = camera;
    device->startFrame();
    mapView->draw();
    keepUnitFigures();
    device->flush();
    // Held to the end of the function, so it covers the panels, the messages and the whole
    // interface paint, but not the map drawn above. The mutex is recursive, so code called from
    // here on this thread may lock it again.
    const std::lock_guard lock(painterMutex);
    if (playMode)
        syncPanels();
    interface->status = status;
    // A picture nobody can press keys in has no use for the viewer's key hints; play shows its hint also
    // in pictures, whose scripts play as a player would.
    interface->modeLine = playMode || window ? statusModeLine(playMode, aiRunning) : std::wstring();
    interface->eventLines.clear();
    for (const MapWindow::EventMessage& message : eventMessages)
        interface->eventLines.push_back({message.text, message.alpha});
    // The plot help is painted first and the dialog after it, so the dialog lies on top. While a
    // job runs the dialog is given an empty function in place of popupHelp, which leaves it
    // nothing to call.
    interface->paint(*mapView, camera, globeView, clock, [&](ui::Painter& painter) {
        // No help is asked of the game while a job runs.
        if (!popupShown())
            drawPlotHelp(painter);
        popupDialog->draw(painter, busy ? std::function<std::string(int)>() : popupHelp);
    });
    // Where the minimap was drawn is where a click or a drag on it moves the camera.
    const auto& drawn = interface->minimapRect;
    // Without a minimap in this picture the rectangle is reset, so an old one cannot go on
    // catching clicks.
    minimapRect = drawn ? PixelRect{(*drawn)[0], (*drawn)[1], (*drawn)[2], (*drawn)[3]} : PixelRect{};
    actionRects.clear();
    // The order is kept, because actionButtonAt() returns a position in this list as the button's
    // index.
    for (const PanelRect& r : interface->actionRects)
        actionRects.push_back({r[0], r[1], r[2], r[3]});
}

void MapWindow::Impl::saveScreenshot(const std::filesystem::path& path)
{
    // Draws anew instead of reading the last frame, but advances no clock, so a screenshot does
    // not move the animation on. Like a frame, it replaces the figures and rectangles kept for the
    // mouse.
    render();
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = device->readPixels(width, height);
    render::writePng(path, pixels, uint32_t(width), uint32_t(height));
}

void MapWindow::Impl::saveTimedScreenshot()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::filesystem::path path;
    // The first try has the bare name and the next ones end in -2, -3 and so on, which keeps
    // several pictures within one second apart.
    for (int number = 1;; ++number) {
        path = screenshotFolder / screenshotName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                 local.tm_hour, local.tm_min, local.tm_sec, number);
        std::error_code error;
        // With an error code, exists() returns false when the check itself fails, so the search
        // ends there instead of running on; the save below then meets the problem and reports it.
        if (!std::filesystem::exists(path, error))
            break;
    }
    try {
        saveScreenshot(path);
    } catch (const std::exception& failure) {
        vrn::platform::warn("screenshot {} not saved: {}", path.string(), failure.what());
    }
}

void MapWindow::Impl::showWholeMap()
{
    if (!mapView->impl || !mapView->impl->built)
        return;
    // A tilt the player added is dropped, so the whole map is framed from the standard pitch.
    pitchOffset = 0;
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // hides the free one. The same holds for plotAt, pickUnit and scrollCamera below.
    window::showWholeMap(camera, ground(), float(device->width) / float(device->height));
}

void MapWindow::Impl::lookAt(int32_t x, int32_t y, float distanceInPlots)
{
    // Before the view is built the request is dropped, not remembered, so a caller has to ask
    // again later.
    if (!mapView->impl || !mapView->impl->built)
        return;
    lookAtPlot(camera, ground(), pitchOffset, x, y, distanceInPlots);
}

CameraGround MapWindow::Impl::ground() const
{
    CameraGround g;
    // Without a view state the default ground is returned, and heightAt is then left as
    // CameraGround declares it.
    if (!mapView->impl)
        return g;
    const mapview::MapSnapshot& s = mapView->impl->snapshot;
    g.width = s.width;
    g.height = s.height;
    g.wrapX = s.wrapX;
    g.plotSize = s.plotSize;
    // heightAt captures this bare pointer, so the returned ground must not be kept beyond the map
    // view's state. Callers here fetch a fresh one for each use.
    const mapview::MapView::Impl* state = mapView->impl.get();
    g.heightAt = [state](float x, float y) { return state->groundHeight(x, y); };
    return g;
}

Viewport MapWindow::Impl::viewport() const
{
    return {float(device->width), float(device->height)};
}

// The pitch is derived from the distance and the player's offset, so this has to follow a direct
// change to either, as in setGlobeView().
void MapWindow::Impl::updatePitch()
{
    camera.pitch = pitchFor(camera.distance, ground().plotSize, pitchOffset);
}

PackedPlot MapWindow::Impl::plotAt(int32_t px, int32_t py) const
{
    if (!mapView->impl || !mapView->impl->built)
        return noPlot;
    return window::plotAt(camera, viewport(), ground(), float(px), float(py));
}

void MapWindow::Impl::keepUnitFigures()
{
    // A click is picked against the figures the player saw, which the map view only knows until its
    // next frame.
    unitSpheres.clear();
    // The list is already cleared at this point, so a view without state leaves no figures of an
    // earlier frame to be hit.
    if (!mapView->impl)
        return;
    for (const mapview::MapView::Impl::UnitSphere& figure : mapView->impl->unitSpheres)
        unitSpheres.push_back({figure.centre, figure.radius, figure.plot});
}

std::optional<std::pair<int32_t, int32_t>> MapWindow::Impl::pickUnit(int32_t px, int32_t py) const
{
    if (!mapView->impl || !mapView->impl->built)
        return std::nullopt;
    // The width has to be the one the plot indices were built with, since it splits an index back
    // into x and y.
    return window::pickUnit(camera, viewport(), mapView->impl->snapshot.width, unitSpheres, float(px),
                            float(py));
}

int MapWindow::Impl::actionButtonAt(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < actionRects.size(); ++i) {
        const PixelRect& r = actionRects[i];
        // The left and top edges belong to the button and the right and bottom ones do not, so two
        // buttons that touch never share a pixel. Where rectangles overlap, the earlier one wins.
        if (float(x) >= r.x0 && float(x) < r.x1 && float(y) >= r.y0 && float(y) < r.y1)
            return int(i);
    }
    return -1;
}

void MapWindow::Impl::scrollCamera(float dt)
{
    const InputState& input = inputState();
    if (!window || !input.hasKeyboardFocus(window))
        return;
    // A held arrow scrolls while it is held; one let go before this frame saw it scrolls out its tap.
    bool arrows[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const bool held = isKeyDown(firstArrowKey + i);
        // Seeing the key held cancels the tap's end, so the scrolling stops as soon as the key is
        // let go. If no frame saw it held, an end of 10.15 still scrolls at clock 10.10 and no
        // longer at 10.20.
        if (held)
            arrowTapEnds[i] = 0;
        arrows[i] = held || clock < arrowTapEnds[i];
    }
    ScrollInput scroll;
    scroll.left = arrows[0];
    scroll.up = arrows[1];
    scroll.right = arrows[2];
    scroll.down = arrows[3];
    if (edgeScroll && !popupShown() && input.hasMouseFocus(window)) {
        int mx = 0, my = 0, w = 0, h = 0, pw = 0, ph = 0;
        input.mousePosition(mx, my);
        SDL_GetWindowSize(window, &w, &h);
        SDL_Vulkan_GetDrawableSize(window, &pw, &ph);
        // The mouse comes in window units while the camera code compares it with the device's
        // pixels. A window 800 units wide with 1600 pixels has density 2, so mouse x 399 becomes
        // 798. The horizontal ratio serves both axes, and a zero size falls back to 1.
        const float density = w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
        scroll.edgeMouse = true;
        scroll.mouseX = int(float(mx) * density);
        scroll.mouseY = int(float(my) * density);
        scroll.width = int(device->width);
        scroll.height = int(device->height);
    }
    window::scrollCamera(camera, ground(), scroll, dt);
    // In play mode the plain letters belong to the game, so turning the camera needs Ctrl there.
    // Scaling by dt makes the turn independent of the frame rate: at 60 frames a second each step
    // is 0.02 radians.
    if (!playMode || isKeyDown(keyCtrl)) {
        if (isKeyDown('Q'))
            camera.yaw += turnSpeed * dt;
        if (isKeyDown('E'))
            camera.yaw -= turnSpeed * dt;
    }
}

void MapWindow::Impl::updateTitle()
{
    if (!window)
        return;
    std::string title = windowTitle;
    if (!status.empty())
        title += "  -  " + status;
    if (!playMode)
        title += aiRunning ? "  -  AI playing (Space: pause)" : "  -  paused (Space: run, N: next turn)";
    // hoverX is negative while the mouse has no place in the window; a mouse beside the map yields
    // noPlot and adds nothing either.
    if (hoverX >= 0)
        if (const PackedPlot plot = plotAt(hoverX, hoverY); plot != noPlot) {
            const auto [x, y] = unpackPlot(plot);
            title += fmt::format("  -  plot {}, {}", x, y);
        }
    // The system is told only when the text differs, so this can be called often without resetting
    // an unchanged title.
    if (title != lastTitle) {
        lastTitle = title;
        SDL_SetWindowTitle(window, title.c_str());
    }
}

MapWindow::MapWindow(const assets::AssetResolver& resolver, int width, int height, bool headless)
    : impl_(std::make_unique<Impl>(resolver, width, height, headless))
{}

MapWindow::~MapWindow() = default;

void MapWindow::update(const mapview::MapSnapshot& snapshot, int32_t lookX, int32_t lookY)
{
    impl_->mapView->update(snapshot);
    // Only the first update that finds the view built places the camera. An update that comes too
    // early leaves framed unset, so the next one tries again, and later ones leave the player's
    // camera alone.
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
    // The camera's distance is in world units and lookAt() takes plots: 900 units on plots of 100
    // become 9. The fallback of 1 only avoids reading a state that is not there.
    const float plotSize = impl_->mapView->impl ? impl_->mapView->impl->snapshot.plotSize : 1;
    impl_->lookAt(x, y, impl_->camera.distance / plotSize);
}

std::string MapWindow::describeCamera() const
{
    const render::Camera& c = impl_->camera;
    const float plotSize = impl_->mapView->impl ? impl_->mapView->impl->snapshot.plotSize : 1;
    // The target's x and y and the distance are given in plots, but the height stays in world
    // units.
    return fmt::format("camera at {:.1f},{:.1f} (height {:.0f}), {:.1f} plots away, pitch {:.2f}",
                       c.target[0] / plotSize, c.target[1] / plotSize, c.target[2], c.distance / plotSize,
                       c.pitch);
}

void MapWindow::beginPlay()
{
    impl_->playMode = true;
    impl_->mapView->fogOfWar = 1;
    // Comes after playMode is set, because the title leaves out the AI and pause hints in play.
    impl_->updateTitle();
}

std::vector<PlotClick> MapWindow::takePlotClicks()
{
    // Hands over the queue and leaves an empty one, so a click is delivered once. The keys and the
    // action click below are taken the same way.
    return std::exchange(impl_->plotClicks, {});
}

std::vector<KeyPress> MapWindow::takeKeys()
{
    return std::exchange(impl_->keys, {});
}

std::optional<int32_t> MapWindow::takeActionClick()
{
    return std::exchange(impl_->actionClick, std::nullopt);
}

PackedPlot MapWindow::hoveredPlot() const
{
    return impl_->hoverX < 0 ? noPlot : impl_->plotAt(impl_->hoverX, impl_->hoverY);
}

std::optional<std::pair<int32_t, int32_t>> MapWindow::pathTarget()
{
    Impl& w = *impl_;
    // Read at every call, as a pixel: "400,300" leads the path to the plot drawn there. A value
    // without two numbers is ignored and the mouse decides. A valid one also switches pathMode on,
    // which stays on, and it works even under a popup.
    if (const char* fixed = std::getenv("VRN_PATH_AT")) {
        int x = 0, y = 0;
        if (std::sscanf(fixed, "%d,%d", &x, &y) == 2) {
            w.pathMode = true;
            const PackedPlot plot = w.plotAt(x, y);
            return plot == noPlot ? std::nullopt : std::optional(unpackPlot(plot));
        }
    }
    if (!w.pathMode || w.popupShown())
        return std::nullopt;
    const PackedPlot plot = hoveredPlot();
    return plot == noPlot ? std::nullopt : std::optional(unpackPlot(plot));
}

void MapWindow::setPath(std::vector<PathStep> path, bool reachable)
{
    impl_->path = std::move(path);
    impl_->pathReachable = reachable;
}

std::optional<PlotClick> MapWindow::pick(int32_t x, int32_t y) const
{
    // A figure stands up from the ground, so the ray through it may meet the ground on a plot
    // behind it. Asking for the figure first gives the plot it stands on.
    if (const auto unit = impl_->pickUnit(x, y))
        return PlotClick{unit->first, unit->second, false, false, false, false, true};
    const PackedPlot plot = impl_->plotAt(x, y);
    if (plot == noPlot)
        return std::nullopt;
    const auto [px, py] = unpackPlot(plot);
    return PlotClick{px, py, false, false, false, false, false};
}

void MapWindow::setGlobeView(bool on)
{
    Impl& w = *impl_;
    // Without this, switching on twice would save the globe's camera over the map's, and the way
    // back would be lost.
    if (on == w.globeView)
        return;
    w.globeView = on;
    const CameraGround g = w.ground();
    if (on) {
        w.savedTarget = w.camera.target;
        w.savedDistance = w.camera.distance;
        w.savedPitchOffset = w.pitchOffset;
        // The target moves to the middle row and to height 0 but keeps its x, so the globe shows
        // the side the player was looking at. With 8000 units of map width the radius is about
        // 1273 and the distance about 4329.
        w.camera.target[1] = float(g.height) * g.plotSize / 2;
        w.camera.target[2] = 0;
        w.camera.distance = float(g.width) * g.plotSize / (2 * pi) * globeDistance;
        w.pitchOffset = 0;
        w.updatePitch();
    } else {
        // The target, distance and tilt return to what they were before the globe, so scrolling
        // done on it is dropped. The yaw was not saved and keeps its current value. Clamping comes
        // last because it works on the restored target.
        w.camera.target = w.savedTarget;
        w.camera.distance = w.savedDistance;
        w.pitchOffset = w.savedPitchOffset;
        w.updatePitch();
        clampTarget(w.camera, g);
    }
}

void MapWindow::setGlobeLayers(GlobeLayers&& layers)
{
    impl_->globeLayers = std::move(layers);
}

void MapWindow::triggerEffect(const std::string& path, int32_t x, int32_t y, float dx, float dy, float angle,
                              float scale)
{
    // Without a handler the effect is dropped; calling an empty std::function would throw.
    if (impl_->effectHandler)
        impl_->effectHandler(path, x, y, dx, dy, angle, scale);
}

void MapWindow::setEventMessages(std::vector<std::pair<std::string, float>> messages)
{
    // The new list replaces the old one entirely, so messages that should stay have to be passed
    // again.
    impl_->eventMessages.clear();
    for (auto& [text, alpha] : messages)
        impl_->eventMessages.push_back({vrn::platform::wideFromUtf8(text), alpha});
}

void MapWindow::setSelectionText(const std::string& text)
{
    impl_->selectionText = vrn::platform::wideFromUtf8(text);
}

void MapWindow::setYieldSymbols(const std::array<std::string, 3>& symbols)
{
    for (size_t i = 0; i < symbols.size(); ++i)
        impl_->yieldSymbols[i] = vrn::platform::wideFromUtf8(symbols[i]);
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

} // namespace vrn::window
