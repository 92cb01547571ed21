#include "host/display_check.hpp"

#include "host/options.hpp"

#include <string_view>

namespace vrn::host {

bool opensWindow(const Options& options)
{
    return (options.menu || options.view) && options.screenshot.empty();
}

std::optional<std::string> missingDisplay(const Options& options,
                                          const std::function<const char*(const char*)>& variable)
{
    if (!opensWindow(options))
        return std::nullopt;
    const auto set = [&](const char* name) {
        const char* value = variable(name);
        return value != nullptr && *value != '\0';
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return std::nullopt;
    // A video driver chosen by name that needs neither (a console, an off-screen one) is the user's call.
    if (set("SDL_VIDEODRIVER")) {
        const std::string_view driver = variable("SDL_VIDEODRIVER");
        if (driver != "x11" && driver != "wayland")
            return std::nullopt;
    }
    return "no display: set DISPLAY, or add --screenshot for a headless picture";
}

} // namespace vrn::host
