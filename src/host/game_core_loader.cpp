/*
 * Loads the game core library, checks and binds its exports, and points some of its imports at the
 * functions here. loadGameCore comes first because the lookups and redirects work on the handle it
 * stores. setGameCoreModulePaths follows and fills the path strings before it redirects the
 * queries that read them. From then on the core's own calls arrive at the gameCore functions,
 * which answer from fixed values or from that stored state.
 */
#include "host/game_core_loader.hpp"

#include "coreimports/game_core_imports.hpp"
#include "platform/code_index.hpp"
#include "platform/module_path.hpp"
#include "platform/shared_library.hpp"
#include "platform/system_paths.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace vrn::host {

namespace {

// Written once on the main thread before the core can ask; read by the core from any thread afterwards.
void* loadedModule = nullptr;
// Kept in both widths so that a narrow or wide query copies a ready string without converting it.
std::wstring mainModulePathWide;
std::string mainModulePathNarrow;
std::wstring gameCorePathWide;
std::string gameCorePathNarrow;

// Handed to the export check and to the binding as their lookup; it searches loadedModule, so that
// must be set before either runs.
void* lookUpInGameCore(const char* name)
{
    return vrn::platform::librarySymbol(loadedModule, name);
}

// A slot that stays unpatched could show the core's real dialog or keep its own crash filter, so it is
// worth one line.
void redirect(std::span<const vrn::platform::ImportRedirect> redirects)
{
    vrn::platform::redirectImports(loadedModule, redirects, [](const char* name, int error) {
        vrn::platform::warn("cannot redirect the game core's import {}: {}", name,
                            std::generic_category().message(error));
    });
}

// Dialog results by box type (rows) and default button (columns).
constexpr int messageBoxAnswers[6][3] = {
    {1, 1, 1}, // OK
    {1, 2, 2}, // OK/Cancel
    {5, 5, 5}, // Abort/Retry/Ignore: always Ignore
    {6, 7, 2}, // Yes/No/Cancel
    {6, 7, 7}, // Yes/No
    {4, 2, 2}, // Retry/Cancel
};

// The low four bits of the style pick the row and bits 8 to 11 the zero-based default button; icon
// bits are ignored. Style 0x124 gives row 4, column 1, so the answer is 7, No.
int messageBoxAnswer(UINT style)
{
    const UINT type = style & 0xF;
    const UINT defaultButton = (style >> 8) & 0xF;
    // A type or button outside the table is answered with 1, OK, instead of reading past its end.
    if (type >= 6 || defaultButton >= 3)
        return 1;
    return messageBoxAnswers[type][defaultButton];
}

// Serves both widths of the path query. A null handle means the executable, as in the Windows
// call, and a handle that is neither the executable's nor the core's goes on to the ordinary
// function. The choice is made at compile time because the buffer type fits just one of the two.
template <typename Char>
DWORD answerModulePath(HMODULE module, Char* buffer, DWORD size, std::basic_string_view<Char> mainModule,
                       std::basic_string_view<Char> gameCore)
{
    std::basic_string_view<Char> path;
    if (module == nullptr || module == vrn::platform::mainProgramHandle())
        path = mainModule;
    else if (module == loadedModule)
        path = gameCore;
    else if constexpr (sizeof(Char) == 1)
        return GetModuleFileNameA(module, buffer, size);
    else
        return GetModuleFileNameW(module, buffer, size);
    // The Windows call reports a failure through the last error as well as the count, so the
    // copy's error code is passed on for the core to read.
    std::uint32_t error = 0;
    const DWORD written = vrn::platform::copyModulePath(path, buffer, size, error);
    SetLastError(error);
    return written;
}

} // namespace

