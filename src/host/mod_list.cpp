#include "host/mod_list.hpp"

#include "host/folders.hpp"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view text)
{
    return fs::path(std::string(text));
}

std::vector<ModEntry> readModList(const fs::path& file)
{
    std::vector<ModEntry> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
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
        if (fs::exists(entry.exe, error))
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ModEntry> readModList()
{
    return readModList(modListPath());
}
