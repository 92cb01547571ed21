// The mouse over the map window: hovering, the click rule, drags that pan, rotate or jump through the
// minimap, right drags that lead a go-to path in play mode, and the wheel.
#include "mapview/map_view_impl.hpp"
#include "window/input_state.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdlib>

namespace vrn::window {

namespace {

// A press and its release closer than this (in |dx| + |dy| pixels) are a click.
constexpr int clickSlack = 5;
// A drag of 100 pixels turns the yaw by 0.5.
constexpr float rotatePerPixel = 0.005f;

// Sideways and vertical travel add up: 2 and 2 pixels make 4, still a click, while 3 and 2 make 5,
// already a drag.
bool isClick(int32_t x, int32_t y, int32_t pressX, int32_t pressY)
{
    return std::abs(x - pressX) + std::abs(y - pressY) < clickSlack;
}

void captureMouse(bool on)
{
    // click() also gets here without any SDL event, so SDL is asked only once its video part is
    // running.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

} // namespace

void MapWindow::Impl::onMouseMove(int32_t x, int32_t y)
{
    // A repeated event at the same point must not restart the hover time.
    if (x != hoverX || y != hoverY)
        hoverSince = clock;
    hoverX = x;
    hoverY = y;
    if (popup)
        popup->hover(x, y);
    if (screens)
        screens->mouseAt(x, y);
    if (minimapDrag) {
        // Whole-pixel edges bound the drag: with a left edge of 10.6, a pointer at x = 5 jumps to
        // x = 10. The empty check comes before std::clamp, which needs its low bound not above its
        // high one.
        const PixelRect edges{std::trunc(minimapRect.x0), std::trunc(minimapRect.y0),
                              std::trunc(minimapRect.x1), std::trunc(minimapRect.y1)};
        if (edges.empty()) {
            // Nothing to jump through any more: the minimap is gone.
            minimapDrag = false;
        } else {
            minimapJump(camera, ground(), edges, std::clamp(float(x), edges.x0, edges.x1),
                        std::clamp(float(y), edges.y0, edges.y1));
        }
    } else if (groundDrag) {
        // The pick is made at the grabbed point's height, and the camera shifts by the difference,
        // so that point stays under the pointer: grabbed at x = 100 and now over 103, the target
        // moves by -3. Where no ground is hit the camera stays.
        if (const auto point = pickGround(camera, viewport(), float(x), float(y), grabPoint[2])) {
            camera.target[0] += grabPoint[0] - (*point)[0];
            camera.target[1] += grabPoint[1] - (*point)[1];
            clampTarget(camera, ground());
        }
    } else if (rotateDrag) {
        camera.yaw -= float(x - lastMouseX) * rotatePerPixel;
        pitchOffset += float(y - lastMouseY) * rotatePerPixel;
        updatePitch();
    }
    // Updated only after the rotation above has used the old position for its step.
    lastMouseX = x;
    lastMouseY = y;
    updateTitle();
}

void MapWindow::Impl::onMouseButton(bool leftPress, bool down, int32_t x, int32_t y, Modifiers held)
{
    lastMouseX = x;
    lastMouseY = y;
    if (down) {
        // The press decides who owns the gesture and leaves a flag; the release follows that flag,
        // even if something else lies under the pointer by then.
        pressX = x;
        pressY = y;
        pressWasLeft = leftPress;
        // The dialog is modal: while it is shown every press is its own.
        if (popupShown()) {
            pressInPopup = true;
            return;
        }
        // A left press on the screens' minimap moves the camera like the host's own minimap.
        const bool onMinimap = leftPress && minimapRect.contains(float(x), float(y)) &&
                               (screensEmpty() || screens->minimapAt(x, y));
        if (!screensEmpty() && screens->covers(x, y) && !onMinimap) {
            pressOnUi = true;
            // The index may be -1; the press still belongs to the screens and does not reach the
            // map below.
            screens->press(screens->itemAt(x, y), !leftPress);
            return;
        }
        if (leftPress && actionButtonAt(x, y) >= 0) {
            pressOnAction = true;
            return;
        }
        captureMouse(true);
        if (leftPress) {
            if (minimapRect.contains(float(x), float(y))) {
                minimapDrag = true;
                minimapJump(camera, ground(), minimapRect, float(x), float(y));
            } else {
                // Picked at the height of the camera's target. If the pointer is not over ground,
                // no drag starts.
                const auto point = pickGround(camera, viewport(), float(x), float(y), camera.target[2]);
                groundDrag = point.has_value();
                if (point)
                    grabPoint = *point;
            }
        } else if (playMode && !held.ctrl) {
            // Ctrl keeps the rotating drag available in play mode.
            pathMode = true;
        } else {
            rotateDrag = true;
        }
        return;
    }
    const bool clicked = isClick(x, y, pressX, pressY);
    if (pressOnUi) {
        pressOnUi = false;
        if (!clicked || !screens)
            return;
        const int index = screens->takePressed();
        // The release counts only on the item that took the press, and only if that item is
        // enabled now.
        if (index >= 0 && screens->itemAt(x, y) == index && screens->enabled(index))
            uiClicks.push_back({index, screens->pressedRight(), held.shift, held.ctrl, held.alt});
        return;
    }
    if (pressOnAction) {
        pressOnAction = false;
        if (const int button = actionButtonAt(x, y); button >= 0 && clicked)
            actionClick = button;
        return;
    }
    if (pressInPopup) {
        pressInPopup = false;
        if (pressWasLeft && clicked && popup)
            popup->click(x, y);
        return;
    }
    if (pathMode) {
        pathMode = false;
        captureMouse(false);
        groundDrag = rotateDrag = minimapDrag = false;
        hoverX = x;
        hoverY = y;
        // A path ends in an order wherever it is let go, with no click test, so a plain right
        // click is an order too. A dialog shown meanwhile drops it.
        if (!popupShown())
            if (const PackedPlot plot = plotAt(x, y); plot != noPlot) {
                const auto [px, py] = unpackPlot(plot);
                plotClicks.push_back({px, py, true, held.shift, held.ctrl, held.alt, false});
            }
        path.clear();
        pathReachable = true;
        return;
    }
    // Left clicks and Ctrl with right arrive here. The button comes from pressWasLeft, because
    // leftPress is false on a release.
    if (playMode && !popupShown() && clicked && !minimapRect.contains(float(x), float(y))) {
        hoverX = x;
        hoverY = y;
        // A unit under the pointer goes before the plot there, and unitHit tells the two apart.
        std::optional<std::pair<int32_t, int32_t>> plot = pickUnit(x, y);
        const bool unitHit = plot.has_value();
        if (!plot)
            if (const PackedPlot packed = plotAt(x, y); packed != noPlot)
                plot = unpackPlot(packed);
        if (plot)
            plotClicks.push_back(
                {plot->first, plot->second, !pressWasLeft, held.shift, held.ctrl, held.alt, unitHit});
    }
    captureMouse(false);
    groundDrag = rotateDrag = minimapDrag = false;
}

void MapWindow::Impl::onWheel(int32_t delta)
{
    if (popupShown() && popup->wheel(hoverX, hoverY, delta))
        return;
    if (!popupShown() && !screensEmpty()) {
        // The handler is not asked while busy; a covered point still keeps the wheel from zooming
        // the map.
        if (!busy && wheelHandler && wheelHandler(hoverX, hoverY, delta))
            return;
        if (screens->covers(hoverX, hoverY))
            return;
    }
    zoomCamera(camera, ground(), pitchOffset, delta);
}

void MapWindow::click(int32_t x, int32_t y)
{
    // The move comes first so that the hover state matches the point. Press and release then lie 0
    // pixels apart, which passes the click test.
    impl_->onMouseMove(x, y);
    impl_->onMouseButton(true, true, x, y, {});
    impl_->onMouseButton(false, false, x, y, {});
}

} // namespace vrn::window
