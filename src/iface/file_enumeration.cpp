/*
 * Lists the asset keys that fit a wildcard pattern. enumerateAssetFiles normalizes the pattern and
 * narrows the candidates by its fixed extension and prefix, then matchAssetPattern decides on the
 * whole key.
 */
#include "iface/file_enumeration.hpp"

#include <set>

namespace vrn::iface {

bool matchAssetPattern(std::string_view pattern, std::string_view text, bool crossFolders)
{
    // matches[j]: the pattern from index i on matches the text from j on. Filled from the pattern's end,
    // one row per pattern character, so any number of '*' costs pattern x text steps.
    const size_t textSize = text.size();
    std::vector<char> next(textSize + 1, 0);
    std::vector<char> row(textSize + 1, 0);
    // Past the pattern's end, only the empty rest of the text matches.
    next[textSize] = 1;
    for (size_t i = pattern.size(); i-- > 0;) {
        const char p = pattern[i];
        row[textSize] = p == '*' ? next[textSize] : 0;
        for (size_t j = textSize; j-- > 0;) {
            // A '*' either matches nothing (next[j]) or takes text[j] and goes on (row[j + 1]),
            // which is ready because j runs downwards.
            if (p == '*')
                row[j] = next[j] || ((crossFolders || text[j] != '/') && row[j + 1]);
            else
                row[j] = (p == '?' || p == text[j]) && next[j + 1];
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

void enumerateAssetFiles(const assets::AssetResolver& resolver, const char* pattern,
                         std::vector<std::string>& files)
{
    const std::string key = assets::AssetResolver::normalizeKey(pattern != nullptr ? pattern : "");
    // "art/a*.dds" gives the prefix "art/a" and the extension ".dds"; "art/a.*" leaves the
    // extension empty.
    const std::string prefix = key.substr(0, key.find_first_of("*?"));
    std::string extension;
    if (const size_t dot = key.rfind('.');
        dot != std::string::npos && key.find_first_of("*?", dot) == std::string::npos)
        extension = key.substr(dot);
    // The whole folder name must stand before the first wildcard.
    const bool crossFolders = prefix.size() >= 8 && prefix.starts_with("modules/");

    std::set<std::string> added;
    for (const assets::AssetResolver::Location& location : resolver.findAll(extension)) {
        const std::string& candidate = location.key;
        if (!candidate.starts_with(prefix) || !matchAssetPattern(key, candidate, crossFolders))
            continue;
        // A key found in several places is appended once.
        if (added.insert(candidate).second)
            files.push_back(candidate);
    }
}

} // namespace vrn::iface
