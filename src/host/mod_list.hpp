#pragma once
// "mods.txt": which executable runs which mod.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ModEntry
{
    std::string name;             // as the game core and the saves see it, e.g. "Mods\Foo\"; empty: no mod
    std::filesystem::path folder; // the --mod argument as typed; empty: no mod
    std::filesystem::path exe;    // the executable that runs it
};

// The entries whose executable still exists, in file order.
std::vector<ModEntry> readModList();

// The same from a given file (the mod list's format, for any path).
std::vector<ModEntry> readModList(const std::filesystem::path& file);

// Makes the entry the list's entry for its name (names compare without regard to ASCII case), last in the
// file, and rewrites the file whole; entries whose executable is gone are dropped for good. A failed write
// leaves the old file and is reported on the error stream.
void writeModEntry(const ModEntry& entry);

// The same for a given file.
void writeModEntry(const std::filesystem::path& file, const ModEntry& entry);

std::filesystem::path pathFromUtf8(std::string_view text);
