// Probe functions of a test game core: each calls one of the Windows-named imports, so a test can see
// what the engine's redirection answers.
#include "gamecore/shim/win_shim.h"

extern "C" {

int vrnProbeMessageBoxA(const char* text, const char* caption, UINT style)
{
    return MessageBoxA(nullptr, text, caption, style);
}

int vrnProbeMessageBoxW(const wchar_t* text, const wchar_t* caption, UINT style)
{
    return MessageBoxW(nullptr, text, caption, style);
}

LPTOP_LEVEL_EXCEPTION_FILTER vrnProbeSetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    return SetUnhandledExceptionFilter(filter);
}

// Through a function pointer kept in data that is read-only once relocated, so the call goes through
// that data slot rather than the call table. The pointer is reached through a volatile one: the compiler
// would otherwise fold the constant into a direct call.
UINT (*const vrnProbeGetACPAddress)() = &GetACP;
UINT (*const* volatile vrnProbeGetACPSlot)() = &vrnProbeGetACPAddress;

UINT vrnProbeGetACP()
{
    return (*vrnProbeGetACPSlot)();
}

DWORD vrnProbeGetModuleFileNameA(HMODULE module, char* buffer, DWORD size, DWORD* lastError)
{
    const DWORD written = GetModuleFileNameA(module, buffer, size);
    *lastError = GetLastError();
    return written;
}

DWORD vrnProbeGetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size, DWORD* lastError)
{
    const DWORD written = GetModuleFileNameW(module, buffer, size);
    *lastError = GetLastError();
    return written;
}
}
