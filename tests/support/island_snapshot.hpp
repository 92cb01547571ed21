#pragma once
// A small map to draw and check plot by plot: an island of every land terrain of the sample game in a
// sea, with hills, a peak, a river, two players' land, decals and fog.
#include "mapview/map_snapshot.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace vrn::render::test {

enum Terrain : int16_t
{
    Grass,
    Plains,
    Desert,
    Tundra,
    Snow,
    Coast,
    Ocean,
    Hill,
    Peak,
};

// The sample game's terrain art, as the capture reads it from the game core.
inline std::vector<mapview::MapSnapshot::TerrainArt> sampleTerrainArt()
{
    std::vector<mapview::MapSnapshot::TerrainArt> art;
    for (const char* name :
         {"Grassland", "Plains", "Desert", "Tundra", "Snow", "Coast", "Ocean", "Hills", "Peaks"}) {
        mapview::MapSnapshot::TerrainArt& t = art.emplace_back();
        const std::string folder = std::string("Art/Terrain/Textures/") + name + "/" + name;
        t.baseTexture = folder + "Blend.dds";
        t.detailTexture = folder + "Detail.dds";
        t.layerOrder = int32_t(art.size() - 1);
        for (int32_t mask = 1; mask < 16; ++mask)
            t.blendLists[size_t(mask)] = {{mask + 1, (mask % 4) * 90}};
    }
    return art;
}

// An island of every land terrain in a sea, with hills, a peak, a river, two players' land and fog.
inline mapview::MapSnapshot island()
{
    mapview::MapSnapshot s;
    s.width = 24;
    s.height = 16;
    s.terrainArt = sampleTerrainArt();
    s.hillTerrain = Hill;
    s.peakTerrain = Peak;
    s.players.resize(3);
    s.players[0].primary = {0.9f, 0.1f, 0.1f};
    s.players[1].primary = {0.9f, 0.9f, 0.1f};
    s.plots.resize(size_t(s.width * s.height));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            mapview::MapSnapshot::Plot& p = s.plots[size_t(y * s.width + x)];
            const float dx = (float(x) - 11.5f) / 9.0f, dy = (float(y) - 7.5f) / 5.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.15f) {
                p.terrain = Ocean;
                p.water = true;
            } else if (r > 0.95f) {
                p.terrain = Coast;
                p.water = true;
            } else {
                p.terrain = y >= 12 ? Snow : y >= 10 ? Tundra : x < 8 ? Grass : x < 14 ? Plains : Desert;
            }
            p.revealed = x < 21;
            p.visible = x < 17;
        }
    }
    auto plot = [&s](int x, int y) -> mapview::MapSnapshot::Plot& {
        return s.plots[size_t(y * s.width + x)];
    };
    for (int x : {9, 10, 11})
        plot(x, 8).hills = true;
    plot(12, 9).peak = true;
    for (int y = 4; y < 9; ++y)
        plot(6, y).riverWest = true;
    for (int y = 4; y < 8; ++y)
        for (int x = 3; x < 7; ++x)
            plot(x, y).owner = 0;
    for (int y = 4; y < 8; ++y)
        for (int x = 15; x < 19; ++x)
            plot(x, y).owner = 1;
    // Marsh and ice paint their decals on the ground.
    s.featureArt.resize(2);
    s.featureArt[0].varieties = {{{0, {{"Art/Terrain/Features/Marsh/MarshDecal.dds", 0}}}}};
    s.featureArt[1].varieties = {{{0, {{"Art/Terrain/Features/Ice/IceDecal.dds", 0}}}}};
    for (int x = 3; x < 6; ++x)
        plot(x, 10).feature = 0;
    plot(14, 13).feature = 1;
    return s;
}

} // namespace vrn::render::test