std::filesystem::path loadGameCore(const std::optional<std::filesystem::path>& modAssets)
{
    // The copy beside the executable is the default; a mod without a regular file of that name, or
    // one that cannot be examined, leaves it in place.
    std::filesystem::path path = vrn::platform::executablePath().parent_path() / gameCoreFileName;
    if (modAssets) {
        const std::filesystem::path candidate = *modAssets / gameCoreFileName;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            // Without a working folder the copy keeps the path it was found by (an empty one would load
            // the executable itself).
            const std::filesystem::path absolute = std::filesystem::absolute(candidate, error);
            path = (error ? candidate : absolute).lexically_normal();
        }
    }

    std::string error;
    // Stored before the checks because lookUpInGameCore reads it.
    loadedModule = vrn::platform::openLibrary(path, error);
    if (loadedModule == nullptr)
        throw std::runtime_error("cannot load the game core " + vrn::platform::pathUtf8(path) + " (error " +
                                 error + ")");

    // Checked before binding, so a core that lacks a name leaves by the exception with its imports
    // untouched. The list starts with its own line feed, hence no separator in the message.
    const std::string missing = checkGameCoreExports();
    if (!missing.empty())
        throw std::runtime_error("the game core " + vrn::platform::pathUtf8(path) +
                                 " does not export what the engine uses:" + missing);
    coreimports::bindGameCoreImports(lookUpInGameCore);

    // These four answers need no stored paths. The module-path imports wait for
    // setGameCoreModulePaths, since their strings are still empty here.
    const vrn::platform::ImportRedirect firstPass[] = {
        {"MessageBoxA", reinterpret_cast<void*>(&gameCoreMessageBoxA)},
        {"MessageBoxW", reinterpret_cast<void*>(&gameCoreMessageBoxW)},
        {"SetUnhandledExceptionFilter", reinterpret_cast<void*>(&gameCoreSetUnhandledExceptionFilter)},
        {"GetACP", reinterpret_cast<void*>(&gameCoreGetACP)},
    };
    redirect(firstPass);
    // A crash report names the game core's frames only from tables read before the crash.
    vrn::platform::refreshCodeIndex();
    return path;
}

std::string checkGameCoreExports()
{
    return coreimports::missingGameCoreImports(lookUpInGameCore);
}

void setGameCoreModulePaths(const std::filesystem::path& mainModule, const std::filesystem::path& gameCore)
{
    // Both paths are tidied the same way, without touching the disk, before the two widths are
    // derived from them.
    const std::filesystem::path main = mainModule.lexically_normal().make_preferred();
    const std::filesystem::path core = gameCore.lexically_normal().make_preferred();
    mainModulePathWide = vrn::platform::pathWide(main);
    mainModulePathNarrow = vrn::platform::pathUtf8(main);
    gameCorePathWide = vrn::platform::pathWide(core);
    gameCorePathNarrow = vrn::platform::pathUtf8(core);

    // Redirected last: a query arriving before the strings are filled would be answered with an
    // empty path.
    const vrn::platform::ImportRedirect secondPass[] = {
        {"GetModuleFileNameA", reinterpret_cast<void*>(&gameCoreGetModuleFileNameA)},
        {"GetModuleFileNameW", reinterpret_cast<void*>(&gameCoreGetModuleFileNameW)},
    };
    redirect(secondPass);
}

void* gameCoreModule()
{
    return loadedModule;
}

// Shows nothing and does not wait: the text goes to the warning output and the core gets the
// default button's result at once. Null text or caption is logged as empty.
int gameCoreMessageBoxA(HWND, const char* text, const char* caption, UINT style)
{
    vrn::platform::warn("game core message box \"{}\": {}", caption ? caption : "", text ? text : "");
    return messageBoxAnswer(style);
}

int gameCoreMessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT style)
{
    // Converted to UTF-8 for the narrow warning format, with null checked first because the
    // conversion needs a string.
    const std::string narrowText = text ? vrn::platform::utf8FromWide(text) : std::string();
    const std::string narrowCaption = caption ? vrn::platform::utf8FromWide(caption) : std::string();
    vrn::platform::warn("game core message box \"{}\": {}", narrowCaption, narrowText);
    return messageBoxAnswer(style);
}

// Ignores the filter it is given and reports that none was set before, so the engine's own crash
// handling stays in place.
LPTOP_LEVEL_EXCEPTION_FILTER gameCoreSetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER)
{
    return nullptr;
}

// The Western European code page, whatever the locale of the machine.
UINT gameCoreGetACP()
{
    return 1252;
}

// The character type is spelled out because it cannot be deduced from a std::string passed as a
// string view.
DWORD gameCoreGetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    return answerModulePath<char>(module, buffer, size, mainModulePathNarrow, gameCorePathNarrow);
}

DWORD gameCoreGetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size)
{
    return answerModulePath<wchar_t>(module, buffer, size, mainModulePathWide, gameCorePathWide);
}

} // namespace vrn::host
