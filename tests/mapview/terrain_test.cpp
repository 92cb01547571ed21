// The terrain's data on the processor: the layer table, atlas tiles, plot texels, mip levels, the height
// function and grid, ground queries, the minimap and the frustum test.
#include "mapview/map_geometry.hpp"
#include "mapview/terrain_mesh.hpp"
#include "mapview/terrain_textures.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace vrn::render {
namespace {

constexpr float P = 120.0f;

mapview::MapSnapshot landMap(int width, int height)
{
    mapview::MapSnapshot s;
    s.width = width;
    s.height = height;
    s.plots.resize(size_t(width * height));
    for (auto& plot : s.plots)
        plot.terrain = 0;
    return s;
}

mapview::MapSnapshot::Plot& at(mapview::MapSnapshot& s, int x, int y)
{
    return s.plots[size_t(y * s.width + x)];
}

TEST(LayerTable, HeadsCountTheirEntriesAndEntriesNameSlotAndQuarterTurns)
{
    std::vector<mapview::MapSnapshot::TerrainArt> art(2);
    art[0].layerOrder = -3;
    art[1].layerOrder = 7;
    art[0].blendLists[15] = {{7, 90}, {0, 0}, {40, 0}, {3, -90}, {3, 450}};
    art[1].blendLists[1].assign(300, {2, 180});
    const std::vector<uint32_t> words = layerTable(art);
    const size_t n = 2;
    EXPECT_EQ(int32_t(words[0]), -3);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(words[n + 0], 0u); // mask 0 of terrain 0
    const uint32_t head = words[n + 15];
    ASSERT_EQ(head & 255, 5u);
    const uint32_t first = head >> 8;
    EXPECT_EQ(first, n + 32); // right after the heads
    const std::vector<uint32_t> expected{6 | 1 << 8, 0, 31, 2 | 3 << 8, 2 | 1 << 8};
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + first, words.begin() + first + 5), expected);
    const uint32_t many = words[n + 16 + 1];
    EXPECT_EQ(many & 255, 255u);
    EXPECT_EQ(words.size(), n + 32 + 5 + 300); // every pair written although the head says 255
    EXPECT_EQ(words.back(), 1u | 2u << 8);
}

std::vector<uint8_t> tiledPicture(uint32_t width, uint32_t height, uint32_t tileSize)
{
    // Each pixel's blue is its tile number, green its column within the tile, red its row.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t((y / tileSize) * 4 + x / tileSize);
            p[1] = uint8_t(x % tileSize);
            p[2] = uint8_t(y % tileSize);
            p[3] = 255;
        }
    return pixels;
}

TEST(AtlasSlots, TilesAreCutFourARowAndTheLastRepeats)
{
    const auto big = mapview::atlasSlots(tiledPicture(512, 1024, 128), 512, 1024);
    ASSERT_EQ(big.size(), 32u);
    EXPECT_EQ(big[31][0], 31);
    const auto small = mapview::atlasSlots(tiledPicture(256, 64, 64), 256, 64);
    ASSERT_EQ(small.size(), 32u);
    EXPECT_EQ(small[3][0], 3);
    EXPECT_EQ(small[4][0], 3); // only 4 tiles: slots 4 to 31 repeat tile 3
    EXPECT_EQ(small[31][0], 3);
    // Tiles of 64 pixels are sampled by nearest pixel: slot pixel (row 1, column 3) is source (0, 1).
    EXPECT_EQ(small[0][(1 * 128 + 3) * 4 + 1], 1);
    EXPECT_EQ(small[0][(1 * 128 + 3) * 4 + 2], 0);
    // Tiles of 256 pixels: each slot pixel is the truncated average of a 2x2 block.
    const auto large = mapview::atlasSlots(tiledPicture(1024, 256, 256), 1024, 256);
    ASSERT_EQ(large.size(), 32u);
    EXPECT_EQ(large[0][(0 * 128 + 5) * 4 + 1], 10); // columns 10 and 11 average to 10.5
    EXPECT_TRUE(mapview::atlasSlots(tiledPicture(3, 8, 1), 3, 8).empty());
}

TEST(MipLevels, AreRoundedAveragesDownToOnePixel)
{
    mapview::MipChain chain;
    chain.levels.push_back({0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 255});
    addMipLevels(chain, 2);
    ASSERT_EQ(chain.levels.size(), 2u);
    EXPECT_EQ(chain.levels[1], (std::vector<uint8_t>{1, 1, 1, 64}));
    mapview::MipChain big;
    big.levels.push_back(std::vector<uint8_t>(128 * 128 * 4, 9));
    addMipLevels(big, 128);
    EXPECT_EQ(big.levels.size(), 8u);
    EXPECT_EQ(big.levels.back().size(), 4u);
}

