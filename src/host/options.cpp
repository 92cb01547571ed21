/*
 * Turns the command line into one Options value and refuses a bad option or value by throwing a
 * single readable line. parseOptions calls parseArguments, which sets the start values and hands
 * each argument to applyOption; that matches the option's name, pulls its value through
 * nextOptionValue and so moves the shared index past it. Checks across several options, the search
 * for the game folder and the absolute paths wait until the loop is done, so they do not depend on
 * the order of the arguments. Only a start without arguments goes on to the mod list.
 */
#include "host/options.hpp"

#include "assets/file_helpers.hpp"
#include "host/folders.hpp"
#include "host/mod_list.hpp"
#include "host/number_text.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>
#include <system_error>

#ifndef VRN_DEFAULT_PYTHON_HOME
// Only a start value, which a build may define for itself: a Python folder beside the executable
// replaces it, and --python-home replaces both.
#define VRN_DEFAULT_PYTHON_HOME "/usr"
#endif

namespace fs = std::filesystem;
using vrn::host::NumberScanner;

namespace {

// Each option named here must take a value, because parseArguments records the argument after it
// as the other half of the pair.
bool isForwarded(std::wstring_view option)
{
    return option == L"--tarq" || option == L"--mod" || option == L"--python-home" ||
           option == L"--log-dir" || option == L"--view-size";
}

std::string narrow(std::wstring_view text)
{
    return vrn::platform::utf8FromWide(text);
}

// The Windows full-path rule: absolute against the working folder, with "." and ".." folded away.
void makeAbsolute(fs::path& path)
{
    // An empty path means that none was given, and it must stay empty.
    if (!path.empty())
        path = fs::absolute(path).lexically_normal();
}

// A scenario named on the command line is a file, found from the folder the program started in; a map
// script's name is no path.
void makeScenarioAbsolute(std::string& mapScript)
{
    // Lowered for the comparison alone; the path is built from the name as typed, since case can
    // matter in a file system.
    const std::string lower = vrn::assets::toLowerAscii(mapScript);
    for (const char* ending : {".tarqironvalewbsave", ".tarqgraywatchwbsave", ".tarqworldbuildersave"}) {
        if (lower.ends_with(ending)) {
            fs::path path = pathFromUtf8(mapScript);
            makeAbsolute(path);
            mapScript = vrn::platform::pathUtf8(path);
            return;
        }
    }
}

// What each option with a checked value allows, as the refusal says it.
constexpr std::string_view turnsAllowed = "a whole number of turns, 0 or more";
// The bounds in these texts are written out apart from the numbers that are checked, so a change
// to maxPlayers or maxViewSide must be made here as well.
constexpr std::string_view playersAllowed = "a whole number of players from 2 to 18";
constexpr std::string_view humansAllowed = "a whole number of humans from 2 to 18";
constexpr std::string_view saveAtAllowed = "a turn number, 0 or more";
constexpr std::string_view seedAllowed = "a whole number from 0 to 4294967295";
constexpr std::string_view secondsAllowed = "a number of seconds, 0 or more";
constexpr std::string_view portAllowed = "a port from 1 to 65535";
constexpr std::string_view viewSizeAllowed = "WxH, each from 1 to 16384 pixels";
constexpr std::string_view plotHelpAllowed = "X,Y, two whole numbers";
constexpr std::string_view lookAllowed = "X,Y or X,Y,distance, whole numbers and a distance above 0";
constexpr int maxPlayers = 18; // the game's seats for civilizations
constexpr uint32_t maxViewSide = 16384;

// One line that names the option, the value as typed and what the option allows.
[[noreturn]] void refuse(std::wstring_view option, std::wstring_view value, std::string_view allowed)
{
    throw std::runtime_error(fmt::format("{} \"{}\": expected {}", narrow(option), narrow(value), allowed));
}

// Returns a view into the caller's text, which must outlive it. Text of nothing but spaces and
// tabs comes back empty, and the callers refuse that.
std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole value is one decimal number within [low, high] (blanks around it and a leading '+' allowed);
// anything else is refused with the option's line.
int64_t wholeNumber(std::wstring_view option, std::wstring_view value, int64_t low, int64_t high,
                    std::string_view allowed)
{
    const std::string text = narrow(value);
    std::string_view digits = trimmed(text);
    // from_chars takes a minus sign but no plus. A lone "+" leaves nothing and is refused below.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character it cannot use, so "12x" gives 12 but ends before the
    // x and is refused. A number too big for 64 bits comes back as an error, and 4294967296 for
    // --seed fails against high here, before the caller narrows it.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < low ||
        number > high)
        refuse(option, value, allowed);
    return number;
}

