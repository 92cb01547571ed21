#pragma once
// The standard-size map the window benches draw: 84 x 52 plots that wrap east-west, the sample game's
// nine terrains with their textures and blend lists, and twelve players' colours. Each bench lays out its
// own plots and what stands on them.
#include "mapview/map_snapshot.hpp"

#include <string>

namespace vrn::render {

inline mapview::MapSnapshot standardBenchMap()
{
    mapview::MapSnapshot s;
    s.width = 84;
    s.height = 52;
    s.plotSize = 60;
    s.wrapX = true;
    for (const char* name :
         {"Grassland", "Plains", "Desert", "Tundra", "Snow", "Coast", "Ocean", "Hills", "Peaks"}) {
        mapview::MapSnapshot::TerrainArt& t = s.terrainArt.emplace_back();
        const std::string folder = std::string("Art/Terrain/Textures/") + name + "/" + name;
        t.baseTexture = folder + "Blend.dds";
        t.detailTexture = folder + "Detail.dds";
        t.layerOrder = int32_t(s.terrainArt.size() - 1);
        for (int32_t mask = 1; mask < 16; ++mask)
            t.blendLists[size_t(mask)] = {{mask + 1, (mask % 4) * 90}};
    }
    s.hillTerrain = 7;
    s.peakTerrain = 8;
    s.players.resize(12);
    for (size_t p = 0; p < s.players.size(); ++p)
        s.players[p].primary = {float(p % 3) / 2, float(p % 4) / 3, float(p % 5) / 4};
    return s;
}

} // namespace vrn::render
