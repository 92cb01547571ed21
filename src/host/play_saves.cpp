/*
 * Writes the running game to disk under names built from player, year, civilization, map seed and
 * turn, and prepares the next start when play ends. Saves by hand go from saveGameOfType through
 * safeSaveName to saveGameAs, while autosave builds its own path and reports on the console only.
 * Both saving paths turn a std::exception from the save into a printed line. The leaving functions
 * store the restart arguments first and set the caller's flag last, so whoever sees the flag finds
 * the arguments in place.
 */
#include "host/play_saves.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "host/relaunch.hpp"
#include "iface/game_interface.hpp"
#include "platform/system_paths.hpp"
#include "platform/text.hpp"
#include "texts/game_text.hpp"

#include <cstdio>
#include <cwctype>
#include <fmt/format.h>
#include <fmt/xchar.h>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

constexpr const char* saveExtension = ".TarqIronValeSave";
constexpr int32_t autosaveSlots = 10;
constexpr int32_t keptTurnEvery = 25;
constexpr int messageTime = -1;
constexpr int messageType = 1;

// Folders that already exist are no error, so the error code is tested and not the returned bool.
// The exception thrown here ends in the catch of saveGameAs or autosave.
void makeFolders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw fs::filesystem_error("create_directories", folder, error);
}

// The map's random seed as the game core's start-up record keeps it for the whole game.
uint32_t mapRandomSeed()
{
    return GkGlobals::getInstance().getInitCore().getMapRandSeed();
}

} // namespace

fs::path singlePlayerSaveFolder()
{
    return platform::documentsFolder() / "My Games" / "Iron Vale" / "Saves" / "single";
}

fs::path quickSavePath()
{
    return singlePlayerSaveFolder() / "quick" / (std::string("QuickSave") + saveExtension);
}

fs::path autosaveFolder()
{
    return platform::documentsFolder() / "My Games" / "vantorel" / "Saves" / "auto";
}

// Each forbidden character is replaced one for one, so "A/B: C" becomes "A_B_ C". The search goes
// byte by byte, which leaves UTF-8 letters whole, because their bytes never equal an ASCII
// character.
std::string safeSaveName(std::string name)
{
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return name;
}

// "Two Rivers" with seed 0x1A2B gives "AutoSave_Two_Rivers_00001A2B". What counts as a letter
// follows the C locale in force.
std::wstring autosaveBase(const std::wstring& civilization, uint32_t mapSeed)
{
    std::wstring civ = civilization;
    for (wchar_t& c : civ)
        if (!std::iswalnum(static_cast<wint_t>(c)))
            c = L'_';
    return fmt::format(L"AutoSave_{}_{:08X}", civ, mapSeed);
}

// Turn 37 goes to slot 7, and turn 47 comes back to the same name and replaces it.
std::wstring autosaveSlotName(const std::wstring& base, int32_t turn)
{
    return fmt::format(L"{}_{}{}", base, turn % autosaveSlots, vrn::platform::wideFromUtf8(saveExtension));
}

// The full turn number is in the name, so the rotation of the slots never reaches this file: turn
// 50 gives "{base}_turn50".
std::wstring autosaveTurnName(const std::wstring& base, int32_t turn)
{
    return fmt::format(L"{}_turn{}{}", base, turn, vrn::platform::wideFromUtf8(saveExtension));
}

void saveGameAs(GameSession& session, iface::GameInterface& interface, const fs::path& path)
{
    try {
        // The folder has to exist before the session writes into it.
        makeFolders(path.parent_path());
        session.save(path);
        const int active = GkGlobals::getInstance().getGame().getActivePlayer();
        // Reached only when the save did not throw. The stem leaves the extension out of what the
        // player reads.
        interface.addMessage(static_cast<PlayerTypes>(active), true, messageTime,
                             L"Game saved: " + vrn::platform::pathWide(path.stem()), "AS2D_GAMESAVED",
                             messageType, nullptr, static_cast<ColorTypes>(-1), -1, -1, false, false);
        std::printf("  saved %s\n", vrn::platform::pathUtf8(path).c_str());
    } catch (const std::exception& failure) {
        std::printf("  saving failed: %s\n", failure.what());
    }
}

