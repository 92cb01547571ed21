#pragma once
// Saving and leaving during interactive play: named saves, the quick save, the rotating autosave, and the
// handlers that end play with the arguments of the next start (a save to load, or the main menu).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vrn::iface {
class GameInterface;
} // namespace vrn::iface

namespace vrn::host {

class GameSession;

// Documents/My Games/Iron Vale/Saves/single, and its quick save.
std::filesystem::path singlePlayerSaveFolder();
std::filesystem::path quickSavePath();
// Documents/My Games/vantorel/Saves/auto.
std::filesystem::path autosaveFolder();

// Characters a file name cannot hold become "_".
std::string safeSaveName(std::string name);

// "AutoSave_{civ}_{seed:08X}": civ with every character that is not a letter or digit made "_".
std::wstring autosaveBase(const std::wstring& civilization, uint32_t mapSeed);
// The ten rotating slots: "{base}_{turn mod 10}.TarqIronValeSave".
std::wstring autosaveSlotName(const std::wstring& base, int32_t turn);
// The copy kept every 25th turn: "{base}_turn{turn}.TarqIronValeSave".
std::wstring autosaveTurnName(const std::wstring& base, int32_t turn);

// Saves into the path (its folders made) and tells the player; a failure is printed and play goes on.
void saveGameAs(GameSession& session, iface::GameInterface& interface, const std::filesystem::path& path);
// A save named by the active player and the year, in the save folder.
void saveGameOfType(GameSession& session, iface::GameInterface& interface,
                    const std::filesystem::path& folder);
// The autosave of the running game; a failure is printed and the game goes on.
void autosave(GameSession& session);

// Leaving: each stores the next start's arguments (where it has any) and asks the loop to end. A quick load
// without a quick save does nothing and answers false.
bool restartWithLoad(const std::filesystem::path& quickSave, std::atomic<bool>& leaveRequested);
// The player's message that F9 found nothing to load.
void tellNoQuickSave(iface::GameInterface& interface);
void restartIntoLoadMenu(std::atomic<bool>& leaveRequested);
void leaveGame(const std::string& saveToLoad, std::atomic<bool>& leaveRequested);

} // namespace vrn::host
