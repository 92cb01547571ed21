#pragma once
// The game core's listing of asset files by pattern: keys of every asset layer and archive that match a
// pattern with '*' and '?', in key order.
#include "assets/asset_resolver.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vrn::iface {

// '*' matches any run of characters, never a '/' unless `crossFolders`; '?' any one character; any other
// character itself (case matters).
bool matchAssetPattern(std::string_view pattern, std::string_view text, bool crossFolders);

// Appends to `files` the asset keys that match the pattern (null reads as empty), each once; keys already
// in `files` stay. Under "modules/" a '*' spans folders.
void enumerateAssetFiles(const assets::AssetResolver& resolver, const char* pattern,
                         std::vector<std::string>& files);

} // namespace vrn::iface
