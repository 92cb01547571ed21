// The terrain on the render device (CPU driver): its textures built from the sample game's art, the
// problems of missing and hostile art, the draws the trace records, and the pixels at known plots. The
// picture is also written as "terrain.png" in the build folder, to be looked at.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_problems.hpp"
#include "mapview/map_view.hpp"
#include "mapview/terrain_renderer.hpp"
#include "mapview/terrain_textures.hpp"
#include "render/png_writer.hpp"

#include <cmath>
#include <filesystem>
#include <optional>

namespace vrn::render::test {
namespace {

class TerrainOnDevice : public GpuTest
{
protected:
    static constexpr uint32_t width = 480, height = 320;

    void SetUp() override { start(width, height); }

    // Looks at the middle of the map from the south, steeply, and starts a frame.
    void frameOver(const mapview::MapSnapshot& s, float distance)
    {
        device->camera.target = {float(s.width) * s.plotSize / 2, float(s.height) * s.plotSize / 2, 0};
        device->camera.yaw = -1.5707964f;
        device->camera.pitch = 1.15f;
        device->camera.distance = distance;
        device->startFrame();
    }

    // Where a world point lands on the picture, in pixels from its top-left corner.
    std::array<int, 2> project(const Vec3& p) const
    {
        const Matrix& m = device->mainViewProj;
        std::array<float, 4> clip{};
        for (size_t c = 0; c < 4; ++c)
            clip[c] = p[0] * m[4 * c] + p[1] * m[4 * c + 1] + p[2] * m[4 * c + 2] + m[4 * c + 3];
        return {int((clip[0] / clip[3] + 1) / 2 * float(width)),
                int((1 - clip[1] / clip[3]) / 2 * float(height))};
    }

    // The pixel at the middle of a plot, on the ground.
    std::array<int, 4> plotPixel(const std::vector<uint8_t>& pixels, const mapview::MapSnapshot& s,
                                 const mapview::TerrainRenderer& terrain, int x, int y) const
    {
        const float wx = (float(x) + 0.5f) * s.plotSize, wy = (float(y) + 0.5f) * s.plotSize;
        const auto at = project({wx, wy, terrain.groundHeight(wx, wy)});
        return pixel(pixels, int32_t(width), at[0], at[1]);
    }

    // The snapshot's terrain textures and mesh, built on the device.
    void build(const mapview::MapSnapshot& s)
    {
        terrain.reset();
        textures.emplace(*device, resolver, problems);
        terrain.emplace(*device);
        textures->buildTerrainAtlas(s);
        textures->buildDecals(s);
        textures->uploadPlotsTexture(s);
        terrain->buildHeightGrid(s);
    }

    // The built terrain drawn from `distance` (world units) at `pitch`, looking north at `target`, read back.
    std::vector<uint8_t> drawFrom(const mapview::MapSnapshot& s, const Vec3& target, float distance,
                                  float pitch, const mapview::MapView& switches = {})
    {
        device->camera.target = target;
        device->camera.yaw = -1.5707964f;
        device->camera.pitch = pitch;
        device->camera.distance = distance;
        device->startFrame();
        terrain->drawTerrain(s, *textures, mapview::Frustum::fromViewProj(device->mainViewProj, false),
                             switches);
        device->submit();
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = device->readPixels(w, h);
        EXPECT_EQ(w, int32_t(width));
        return pixels;
    }

    // The same over the middle of the map from the south, steeply.
    std::vector<uint8_t> drawOver(const mapview::MapSnapshot& s, float distance,
                                  const mapview::MapView& switches = {})
    {
        return drawFrom(s, {float(s.width) * s.plotSize / 2, float(s.height) * s.plotSize / 2, 0}, distance,
                        1.15f, switches);
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapProblems problems;
    std::optional<mapview::TerrainTextures> textures;
    std::optional<mapview::TerrainRenderer> terrain;
};

TEST_F(TerrainOnDevice, SampleTerrainTexturesBuildEveryResourceWithoutProblems)
{
    mapview::MapSnapshot s = island();
    s.featureArt.resize(3);
    s.featureArt[0] = {};
    s.featureArt[1].varieties = {{{0, {{"Art/Terrain/Features/Marsh/MarshDecal.dds", 0}, {"x.nif", 0}}}}};
    s.featureArt[2].varieties = {{{0, {{"ART\\Terrain\\Features\\marsh\\MARSHDECAL.DDS", 0}}}}};
    mapview::TerrainTextures textures(*device, resolver, problems);
    textures.buildTerrainAtlas(s);
    textures.buildDecals(s);
    textures.uploadPlotsTexture(s);
    EXPECT_TRUE(problems.list().empty()) << problems.list().front();
    ASSERT_TRUE(textures.atlas && textures.table && textures.details && textures.decals && textures.plots);
    EXPECT_EQ(textures.atlas->layers, 9u * 32u);
    EXPECT_EQ(textures.atlas->levels, 8u);
    EXPECT_EQ(textures.details->layers, 9u);
    EXPECT_EQ(textures.decals->layers, 2u); // one decal, and the second layer that keeps it an array
    EXPECT_EQ(textures.decalOfFeature, (std::vector<uint16_t>{0, 1, 1}));
    // The average colours: grass is green, the ocean blue, snow bright.
    auto channels = [&](Terrain t) {
        const uint32_t c = textures.terrainColours[size_t(t)];
        return std::array<int, 3>{int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)}; // r, g, b
    };
    EXPECT_GT(channels(Grass)[1], channels(Grass)[0] + 30);
    EXPECT_GT(channels(Ocean)[2], channels(Ocean)[0] + 50);
    EXPECT_GT(channels(Snow)[0], 200);

