#pragma once
// What players of one multiplayer game must share: a digest of the game's rules as this process loads
// them, its XML and Python files in every asset layer (the mod's included) and the mod's name.
#include "assets/asset_resolver.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace vrn::host {

std::array<uint8_t, 16> gameDataDigest(const assets::AssetResolver& resolver, const std::string& modName);

} // namespace vrn::host