TEST(PlotTexels, CarryTerrainOverlayOwnerAndFlags)
{
    mapview::MapSnapshot s = landMap(4, 1);
    s.terrainArt.resize(3);
    s.hillTerrain = 1;
    s.peakTerrain = -1;
    at(s, 0, 0) = {};
    at(s, 0, 0).terrain = 2;
    at(s, 0, 0).water = true;
    at(s, 0, 0).peak = true;
    at(s, 0, 0).revealed = false;
    at(s, 1, 0).peak = true;
    at(s, 1, 0).hills = true;
    at(s, 1, 0).owner = 0;
    at(s, 1, 0).riverNorth = true;
    at(s, 1, 0).feature = 1;
    at(s, 2, 0).terrain = 9; // past the terrain table: clamped
    at(s, 2, 0).feature = 5; // past the feature table: no decal
    at(s, 3, 0).terrain = -1;
    at(s, 3, 0).visible = false;
    const std::vector<uint16_t> t = plotTexels(s, {0, 3});
    ASSERT_EQ(t.size(), 16u);
    EXPECT_EQ((std::vector<uint16_t>(t.begin(), t.begin() + 4)),
              (std::vector<uint16_t>{2, 0xFFFF, 0, 1 | 8}));
    EXPECT_EQ((std::vector<uint16_t>(t.begin() + 4, t.begin() + 8)),
              (std::vector<uint16_t>{0, 1, 1 | 0x3000, 2 | 4 | 8 | 3 << 8})); // unowned land west and east
    EXPECT_EQ(t[8], 2);
    EXPECT_EQ(t[11], 4 | 8);
    EXPECT_EQ(t[12], 0);
    EXPECT_EQ(t[15], 4);
}

TEST(PlotTexels, AnOwnedPlotMarksTheSidesThatFaceAnotherOwner)
{
    // Player 0 holds the middle row's west and middle plots; bits 12 to 15: west, east, south, north. Past
    // an edge that does not wrap the plot faces itself; across one that wraps, the far side's plot.
    mapview::MapSnapshot s = landMap(3, 3);
    at(s, 0, 1).owner = 0;
    at(s, 1, 1).owner = 0;
    at(s, 2, 1).owner = 1;
    auto sides = [&](const mapview::MapSnapshot& map, int x, int y) {
        return mapview::plotTexels(map, {})[size_t(y * map.width + x) * 4 + 2] >> 12;
    };
    EXPECT_EQ(sides(s, 1, 1), 2 | 4 | 8);
    EXPECT_EQ(sides(s, 0, 1), 4 | 8);
    EXPECT_EQ(sides(s, 2, 1), 1 | 4 | 8);
    EXPECT_EQ(sides(s, 1, 0), 0) << "an unowned plot marks nothing";
    s.wrapX = true;
    EXPECT_EQ(sides(s, 0, 1), 1 | 4 | 8) << "player 1's plot lies west across the seam";
    EXPECT_EQ(mapview::plotTexels(s, {})[size_t(1 * 3 + 2) * 4 + 2] & 0xFFF, 2);
}