    // The plots texture stays while the map keeps its size.
    GpuImage* plots = textures.plots.get();
    textures.uploadPlotsTexture(s);
    EXPECT_EQ(textures.plots.get(), plots);
    s.width = 12;
    s.plots.resize(12 * 16);
    textures.uploadPlotsTexture(s);
    EXPECT_NE(textures.plots.get(), plots);
    EXPECT_EQ(textures.plots->width, 12u);
}

TEST_F(TerrainOnDevice, MissingAndHostileArtGiveGreyTilesAndOneLineEach)
{
    mapview::MapSnapshot s = island();
    s.terrainArt[Plains].baseTexture = "Art/Terrain/Textures/Nowhere/NowhereBlend.dds";
    s.terrainArt[Desert].baseTexture = "../../../etc/passwd";
    s.terrainArt[Tundra].baseTexture = "";
    s.terrainArt[Snow].detailTexture = "Art/Terrain/Textures/Nowhere/NowhereDetail.dds";
    s.featureArt.resize(1);
    s.featureArt[0].varieties = {{{0, {{"Art/Missing/Decal.dds", 0}}}}};
    mapview::TerrainTextures textures(*device, resolver, problems);
    testing::internal::CaptureStderr();
    textures.buildTerrainAtlas(s);
    textures.buildTerrainAtlas(s);
    textures.buildDecals(s);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(problems.list(),
              (std::vector<std::string>{
                  "terrain texture Art/Terrain/Textures/Nowhere/NowhereBlend.dds: not found",
                  "terrain texture ../../../etc/passwd: refused, the name leaves the asset folders",
                  "art/missing/decal.dds: not found"}));
    // Built twice, reported once.
    const std::string line =
        "[vrncore] map view: terrain texture Art/Terrain/Textures/Nowhere/NowhereBlend.dds: "
        "not found\n";
    const size_t first = err.find(line);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;
    for (Terrain t : {Plains, Desert, Tundra})
        EXPECT_EQ(textures.terrainColours[size_t(t)], 0xFF808080u);
    EXPECT_TRUE(textures.atlas && textures.decals);
}

TEST_F(TerrainOnDevice, TheTerrainIsDrawnOnceOrInThreeCopiesWhereTheyShow)
{
    mapview::MapSnapshot s = island();
    mapview::TerrainTextures textures(*device, resolver, problems);
    mapview::TerrainRenderer terrain(*device);
    mapview::MapView switches;
    frameOver(s, 2600);
    const mapview::Frustum view = mapview::Frustum::fromViewProj(device->mainViewProj, false);
    // Nothing is drawn before the mesh and the textures exist.
    device->tracing = true;
    terrain.drawTerrain(s, textures, view, switches);
    EXPECT_TRUE(terrain.trace.empty());
    textures.buildTerrainAtlas(s);
    textures.buildDecals(s);
    textures.uploadPlotsTexture(s);
    terrain.buildHeightGrid(s);
    EXPECT_EQ(device->groundHeights, terrain.heightsTexture.get());
    terrain.drawTerrain(s, textures, view, switches);
    ASSERT_EQ(terrain.trace.size(), 1u);
    EXPECT_EQ(terrain.trace[0].indexCount, uint32_t(24 * 8 * 16 * 8 * 6));
    EXPECT_EQ(terrain.trace[0].uniforms.terrainCount, 9u);
    EXPECT_EQ(terrain.trace[0].uniforms.showBorders, 1u);
    EXPECT_EQ(terrain.trace[0].uniforms.playerColors[1][1], 0.9f);
    EXPECT_EQ(terrain.skirtTrace, std::vector<float>{0}) << "the ground past the edges, once";

    s.wrapX = true;
    terrain.buildHeightGrid(s);
    terrain.trace.clear();
    frameOver(s, 9000);
    terrain.drawTerrain(s, textures, mapview::Frustum::fromViewProj(device->mainViewProj, false), switches);
    ASSERT_EQ(terrain.trace.size(), 3u);
    EXPECT_EQ(terrain.trace[0].offsetX, -24 * s.plotSize);
    EXPECT_EQ(terrain.trace[2].uniforms.worldOffset[0], 24 * s.plotSize);
    // Close in, only the copy under the camera shows.
    terrain.trace.clear();
    frameOver(s, 600);
    terrain.drawTerrain(s, textures, mapview::Frustum::fromViewProj(device->mainViewProj, false), switches);
    ASSERT_EQ(terrain.trace.size(), 1u);
    EXPECT_EQ(terrain.trace[0].offsetX, 0.0f);
    device->submit();
}

TEST_F(TerrainOnDevice, PixelsShowTheTerrainOfEachPlotBordersAndFog)
{
    const mapview::MapSnapshot s = island();
    build(s);
    mapview::MapView switches;
    switches.fogOfWar = 1;
    const std::vector<uint8_t> pixels = drawOver(s, 2600, switches);
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain.png", pixels, width, height);
    const mapview::TerrainRenderer& terrain = *this->terrain;

    auto is = [](const std::array<int, 4>& p, int b, int g, int r) {
        return std::abs(p[0] - b) <= 70 && std::abs(p[1] - g) <= 70 && std::abs(p[2] - r) <= 70;
    };
    const auto grass = plotPixel(pixels, s, terrain, 5, 9);
    const auto desert = plotPixel(pixels, s, terrain, 16, 9);
    const auto ocean = plotPixel(pixels, s, terrain, 1, 1);
    const auto snow = plotPixel(pixels, s, terrain, 12, 12);
    EXPECT_GT(grass[1], grass[2] + 25) << "grass is green";
    EXPECT_GT(grass[1], grass[0] + 25);
    EXPECT_GT(desert[2], desert[0] + 40) << "desert is sand";
    EXPECT_GT(ocean[0], ocean[2] + 40) << "the sea is blue";
    EXPECT_GT(snow[0] + snow[1] + snow[2], desert[0] + desert[1] + desert[2]);
    EXPECT_TRUE(is(grass, 52, 138, 72)) << grass[0] << " " << grass[1] << " " << grass[2];
    // Seen land, land seen before and fogged, and land never seen.
    const auto seen = plotPixel(pixels, s, terrain, 16, 6);
    const auto fogged = plotPixel(pixels, s, terrain, 19, 1); // the sea, seen before
    const auto unseen = plotPixel(pixels, s, terrain, 23, 14);
    EXPECT_EQ((std::array{unseen[0], unseen[1], unseen[2]}), (std::array{0, 0, 0}));
    const auto darker = plotPixel(pixels, s, terrain, 19, 6); // coast, revealed but out of sight
    EXPECT_GT(fogged[0] + fogged[1] + fogged[2], 0);
    EXPECT_LT(darker[0] + darker[1] + darker[2], seen[0] + seen[1] + seen[2]);
}

TEST_F(TerrainOnDevice, BordersStayAVisibleLineFromFarAway)
{
    // The red player's land seen from so far that a plot is a few pixels wide: its west border still
    // reads as a line of its colour, not a faint tint under a pixel wide.
    const mapview::MapSnapshot s = island();
    build(s);
    const std::vector<uint8_t> pixels = drawOver(s, 9000);
    const int32_t w = width;
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_far_borders.png", pixels, width, height);
    const mapview::TerrainRenderer& terrain = *this->terrain;

    const float P = s.plotSize;
    const auto west = project({3 * P, 5.5f * P, terrain.groundHeight(3 * P, 5.5f * P)});
    const auto east = project({4 * P, 5.5f * P, terrain.groundHeight(4 * P, 5.5f * P)});
    ASSERT_LT(east[0] - west[0], 12) << "a plot is only a few pixels wide";
    // Along the border's rows, the reddest pixel across the line and a pixel inside the land.
    int bordered = 0, rows = 0;
    for (int dy = -2; dy <= 2; ++dy, ++rows) {
        int reddest = 0;
        for (int x = west[0] - 2; x <= west[0] + 2; ++x) {
            const auto p = pixel(pixels, w, x, west[1] + dy);
            reddest = std::max(reddest, p[2] - std::max(p[0], p[1]));
        }
        bordered += reddest > 110 ? 1 : 0;
    }
    EXPECT_EQ(bordered, rows) << "the border is lost from far away";
    const auto inside = pixel(pixels, w, (west[0] + east[0]) / 2 + 2, west[1]);
    EXPECT_LT(inside[2] - std::max(inside[0], inside[1]), 60) << "the land inside keeps its own colour";
}

TEST_F(TerrainOnDevice, PastAnEdgeThatDoesNotWrapTheEdgesGroundRunsOn)
{
    // The camera held at the island's north edge sees past it: the sea of the edge row, not the empty
    // background. On a map that wraps north-south there is no edge and nothing runs on.
    const mapview::MapSnapshot s = island();
    build(s);
    const float P = s.plotSize;
    const std::vector<uint8_t> pixels = drawFrom(s, {12 * P, 16 * P, 0}, 12 * P, 1.0f);
    const int32_t w = width;
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_past_edge.png", pixels, width, height);
    const mapview::TerrainRenderer& terrain = *this->terrain;

    const auto edgeSea = plotPixel(pixels, s, terrain, 12, 15);
    for (const float beyond : {17.0f, 19.5f}) {
        SCOPED_TRACE(beyond);
        const auto at = project({12.5f * P, beyond * P, terrain.groundHeight(12.5f * P, 15.5f * P)});
        ASSERT_GE(at[1], 0) << "in the picture";
        const auto past = pixel(pixels, w, at[0], at[1]);
        EXPECT_GT(past[0], past[2] + 40) << "the sea runs on";
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(past[c], edgeSea[c], 40) << "as the edge row's sea";
    }
}

TEST_F(TerrainOnDevice, AFieldOfIceDoesNotRepeatItselfPlotAfterPlot)
{
    // Ice over a long sea, seen from above twice, 27 plots apart: where the ragged pattern inside the ice
    // came from one sample it repeated every 2.7 plots, so the two pictures were nearly the same.
    mapview::MapSnapshot s = island();
    s.width = 64;
    s.height = 12;
    s.plots.assign(size_t(s.width * s.height), {});
    for (mapview::MapSnapshot::Plot& p : s.plots) {
        p.terrain = Ocean;
        p.water = true;
        p.feature = 1;
        p.revealed = p.visible = true;
    }
    s.players.clear();
    build(s);
    const float P = s.plotSize;
    auto frameAt = [&](float x) { return drawFrom(s, {x * P, 6 * P, 0}, 5 * P, 1.55f); };
    const std::vector<uint8_t> first = frameAt(16), second = frameAt(16 + 27);
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_ice_field.png", first, width, height);
    double difference = 0;
    for (size_t i = 0; i < first.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            difference += std::abs(int(first[i + c]) - int(second[i + c]));
    difference /= double(first.size() / 4 * 3);
    EXPECT_GT(difference, 2.5) << "the ice looks the same 27 plots on"; // 1.4 with one sample, 3.8 with two
}

TEST_F(TerrainOnDevice, TheIceEdgeMeetsItselfWhereTheMapWraps)
{
    // Ice on every other column of a map that wraps east-west, seen from straight above where its last
    // column meets its first: the ragged edge of the ice runs over that line as over any other of its
    // column boundaries.
    mapview::MapSnapshot s = island();
    s.wrapX = true;
    for (size_t i = 0; i < s.plots.size(); ++i) {
        mapview::MapSnapshot::Plot& p = s.plots[i];
        p = {};
        p.terrain = Grass;
        p.feature = int16_t(i % size_t(s.width) % 2 == 0 ? 1 : -1);
        p.revealed = p.visible = true;
    }
    build(s);
    const float middleY = float(s.height) * s.plotSize / 2;
    const std::vector<uint8_t> pixels = drawFrom(s, {0, middleY, 0}, 6 * s.plotSize, 1.55f);
    const int32_t w = width;
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "terrain_wrap_seam.png", pixels, width, height);

    // The colour step from one pixel column to the next, summed down a band of rows.
    const auto step = [&](int column) {
        int sum = 0;
        for (int row = int(height) / 4; row < 3 * int(height) / 4; ++row) {
            const auto left = pixel(pixels, w, column, row), right = pixel(pixels, w, column + 1, row);
            for (size_t c = 0; c < 3; ++c)
                sum += std::abs(left[c] - right[c]);
        }
        return sum;
    };
    // Where column 23 meets column 0, against the pixel columns beside it, which the edge crosses too.
    const int seamColumn = project({0, middleY, 0})[0];
    const int seam = std::max({step(seamColumn - 1), step(seamColumn), step(seamColumn + 1)});
    int beside = 0;
    for (const int offset : {-9, -7, -5, 5, 7, 9})
        beside += step(seamColumn + offset);
    beside /= 6;
    // A straight seam was 6 to 7 times the step beside it; the edge running on is about 1.5 times.
    EXPECT_LE(seam, 3 * beside) << "a seam where the map wraps";
}

} // namespace
} // namespace vrn::render::test
