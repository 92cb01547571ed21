// The window's event pump and its keys: the system's close, new sizes, keys turned into Windows
// virtual-key codes, typed text for the popup dialog, the mouse in pixels and the wheel in notches.
#include "platform/clock.hpp"
#include "window/input_state.hpp"
#include "window/key_translation.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace vrn::window {

namespace {

constexpr uint32_t keyBackspace = 8;
constexpr uint32_t keyShift = 16, keyCtrl = 17, keyAlt = 18;
constexpr uint32_t keyEscape = 0x1B;
constexpr uint32_t keySpace = 0x20;
constexpr uint32_t keyHome = 0x24;
constexpr int32_t wheelNotch = 120;
// How many queued events inputWaiting looks through: more than a frame's worth of hand input.
constexpr size_t waitingEventsLooked = 64;

// Pixels per window coordinate: the drawable's width over the window's.
float pixelDensity(SDL_Window* window)
{
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Vulkan_GetDrawableSize(window, &pw, &ph);
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
}

int32_t toPixels(float density, int32_t coordinate)
{
    return int32_t(std::floor(density * float(coordinate)));
}

// In play mode only these reach the window's own commands: Ctrl with G, F, I, U, V or P, Ctrl+Shift+S.
bool isCommand(uint32_t key, const Modifiers& held)
{
    if (!held.ctrl || held.alt)
        return false;
    if (held.shift)
        return key == 'S';
    return key == 'G' || key == 'F' || key == 'I' || key == 'U' || key == 'V' || key == 'P';
}

// The display switch that a layer letter toggles, or null.
uint8_t* layerSwitch(mapview::MapView& view, uint32_t key)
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

Modifiers modifiersOf(uint16_t mod)
{
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

// Typed text as UTF-16 code units, for the dialog's edit field.
void typeText(PopupInput& popup, const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07u : more == 2 ? 0x0Fu : more == 1 ? 0x1Fu : 0x7Fu;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            c = c << 6 | (*p++ & 0x3Fu);
        if (more > 0 || c > 0x10FFFF)
            c = 0xFFFD;
        if (c >= 0x10000) {
            popup.typeChar(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            popup.typeChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            popup.typeChar(char16_t(c));
        }
    }
}

// What a frame should show at once: a key, typed text, a button, the wheel, the window's own events and
// anything unknown. A pointer move or a let-go key changes nothing the player waits for; they wait for the
// frame's time, so that moving the mouse does not make the loop draw back to back.
bool endsTheWait(const SDL_Event& event)
{
    return event.type != SDL_MOUSEMOTION && event.type != SDL_KEYUP;
}

void takeEvent(MapWindow::Impl& w, const SDL_Event& event)
{
    const float density = pixelDensity(w.window);
    switch (event.type) {
    case SDL_QUIT:
        w.running = false;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            w.running = false;
        else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            w.hoverX = -1;
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int width = 0, height = 0;
            SDL_Vulkan_GetDrawableSize(w.window, &width, &height);
            if (width > 0 && height > 0 &&
                (uint32_t(width) != w.device->width || uint32_t(height) != w.device->height))
                w.device->resize(uint32_t(width), uint32_t(height));
        }
        break;
    case SDL_KEYDOWN:
        w.heldAtEvent = modifiersOf(event.key.keysym.mod);
        if (const uint32_t key = virtualKeyOf(event.key.keysym.sym); key != 0)
            w.onKey(key, w.heldAtEvent);
        break;
    case SDL_KEYUP:
        w.heldAtEvent = modifiersOf(event.key.keysym.mod);
        break;
    case SDL_TEXTINPUT:
        if (w.popupShown())
            typeText(*w.popup, event.text.text);
        break;
    case SDL_MOUSEMOTION:
        w.onMouseMove(toPixels(density, event.motion.x), toPixels(density, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const int32_t x = toPixels(density, event.button.x), y = toPixels(density, event.button.y);
        if (event.button.button == SDL_BUTTON_MIDDLE) {
            SDL_CaptureMouse(down ? SDL_TRUE : SDL_FALSE);
            w.lastMouseX = x;
            w.lastMouseY = y;
            w.rotateDrag = down;
        } else if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT) {
            w.onMouseButton(down && event.button.button == SDL_BUTTON_LEFT, down, x, y, w.heldAtEvent);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        int32_t notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            w.onWheel(notches * wheelNotch);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool MapWindow::pollEvents()
{
    Impl& w = *impl_;
    if (!w.window)
        return w.running;
    SDL_Event event;
    if (const auto due = w.pacer.nextFrameDue()) {
        // Pointer moves and let-go keys are taken as they come but wait for the frame's time; the first
        // event that should show at once ends the wait. A loop that is behind does not wait at all.
        for (;;) {
            const auto left = *due - vrn::platform::steadyClock().now();
            const int waitMs = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            if (waitMs < 1 || !SDL_WaitEventTimeout(&event, waitMs))
                break;
            takeEvent(w, event);
            if (!w.window || endsTheWait(event))
                break;
        }
    }
    while (w.window && SDL_PollEvent(&event))
        takeEvent(w, event);
    w.pacer.woke(vrn::platform::steadyClock().now());
    return w.running;
}

bool MapWindow::inputWaiting()
{
    if (!impl_->window)
        return false;
    SDL_PumpEvents();
    std::array<SDL_Event, waitingEventsLooked> queued;
    const int count =
        SDL_PeepEvents(queued.data(), int(queued.size()), SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    return std::any_of(queued.begin(), queued.begin() + std::max(0, count), endsTheWait);
}

void MapWindow::Impl::onKey(uint32_t key)
{
    onKey(key, inputState().modifiers());
}

void MapWindow::Impl::onKey(uint32_t key, Modifiers held)
{
    if (popupShown() && !held.ctrl) {
        if (key == keyBackspace)
            popup->typeChar(char16_t(keyBackspace));
        popup->key(key);
        return;
    }
    if (key >= firstArrowKey && key < firstArrowKey + arrowTapEnds.size())
        arrowTapEnds[key - firstArrowKey] = clock + arrowTapSeconds;
    if (playMode && !isCommand(key, held)) {
        if (key != keyShift && key != keyCtrl && key != keyAlt)
            keys.push_back({key, held.shift, held.ctrl, held.alt});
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

} // namespace vrn::window
