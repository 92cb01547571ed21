/*
 * Finds the game's installation and builds the host's own paths from what the platform layer
 * reports. findGameFolder tries the install keys first, then the store client's folder and the
 * libraries its list file names, and returns the first candidate that isGameFolder accepts. The
 * profile paths start from documentsFolder, and multiplayerSaveFolder also creates its folder.
 */
#include "host/folders.hpp"

#include "platform/system_paths.hpp"
#include "platform/text.hpp"

#include <fstream>
#include <istream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using vrn::platform::RegistryRoot;

namespace {

fs::path hostProfileFolder()
{
    return documentsFolder() / "My Games" / "vantorel";
}

// The error code overload does not throw, so a missing or unreadable path simply counts as no
// folder.
bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// With a separator left at the end, parent_path() would only drop that separator, and
// findGameFolder would test the same folder twice instead of its parent.
fs::path stripTrailingSeparators(std::wstring text)
{
    while (!text.empty() && (text.back() == L'\\' || text.back() == L'/'))
        text.pop_back();
    return vrn::platform::pathFromWide(text);
}

// Skips the second backslash of each pair and keeps a lone one, so four in a row become two.
std::string collapseDoubledBackslashes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
            ++i;
    }
    return out;
}

} // namespace

fs::path exePath()
{
    return vrn::platform::executablePath();
}

fs::path exeFolder()
{
    return exePath().parent_path();
}

std::wstring readRegistryString(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName)
{
    return vrn::platform::readRegistryValue(root, subKey, valueName);
}

bool isGameFolder(const fs::path& candidate)
{
    return !candidate.empty() && isFolder(candidate / "Assets") && isFolder(candidate / "Iron Vale");
}

std::vector<fs::path> parseLibraryFolders(std::istream& vdf)
{
    std::vector<fs::path> libraries;
    std::string line;
    while (std::getline(vdf, line)) {
        // The quoted key alone takes six characters.
        if (line.size() < 6)
            continue;
        const size_t key = line.find("\"path\"");
        if (key == std::string::npos)
            continue;
        // The search starts just past the key's closing quote, so the next quote opens the value
        // and the last one on the line closes it. A line with no value, a single further quote or
        // an empty value is skipped.
        const size_t open = line.find('"', key + 6);
        const size_t close = line.rfind('"');
        if (open == std::string::npos || close == std::string::npos || close <= open)
            continue;
        libraries.push_back(vrn::platform::pathFromWide(vrn::platform::wideFromUtf8(
            collapseDoubledBackslashes(std::string_view(line).substr(open + 1, close - open - 1)))));
    }
    return libraries;
}

fs::path findGameFolder()
{
    // The install value may name the game folder or the expansion folder inside it.
    const std::wstring title(gameProductTitle);
    for (const std::wstring& key :
         {L"SOFTWARE\\WOW6432Node\\Quennet Games\\" + title, L"SOFTWARE\\Quennet Games\\" + title}) {
        const std::wstring installDir = readRegistryString(RegistryRoot::localMachine, key, L"INSTALLDIR");
        if (installDir.empty())
            continue;
        const fs::path folder = stripTrailingSeparators(installDir);
        for (const fs::path& candidate : {folder, folder.parent_path()})
            if (isGameFolder(candidate))
                return candidate;
    }

    const std::wstring steamPath =
        readRegistryString(RegistryRoot::currentUser, L"Software\\Valve\\Steam", L"SteamPath");
    if (steamPath.empty())
        return {};
    // The client's own folder is searched first, and still searched when the list file cannot be
    // opened.
    std::vector<fs::path> libraries{vrn::platform::pathFromWide(steamPath)};
    if (std::ifstream vdf(libraries.front() / "steamapps" / "libraryfolders.vdf"); vdf) {
        for (auto& library : parseLibraryFolders(vdf))
            libraries.push_back(std::move(library));
    }
    for (const auto& library : libraries) {
        const fs::path candidate =
            library / "steamapps" / "common" / vrn::platform::pathFromWide(gameStoreFolderName);
        if (isGameFolder(candidate))
            return candidate;
    }
    return {};
}

fs::path documentsFolder()
{
    return vrn::platform::documentsFolder();
}

const fs::path& modListPath()
{
    // Built on the first call, so a documents folder that changes later is not noticed; the
    // returned reference stays valid until the process ends.
    static const fs::path path = hostProfileFolder() / "mods.txt";
    return path;
}

fs::path multiplayerSaveFolder()
{
    fs::path folder = hostProfileFolder() / "Saves" / "multi";
    // An existing folder is no error, but a failure to create one throws
    // std::filesystem::filesystem_error.
    fs::create_directories(folder);
    return folder;
}
