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
    appendQuoted(line, vrn::pathWide(exe));
    for (const std::wstring& argument : arguments) {
        line += L' ';
        appendQuoted(line, argument);
    }
    return line;
}

void relaunch(const Options& options, const std::filesystem::path& exe,
              const std::vector<std::wstring>& arguments)
{
    std::printf("\nstarting again: %s\n", vrn::utf8FromWide(relaunchCommandLine(exe, arguments)).c_str());
    // The command line above is what a player reads; the new process gets the arguments themselves.
    std::vector<std::string> narrow;
    narrow.reserve(arguments.size());
    for (const std::wstring& argument : arguments)
        narrow.push_back(vrn::utf8FromWide(argument));
    // The line above already said it starts again: a start that fails says so too.
    if (!vrn::platform::startProcess(exe, narrow, options.startFolder))
        vrn::warn("cannot start {}", vrn::pathUtf8(exe));
}

void relaunchForMod(const Options& options, const ModEntry& entry, const std::vector<std::wstring>& extra)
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
        arguments.push_back(vrn::pathWide(entry.folder));
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    relaunch(options, entry.exe, arguments);
}

bool relaunchForSaveMod(const std::string& modName, const Options& options, const std::filesystem::path& save,
                        int port, int humans)
{
    return relaunchForSaveMod(modName, options, save, port, humans, modListPath());
}

bool relaunchForSaveMod(const std::string& modName, const Options& options, const std::filesystem::path& save,
                        int port, int humans, const std::filesystem::path& modList)
{
    const std::string saveMod = vrn::toLowerAscii(vrn::host::readSaveFile(save).mod);
    if (saveMod == vrn::toLowerAscii(modName))
        return false;
    // An unlisted mod is not ours to start: the session's mod check refuses the save later, with its reason.
    for (const ModEntry& entry : readModList(modList)) {
        if (vrn::toLowerAscii(entry.name) != saveMod)
            continue;
        std::vector<std::wstring> arguments = {L"--play", L"--load", vrn::pathWide(save)};
        if (port > 0) {
            arguments.insert(arguments.end(), {L"--host", vrn::wideFromUtf8(fmt::format("{}", port)),
                                               L"--humans", vrn::wideFromUtf8(fmt::format("{}", humans))});
        }
        relaunchForMod(options, entry, arguments);
        return true;
    }
    return false;
}
