#pragma once
// Starting the program again: for another mod, for the save of another mod, or with the arguments a run
// mode left for the end of the run (a hosted game, a game loaded or restarted from play).
#include "host/mod_list.hpp"
#include "host/options.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The arguments the end of the run starts the program again with; empty until a run mode sets them.
inline std::optional<std::vector<std::wstring>> restartArguments;

// Engages restartArguments with `arguments`; the last call wins.
void setRestartArguments(std::vector<std::wstring> arguments);

// The command line that names the executable and the arguments, each in double quotes, quoted so that a
// command-line parser gives back every argument unchanged.
std::wstring relaunchCommandLine(const std::filesystem::path& exe,
                                 const std::vector<std::wstring>& arguments);

// Prints the command line, starts `exe` with the arguments in the options' start folder and waits for it,
// so that the new program keeps the terminal and whoever started this one sees how it ended: its exit
// code, or -1 when it could not start (said in one line, and nothing changed).
int relaunch(const Options& options, const std::filesystem::path& exe,
             const std::vector<std::wstring>& arguments);

// A start of a program that waits until this run has let go of its window, game core and sound.
struct PendingStart
{
    Options options;
    std::filesystem::path exe;
    std::vector<std::wstring> arguments;
};
inline std::optional<PendingStart> pendingStart;

// Runs the pending start, if any (see relaunch), and forgets it; none: nothing.
std::optional<int> runPendingStart();

// Starts the entry's executable in the entry's mod at the end of this run (pendingStart): the forwarded
// option pairs other than --mod and --python-home, the entry's --mod when it has a folder, then `extra`.
void relaunchForMod(const Options& options, const ModEntry& entry, const std::vector<std::wstring>& extra);

// Runs the executable of the save's mod when the save belongs to another mod that the mod list knows
// (names compare without regard to ASCII case), to play it (with --host and --humans when port > 0) or to
// do what this run's headless options ask (--turns, --save, --save-at and --exec go over), and waits for
// it: its exit code (-1 when it could not start). Nothing when the save is this mod's or its mod is not
// listed. A save that cannot be read throws the save reader's error.
std::optional<int> relaunchForSaveMod(const std::string& modName, const Options& options,
                                      const std::filesystem::path& save, int port, int humans);

// The same with the mod list read from a given file.
std::optional<int> relaunchForSaveMod(const std::string& modName, const Options& options,
                                      const std::filesystem::path& save, int port, int humans,
                                      const std::filesystem::path& modList);
