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
#include <cmath>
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
// A timed menu whose script is spent ends after this many more frames, which show the last click's effect.
constexpr int settleFrames = 3;
constexpr int twoDimensionalScripts = 3;
// Texts are measured on one line as wide as any screen.
constexpr float oneLine = 4096;

double seconds(nanoseconds span)
{
    return std::chrono::duration<double>(span).count();
}

// Gives the window its empty display list and its wheel back on every way out of the menu.
class MenuScreenGuard
{
public:
    MenuScreenGuard(window::MapWindow& window, ui::PythonScreens& screens)
        : window_(window), screens_(screens)
    {}
    ~MenuScreenGuard()
    {
        screens_.closeMenu();
        window_.state().interface->setUiItems({});
        window_.state().wheelHandler = nullptr;
    }
    MenuScreenGuard(const MenuScreenGuard&) = delete;
    MenuScreenGuard& operator=(const MenuScreenGuard&) = delete;

private:
    window::MapWindow& window_;
    ui::PythonScreens& screens_;
};

// The game's font sizes of the types 0 to 4 in the interface's theme, the built-in ones without it.
float fontSizeIn(const window::WindowInterface& ui, int font)
{
    const float sizes[5] = {10, 12, 14, 16, 22};
    const int type = std::clamp(font, 0, 4);
    return ui.theme ? ui.theme->font(type).size : sizes[type];
}

int textWidthIn(window::WindowInterface& ui, const std::string& markup, int font)
{
    const ui::TextLayout& layout = ui.painter.layoutText(vrn::platform::wideFromUtf8(markup),
                                                         fontSizeIn(ui, font), false, oneLine, true);
    return int(std::ceil(layout.width));
}

int textHeightIn(window::WindowInterface& ui, const std::string& markup, int width, int font)
{
    const ui::TextLayout& layout = ui.painter.layoutText(
        vrn::platform::wideFromUtf8(markup), fontSizeIn(ui, font), false, float(std::max(width, 1)), true);
    return int(std::ceil(layout.height));
}

void clickScripted(ui::PythonScreens& screens, std::string& keys)
{
    const std::optional<MenuScriptToken> token = menuScriptToken(keys);
    if (!token)
        return;
    if (!screens.clickWidget(token->name, token->part, false, false, false))
        std::printf("  menu: no widget %s\n", token->name.c_str());
    keys.erase(0, token->length);
}

} // namespace

std::vector<ui::SaveFolder> menuSaveFolders(const std::filesystem::path& documents)
{
    if (documents.empty())
        return {};
    const std::filesystem::path saves = documents / "My Games" / "Iron Vale" / "Saves";
    // The quick save of play lies in its own folder beside the named saves; it is listed with them.
    return {{saves / "single", "single"},
            {saves / "single" / "quick", "quick"},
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
        token.part = platform::parseLeadingInt(std::string_view(inside).substr(slash + 1));
    token.length = close + 1;
    return token;
}

std::optional<ui::MenuResult> runMainMenu(const Options& options, window::MapWindow& window,
                                          iface::Utility& utility, const std::string& title,
                                          const std::vector<std::string>& maps,
                                          const std::vector<std::string>& mods, std::string& keys,
                                          const std::string& message)
{
    window::MapWindow::Impl& state = window.state();
    window::WindowInterface& ui = *state.interface;
    if (!ui.theme)
        ui.loadTheme(*utility.resolver);
    window.beginPlay();
    ui::PythonScreens screens(utility);
    // The scripts measure their texts in this window's fonts while the menu is up, and never after.
    const python::WindowTextMeasurers measurers(
        [&ui](const std::string& markup, int font) { return textWidthIn(ui, markup, font); },
        [&ui](const std::string& markup, int width, int font) {
            return textHeightIn(ui, markup, width, font);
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

    const platform::Clock& clock = platform::steadyClock();
    const nanoseconds start = clock.now();
    nanoseconds lastFrame = start, lastScriptStep = start;
    std::optional<ui::MenuResult> result;
    // Run unattended (timed, with a script): once the script is spent nobody will answer the menu.
    const bool unattended = options.viewSeconds > 0 && !options.keys.empty();
    int framesAfterScript = 0;
    while (!result) {
        if (!window.pollEvents())
            break;
        const nanoseconds now = clock.now();
        if (options.viewSeconds > 0 && seconds(now - start) > options.viewSeconds)
            break;
        if (unattended && !menuScriptToken(keys) && framesAfterScript++ == settleFrames)
            break;
        screens.update(ui, int(state.device->width), int(state.device->height));
        // The window queues its clicks on the list as play input; the bridge takes them from the interface.
        for (const window::MapWindow::UiClick& c : window.takeUiClicks())
            ui.uiClicks.push_back(
                ui::UiClick{c.index, uint8_t(c.right), uint8_t(c.shift), uint8_t(c.ctrl), uint8_t(c.alt)});
        ui.mouseX = state.hoverX;
        ui.mouseY = state.hoverY;
        if (screens.active())
            screens.pumpInput(ui);
        for (const window::KeyPress& key : window.takeKeys())
            if (key.vk == keyEscape)
                screens.escape();
        window.takePlotClicks();
        if (now - lastScriptStep > scriptStep && menuScriptToken(keys)) {
            clickScripted(screens, keys);
            lastScriptStep = now;
        }
        result = screens.takeMenuChoice();
        utility.sounds.update(audio::Sounds::Listener{0.0f, 0.0f, 9.0f}, std::string());
        state.frame(std::min(longestFrame, float(seconds(now - lastFrame))));
        lastFrame = now;
    }

    if (!result && !options.screenshot.empty()) {
        state.saveScreenshot(options.screenshot);
        std::printf("  saved %s\n", vrn::platform::pathUtf8(options.screenshot).c_str());
    }
    utility.sounds.setTalkMusic(-1, -1);
    return result;
}

} // namespace vrn::host
