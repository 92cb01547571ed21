#pragma once
// The game's audio definitions as the engine interfaces ask for them: audio scripts by name, in the 2D,
// 3D and soundscape tables. The audio subsystem fills the tables from the game's audio XML the first time
// they are asked; until it is in place they hold nothing and every name is unknown.
#include "assets/asset_resolver.hpp"

#include <cstdint>
#include <string>

namespace vrn::host {

class AudioTables
{
public:
    static constexpr int32_t table2d = 3;
    static constexpr int32_t table3d = 4;
    static constexpr int32_t soundscapeTable = 5;

    explicit AudioTables(const AssetResolver& resolver) : resolver_(resolver) {}
    AudioTables(const AudioTables&) = delete;
    AudioTables& operator=(const AudioTables&) = delete;

    // The index of an audio script in the table of `type` (3, 4 or 5; -1: the first of the three that has
    // it); -1 when absent.
    int32_t scriptIndex(const std::string& name, int32_t type) const;

private:
    const AssetResolver& resolver_;
};

} // namespace vrn::host