// Works as wholeNumber does, but takes fractions such as "2.5", with a point whatever the locale
// is.
double seconds(std::wstring_view option, std::wstring_view value)
{
    const std::string text = narrow(value);
    std::string_view digits = trimmed(text);
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars also reads "inf" and "nan"; number < 0 alone would let both through.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(number) || number < 0)
        refuse(option, value, secondsAllowed);
    return number;
}

void parseViewSize(Options& options, std::wstring_view value)
{
    // A side of 0 would make a picture of nothing; the device's images end at 16384.
    NumberScanner scanner(value);
    const auto width = scanner.scanUnsigned();
    // The height is scanned only after a width and an x, so a height implies a width, and *width
    // can be read once !height is ruled out. "1600x900" passes; "1600" leaves the height empty and
    // is refused.
    const auto height = width && scanner.literal(L'x') ? scanner.scanUnsigned() : std::nullopt;
    if (!height || !scanner.atEnd() || *width < 1 || *height < 1 || *width > maxViewSide ||
        *height > maxViewSide)
        refuse(L"--view-size", value, viewSizeAllowed);
    options.viewWidth = *width;
    options.viewHeight = *height;
}

void parsePlotHelp(Options& options, std::wstring_view value)
{
    NumberScanner scanner(value);
    const auto x = scanner.scanInt();
    const auto y = x && scanner.literal(L',') ? scanner.scanInt() : std::nullopt;
    if (!y || !scanner.atEnd())
        refuse(L"--plot-help", value, plotHelpAllowed);
    options.plotHelpX = *x;
    options.plotHelpY = *y;
}

void parseLook(Options& options, std::wstring_view value)
{
    NumberScanner scanner(value);
    const auto x = scanner.scanInt();
    const auto y = x && scanner.literal(L',') ? scanner.scanInt() : std::nullopt;
    std::optional<float> distance;
    // A second comma calls for a distance: "10,5" keeps the default of 9, "10,5,7.5" sets 7.5 and
    // "10,5," is refused.
    if (y && scanner.literal(L',')) {
        distance = scanner.scanFloat();
        // Written as !(... > 0) so that NaN, for which the comparison is false, is refused too.
        if (!distance || !(*distance > 0) || !std::isfinite(*distance))
            refuse(L"--look", value, lookAllowed);
    }
    if (!y || !scanner.atEnd())
        refuse(L"--look", value, lookAllowed);
    options.lookX = *x;
    options.lookY = *y;
    if (distance)
        options.lookDistance = *distance;
}

// The main menu's pages, as its buttons and the README name them.
std::string menuPage(std::wstring_view value)
{
    const std::string page = narrow(value);
    for (const char* known : {"main", "new", "load", "multi", "mods"})
        if (page == known)
            return page;
    // refuse does not come back, so the function needs no return here.
    refuse(L"--menu-page", value, "one of main, new, load, multi, mods");
}

// World sizes are named "WORLDSIZE_..." everywhere; the prefix may be left out.
std::string worldSizeType(std::wstring_view value)
{
    constexpr std::string_view prefix = "WORLDSIZE_";
    const std::string name = narrow(value);
    // "HUGE" becomes "WORLDSIZE_HUGE". Whether such a size exists is not checked here.
    return name.starts_with(prefix) ? name : std::string(prefix) + name;
}

