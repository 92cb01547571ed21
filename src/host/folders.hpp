#pragma once
// The places on disk the host needs: its own executable, the game's installation, the user's documents
// and, under them, the host's profile folder.
#include "platform/registry.hpp"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The game's full product title in its install keys, and its folder name inside a store library.
inline constexpr std::wstring_view gameProductTitle = L"Tarq Iron Vale";
inline constexpr std::wstring_view gameStoreFolderName = L"Tarq Iron Vale";

std::filesystem::path exePath();
std::filesystem::path exeFolder();

// The game folder (holding "Assets" and "Iron Vale") from the install keys or the store libraries; empty
// when none is found.
std::filesystem::path findGameFolder();

std::wstring readRegistryString(vrn::platform::RegistryRoot root, std::wstring_view subKey,
                                std::wstring_view valueName);

std::filesystem::path documentsFolder();

// Documents/My Games/vantorel/mods.txt, computed once per process.
const std::filesystem::path& modListPath();

// Documents/My Games/vantorel/Saves/multi, created with its parents.
std::filesystem::path multiplayerSaveFolder();

// Accepts a game-folder candidate: both "Assets" and "Iron Vale" are folders.
bool isGameFolder(const std::filesystem::path& candidate);

// The library folders listed in a store client's "libraryfolders.vdf" text, in file order.
std::vector<std::filesystem::path> parseLibraryFolders(std::istream& vdf);
