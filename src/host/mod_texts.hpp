#pragma once
// What a --mod argument becomes: the mod's folder on disk, its name as the game core and the saves see it
// ("Mods\Foo\", in the game's own '\' spelling) and the path the root interface hands the game core.
#include <filesystem>
#include <string>

struct ModTexts
{
    std::filesystem::path folder; // normalised, without a trailing separator
    std::string name;             // "Mods\<last>\" for an absolute argument, else the argument with '\'
    std::string folderText;       // the folder and a separator for an absolute argument, else the name
};

// An argument that starts at the file-system root; anything else is taken in the expansion folder.
bool isAbsoluteModArgument(const std::filesystem::path& argument);

// Both '/' and '\' separate the argument's components, so the game's spelling Mods\Foo and Mods/Foo/ name
// the same mod.
ModTexts deriveModTexts(const std::filesystem::path& expansionFolder, const std::filesystem::path& argument);
