/*
 * Looks the graphic options up in the game core once, by name, and leaves a callback in the
 * window's state that passes them on together with the utility's current option states.
 */
#include "host/window_options.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "window/graphic_options.hpp"

namespace vrn::host {

void followPlayerGraphicOptions(window::MapWindow& window, iface::Utility& utility)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const window::WindowGraphicOptions options = window::findWindowGraphicOptions(
        [&](const char* name) { return globals.getInfoTypeForString(name, true); },
        [&](int index) {
            // The count is tested first, so an index at or past the end answers false without its
            // info being fetched.
            return index < globals.getNumGraphicOptions() && globals.getGraphicOptionInfo(index).getDefault();
        });
    window.state().followOptions = [options, &utility](window::MapWindow::Impl& state) {
        window::followGraphicOptions(state, options, utility.graphicOptions);
    };
}

} // namespace vrn::host
