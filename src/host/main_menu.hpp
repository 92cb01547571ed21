#pragma once
// The main menu in the map window before a game: the host's menu module lists map scripts, saves and mods
// and the player picks a new game, a save, a hosted game to join, another mod, or nothing. The loop runs
// frames until the menu answers, the window is closed or the time limit passes.
#include "host/options.hpp"
#include "ui/menu_result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::host {

// Where saved games are looked for, with the label the load page shows; empty without a Documents folder.
std::vector<ui::SaveFolder> menuSaveFolders(const std::filesystem::path& documents);

// Whether the menu opens the sound output, and muted: VRN_SOUND "0" never opens it, "mute" opens it
// muted, any other value opens it; unset, it opens only without a time limit.
struct MenuSound
{
    bool open = false;
    bool muted = false;
};
MenuSound menuSound(const char* variable, double viewSeconds);

// The leading "{name}" or "{name/part}" token of a --keys script: the widget's name and part (-1 without
// one), or nothing when the script does not begin with one. `length` is what the token takes up.
struct MenuScriptToken
{
    std::string name;
    int part = -1;
    size_t length = 0;
};
std::optional<MenuScriptToken> menuScriptToken(const std::string& script);

// Shows the menu and waits for its answer: empty when the window was closed or the time ran out, or when
// a timed run's script is spent and its last click shown. The script's leading brace tokens click widgets,
// one each 400 ms, and are taken from the caller's script.
// Throws std::runtime_error "the main menu did not start" when the menu module fails to start.
std::optional<ui::MenuResult> runMainMenu(const Options& options, window::MapWindow& window,
                                          iface::Utility& utility, const std::string& title,
                                          const std::vector<std::string>& maps,
                                          const std::vector<std::string>& mods, std::string& keys,
                                          const std::string& message);

} // namespace vrn::host
