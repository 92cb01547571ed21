// The window's event pump: the system's close, new sizes, and key presses turned into Windows virtual-key
// codes for the window's commands.
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

namespace vrn::render {

namespace {

// The Windows virtual-key code of an SDL key, 0 for keys the window has no use for.
uint32_t virtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return uint32_t('0' + (key - SDLK_0));
    switch (key) {
    case SDLK_ESCAPE:
        return 0x1B;
    case SDLK_SPACE:
        return 0x20;
    case SDLK_HOME:
        return 0x24;
    default:
        return 0;
    }
}

// A point of the window in pixels of its drawing target (they differ on high-density displays).
std::pair<int, int> targetPixels(SDL_Window* window, const GpuDevice& device, int x, int y)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0)
        return {x, y};
    return {int(int64_t(x) * device.width / width), int(int64_t(y) * device.height / height)};
}

void mouseToOverlay(MapWindow::Impl& w, const SDL_Event& event)
{
    ScreenOverlay& overlay = *w.overlay;
    const SDL_Keymod mods = SDL_GetModState();
    const bool shift = (mods & KMOD_SHIFT) != 0, ctrl = (mods & KMOD_CTRL) != 0, alt = (mods & KMOD_ALT) != 0;
    if (event.type == SDL_MOUSEMOTION) {
        const auto [x, y] = targetPixels(w.window, *w.device, event.motion.x, event.motion.y);
        overlay.mouseMoved(x, y);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT)
            return;
        const auto [x, y] = targetPixels(w.window, *w.device, event.button.x, event.button.y);
        overlay.mouseButton(event.button.button == SDL_BUTTON_RIGHT, event.type == SDL_MOUSEBUTTONDOWN, x, y,
                            shift, ctrl, alt);
    } else if (event.type == SDL_MOUSEWHEEL && overlay.wheel) {
        const auto [x, y] = overlay.mousePosition();
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        overlay.wheel(x, y, notches * 120);
    }
}

} // namespace

bool MapWindow::pollEvents()
{
    Impl& w = *impl_;
    if (!w.window)
        return w.running;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            w.running = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                w.running = false;
            else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                w.overlay->mouseMoved(-1, -1);
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int width = 0, height = 0;
                SDL_Vulkan_GetDrawableSize(w.window, &width, &height);
                if (width > 0 && height > 0)
                    w.device->resize(uint32_t(width), uint32_t(height));
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            mouseToOverlay(w, event);
            break;
        case SDL_KEYDOWN:
            if (const uint32_t key = virtualKey(event.key.keysym.sym); key != 0 && !event.key.repeat)
                w.onKey(key);
            break;
        default:
            break;
        }
    }
    return w.running;
}

} // namespace vrn::render
