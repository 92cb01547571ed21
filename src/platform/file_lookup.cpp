/*
 * Resolves a name in two passes. Names that escape the base are refused first, then the spelling
 * as given is tested directly, and only when that misses are folder listings read, one level per
 * component. File system errors go into error codes and count as a miss.
 */
#include "platform/file_lookup.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vrn::platform {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Splits at either separator and drops empty and "." parts, so "Art\\.\Foo.tga" gives "Art" and
// "Foo.tga". The parts are views into `name`, whose text must outlive them.
std::vector<std::string_view> components(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

bool isKind(const fs::path& path, PathKind kind)
{
    std::error_code error;
    return kind == PathKind::File ? fs::is_regular_file(path, error) : fs::is_directory(path, error);
}

// The spellings in `folder` of `part`, ignoring case, in name order.
std::vector<fs::path> spellings(const fs::path& folder, std::string_view part)
{
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A failed open or increment sets the error, which ends the loop with the spellings found so
    // far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (equalIgnoringCase(name, part))
            found.push_back(it->path());
    }
    std::ranges::sort(found);
    return found;
}

// Searches depth first and backs out of dead ends. With folders "ART" and "Art" and the file only
// in "Art", "ART" sorts first and yields nothing, so the loop goes on to "Art". The kind is tested
// only at the last component.
std::optional<fs::path> findBelow(const fs::path& folder, const std::vector<std::string_view>& parts,
                                  size_t next, PathKind kind)
{
    if (next == parts.size())
        return isKind(folder, kind) ? std::optional(folder) : std::nullopt;
    for (const fs::path& spelling : spellings(folder, parts[next]))
        if (auto found = findBelow(spelling, parts, next + 1, kind))
            return found;
    return std::nullopt;
}

} // namespace

bool escapesFolder(std::string_view name)
{
    if (!name.empty() && isSeparator(name.front()))
        return true;
    if (name.size() >= 2 && name[1] == ':')
        return true;
    return std::ranges::any_of(components(name), [](std::string_view part) { return part == ".."; });
}

std::optional<fs::path> findPathIgnoringCase(const fs::path& base, std::string_view name, PathKind kind)
{
    if (escapesFolder(name))
        return std::nullopt;
    const std::vector<std::string_view> parts = components(name);
    // A name without components, such as "" or ".", stands for the base itself, but only when a
    // folder is wanted.
    if (parts.empty())
        return kind == PathKind::Folder && isKind(base, kind) ? std::optional(base) : std::nullopt;
    fs::path exact = base;
    for (std::string_view part : parts)
        exact /= fs::path(std::string(part));
    if (isKind(exact, kind))
        return exact;
    return findBelow(base, parts, 0, kind);
}

} // namespace vrn::platform