TEST(TerrainHeight, FollowsWaterHillsPeaksAndRivers)
{
    mapview::MapSnapshot land = landMap(5, 5);
    EXPECT_FLOAT_EQ(terrainHeight(land, 2.5f * P, 2.5f * P), 0.012f * P);
    mapview::MapSnapshot sea = landMap(3, 3);
    for (auto& plot : sea.plots)
        plot.water = true;
    EXPECT_FLOAT_EQ(terrainHeight(sea, 1.2f * P, 0.7f * P), -0.05f * P);

    mapview::MapSnapshot coast = landMap(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 3; x < 6; ++x)
            at(coast, x, y).water = true;
    EXPECT_NEAR(terrainHeight(coast, 3.0f * P, 2.5f * P), (0.012f - 0.05f) / 2 * P, 1e-4);

    // An island of one plot, and a cape: the land stays above the water but for a beach at its edge, where
    // farms and mines never stand in the sea; the water beside it stays below.
    mapview::MapSnapshot island = landMap(5, 5);
    for (auto& plot : island.plots)
        plot.water = true;
    at(island, 2, 2).water = false;
    mapview::MapSnapshot cape = landMap(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 3; x < 5; ++x)
            at(cape, x, y).water = true;
    at(cape, 2, 4).water = true;
    for (const mapview::MapSnapshot* map : {&island, &cape}) {
        for (const auto& [u, v] : {std::pair{0.5f, 0.5f},
                                   {0.1f, 0.5f},
                                   {0.9f, 0.5f},
                                   {0.5f, 0.9f},
                                   {0.91f, 0.91f},
                                   {0.09f, 0.1f}}) {
            EXPECT_GT(terrainHeight(*map, (2 + u) * P, (2 + v) * P), 0.0f) << u << "," << v;
        }
        EXPECT_LT(terrainHeight(*map, 3.05f * P, 2.5f * P), 0.0f);
    }
    // Between two land plots the smoothed level is left alone.
    EXPECT_FLOAT_EQ(terrainHeight(cape, 2.0f * P, 2.5f * P), 0.012f * P);

    mapview::MapSnapshot hill = landMap(5, 5);
    at(hill, 2, 2).hills = true;
    EXPECT_GT(terrainHeight(hill, 2.5f * P, 2.5f * P), 0.012f * P);
    // Nothing beyond 0.48 + 0.2·√2 plot units from the plot's centre.
    EXPECT_FLOAT_EQ(terrainHeight(hill, (2.5f + 0.77f) * P, 2.5f * P), 0.012f * P);
    mapview::MapSnapshot peak = landMap(5, 5);
    at(peak, 2, 2).peak = true;
    EXPECT_GT(terrainHeight(peak, 2.5f * P, 2.5f * P), terrainHeight(hill, 2.5f * P, 2.5f * P));
    EXPECT_FLOAT_EQ(terrainHeight(peak, 2.5f * P, (2.5f - 0.75f) * P), 0.012f * P);

    mapview::MapSnapshot river = landMap(5, 5);
    at(river, 2, 2).riverNorth = true; // along the plot's south edge, y = 2
    EXPECT_NEAR(terrainHeight(river, 2.5f * P, 2.0f * P), (0.012f - 0.025f) * P, 1e-4);
    EXPECT_FLOAT_EQ(terrainHeight(river, 2.5f * P, 2.23f * P), 0.012f * P);
}

TEST(HeightGrid, HasEightCellsAPlotAndAMeshOfTwoTrianglesACell)
{
    const mapview::MapSnapshot s = landMap(4, 3);
    const mapview::HeightGrid grid = buildHeightGrid(s);
    EXPECT_EQ(grid.columns, 33);
    EXPECT_EQ(grid.rows, 25);
    EXPECT_EQ(terrainVertices(grid).size(), 825u);
    const auto indices = terrainIndices(grid);
    ASSERT_EQ(indices.size(), 4608u);
    EXPECT_EQ((std::vector<uint32_t>(indices.begin(), indices.begin() + 6)),
              (std::vector<uint32_t>{0, 1, 34, 0, 34, 33}));
    for (const mapview::TerrainVertex& v : terrainVertices(grid))
        EXPECT_FLOAT_EQ(v.normal[2], 1.0f);
}

TEST(HeightGrid, TheGroundRunsOnPastEveryEdgeThatDoesNotWrap)
{
    // A ring of long cells round the map's edge, far out, at the edge's heights; none along an edge that
    // wraps.
    mapview::MapSnapshot s = landMap(4, 3);
    at(s, 0, 2).hills = true; // the north-west corner stands higher
    struct Case
    {
        bool wrapX, wrapY;
        size_t cells; // in the ring
        bool west, north;
    };
    for (const Case c :
         {Case{false, false, 2 * 34 + 2 * 24, true, true}, Case{true, false, 2 * 32, false, true},
          Case{false, true, 2 * 24, true, false}, Case{true, true, 0, false, false}}) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrapX << c.wrapY);
        s.wrapX = c.wrapX;
        s.wrapY = c.wrapY;
        const mapview::HeightGrid grid = buildHeightGrid(s);
        const mapview::TerrainSkirt skirt = terrainSkirt(grid);
        ASSERT_EQ(skirt.indices.size(), c.cells * 6);
        const float far = terrainSkirtLength(grid);
        EXPECT_GE(far, 2 * 4 * P) << "farther than the camera sees past the edge";
        float west = 0, north = 0;
        for (const uint32_t i : skirt.indices) {
            ASSERT_LT(i, skirt.vertices.size());
            const Vec3& v = skirt.vertices[i].position;
            west = std::min(west, v[0]);
            north = std::max(north, v[1]);
            if (v[0] < -1 && v[1] > 3 * P + 1) { // beyond the north-west corner: the corner's height
                EXPECT_FLOAT_EQ(v[2], grid.heights[size_t(grid.rows - 1) * size_t(grid.columns)]);
            }
        }
        if (c.cells == 0)
            continue;
        EXPECT_EQ(west <= -far + 1, c.west);
        EXPECT_EQ(north >= 3 * P + far - 1, c.north);
    }
}

