/*
 * Answers a single key and value with a folder looked up on each call, and everything else with an
 * empty string.
 */
#include "platform/registry.hpp"

#include "platform/text.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vrn::platform {
namespace {

// The store client's own folder: the first of its standard Linux places that exists.
std::wstring steamPath()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    // The order decides when both folders exist: the first match wins. A failed check counts as
    // absent.
    for (const char* relative : {".steam/steam", ".local/share/Steam"}) {
        const auto candidate = std::filesystem::path(home) / relative;
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return pathWide(candidate);
    }
    return {};
}

} // namespace

std::wstring readRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName)
{
    // The match is exact, so a key in other letter case reads as absent.
    if (root == RegistryRoot::currentUser && subKey == L"Software\\Valve\\Steam" && valueName == L"SteamPath")
        return steamPath();
    return {};
}

} // namespace vrn::platform
