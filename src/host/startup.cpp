#include "host/startup.hpp"

#include "assets/asset_resolver.hpp"
#include "assets/file_helpers.hpp"
#include "gamecore/sdk/GkGlobals.h"
#include "host/crash_reporter.hpp"
#include "host/display_check.hpp"
#include "host/folders.hpp"
#include "host/game_core_loader.hpp"
#include "host/game_session.hpp"
#include "host/loading_steps.hpp"
#include "host/mod_texts.hpp"
#include "host/options.hpp"
#include "host/relaunch.hpp"
#include "host/run_modes.hpp"
#include "host/utility_python_services.hpp"
#include "iface/engine_memory.hpp"
#include "iface/unimplemented.hpp"
#include "iface/utility.hpp"
#include "iface/xml_interface.hpp"
#include "net/multiplayer.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "python/game_python.hpp"
#include "python/python_host.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Printed through the game core's own Python classes, so it shows at a glance whether the game's infos
// reached Python. Written to the real standard output: the game's print goes to its debug log.
constexpr const char* startupStatistics = R"(import sys
import GkPythonExtensions as cpe
out = sys.__stdout__
gc = cpe.GyGlobalContext()
out.write("  units %d, buildings %d, techs %d, civilizations %d, leaders %d, promotions %d, terrains %d, events %d\n" % (
    gc.getNumUnitInfos(), gc.getNumBuildingInfos(), gc.getNumTechInfos(), gc.getNumCivilizationInfos(),
    gc.getNumLeaderHeadInfos(), gc.getNumPromotionInfos(), gc.getNumTerrainInfos(), gc.getNumEventInfos()))
unit = gc.getUnitInfo(gc.getInfoTypeForString("UNIT_WARRIOR"))
out.write("  UNIT_WARRIOR: %s, \"%s\", strength %d, cost %d\n" % (
    unit.getType(), unit.getDescription(), unit.getCombat(), unit.getProductionCost()))
tech = gc.getTechInfo(gc.getInfoTypeForString("TECH_BRONZE_WORKING"))
out.write("  TECH_BRONZE_WORKING: \"%s\", cost %d, era %s\n" % (
    tech.getDescription(), tech.getResearchCost(), gc.getEraInfo(tech.getEra()).getType()))
out.write("  enums: %s = %d, %r\n" % (
    cpe.UnitAITypes.UNITAI_ATTACK, int(cpe.UnitAITypes.UNITAI_ATTACK), cpe.DomainTypes.DOMAIN_SEA))
civ = gc.getCivilizationInfo(gc.getInfoTypeForString("CIVILIZATION_AMERICA"))
out.write("  audio script ids: America select %d, action %d\n" % (
    civ.getSelectionSoundScriptId(), civ.getActionSoundScriptId()))
out.write("  define MAX_CIV_PLAYERS = %d, START_YEAR = %d\n" % (gc.getMAX_CIV_PLAYERS(), gc.getDefineINT("START_YEAR")))
)";

// What the game core keeps once the root interface is gone: its memory requests still need an answer.
void resetDllInterface()
{
    static vrn::iface::MemoryOnlyRoot memoryOnly;
    GkGlobals::getInstance().setDLLIFace(&memoryOnly);
}

// Hands the game core the memory-only root before the root interface dies, on every way out.
class DllInterfaceGuard
{
public:
    explicit DllInterfaceGuard(vrn::iface::Utility& utility)
    {
        GkGlobals::getInstance().setDLLIFace(&utility);
    }
    ~DllInterfaceGuard() { resetDllInterface(); }
    DllInterfaceGuard(const DllInterfaceGuard&) = delete;
    DllInterfaceGuard& operator=(const DllInterfaceGuard&) = delete;
};

void printLoadingSummary(const vrn::iface::Xml& xml, const vrn::iface::Utility& utility,
                         std::chrono::nanoseconds t0)
{
    const double seconds = std::chrono::duration<double>(vrn::platform::steadyClock().now() - t0).count();
    if (xml.loads() != 0)
        std::printf("\nloaded %zu XML files and %zu text entries in %.2fs\n",
                    static_cast<size_t>(xml.loads()), utility.textStore.size(), seconds);
    else
        std::printf("\nloaded the XML (the game core's own parser) and %zu text entries in %.2fs\n",
                    utility.textStore.size(), seconds);
}

