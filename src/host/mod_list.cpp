/*
 * Keeps the mod list as a text file with one mod per line: name, folder and executable, separated
 * by tabs. An update reads the whole list, replaces the entry of that name and writes everything
 * back through a temporary file. Reading and writing share the filter on existing executables, so
 * an update also clears out stale lines.
 */
#include "host/mod_list.hpp"

#include "assets/file_helpers.hpp"
#include "host/folders.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view text)
{
    return fs::path(std::string(text));
}

// A file that cannot be opened gives an empty list. Lines with fewer than two tabs are skipped,
// while empty fields are kept, since an empty name and folder mean no mod.
std::vector<ModEntry> readModList(const fs::path& file)
{
    std::vector<ModEntry> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A list saved with Windows line ends would otherwise carry the carriage return into the
        // executable's path, and the existence test would fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const size_t firstTab = line.find('\t');
        const size_t secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
        if (secondTab == std::string::npos)
            continue;
        ModEntry entry{line.substr(0, firstTab),
                       pathFromUtf8(std::string_view(line).substr(firstTab + 1, secondTab - firstTab - 1)),
                       pathFromUtf8(std::string_view(line).substr(secondTab + 1))};
        std::error_code error;
        // With the error code, a path that cannot be checked drops its entry instead of throwing.
        if (fs::exists(entry.exe, error))
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ModEntry> readModList()
{
    return readModList(modListPath());
}

// The fields are checked before anything is read or written, so a refused entry leaves the file as
// it was.
void writeModEntry(const fs::path& file, const ModEntry& entry)
{
    // A tab or a line break inside a field would split the line and corrupt the entries after it.
    const std::string folder = vrn::platform::pathUtf8(entry.folder);
    const std::string exe = vrn::platform::pathUtf8(entry.exe);
    for (const std::string* field : {&entry.name, &folder, &exe}) {
        if (field->find_first_of("\t\r\n") != std::string::npos) {
            vrn::platform::warn("cannot list the mod {}: a tab or line break cannot be stored", *field);
            return;
        }
    }

    std::vector<ModEntry> entries = readModList(file);
    const std::string name = vrn::assets::toLowerAscii(entry.name);
    // Removes every older entry of the name, whatever its case, so the new one stands alone at the
    // end.
    std::erase_if(entries,
                  [&name](const ModEntry& old) { return vrn::assets::toLowerAscii(old.name) == name; });
    entries.push_back(entry);

    std::error_code error;
    // A failure here is not reported on its own; the write below then fails and gives the warning.
    fs::create_directories(file.parent_path(), error);
    // Written beside the list and renamed over it, so a failed write never leaves half a list.
    // Another process may rewrite the list at the same moment; each writes its own temporary file.
    fs::path temporary = file;
    temporary += ".tmp" + std::to_string(std::random_device()());
    std::string text;
    for (const ModEntry& each : entries)
        text += each.name + '\t' + vrn::platform::pathUtf8(each.folder) + '\t' +
                vrn::platform::pathUtf8(each.exe) + '\n';
    try {
        vrn::assets::writeFileReplacing(file, text, temporary);
    } catch (const std::exception&) {
        vrn::platform::warn("cannot write the mod list {}", vrn::platform::pathUtf8(file));
    }
}

void writeModEntry(const ModEntry& entry)
{
    writeModEntry(modListPath(), entry);
}
