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

std::filesystem::path pathFromUtf8(std::string_view text);
