/*
 * Checks art names as text before the asset resolver sees them, and keeps the list of problems. A
 * refused name is recorded here, while a lookup that finds nothing comes back empty without a
 * record.
 */
#include "mapview/map_problems.hpp"

#include "platform/warn.hpp"

namespace vrn::mapview {

void MapProblems::record(std::string text)
{
    // The set stores its own copy, which leaves the text free to be printed and then moved into
    // the list.
    if (!texts_.insert(text).second)
        return;
    vrn::platform::warn("map view: {}", text);
    problems_.push_back(std::move(text));
}

bool leavesAssetFolders(std::string_view name)
{
    auto separator = [](char c) { return c == '/' || c == '\\'; };
    if (!name.empty() && separator(name.front()))
        return true;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        return true; // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !separator(name[end]))
            ++end;
        // Only a whole segment counts: "a/../b" is caught, "a..b" is not.
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::optional<assets::AssetResolver::Location> findArt(const assets::AssetResolver& resolver,
                                                       std::string_view name, MapProblems& problems)
{
    if (leavesAssetFolders(name)) {
        problems.record(std::string(name) + ": refused, the name leaves the asset folders");
        return std::nullopt;
    }
    return resolver.resolve(name);
}

} // namespace vrn::mapview
