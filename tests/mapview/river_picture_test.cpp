// A river of the sample game's art drawn by the map view on the CPU driver (rivers.png in the build folder)
// and probed where the camera's projection puts it: water at every joint between its pieces, from the
// spring over the fork to the mouth, through a forest whose trees keep out of it, and plain land a third of
// a plot beside it; and a road over hills (road_over_hills.png) that lies on them all along.
#include "island_snapshot.hpp"
#include "map_picture_fixture.hpp"

namespace vrn::render::test {
namespace {

// The island's river down the east edges of column 6, from a spring at corner (7, 9) to the sea at (7, 4),
// with a branch joining it at (7, 7) from a spring at (9, 7), and a forest on both banks of its lower run.
mapview::MapSnapshot riverIsland(bool rivers)
{
    mapview::MapSnapshot s = island();
    s.plotSize = 60;
    const std::string folder = "Art/Terrain/Routes/Rivers/";
    constexpr int32_t n = 1, e = 4, south = 16, w = 64;
    s.riverModels = {{folder + "RiverMouth.nif", n, 1, {0, 90, 180, 270}},
                     {folder + "RiverStraight.nif", n | south, 0, {0, 90}},
                     {folder + "RiverBend.nif", n | e, 0, {0, 90, 180, 270}},
                     {folder + "RiverSource.nif", n, 0, {0, 90, 180, 270}},
                     {folder + "RiverFork.nif", n | e | south, 0, {0, 90, 180, 270}},
                     {folder + "RiverCross.nif", n | e | south | w, 0, {0}}};
    mapview::MapSnapshot::FeatureArt forest;
    forest.tileArt = 3;
    forest.varieties = {{{0, {{"Art/Terrain/Features/SampleForest/SampleForest.nif", 0}}}}};
    s.featureArt.push_back(forest);
    const int16_t forestFeature = int16_t(s.featureArt.size() - 1);
    auto plot = [&s](int x, int y) -> mapview::MapSnapshot::Plot& {
        return s.plots[size_t(y * s.width + x)];
    };
    for (mapview::MapSnapshot::Plot& p : s.plots) {
        p.revealed = p.visible = true;
        p.owner = -1;
        p.riverWest = p.riverNorth = false;
    }
    for (int y = 4; y < 7; ++y)
        for (int x = 5; x < 9; ++x)
            plot(x, y).feature = forestFeature;
    if (rivers) {
        for (int y = 4; y < 9; ++y)
            plot(6, y).riverWest = true;
        plot(7, 7).riverNorth = plot(8, 7).riverNorth = true;
    }
    return s;
}

class RiverPicturesOnDevice : public MapPictureTest
{
protected:
    // The river's island updated into the view and drawn looking north over its fork.
    std::vector<uint8_t> picture(const mapview::MapSnapshot& s, const std::string& name = "")
    {
        view.update(s);
        EXPECT_TRUE(view.impl->problems.list().empty()) << view.impl->problems.list().front();
        return MapPictureTest::picture({7.3f * s.plotSize, 6.5f * s.plotSize, 0}, 5.5f * s.plotSize, name);
    }
    using MapPictureTest::picture;

    // The pixel where a point a little above the ground lands, or nothing off the picture.
    std::optional<std::array<int, 4>> at(const std::vector<uint8_t>& pixels, float x, float y) const
    {
        const float P = view.impl->snapshot.plotSize;
        const auto spot = project({x * P, y * P, view.impl->groundHeight(x * P, y * P) + 1});
        if (!spot)
            return std::nullopt;
        return pixel(pixels, int32_t(width), (*spot)[0], (*spot)[1]);
    }
};

bool isWater(const std::array<int, 4>& bgra)
{
    return bgra[0] > bgra[2] + 40 && bgra[0] > bgra[1];
}

TEST_F(RiverPicturesOnDevice, ARiverIsWaterFromSpringToSeaAndNarrowWithTreesOutOfIt)
{
    const std::vector<uint8_t> dry = picture(riverIsland(false));
    const std::vector<uint8_t> wet = picture(riverIsland(true), "rivers");

    // Where the pieces meet, halfway along each edge, and at the corners between them: the fork's
    // corner, the bend-free run through the forest (rows 4 to 6) and the branch.
    const std::vector<std::pair<float, float>> onTheRiver{{7, 4.5f}, {7, 5},    {7, 5.5f}, {7, 6},
                                                          {7, 6.5f}, {7, 7},    {7, 7.5f}, {7, 8},
                                                          {7, 8.5f}, {7.5f, 7}, {8, 7},    {8.5f, 7}};
    for (const auto& [x, y] : onTheRiver) {
        const auto water = at(wet, x, y);
        ASSERT_TRUE(water) << x << "," << y;
        EXPECT_TRUE(isWater(*water)) << x << "," << y << ": " << testing::PrintToString(*water);
    }
    // A third of a plot to either side the land looks as it does without the river (trees and all).
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{6.67f, 8.5f}, {7.33f, 8.5f}, {8.5f, 7.33f}}) {
        const auto withRiver = at(wet, x, y), without = at(dry, x, y);
        ASSERT_TRUE(withRiver && without);
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference += std::abs((*withRiver)[c] - (*without)[c]);
        EXPECT_LE(difference, 30) << x << "," << y;
        EXPECT_FALSE(isWater(*withRiver)) << x << "," << y;
    }
    // A tenth of a plot from its middle the water has given way to its banks.
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{6.9f, 8.5f}, {7.1f, 5.5f}, {8.5f, 7.1f}}) {
        const auto bank = at(wet, x, y);
        ASSERT_TRUE(bank);
        EXPECT_FALSE(isWater(*bank)) << x << "," << y << ": " << testing::PrintToString(*bank);
    }
}

TEST_F(RiverPicturesOnDevice, ARoadRunsOverHillsOnTheGround)
{
    // A road along row 8 over the island's three hills, seen from low down the road's side: on the crests
    // and the slopes between them the road shows, neither sunk into the hills nor standing off them.
    mapview::MapSnapshot s = riverIsland(false);
    s.routeModels = {{0, "Art/Terrain/Routes/Roads/RoadStraight.nif", 1 | 16, {0, 90}},
                     {0, "Art/Terrain/Routes/Roads/RoadEnd.nif", 1, {0, 90, 180, 270}}};
    for (int x = 8; x < 13; ++x)
        s.plots[size_t(8 * s.width + x)].route = 0;
    view.update(s);
    const std::vector<uint8_t> pixels = picture({10.5f * s.plotSize, 8.5f * s.plotSize, 0}, 3.5f * s.plotSize,
                                                "road_over_hills", -1.2f, 0.6f);
    // Pale earth every twentieth of a plot along its middle, from the flat plot before the hills to the one
    // after; the hills' own ground is darker (a road laid in long straight pieces sank into them).
    for (int step = 0; step <= 60; ++step) {
        const float x = 8.8f + float(step) * 0.05f;
        const auto road = at(pixels, x, 8.5f);
        ASSERT_TRUE(road) << x;
        EXPECT_TRUE((*road)[2] > 170 && (*road)[1] > 140) << x << ": " << testing::PrintToString(*road);
    }
}

} // namespace
} // namespace vrn::render::test