// Start-up, the run and teardown; the objects of the run live in this frame and die in reverse order.
int run(int argc, wchar_t** argv)
{
    const Options options = parseOptions(argc, argv);
    if (const auto problem =
            vrn::host::missingDisplay(options, [](const char* name) { return std::getenv(name); }))
        throw std::runtime_error(*problem);
    // The link's diagnostics read the environment once, before any thread of the run starts.
    vrn::net::Multiplayer::instance().setDiagnostics(vrn::net::LockstepDiagnostics::fromEnvironment());
    const fs::path expansionFolder = options.gameFolder / "Iron Vale";
    const fs::path gameExe = expansionFolder / "TarqIronVale.exe";
    std::string modName;
    std::string modFolderText;
    std::optional<fs::path> modFolder;
    if (options.mod) {
        ModTexts texts = deriveModTexts(expansionFolder, *options.mod);
        std::error_code error;
        if (!fs::exists(texts.folder / "Assets", error))
            throw std::runtime_error("the mod is not there: " + vrn::platform::pathUtf8(texts.folder) +
                                     " (no Assets folder); pass --mod <its folder>");
        modFolder = std::move(texts.folder);
        modName = std::move(texts.name);
        modFolderText = std::move(texts.folderText);
    }

    // A save of another listed mod is opened by that mod's executable instead of this run, before any of
    // this run's asset layers are built. A joining client loads what its host sends, not this file.
    // It ends with that run's exit code.
    if (!options.load.empty() && options.join.empty())
        if (const std::optional<int> code =
                relaunchForSaveMod(modName, options, options.load, options.hostPort, options.humans))
            return *code < 0 ? 1 : *code;

    std::optional<fs::path> modAssets;
    if (modFolder)
        modAssets = *modFolder / "Assets";
    const vrn::assets::AssetResolver resolver(options.gameFolder, modAssets);

    std::error_code enterError;
    fs::current_path(expansionFolder, enterError);
    if (enterError)
        throw std::runtime_error("cannot enter " + vrn::platform::pathUtf8(expansionFolder));

    const fs::path gameCorePath = vrn::host::loadGameCore(modAssets);
    vrn::host::setGameCoreModulePaths(gameExe, (modFolder ? *modFolder : expansionFolder) / "Assets" /
                                                   "GkGameCoreDLL.dll");

    vrn::iface::Xml xml(resolver);
    vrn::python::PythonHost pythonHost(resolver);
    pythonHost.setExecutablePath(gameExe);
    vrn::iface::Utility utility(resolver, pythonHost, xml, options.logDir);
    utility.setModName(modFolderText);
    UtilityPythonServices pythonServices(utility);
    vrn::python::connectScreensScripts(utility.interface);

    const std::chrono::nanoseconds t0 = vrn::platform::steadyClock().now();
    std::printf("vrncore: x64 host, %zu asset layers, game core %s\n", resolver.roots().size(),
                vrn::platform::pathUtf8(gameCorePath).c_str());

    std::vector<fs::path> publicMapFolders;
    if (modFolder)
        publicMapFolders.push_back(*modFolder / "PublicMaps");
    for (const char* folder : {"Iron Vale/PublicMaps", "Graywatch/PublicMaps", "PublicMaps"})
        publicMapFolders.push_back(options.gameFolder / folder);
    for (const fs::path& folder : publicMapFolders)
        pythonHost.publicMapsFolders.push_back(folder);

    const DllInterfaceGuard dllInterface(utility);
    std::optional<GkXMLLoadUtility> loader;
    runLoadingSteps(pythonHost, pythonServices, options, modFolder, loader);

    printLoadingSummary(xml, utility, t0);
    std::printf("\nthrough GkPythonExtensions:\n");
    vrn::python::runPython(startupStatistics);

    // The probe reads the save into the game core's objects; its session empties them again, so a mode
    // that follows starts from a clean core.
    if (!options.probeSave.empty()) {
        vrn::host::GameSession probe(utility, pythonHost);
        probe.initEngine();
        probe.probeSave(options.probeSave);
    }

    // The menu closed or left, or another executable started for a mod: the run ends here, without the
    // --exec file, the report and a relaunch.
    if (vrn::host::modeRequested(options) && !vrn::host::runModes(options, utility, pythonHost, modName)) {
        loader.reset();
        return 0;
    }

    if (!options.exec.empty()) {
        const std::vector<uint8_t> bytes = vrn::assets::readFileBytes(options.exec);
        vrn::python::runPython(std::string(bytes.begin(), bytes.end()));
    }
    std::printf("\n");
    vrn::iface::printUnimplementedReport();

    // Started once everything of this run is let go of (wmain), and waited for.
    if (restartArguments) {
        std::vector<std::wstring> arguments = options.forwardedArgs;
        arguments.insert(arguments.end(), restartArguments->begin(), restartArguments->end());
        // A headless or timed run stays so: the program started again draws its picture instead of
        // opening a window, and ends in its time as this one did.
        if (options.viewSeconds > 0)
            arguments.insert(
                arguments.end(),
                {L"--view-seconds", vrn::platform::wideFromUtf8(fmt::format("{}", options.viewSeconds))});
        if (!options.screenshot.empty())
            arguments.insert(arguments.end(), {L"--screenshot", vrn::platform::pathWide(options.screenshot)});
        pendingStart = PendingStart{options, exePath(), std::move(arguments)};
    }

    // Teardown: the loader first, while the game core still has the root interface; the guard then hands
    // it the memory-only root before the host objects go.
    loader.reset();
    publicMapFolders.clear();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Progress lines must reach the console at once, also when it is a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    vrn::host::installCrashReporter();
    try {
        const int code = run(argc, argv);
        // The program started again (a game loaded from play, another mod) keeps the terminal: this one
        // waits for it and ends as it ended.
        if (const std::optional<int> again = runPendingStart())
            return *again < 0 ? 1 : *again;
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vrncore: %s\n", error.what());
        return 1;
    }
}
