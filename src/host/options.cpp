#include "host/options.hpp"

#include "assets/file_helpers.hpp"
#include "host/folders.hpp"
#include "host/mod_list.hpp"
#include "host/number_text.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#ifndef VRN_DEFAULT_PYTHON_HOME
#define VRN_DEFAULT_PYTHON_HOME "/usr"
#endif

namespace fs = std::filesystem;
using vrn::host::NumberScanner;

namespace {

bool isForwarded(std::wstring_view option)
{
    return option == L"--tarq" || option == L"--mod" || option == L"--python-home" ||
           option == L"--log-dir" || option == L"--view-size";
}

std::string narrow(std::wstring_view text)
{
    return vrn::utf8FromWide(text);
}

// The Windows full-path rule: absolute against the working folder, with "." and ".." folded away.
void makeAbsolute(fs::path& path)
{
    if (!path.empty())
        path = fs::absolute(path).lexically_normal();
}

// A scenario named on the command line is a file, found from the folder the program started in; a map
// script's name is no path.
void makeScenarioAbsolute(std::string& mapScript)
{
    const std::string lower = vrn::toLowerAscii(mapScript);
    for (const char* ending : {".tarqironvalewbsave", ".tarqgraywatchwbsave", ".tarqworldbuildersave"}) {
        if (lower.ends_with(ending)) {
            fs::path path = pathFromUtf8(mapScript);
            makeAbsolute(path);
            mapScript = vrn::pathUtf8(path);
            return;
        }
    }
}

void parseViewSize(Options& options, std::wstring_view value)
{
    NumberScanner scanner(value);
    int read = 0;
    if (auto width = scanner.scanUnsigned()) {
        options.viewWidth = *width, ++read;
        if (scanner.literal(L'x'))
            if (auto height = scanner.scanUnsigned())
                options.viewHeight = *height, ++read;
    }
    if (read < 2)
        throw std::runtime_error("--view-size takes WxH");
}

void parsePlotHelp(Options& options, std::wstring_view value)
{
    NumberScanner scanner(value);
    int read = 0;
    if (auto x = scanner.scanInt()) {
        options.plotHelpX = *x, ++read;
        if (scanner.literal(L','))
            if (auto y = scanner.scanInt())
                options.plotHelpY = *y, ++read;
    }
    if (read < 2)
        throw std::runtime_error("--plot-help takes X,Y");
}

void parseLook(Options& options, std::wstring_view value)
{
    NumberScanner scanner(value);
    int read = 0;
    if (auto x = scanner.scanInt()) {
        options.lookX = *x, ++read;
        if (scanner.literal(L','))
            if (auto y = scanner.scanInt()) {
                options.lookY = *y, ++read;
                if (scanner.literal(L','))
                    if (auto distance = scanner.scanFloat())
                        options.lookDistance = *distance;
            }
    }
    if (read < 2)
        throw std::runtime_error("--look takes X,Y[,distance]");
}

int parseHostPort(std::wstring_view value)
{
    // A port is 16 bits: a larger number would silently listen somewhere else.
    const int port = vrn::host::stoiText(value);
    if (port < 1 || port > 65535)
        throw std::runtime_error("--host takes a port from 1 to 65535");
    return port;
}

// Applies one argument (and its value, when it takes one). False when the argument is no option.
bool applyOption(Options& options, std::wstring_view option, int& index, int argc, const wchar_t* const* argv)
{
    const auto value = [&] { return nextOptionValue(index, argc, argv); };
    const auto path = [&] { return vrn::pathFromWide(value()); };
    auto& game = options.newGame;

    // clang-format off
    if (option == L"--tarq") options.gameFolder = path();
    else if (option == L"--mod") options.mod = path();
    else if (option == L"--python-home") options.pythonHome = path();
    else if (option == L"--log-dir") options.logDir = path();
    else if (option == L"--view-size") parseViewSize(options, value());
    else if (option == L"--menu-page") options.menuPage = narrow(value());
    else if (option == L"--turns") options.turns = vrn::host::stoiText(value());
    else if (option == L"--map") game.mapScript = narrow(value());
    else if (option == L"--size") game.worldSize = "WORLDSIZE_" + narrow(value());
    else if (option == L"--players") game.players = vrn::host::stoiText(value());
    else if (option == L"--load") options.load = path();
    else if (option == L"--host") options.hostPort = parseHostPort(value());
    else if (option == L"--humans") options.humans = std::max(vrn::host::stoiText(value()), 2);
    else if (option == L"--join") options.join = narrow(value());
    else if (option == L"--save") options.save = path();
    else if (option == L"--exec-first") options.execFirst = path();
    else if (option == L"--exec") options.exec = path();
    else if (option == L"--rand-log") options.randLog = true;
    else if (option == L"--profile") options.profile = true;
    else if (option == L"--profile-out") options.profile = true, options.profileOut = path();
    else if (option == L"--save-at") options.saveAt = vrn::host::stoiText(value());
    else if (option == L"--probe-save") options.probeSave = path();
    else if (option == L"--civ") game.civilization = narrow(value());
    else if (option == L"--seed") game.seed = vrn::host::stoulText(value());
    else if (option == L"--view") options.view = true;
    else if (option == L"--menu") options.menu = true;
    else if (option == L"--play") options.view = true, options.play = true;
    else if (option == L"--own-interface") options.ownInterface = true;
    else if (option == L"--screenshot") options.view = true, options.screenshot = path();
    else if (option == L"--plot-help") parsePlotHelp(options, value());
    else if (option == L"--keys") options.keys = narrow(value());
    else if (option == L"--view-seconds") options.viewSeconds = vrn::host::stodText(value());
    else if (option == L"--look") parseLook(options, value());
    else return false;
    // clang-format on
    return true;
}

} // namespace

