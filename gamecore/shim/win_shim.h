#pragma once
// The few Windows services the game core imports by name, with their Linux meaning. The game core links
// against this library; the engine redirects some of these imports to its own answers after loading.
#include <cstdint>

using HWND = void*;
using HMODULE = void*;
using UINT = unsigned;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(void* exceptionPointers);

extern "C" {

// Writes the box to the error stream and answers OK; no window is shown.
int MessageBoxA(HWND window, const char* text, const char* caption, UINT style);
int MessageBoxW(HWND window, const wchar_t* text, const wchar_t* caption, UINT style);

// Keeps the filter and returns the one kept before; signals are not touched.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Narrow text is UTF-8 here: 65001.
UINT GetACP();

// The file of a module (a library handle; null or the executable's handle for the executable), copied by
// the platform's rule for module paths. Wide text is UTF-16 units.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);

// The calling thread's last error.
DWORD GetLastError();
void SetLastError(DWORD error);
}