void saveGameOfType(GameSession& session, iface::GameInterface& interface, const fs::path& folder)
{
    GkGame& game = GkGlobals::getInstance().getGame();
    std::wstring year;
    GkGameTextMgr::GetInstance().setYearStr(year, game.getGameTurn(), true, game.getCalendar(),
                                            GkGlobals::getInstance().getDefineINT("START_YEAR"),
                                            game.getGameSpeedType());
    std::string name;
    const int active = game.getActivePlayer();
    if (active >= 0)
        name = texts::convertGameText(GkPlayerAI::getPlayerNonInl(active).getName(0), false);
    // The extension is added after the cleaning. The same player name and year text give the same
    // path again.
    name = safeSaveName(name + " " + texts::convertGameText(year, false)) + saveExtension;
    saveGameAs(session, interface, folder / vrn::platform::pathFromWide(vrn::platform::wideFromUtf8(name)));
}

void autosave(GameSession& session)
{
    const fs::path documents = platform::documentsFolder();
    // An empty documents folder would make the autosave folder a relative path, so nothing is
    // written.
    if (documents.empty())
        return;
    try {
        GkGame& game = GkGlobals::getInstance().getGame();
        const int active = game.getActivePlayer();
        const std::wstring civ = active >= 0
                                     ? std::wstring(GkGlobals::getInstance().getInitCore().getCivShortDesc(
                                           static_cast<PlayerTypes>(active), 0))
                                     : std::wstring();
        // The seed in the base keeps games on differently seeded maps apart, though they share one
        // folder.
        const std::wstring base = autosaveBase(civ, mapRandomSeed());
        const int32_t turn = game.getGameTurn();
        const fs::path folder = autosaveFolder();
        const fs::path path = folder / vrn::platform::pathFromWide(autosaveSlotName(base, turn));
        makeFolders(folder);
        session.save(path);
        // Turn 0 passes this test too. Turn 50 writes slot 0 and then copies that file, so the
        // game is saved once and not twice.
        if (turn % keptTurnEvery == 0) {
            const fs::path copy = folder / vrn::platform::pathFromWide(autosaveTurnName(base, turn));
            std::error_code error;
            fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
            // The slot file is already written at this point; a failed copy is still printed as a
            // failure.
            if (error)
                throw fs::filesystem_error("copy_file", path, copy, error);
        }
        std::printf("  autosaved turn %d: %s\n", turn, vrn::platform::pathUtf8(path).c_str());
    } catch (const std::exception& failure) {
        std::printf("  autosave failed: %s\n", failure.what());
    }
}

bool restartWithLoad(const fs::path& quickSave, std::atomic<bool>& leaveRequested)
{
    std::error_code error;
    // With the error code, a path that cannot be examined answers false instead of throwing.
    // Neither the arguments nor the flag are touched then, and play goes on.
    if (!fs::exists(quickSave, error))
        return false;
    setRestartArguments({L"--play", L"--load", vrn::platform::pathWide(quickSave)});
    leaveRequested = true;
    return true;
}

void tellNoQuickSave(iface::GameInterface& interface)
{
    const int active = GkGlobals::getInstance().getGame().getActivePlayer();
    interface.addMessage(static_cast<PlayerTypes>(active), true, messageTime,
                         L"There is no quick save to load.", nullptr, messageType, nullptr,
                         static_cast<ColorTypes>(-1), -1, -1, false, false);
}

void restartIntoLoadMenu(std::atomic<bool>& leaveRequested)
{
    setRestartArguments({L"--menu", L"--menu-page", L"load"});
    leaveRequested = true;
}

// An empty save name leads to the main menu; otherwise the name is taken as UTF-8 and loaded by
// the next start.
void leaveGame(const std::string& saveToLoad, std::atomic<bool>& leaveRequested)
{
    if (saveToLoad.empty())
        setRestartArguments({L"--menu"});
    else
        setRestartArguments({L"--play", L"--load", vrn::platform::wideFromUtf8(saveToLoad)});
    leaveRequested = true;
}

} // namespace vrn::host