std::wstring nextOptionValue(int& index, int argc, const wchar_t* const* argv)
{
    if (index + 1 >= argc)
        throw std::runtime_error("missing value for an option");
    return argv[++index];
}

Options parseArguments(int argc, const wchar_t* const* argv)
{
    Options options;
    options.pythonHome = VRN_DEFAULT_PYTHON_HOME;
    if (const char* tarq = std::getenv("VRN_TARQ_DIR"); tarq && *tarq)
        options.gameFolder = tarq;
    std::error_code error;
    if (fs::is_regular_file(exeFolder() / "python" / "Lib" / "os.py", error))
        options.pythonHome = exeFolder() / "python";

    if (argc <= 1) {
        options.menu = true;
    } else {
        for (int index = 1; index < argc; ++index) {
            const std::wstring_view option = argv[index];
            if (isForwarded(option) && index + 1 < argc) {
                options.forwardedArgs.emplace_back(option);
                options.forwardedArgs.emplace_back(argv[index + 1]);
            }
            if (!applyOption(options, option, index, argc, argv))
                throw std::runtime_error("unknown option");
        }
    }

    // A game is either hosted here or joined elsewhere; with both, either choice would drop one silently.
    if (options.hostPort > 0 && !options.join.empty())
        throw std::runtime_error("--host and --join exclude each other");

    if (options.gameFolder.empty())
        options.gameFolder = findGameFolder();
    if (options.gameFolder.empty())
        throw std::runtime_error("Iron Vale not found: pass --tarq <folder with Assets, Graywatch, Iron "
                                 "Vale> or set VRN_TARQ_DIR");

    for (fs::path* path :
         {&options.gameFolder, &options.pythonHome, &options.logDir, &options.probeSave, &options.load,
          &options.save, &options.exec, &options.execFirst, &options.profileOut, &options.screenshot})
        makeAbsolute(*path);
    makeScenarioAbsolute(options.newGame.mapScript);
    return options;
}

Options parseOptions(int argc, const wchar_t* const* argv)
{
    Options options = parseArguments(argc, argv);
    if (argc > 1)
        return options;

    // An executable started without arguments runs the mod that the mod list ties to it; one registered
    // for the unmodded game (an empty folder) keeps the game without a mod.
    const fs::path self = exePath();
    const ModEntry* chosen = nullptr;
    bool unmodded = false;
    const auto entries = readModList();
    for (const auto& entry : entries) {
        std::error_code error;
        if (!fs::equivalent(entry.exe, self, error) || error)
            continue;
        chosen = &entry;
        unmodded = unmodded || entry.folder.empty();
    }
    if (chosen && !unmodded) {
        options.mod = chosen->folder;
        options.forwardedArgs.emplace_back(L"--mod");
        options.forwardedArgs.push_back(vrn::pathWide(chosen->folder));
    }
    return options;
}
