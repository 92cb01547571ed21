#include "host/relaunch.hpp"

#include "assets/file_helpers.hpp"
#include "host/folders.hpp"
#include "host/save_file.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"

#include <cstdio>
#include <fmt/format.h>

namespace {

// One argument in double quotes: backslashes count only before a quote, where each one is doubled and
// the quote itself escaped, so a parser of such command lines reads back exactly the text.
void appendQuoted(std::wstring& line, std::wstring_view argument)
{
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

void setRestartArguments(std::vector<std::wstring> arguments)
{
    restartArguments = std::move(arguments);
}

std::wstring relaunchCommandLine(const std::filesystem::path& exe, const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    appendQuoted(line, vrn::platform::pathWide(exe));
    for (const std::wstring& argument : arguments) {
        line += L' ';
        appendQuoted(line, argument);
    }
    return line;
}

namespace {

// The arguments as the new process gets them, after the line that says it starts again.
std::vector<std::string> announced(const std::filesystem::path& exe,
                                   const std::vector<std::wstring>& arguments)
{
    std::printf("\nstarting again: %s\n",
                vrn::platform::utf8FromWide(relaunchCommandLine(exe, arguments)).c_str());
    std::vector<std::string> narrow;
    narrow.reserve(arguments.size());
    for (const std::wstring& argument : arguments)
        narrow.push_back(vrn::platform::utf8FromWide(argument));
    return narrow;
}

// The forwarded option pairs other than --mod and --python-home, the entry's --mod, then `extra`.
std::vector<std::wstring> modArguments(const Options& options, const ModEntry& entry,
                                       const std::vector<std::wstring>& extra)
{
    std::vector<std::wstring> arguments;
    const std::vector<std::wstring>& forwarded = options.forwardedArgs;
    for (size_t i = 0; i + 1 < forwarded.size(); i += 2) {
        if (forwarded[i] == L"--mod" || forwarded[i] == L"--python-home")
            continue;
        arguments.push_back(forwarded[i]);
        arguments.push_back(forwarded[i + 1]);
    }
    if (!entry.folder.empty()) {
        arguments.emplace_back(L"--mod");
        arguments.push_back(vrn::platform::pathWide(entry.folder));
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// What a run with these options does with its loaded game, for another process that loads it: play it,
// or the headless options' autoplay, save and script.
std::vector<std::wstring> loadArguments(const Options& options, const std::filesystem::path& save)
{
    const bool headless = options.turns > 0 || !options.save.empty() || !options.exec.empty();
    std::vector<std::wstring> arguments;
    if (options.play || !headless)
        arguments.emplace_back(L"--play");
    arguments.insert(arguments.end(), {L"--load", vrn::platform::pathWide(save)});
    if (options.turns > 0)
        arguments.insert(arguments.end(), {L"--turns", std::to_wstring(options.turns)});
    if (!options.save.empty())
        arguments.insert(arguments.end(), {L"--save", vrn::platform::pathWide(options.save)});
    if (options.saveAt >= 0)
        arguments.insert(arguments.end(), {L"--save-at", std::to_wstring(options.saveAt)});
    if (!options.exec.empty())
        arguments.insert(arguments.end(), {L"--exec", vrn::platform::pathWide(options.exec)});
    return arguments;
}

} // namespace

int relaunch(const Options& options, const std::filesystem::path& exe,
             const std::vector<std::wstring>& arguments)
{
    // The line already said it starts again: a start that fails says so too.
    const int code = vrn::platform::runProcess(exe, announced(exe, arguments), options.startFolder);
    if (code < 0)
        vrn::platform::warn("cannot start {}", vrn::platform::pathUtf8(exe));
    return code;
}

std::optional<int> runPendingStart()
{
    if (!pendingStart)
        return std::nullopt;
    const PendingStart start = std::move(*pendingStart);
    pendingStart.reset();
    return relaunch(start.options, start.exe, start.arguments);
}

void relaunchForMod(const Options& options, const ModEntry& entry, const std::vector<std::wstring>& extra)
{
    pendingStart = PendingStart{options, entry.exe, modArguments(options, entry, extra)};
}

std::optional<int> relaunchForSaveMod(const std::string& modName, const Options& options,
                                      const std::filesystem::path& save, int port, int humans)
{
    return relaunchForSaveMod(modName, options, save, port, humans, modListPath());
}

std::optional<int> relaunchForSaveMod(const std::string& modName, const Options& options,
                                      const std::filesystem::path& save, int port, int humans,
                                      const std::filesystem::path& modList)
{
    const std::string saveMod = vrn::assets::toLowerAscii(vrn::host::readSaveFile(save).mod);
    if (saveMod == vrn::assets::toLowerAscii(modName))
        return std::nullopt;
    // An unlisted mod is not ours to start: the session's mod check refuses the save later, with its reason.
    for (const ModEntry& entry : readModList(modList)) {
        if (vrn::assets::toLowerAscii(entry.name) != saveMod)
            continue;
        std::vector<std::wstring> extra = loadArguments(options, save);
        if (port > 0) {
            extra.insert(extra.end(), {L"--host", vrn::platform::wideFromUtf8(fmt::format("{}", port)),
                                       L"--humans", vrn::platform::wideFromUtf8(fmt::format("{}", humans))});
        }
        const std::vector<std::wstring> arguments = modArguments(options, entry, extra);
        const int code =
            vrn::platform::runProcess(entry.exe, announced(entry.exe, arguments), options.startFolder);
        if (code < 0)
            vrn::platform::warn("cannot start {}", vrn::platform::pathUtf8(entry.exe));
        return code;
    }
    return std::nullopt;
}
