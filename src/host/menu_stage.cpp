/*
 * Turns one pass of the main menu into the options the run goes on with, or into the end of the
 * run. The caller hands in an empty or old window slot, and the stage fills it, lists the map
 * scripts and the other mods, then asks the menu until an answer leads into a game or out of the
 * program. Only a load that throws goes round again, with its message shown in the next menu. A
 * true result means the working options are ready for the game; false means nothing should be
 * started here.
 */
#include "host/menu_stage.hpp"

#include "assets/asset_resolver.hpp"
#include "host/folders.hpp"
#include "host/game_session.hpp"
#include "host/main_menu.hpp"
#include "host/relaunch.hpp"
#include "host/window_options.hpp"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "python/python_host.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

// The multiplayer port, where a game hosted from the menu listens unless VRN_MP_PORT names another.
constexpr int multiplayerPort = 2056;

// Changes only A to Z, whatever the locale, so the other bytes of a UTF-8 name pass through
// untouched.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The last component of the mod's name, with either separator accepted. Trailing separators go
// first, or the last component would be empty: "Mods\Foo\" becomes "Mods\Foo" and then "Foo". A
// name that is empty or only separators gives the game's own title.
std::string menuTitle(const std::string& modName)
{
    std::string name = modName;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/'))
        name.pop_back();
    if (name.empty())
        return "Tarq: Iron Vale";
    const size_t separator = name.find_last_of("\\/");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

// Both paths are resolved before they are compared, so symbolic links and ".." cannot make an
// outside file look like an inside one. A path that cannot be resolved counts as outside.
bool liesIn(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    const fs::path f = fs::weakly_canonical(file, error);
    if (error)
        return false;
    const fs::path d = fs::weakly_canonical(folder, error);
    // An empty folder has no components and would otherwise count as the start of every path.
    if (error || d.empty())
        return false;
    // The comparison goes by whole components, not characters: "/games/tarq2/run" does not lie in
    // "/games/tarq", though its text begins the same way.
    const auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end();
}

} // namespace

int menuHostPort(const char* setting)
{
    if (setting == nullptr || *setting == '\0')
        return multiplayerPort;
    const std::string_view text(setting);
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The number must fill the whole setting, so "2056x" and " 2056" are refused as "70000" is;
    // from_chars skips no blanks and takes no plus sign.
    if (error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535)
        return port;
    vrn::platform::warn("VRN_MP_PORT={} is no port from 1 to 65535: the menu hosts on {}", text,
                        multiplayerPort);
    return multiplayerPort;
}

// Folder order decides which of two equally named scripts is listed. A folder that opens but then
// fails while it is read throws, so a list cut short is never returned.
std::vector<std::string> menuMapScripts(const std::vector<fs::path>& folders)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error)
            continue;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error)
                throw fs::filesystem_error("cannot list the map scripts", folder, error);
            std::error_code typeError;
            // A file whose type cannot be read counts as not regular and is passed over without
            // ending the listing.
            if (!it->is_regular_file(typeError) ||
                lowerAscii(vrn::platform::pathUtf8(it->path().extension())) != ".py")
                continue;
            const std::string stem = vrn::platform::pathUtf8(it->path().stem());
            // The lowered name serves only the comparison; the list keeps the file's own spelling.
            // After "Arena.py", a later "arena.PY" adds nothing.
            if (seen.insert(lowerAscii(stem)).second)
                names.push_back(stem);
        }
        // A failed increment turns the iterator into the end iterator, which leaves the loop
        // before its own check runs, so the error has to be looked at once more here.
        if (error)
            throw fs::filesystem_error("cannot list the map scripts", folder, error);
    }
    return names;
}

std::vector<std::string> otherModNames(const std::vector<ModEntry>& entries, const std::string& modName)
{
    std::vector<std::string> names;
    for (const ModEntry& entry : entries)
        if (entry.name != modName)
            names.push_back(entry.name);
    return names;
}

// Matches the name exactly and keeps list order, so the caller can take the front entry. An entry
// outside the folders is reported and skipped, and later entries of the same name still get their
// chance.
std::vector<ModEntry> modsToStart(const std::vector<ModEntry>& entries, const std::string& mod,
                                  const std::vector<fs::path>& folders)
{
    std::vector<ModEntry> chosen;
    for (const ModEntry& entry : entries) {
        if (entry.name != mod)
            continue;
        if (std::none_of(folders.begin(), folders.end(),
                         [&](const fs::path& folder) { return liesIn(entry.exe, folder); })) {
            vrn::platform::warn("mods.txt names {} for {}, outside the game's folders: not started",
                                vrn::platform::pathUtf8(entry.exe), entry.name);
            continue;
        }
        chosen.push_back(entry);
    }
    return chosen;
}

bool runMenuStage(const Options& options, Options& work, iface::Utility& utility, python::PythonHost& python,
                  GameSession& session, const std::string& modName, std::optional<window::MapWindow>& window)
{
    window.emplace(*utility.resolver, int(options.viewWidth), int(options.viewHeight),
                   !options.screenshot.empty());
    followPlayerGraphicOptions(*window, utility);
    const std::vector<std::string> maps = menuMapScripts(python.publicMapsFolders);
    const std::string title = menuTitle(modName);
    // The running mod is recorded before the list is read, so the list in use already holds its
    // current executable.
    writeModEntry(ModEntry{modName, options.mod.value_or(fs::path()), exePath()});
    const std::vector<ModEntry> modList = readModList();
    const std::vector<std::string> mods = otherModNames(modList, modName);

    std::string menuError;
    while (true) {
        const std::optional<ui::MenuResult> answer =
            runMainMenu(options, *window, utility, title, maps, mods, work.keys, menuError);
        if (!answer || answer->choice == ui::MenuResult::exit) {
            std::printf("\nmenu: %s\n", answer ? "exit" : "closed");
            return false;
        }
        work.view = true;
        work.play = true;
        work.turns = 0;
        // Port 0 stands for not hosting. This is settled before the switch because a load passes
        // it on to a possible relaunch.
        work.hostPort = answer->humans > 0 ? menuHostPort(std::getenv("VRN_MP_PORT")) : 0;
        // At least two, even when the menu reports no human players; the port above tells whether
        // the game is hosted at all.
        work.humans = std::max(answer->humans, 2);
        switch (answer->choice) {
        case ui::MenuResult::join:
            work.join = answer->address;
            return true;
        case ui::MenuResult::newGame:
            work.newGame = answer->settings;
            return true;
        case ui::MenuResult::switchMod:
            // The first listed executable of the mod; the run ends and then waits for it.
            if (const auto mods = modsToStart(modList, answer->mod, {options.gameFolder, exeFolder()});
                !mods.empty())
                relaunchForMod(options, mods.front(), {L"--menu"});
            return false;
        case ui::MenuResult::load:
            try {
                // A save of another mod is handed to a relaunch, and this run then ends. Otherwise
                // the save is verified before it enters the working options, so a refused save
                // leaves the load option unset.
                if (relaunchForSaveMod(modName, options, answer->savePath, work.hostPort, work.humans))
                    return false;
                session.verifySaveMod(answer->savePath);
                work.load = answer->savePath;
                return true;
            } catch (const std::exception& failure) {
                // Kept outside the loop body so that the next menu can show why the load failed.
                menuError = failure.what();
                std::printf("\nmenu: %s\n", menuError.c_str());
            }
            break;
        case ui::MenuResult::exit:
            break;
        }
    }
}

} // namespace vrn::host
