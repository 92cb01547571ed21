// Loading and binding the game core, with the test cores built from the same SDK: one that exports every
// imported name, one that lacks three of them, one whose probes call the six redirected imports, and one
// that exports nothing but depends on the first.
#include "coreimports/game_core_imports.hpp"
#include "host/game_core_loader.hpp"
#include "platform/shared_library.hpp"
#include "platform/system_paths.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A mod's Assets folder in a fresh temporary folder, optionally holding a copy of a test core.
class ModFolder
{
public:
    // The process id in the folder name keeps test processes running at the same time apart.
    // Clearing the folder first removes what an earlier process with the same id may have left
    // behind.
    explicit ModFolder(const std::string& name)
        : root(fs::temp_directory_path() / ("vrncore-loader-" + name + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(assets());
    }
    ~ModFolder() { fs::remove_all(root); }

    fs::path assets() const { return root / "Assets"; }
    // The copy takes the file name the loader looks for, whatever the test core was called.
    // copy_file throws if the target exists, so a folder takes one core.
    fs::path placeCore(const char* testCore) const
    {
        const fs::path target = assets() / vrn::host::gameCoreFileName;
        fs::copy_file(testCore, target);
        return target;
    }

    const fs::path root;
};

// An empty result means the load succeeded. Exceptions other than runtime_error pass through and
// fail the calling test.
std::string loadError(const std::optional<fs::path>& modAssets)
{
    try {
        vrn::host::loadGameCore(modAssets);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

const fs::path besideExecutable = vrn::platform::executablePath().parent_path() / vrn::host::gameCoreFileName;

TEST(GameCoreLoader, MissingLibraryNamesThePathBesideTheExecutable)
{
    const std::string prefix =
        "cannot load the game core " + vrn::platform::pathUtf8(besideExecutable) + " (error ";
    const std::string reason = "No such file or directory)";
    // The second round puts a directory under the library's name in Assets. It must not be taken
    // for the library, so both rounds end at the path beside the executable.
    for (const bool withFolderOfThatName : {false, true}) {
        ModFolder mod("missing");
        if (withFolderOfThatName)
            fs::create_directories(mod.assets() / vrn::host::gameCoreFileName);
        const std::string message = loadError(mod.assets());
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_TRUE(message.ends_with(reason)) << message;
    }
    // With no mod folder at all, the path beside the executable is the one reported too.
    EXPECT_EQ(loadError(std::nullopt).substr(0, prefix.size()), prefix);
}

TEST(GameCoreLoader, ALibraryThatCannotBeLoadedGivesTheLoadersReason)
{
    struct Case
    {
        const char* name;
        std::function<void(const ModFolder&)> place;
        std::string reason;
    };
    // Both files exist in Assets, so the error must name the mod's path rather than fall back. The
    // first is 200 letters with no ELF header; the second is a valid library whose dependency has
    // not been copied along, so the system loader names that dependency.
    const Case cases[] = {
        {"not-a-library",
         [](const ModFolder& mod) {
             std::ofstream(mod.assets() / vrn::host::gameCoreFileName) << std::string(200, 'x');
         },
         "invalid ELF header"},
        {"without-its-dependency", [](const ModFolder& mod) { mod.placeCore(VRN_TESTCORE_DEPENDENT); },
         fs::path(VRN_TESTCORE_ALL).filename().string() + ": cannot open shared object file"},
    };
    for (const Case& c : cases) {
        ModFolder mod(c.name);
        c.place(mod);
        const std::string prefix = "cannot load the game core " +
                                   vrn::platform::pathUtf8(mod.assets() / vrn::host::gameCoreFileName) +
                                   " (error ";
        const std::string message = loadError(mod.assets());
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << c.name;
        // The reason is searched for inside the message because the system loader puts its own
        // text around it.
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(")")) << message;
    }
}

TEST(GameCoreLoader, ALibraryPathNamesOneFileAndIsNeverSearchedFor)
{
    std::string error;
    // An empty name would be the executable itself, whose own import stubs would pass the export check.
    EXPECT_EQ(vrn::platform::openLibrary("", error), nullptr);
    EXPECT_FALSE(error.empty());
    // A bare name is a file in the working folder, not a library somewhere on the search path.
    EXPECT_EQ(vrn::platform::openLibrary("libm.so.6", error), nullptr);

    ModFolder folder("bare-name");
    fs::copy_file(VRN_WINSHIM, folder.root / "libvrnbare.so");
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole process, so it is changed just for this one call and
    // put back before the results are checked.
    fs::current_path(folder.root);
    void* library = vrn::platform::openLibrary("libvrnbare.so", error);
    fs::current_path(previous);
    EXPECT_NE(library, nullptr);
    // The same string still held the text of the failed openings above, so a successful call has
    // to clear it.
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_NE(library, vrn::platform::mainProgramHandle());
}

TEST(GameCoreLoader, PicksTheModsCopyByItsAbsolutePath)
{
    ModFolder mod("mod-copy");
    const fs::path copy = mod.placeCore(VRN_TESTCORE_ALL);
    // The loader is handed a relative folder but must return the absolute path of the copy.
    const fs::path relative = fs::relative(mod.assets());
    EXPECT_EQ(vrn::host::loadGameCore(relative), copy);
    EXPECT_NE(vrn::host::gameCoreModule(), nullptr);
    EXPECT_EQ(vrn::host::checkGameCoreExports(), "");
}

TEST(GameCoreLoader, RefusesACoreThatLacksImportedNames)
{
    ModFolder mod("lacking");
    const fs::path copy = mod.placeCore(VRN_TESTCORE_LACKING);
    const auto imports = vrn::coreimports::gameCoreImports();
    // The three missing names are taken from the second, the 101st and the last entry of the
    // import table, and the message must list them in table order, one to a line.
    const std::string expected = "the game core " + vrn::platform::pathUtf8(copy) +
                                 " does not export what the engine uses:\n  " + imports[1].name + "\n  " +
                                 imports[100].name + "\n  " + imports.back().name;
    EXPECT_EQ(loadError(mod.assets()), expected);
}

TEST(GameCoreLoader, NamesOnlyADependencyExportsAreMissing)
{
    ModFolder mod("dependent");
    const fs::path copy = mod.placeCore(VRN_TESTCORE_DEPENDENT);
    // With the dependency beside it the core loads, so the failure comes from the export check and
    // not from the system loader.
    fs::copy_file(VRN_TESTCORE_ALL, mod.assets() / fs::path(VRN_TESTCORE_ALL).filename());
    std::string expected =
        "the game core " + vrn::platform::pathUtf8(copy) + " does not export what the engine uses:";
    for (const auto& import : vrn::coreimports::gameCoreImports())
        expected += std::string("\n  ") + import.name;
    EXPECT_EQ(loadError(mod.assets()), expected);

    // The dependency is loaded and does export the names; the library itself still has none of them.
    const char* first = vrn::coreimports::gameCoreImports()[0].name;
    // A plain dlsym on a library handle also searches that library's dependencies and would find
    // the name there. The null result shows that librarySymbol does not accept such a match.
    EXPECT_EQ(vrn::platform::librarySymbol(vrn::host::gameCoreModule(), first), nullptr);
    std::string error;
    void* dependency =
        vrn::platform::openLibrary(mod.assets() / fs::path(VRN_TESTCORE_ALL).filename(), error);
    ASSERT_NE(dependency, nullptr) << error;
    EXPECT_NE(vrn::platform::librarySymbol(dependency, first), nullptr);
}

TEST(GameCoreLoader, TheGameCoreExportsEveryImportedName)
{
    ModFolder mod("game-core");
    mod.placeCore(VRN_GAME_CORE);
    vrn::host::loadGameCore(mod.assets());
    EXPECT_EQ(vrn::host::checkGameCoreExports(), "");
}

// The probe core, loaded once for the redirection cases.
class RedirectedImports : public testing::Test
{
protected:
    // The folder and path are static pointers because the suite's set-up runs once, without a
    // fixture object, and the tests share the one loaded core.
    static void SetUpTestSuite()
    {
        mod = new ModFolder("probe");
        corePath = new fs::path(mod->placeCore(VRN_TESTCORE_PROBE));
        vrn::host::loadGameCore(mod->assets());
    }
    static void TearDownTestSuite()
    {
        delete corePath;
        delete mod;
    }

    // Function may be a function type or the type of an exported variable; in the second case the
    // result is the variable's address.
    template <typename Function> static Function* probe(const char* name)
    {
        auto* function =
            reinterpret_cast<Function*>(vrn::platform::librarySymbol(vrn::host::gameCoreModule(), name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    static ModFolder* mod;
    static fs::path* corePath;
};

ModFolder* RedirectedImports::mod = nullptr;
fs::path* RedirectedImports::corePath = nullptr;

TEST_F(RedirectedImports, MessageBoxesPrintAndGetTheDefaultButton)
{
    auto* boxA = probe<int(const char*, const char*, UINT)>("vrnProbeMessageBoxA");
    auto* boxW = probe<int(const wchar_t*, const wchar_t*, UINT)>("vrnProbeMessageBoxW");
    struct Case
    {
        UINT style;
        int answer;
    };
    // The low hex digit picks the button set and the third the default button. With yes, no and
    // cancel, 0x003, 0x103 and 0x203 give 6, 7 and 2. Set 2 answers 5 whatever the default. A
    // default beyond the set's buttons has fixed answers: 0x204 gives 7, 0x304 gives 1. The icon
    // bits in 0x034 change nothing.
    const Case cases[] = {
        {0x000, 1}, {0x200, 1}, {0x001, 1}, {0x101, 2}, {0x002, 5}, {0x102, 5},
        {0x202, 5}, {0x003, 6}, {0x103, 7}, {0x203, 2}, {0x004, 6}, {0x104, 7},
        {0x204, 7}, {0x005, 4}, {0x105, 2}, {0x006, 1}, {0x304, 1}, {0x034, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boxA("text", "caption", c.style), c.answer) << std::hex << c.style;

    // Capturing starts after the table, whose boxes print as well, so the text holds just the next
    // two. A null caption prints as an empty one, and wide text comes out in the narrow encoding.
    testing::internal::CaptureStderr();
    EXPECT_EQ(boxA("Out of memory", "Game", 0x104), 7);
    EXPECT_EQ(boxW(L"wide \u00e9", nullptr, 0x2), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] game core message box \"Game\": Out of memory\n"
              "[vrncore] game core message box \"\": wide \u00e9\n");
}

// The permissions ("r--p", "rw-p", ...) of the mapping that holds the address, from /proc/self/maps.
std::string mappingPermissions(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::string permissions, rest;
    // A line starts like "7f00-8000 r--p": two hex numbers around a dash, then the permissions.
    // getline drops the rest so that the next round starts on a new line. The end address is
    // exclusive, as in the test below.
    while (maps >> std::hex >> start >> dash >> end >> permissions && std::getline(maps, rest)) {
        if (where >= start && where < end)
            return permissions;
    }
    return "";
}

TEST_F(RedirectedImports, CodePageAndExceptionFilterAreTheEngines)
{
    // The probe reaches GetACP only through a data slot that is read-only once relocated: the slot is
    // rewritten, and its page is read-only again afterwards.
    EXPECT_EQ(probe<UINT()>("vrnProbeGetACP")(), 1252u);
    using CodePageQuery = UINT();
    // The probe exports a variable holding the slot's address. Reading it through volatile gives
    // the slot, and reading the slot gives the function the core would call.
    CodePageQuery* const* slot = *probe<CodePageQuery* const* volatile>("vrnProbeGetACPSlot");
    EXPECT_EQ(*slot, &vrn::host::gameCoreGetACP);
    // The fourth letter, private or shared, is cut off as it does not matter here.
    EXPECT_EQ(mappingPermissions(slot).substr(0, 3), "r--");

    auto* setFilter = probe<LPTOP_LEVEL_EXCEPTION_FILTER(LPTOP_LEVEL_EXCEPTION_FILTER)>(
        "vrnProbeSetUnhandledExceptionFilter");
    const LPTOP_LEVEL_EXCEPTION_FILTER coreFilter = [](void*) -> LONG { return 1; };
    // The core is told there was no earlier filter, and its own is not installed.
    EXPECT_EQ(setFilter(coreFilter), nullptr);
    // The process-wide filter is still the one the engine had.
    const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    EXPECT_NE(current, coreFilter);
    SetUnhandledExceptionFilter(current);
}

TEST_F(RedirectedImports, ModulePathsFollowTheCopyRule)
{
    auto* fileNameA = probe<DWORD(HMODULE, char*, DWORD, DWORD*)>("vrnProbeGetModuleFileNameA");
    auto* fileNameW = probe<DWORD(HMODULE, wchar_t*, DWORD, DWORD*)>("vrnProbeGetModuleFileNameW");
    // The executable's path has "./x/.." in it to show that it is normalised: the expected result
    // below is /game/Iron Vale/TarqIronVale.exe, 32 characters.
    vrn::host::setGameCoreModulePaths("/game/Iron Vale/./x/../TarqIronVale.exe",
                                      "/game/Iron Vale/Assets/GkGameCoreDLL.dll");
    const std::string core = "/game/Iron Vale/Assets/GkGameCoreDLL.dll";
    const auto length = static_cast<DWORD>(core.size());

    char buffer[256];
    DWORD lastError = 99;
    // The core's path has 40 characters. A buffer of 40 holds 39 and the terminator, returns 40
    // and sets error 122; one of 41 holds it all, returns 40 and sets error 0. A size of 0 returns
    // 0 with error 122.
    EXPECT_EQ(fileNameA(vrn::host::gameCoreModule(), buffer, length, &lastError), length);
    EXPECT_EQ(std::string(buffer), core.substr(0, length - 1));
    EXPECT_EQ(lastError, 122u);
    EXPECT_EQ(fileNameA(vrn::host::gameCoreModule(), buffer, length + 1, &lastError), length);
    EXPECT_EQ(std::string(buffer), core);
    EXPECT_EQ(lastError, 0u);
    EXPECT_EQ(fileNameA(vrn::host::gameCoreModule(), buffer, 0, &lastError), 0u);
    EXPECT_EQ(lastError, 122u);

    wchar_t wide[256];
    EXPECT_EQ(fileNameW(nullptr, wide, 256, &lastError), 32u);
    EXPECT_EQ(std::wstring(wide), L"/game/Iron Vale/TarqIronVale.exe");
    // The main program's handle must be treated like the null handle, as both mean the executable.
    EXPECT_EQ(fileNameW(vrn::platform::mainProgramHandle(), wide, 256, &lastError), 32u);

    // Any other module gets its real file name.
    std::string error;
    void* shim = vrn::platform::openLibrary(VRN_WINSHIM, error);
    ASSERT_NE(shim, nullptr);
    // The returned count marks where the path ends in the buffer, which still holds text from the
    // calls before.
    const DWORD written = fileNameW(shim, wide, 256, &lastError);
    // The shim is found through the test's own search path, which may name it by a relative detour.
    EXPECT_TRUE(fs::equivalent(fs::path(std::wstring(wide, written)), VRN_WINSHIM));
    EXPECT_EQ(lastError, 0u);
}

} // namespace