// Applies one argument (and its value, when it takes one). False when the argument is no option.
bool applyOption(Options& options, std::wstring_view option, int& index, int argc, const wchar_t* const* argv)
{
    // The value is read only when the matching branch calls one of these helpers, so a flag such
    // as --menu leaves index alone. A branch may call them only once, as each call takes another
    // argument.
    const auto value = [&] { return nextOptionValue(index, argc, argv); };
    const auto path = [&] { return vrn::platform::pathFromWide(value()); };
    const auto number = [&](int64_t low, int64_t high, std::string_view allowed) {
        return wholeNumber(option, value(), low, high, allowed);
    };
    // Keeps the casts to int below from cutting anything off.
    constexpr int64_t intMax = std::numeric_limits<int>::max();
    auto& game = options.newGame;

    // clang-format off
    if (option == L"--tarq") options.gameFolder = path();
    else if (option == L"--mod") options.mod = path();
    else if (option == L"--python-home") options.pythonHome = path();
    else if (option == L"--log-dir") options.logDir = path();
    else if (option == L"--view-size") parseViewSize(options, value());
    else if (option == L"--menu-page") options.menuPage = menuPage(value());
    else if (option == L"--turns") options.turns = int(number(0, intMax, turnsAllowed));
    else if (option == L"--map") game.mapScript = narrow(value());
    else if (option == L"--size") game.worldSize = worldSizeType(value());
    else if (option == L"--players") game.players = int(number(2, maxPlayers, playersAllowed));
    else if (option == L"--load") options.load = path();
    else if (option == L"--host") options.hostPort = int(number(1, 65535, portAllowed));
    else if (option == L"--humans") options.humans = int(number(2, maxPlayers, humansAllowed));
    else if (option == L"--join") options.join = narrow(value());
    else if (option == L"--save") options.save = path();
    else if (option == L"--exec-first") options.execFirst = path();
    else if (option == L"--exec") options.exec = path();
    else if (option == L"--rand-log") options.randLog = true;
    else if (option == L"--profile") options.profile = true;
    else if (option == L"--profile-out") options.profile = true, options.profileOut = path();
    else if (option == L"--save-at") options.saveAt = int(number(0, intMax, saveAtAllowed));
    else if (option == L"--probe-save") options.probeSave = path();
    else if (option == L"--civ") game.civilization = narrow(value());
    else if (option == L"--seed") game.seed = uint32_t(number(0, std::numeric_limits<uint32_t>::max(), seedAllowed));
    else if (option == L"--view") options.view = true;
    else if (option == L"--menu") options.menu = true;
    else if (option == L"--play") options.view = true, options.play = true;
    else if (option == L"--own-interface") options.ownInterface = true;
    else if (option == L"--screenshot") options.view = true, options.screenshot = path();
    else if (option == L"--plot-help") parsePlotHelp(options, value());
    else if (option == L"--keys") options.keys = narrow(value());
    else if (option == L"--view-seconds") options.viewSeconds = seconds(option, value());
    else if (option == L"--look") parseLook(options, value());
    else return false;
    // clang-format on
    return true;
}

} // namespace

std::wstring nextOptionValue(int& index, int argc, const wchar_t* const* argv)
{
    if (index + 1 >= argc)
        throw std::runtime_error(fmt::format("{}: missing value", narrow(argv[index])));
    // The argument is taken whatever it looks like: in "--mod --menu" the mod is "--menu".
    return argv[++index];
}

Options parseArguments(int argc, const wchar_t* const* argv)
{
    Options options;
    options.pythonHome = VRN_DEFAULT_PYTHON_HOME;
    // An empty variable counts as unset. --tarq overwrites this value, and the search after the
    // loop runs only if neither gave a folder.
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
            // Recorded before applyOption moves index, while argv[index + 1] is still this
            // option's value. With no next argument nothing is recorded, and applyOption throws
            // for the missing value. A repeated option is recorded each time, in order, so its
            // last value wins again when the pairs are replayed.
            if (isForwarded(option) && index + 1 < argc) {
                options.forwardedArgs.emplace_back(option);
                options.forwardedArgs.emplace_back(argv[index + 1]);
            }
            if (!applyOption(options, option, index, argc, argv))
                throw std::runtime_error(
                    fmt::format("{}: unknown option (the options are listed in the README)", narrow(option)));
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

    // Resolved now, so that a later change of the working folder does not move them. options.mod
    // is left out, as it stays as typed.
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
    // Points into entries, so it is valid only while that list is alive and unchanged.
    const ModEntry* chosen = nullptr;
    bool unmodded = false;
    const auto entries = readModList();
    for (const auto& entry : entries) {
        std::error_code error;
        // Compares the files themselves, so two spellings of one path match. An entry whose
        // executable cannot be looked up is skipped.
        if (!fs::equivalent(entry.exe, self, error) || error)
            continue;
        chosen = &entry;
        // An unmodded entry wins wherever it stands; among the others the last match wins. With
        // the folders A, empty, B, chosen ends at B but unmodded is true, so no mod is set.
        unmodded = unmodded || entry.folder.empty();
    }
    if (chosen && !unmodded) {
        options.mod = chosen->folder;
        // Recorded as if typed: a process relaunched with this pair has arguments, so it takes the
        // mod from them and does not read the list.
        options.forwardedArgs.emplace_back(L"--mod");
        options.forwardedArgs.push_back(vrn::platform::pathWide(chosen->folder));
    }
    return options;
}
