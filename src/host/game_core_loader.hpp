#pragma once
// Loading and binding the game core: the library is loaded by full path from the mod's Assets folder or
// the executable's folder, must itself export every name the engine imports (a library it depends on does
// not count) before anything of it is called, and has six of its own imports answered by the engine (its
// message boxes, its exception filter, its code page and its module-path queries).
#include "gamecore/shim/win_shim.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vrn::host {

inline constexpr const char* gameCoreFileName = "GkGameCoreDLL-x64.dll";

// Loads the game core and returns the path it was loaded from: the mod's copy when `modAssets` holds a
// regular file of that name, else the one beside the executable. Throws std::runtime_error when the
// library cannot be loaded or lacks imported names (then nothing of it is bound or patched).
std::filesystem::path loadGameCore(const std::optional<std::filesystem::path>& modAssets);

// The imported names the loaded game core does not export, each after a line feed and two blanks, in
// import order; empty when all are there.
std::string checkGameCoreExports();

// Stores what the game core is told when it asks for the executable's and its own file name, then
// redirects its two module-path imports.
void setGameCoreModulePaths(const std::filesystem::path& mainModule, const std::filesystem::path& gameCore);

// The loaded game core's handle; null before loading.
void* gameCoreModule();

// The engine's answers to the game core's imports of the same names.
int gameCoreMessageBoxA(HWND window, const char* text, const char* caption, UINT style);
int gameCoreMessageBoxW(HWND window, const wchar_t* text, const wchar_t* caption, UINT style);
LPTOP_LEVEL_EXCEPTION_FILTER gameCoreSetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
UINT gameCoreGetACP();
DWORD gameCoreGetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD gameCoreGetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);

} // namespace vrn::host
