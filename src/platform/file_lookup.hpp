#pragma once
// Names written for a case-insensitive file system with either separator ("Art\Interface\Foo.TGA"), found
// on a case-sensitive one. Every file name that the game's data or its theme writes is found through here.
#include <filesystem>
#include <optional>
#include <string_view>

namespace vrn::platform {

enum class PathKind
{
    File,
    Folder,
};

// A name that is absolute (a leading separator or a drive letter) or that has a ".." component would
// leave the folder it is looked up in.
bool escapesFolder(std::string_view name);

// The file or folder that `name` (UTF-8, '/' or '\' separators) names below `base`: the spelling as given
// first, then each component matched against its folder's listing without regard to ASCII case (the
// first spelling in name order wins). Empty names, names that escape `base` and folders that cannot be
// read find nothing; nothing is thrown.
std::optional<std::filesystem::path> findPathIgnoringCase(const std::filesystem::path& base,
                                                          std::string_view name, PathKind kind);

} // namespace vrn::platform
