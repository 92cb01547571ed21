#pragma once
// The run's main menu before any game: the window is opened, the menu is shown with the map scripts of the
// public map folders and the other mods of the mod list, and its answer becomes the working options (a new
// game, a save to load, a game to join, hosting) or ends the run (closed, exit, another mod, a save of
// another mod).
#include "host/mod_list.hpp"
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

namespace vrn::python {
class PythonHost;
} // namespace vrn::python

namespace vrn::host {

class GameSession;

// The map scripts of the folders, in folder order: the module names of their ".py" files, a name (in any
// ASCII case) only from the first folder that has it. A folder that cannot be opened is skipped.
std::vector<std::string> menuMapScripts(const std::vector<std::filesystem::path>& folders);

// The mod list's names other than the running mod's, in list order.
std::vector<std::string> otherModNames(const std::vector<ModEntry>& entries, const std::string& modName);

// The entries of the list that the menu's mod choice may start: of that name, with an executable that lies
// in one of the folders (the game's own and the host's), so that a written mods.txt starts nothing else.
std::vector<ModEntry> modsToStart(const std::vector<ModEntry>& entries, const std::string& mod,
                                  const std::vector<std::filesystem::path>& folders);

// The port a game hosted from the menu listens on: the setting VRN_MP_PORT (null or empty: not set), else
// the multiplayer port 2056. A setting that is no port from 1 to 65535 gives 2056 with one line.
int menuHostPort(const char* setting);

// The working options for the answer that leads into a game. False when the run ends now instead; the
// window is made here (headless with a screenshot).
bool runMenuStage(const Options& options, Options& work, iface::Utility& utility, python::PythonHost& python,
                  GameSession& session, const std::string& modName, std::optional<window::MapWindow>& window);

} // namespace vrn::host
