#include "host/main_menu.hpp"

#include "host/folders.hpp"
#include "iface/utility.hpp"
#include "logs/play_log.hpp"
#include "platform/clock.hpp"
#include "platform/leading_int.hpp"
#include "platform/text.hpp"
#include "python/interface_texts.hpp"
#include "ui/python_screens.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vrn::host {

namespace {

using std::chrono::nanoseconds;

constexpr uint32_t keyEscape = 27;
// The menu's clicks of a --keys script come one at a time, each strictly after this since the last.
constexpr nanoseconds scriptStep = std::chrono::milliseconds(400);
constexpr float longestFrame = 0.1f;
constexpr int twoDimensionalScripts = 3;

double seconds(nanoseconds span)
{
    return std::chrono::duration<double>(span).count();
}

// Gives the window its empty display list and its wheel back on every way out of the menu.
class MenuScreenGuard
{
public:
    MenuScreenGuard(render::MapWindow& window, PythonScreens& screens) : window_(window), screens_(screens) {}
    ~MenuScreenGuard()
    {
        screens_.closeMenu();
        window_.state().overlay->setUiItems({});
        window_.state().wheelHandler = nullptr;
    }
    MenuScreenGuard(const MenuScreenGuard&) = delete;
    MenuScreenGuard& operator=(const MenuScreenGuard&) = delete;

private:
    render::MapWindow& window_;
    PythonScreens& screens_;
};

void clickScripted(PythonScreens& screens, std::string& keys)
{
    const std::optional<MenuScriptToken> token = menuScriptToken(keys);
    if (!token)
        return;
    if (!screens.clickWidget(token->name, token->part, false, false, false))
        std::printf("  menu: no widget %s\n", token->name.c_str());
    keys.erase(0, token->length);
}

} // namespace

std::vector<SaveFolder> menuSaveFolders(const std::filesystem::path& documents)
{
    if (documents.empty())
        return {};
    const std::filesystem::path saves = documents / "My Games" / "Iron Vale" / "Saves";
    return {{saves / "single", "single"},
            {saves / "single" / "auto", "auto"},
            {saves / "multi", "multi"},
            {documents / "My Games" / "vantorel" / "Saves" / "auto", "vantorel auto"}};
}

MenuSound menuSound(const char* variable, double viewSeconds)
{
    if (variable == nullptr)
        return {viewSeconds <= 0, false};
    if (std::strcmp(variable, "0") == 0)
        return {false, false};
    return {true, std::strcmp(variable, "mute") == 0};
}

std::optional<MenuScriptToken> menuScriptToken(const std::string& script)
{
    const size_t close = script.find('}');
    if (script.empty() || script.front() != '{' || close == std::string::npos)
        return std::nullopt;
    MenuScriptToken token;
    const std::string inside = script.substr(1, close - 1);
    const size_t slash = inside.find('/');
    token.name = inside.substr(0, slash);
    if (slash != std::string::npos)
        token.part = parseLeadingInt(std::string_view(inside).substr(slash + 1));
    token.length = close + 1;
    return token;
}

std::optional<MenuResult> runMainMenu(const Options& options, render::MapWindow& window, Utility& utility,
                                      const std::string& title, const std::vector<std::string>& maps,
                                      const std::vector<std::string>& mods, std::string& keys,
                                      const std::string& message)
{
    render::MapWindow::Impl& state = window.state();
    render::ScreenOverlay& overlay = *state.overlay;
    window.beginPlay();
    PythonScreens screens(utility);
    // The scripts measure their texts in this window's fonts while the menu is up, and never after.
    const WindowTextMeasurers measurers(
        [&overlay](const std::string& markup, int font) { return overlay.textWidth(markup, font); },
        [&overlay](const std::string& markup, int width, int font) {
            return overlay.textHeight(markup, width, font);
        });
    state.wheelHandler = [&screens](int32_t x, int32_t y, int32_t delta) {
        return screens.wheel(x, y, delta);
    };

    const int width = int(state.device->width), height = int(state.device->height);
    if (!screens.showMenu(width, height, title, maps, menuSaveFolders(documentsFolder()), mods, message,
                          options.menuPage)) {
        state.wheelHandler = nullptr;
        throw std::runtime_error("the main menu did not start");
    }
    const MenuScreenGuard screenGuard(window, screens);

    const MenuSound sound = menuSound(std::getenv("VRN_SOUND"), options.viewSeconds);
    if (sound.open)
        utility.sounds.open(sound.muted);
    utility.sounds.setTalkMusic(-1,
                                utility.audioTables.scriptIndex("AS2D_OPENING_MENU", twoDimensionalScripts));

    const Clock& clock = steadyClock();
    const nanoseconds start = clock.now();
    nanoseconds lastFrame = start, lastScriptStep = start;
    std::optional<MenuResult> result;
    while (!result) {
        if (!window.pollEvents())
            break;
        const nanoseconds now = clock.now();
        if (options.viewSeconds > 0 && seconds(now - start) > options.viewSeconds)
            break;
        screens.update(overlay, int(state.device->width), int(state.device->height));
        if (screens.active())
            screens.pumpInput(overlay);
        for (const render::KeyPress& key : window.takeKeys())
            if (key.vk == keyEscape)
                screens.escape();
        window.takePlotClicks();
        if (now - lastScriptStep > scriptStep && menuScriptToken(keys)) {
            clickScripted(screens, keys);
            lastScriptStep = now;
        }
        result = screens.takeMenuChoice();
        utility.sounds.update(Sounds::Listener{0.0f, 0.0f, 9.0f}, std::string());
        state.frame(std::min(longestFrame, float(seconds(now - lastFrame))));
        lastFrame = now;
    }

    if (!result && !options.screenshot.empty()) {
        state.saveScreenshot(options.screenshot);
        std::printf("  saved %s\n", vrn::pathUtf8(options.screenshot).c_str());
    }
    utility.sounds.setTalkMusic(-1, -1);
    return result;
}

} // namespace vrn::host
