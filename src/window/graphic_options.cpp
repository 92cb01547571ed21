/*
 * Resolves option names to indices and defaults, then reads the stored state bytes by those
 * indices and applies them to the map view and the SDL window. The lookup result is passed in on
 * each pass, and no state is kept here. Each stored byte is loaded atomically on its own, so one
 * pass isn't a snapshot of all the options.
 */
#include "window/graphic_options.hpp"

#include <SDL2/SDL.h>

namespace vrn::window {

WindowGraphicOptions findWindowGraphicOptions(const std::function<int(const char*)>& typeOf,
                                              const std::function<bool(int)>& defaultOf)
{
    auto find = [&](const char* name) {
        GraphicOption option;
        option.index = typeOf(name);
        // defaultOf is asked only about an index that exists.
        option.byDefault = option.index >= 0 && defaultOf(option.index);
        return option;
    };
    WindowGraphicOptions options;
    options.healthBars = find("GRAPHICOPTION_HEALTH_BARS");
    options.frozenAnimations = find("GRAPHICOPTION_FROZEN_ANIMATIONS");
    options.effectsDisabled = find("GRAPHICOPTION_EFFECTS_DISABLED");
    options.fullScreen = find("GRAPHICOPTION_FULLSCREEN");
    return options;
}

namespace {

// An index outside the stored span reads as 0, the same as an option not stored.
uint8_t storedState(const GraphicOption& option, StoredGraphicOptions stored)
{
    return option.index >= 0 && size_t(option.index) < stored.size() ? stored[size_t(option.index)].load()
                                                                     : 0;
}

} // namespace

bool graphicOptionOn(const GraphicOption& option, StoredGraphicOptions stored)
{
    if (option.index < 0)
        return false;
    const uint8_t state = storedState(option, stored);
    return state == 0 ? option.byDefault : state == 2;
}

void followGraphicOptions(MapWindow::Impl& window, const WindowGraphicOptions& options,
                          StoredGraphicOptions stored)
{
    if (window.mapView) {
        window.mapView->healthBars = graphicOptionOn(options.healthBars, stored);
        window.mapView->frozenAnimations = graphicOptionOn(options.frozenAnimations, stored);
        // The option says "disabled" and the view's field says "on", hence the negation.
        window.mapView->effectsOn = !graphicOptionOn(options.effectsDisabled, stored);
    }
    if (window.window == nullptr)
        return;
    const bool fullScreen = storedState(options.fullScreen, stored) == 2;
    // SDL is called only when the window's real state differs. The desktop mode's flag value
    // includes the SDL_WINDOW_FULLSCREEN bit, so this test recognises it too.
    if (fullScreen != ((SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN) != 0))
        SDL_SetWindowFullscreen(window.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

} // namespace vrn::window
