#pragma once
// The read-only registry of the game's platform. Linux has none: the game's install keys read as absent,
// and the store client's "SteamPath" answers where that client keeps its files here.
#include <string>
#include <string_view>

namespace vrn::platform {

enum class RegistryRoot
{
    localMachine,
    currentUser,
};

// The string value, or empty when the key or value does not exist.
std::wstring readRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName);

} // namespace vrn::platform