TEST(HeightGrid, GroundQueriesWrapEastWestAndClampEverywhereElse)
{
    mapview::MapSnapshot s = landMap(4, 3);
    at(s, 0, 1).hills = true;
    at(s, 3, 2).peak = true;
    s.wrapX = true;
    const mapview::HeightGrid wrapping = buildHeightGrid(s);
    const float c = wrapping.cell;
    EXPECT_FLOAT_EQ(wrapping.groundHeight(-c / 2, 1.3f * P),
                    wrapping.groundHeight(float(wrapping.columns - 1) * c - c / 2, 1.3f * P));
    s.wrapY = true;
    const mapview::HeightGrid both = buildHeightGrid(s);
    const float north = both.heights[size_t(both.rows - 1) * size_t(both.columns) + 4];
    EXPECT_NEAR(both.groundHeight(4 * c, 50 * P), north, 1e-4);
    s.wrapX = s.wrapY = false;
    const mapview::HeightGrid flat = buildHeightGrid(s);
    EXPECT_FLOAT_EQ(flat.groundHeight(-3 * P, 1.25f * P), flat.groundHeight(0, 1.25f * P));
    EXPECT_EQ(mapview::HeightGrid{}.groundHeight(10, 10), 0.0f);
}

TEST(Minimap, PaintsOnePixelAPlotNorthRowFirst)
{
    mapview::MapSnapshot s = landMap(2, 2);
    s.players.resize(2);
    s.players[1].primary = {1, 0, 0};
    at(s, 0, 1).terrain = 1;
    at(s, 1, 1).peak = true;
    at(s, 0, 0).hills = true;
    at(s, 1, 0).owner = 1;
    const std::vector<uint32_t> colours{0xFF6464C8u, 0xFF0A141Eu}; // terrain 0: blue 200, green 100, red 100
    const auto picture = paintMinimap(s, colours, 0.5f, 0.25f, false, false);
    ASSERT_EQ(picture.size(), 16u);
    // Row y = 1 first: terrain 1, then a peak; then row 0: hills, and land tinted halfway to red.
    const std::vector<int> expected{30, 20, 10, 255, 191, 191, 191, 255, 160, 80, 80, 255, 100, 50, 177, 255};
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(picture[i], expected[i], 1) << i;

    at(s, 0, 1).revealed = false;
    s.cities.push_back({});
    s.cities.back().x = 0;
    s.cities.back().y = 1;
    s.cities.push_back({});
    s.cities.back().x = 1;
    s.cities.back().y = 0;
    const auto fogged = paintMinimap(s, colours, 0.5f, 0.25f, true, true);
    EXPECT_EQ((std::vector<uint8_t>(fogged.begin(), fogged.begin() + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ((std::vector<uint8_t>(fogged.begin() + 12, fogged.end())),
              (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(Frustum, RejectsSpheresWhollyOutsideAPlane)
{
    const Matrix view = lookAt({0, -10, 0}, {0, -1, 0}, {0, 0, 1});
    const mapview::Frustum f =
        mapview::Frustum::fromViewProj(transpose(multiply(view, perspective(0.8f, 1, 1, 100))), false);
    EXPECT_TRUE(f.sphereInside({0, 10, 0}, 1));
    EXPECT_FALSE(f.sphereInside({0, -30, 0}, 1)); // behind the eye
    EXPECT_FALSE(f.sphereInside({200, 10, 0}, 5));
    EXPECT_TRUE(f.sphereInside({200, 10, 0}, 500));
    // A long box is seen where any of it is, however far its middle lies.
    EXPECT_TRUE(f.boxInside({-1000, 9, -1}, {1000, 11, 1}));
    EXPECT_FALSE(f.boxInside({150, 9, -1}, {1000, 11, 1}));
    EXPECT_FALSE(f.boxInside({-1000, -40, -1}, {1000, -20, 1})); // behind the eye
    mapview::Frustum globe = f;
    globe.alwaysInside = true;
    EXPECT_TRUE(globe.sphereInside({0, -30, 0}, 1));
    EXPECT_TRUE(globe.boxInside({150, 9, -1}, {1000, 11, 1}));
}

} // namespace
} // namespace vrn::render
