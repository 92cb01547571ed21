/*
 * Stands in for a handful of Windows calls: message boxes become lines on stderr, and module names
 * come from the platform layer. Both file-name calls store their outcome in a per-thread error,
 * which GetLastError reads back, so a caller must read it before its next file-name call on that
 * thread. The message boxes and the filter leave that error alone.
 */
#include "gamecore/shim/win_shim.h"

#include "platform/module_path.hpp"
#include "platform/shared_library.hpp"
#include "platform/text.hpp"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

thread_local DWORD lastError = 0;
// Shared by the whole process, unlike the error above. The atomic exchange hands each earlier
// filter to exactly one caller, even when threads race.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> exceptionFilter{nullptr};

constexpr int idOk = 1;
constexpr UINT utf8CodePage = 65001;

} // namespace

extern "C" {

int MessageBoxA(HWND, const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "[vrncore] message box \"%s\": %s\n", caption ? caption : "", text ? text : "");
    return idOk;
}

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT)
{
    // The named strings must outlive the call below, which receives only their c_str() pointers.
    const std::string narrowText = text ? vrn::platform::utf8FromWide(text) : std::string();
    const std::string narrowCaption = caption ? vrn::platform::utf8FromWide(caption) : std::string();
    return MessageBoxA(nullptr, narrowText.c_str(), narrowCaption.c_str(), 0);
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    return exceptionFilter.exchange(filter);
}

UINT GetACP()
{
    return utf8CodePage;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    const std::string path = vrn::platform::pathUtf8(vrn::platform::libraryFilePath(module));
    std::uint32_t error = 0;
    const DWORD written = vrn::platform::copyModulePath<char>(path, buffer, size, error);
    // Stored unconditionally, so an error left by an earlier call does not survive this one.
    lastError = error;
    return written;
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size)
{
    const std::wstring path = vrn::platform::pathWide(vrn::platform::libraryFilePath(module));
    std::uint32_t error = 0;
    const DWORD written = vrn::platform::copyModulePath<wchar_t>(path, buffer, size, error);
    lastError = error;
    return written;
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}
}
