#pragma once
// The map view's problems: each distinct text is printed once as "[vrncore] map view: ..." and kept, in
// the order first met, for whoever wants to show or test them. A missing texture or model never stops the
// map; it is reported here and drawn without.
#include "assets/asset_resolver.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vrn::mapview {

class MapProblems
{
public:
    void record(std::string text);
    const std::vector<std::string>& list() const { return problems_; }

private:
    std::vector<std::string> problems_;
    std::unordered_set<std::string> texts_;
};

// Names that come from the game's XML, NIF and KFM files: absolute, or with a ".." segment, they would
// leave the asset folders.
bool leavesAssetFolders(std::string_view name);

// Looks an art name up over the asset layers; a name that would leave them is refused with one problem.
std::optional<assets::AssetResolver::Location> findArt(const assets::AssetResolver& resolver,
                                                       std::string_view name, MapProblems& problems);

} // namespace vrn::mapview
