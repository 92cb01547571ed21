// The map view over the render device (CPU driver): which snapshots it takes, what each difference
// rebuilds (seen by which GPU objects are replaced), what its draw puts on the device (seen in the draw
// trace and the device's fog binding), its minimap pictures, and hostile art.
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"

namespace vrn::render::test {
namespace {

// Feeds island snapshots to the map view and checks what an update replaces and what a draw leaves
// on the device. Tests call update first, note the addresses of GPU objects or a revision count,
// then change the snapshot or a view setting and compare. Fog, grid and borders are settings on
// the view that take effect at the next draw, without an update. The Impl is built on the test's
// device and has to be released before that device goes.
class MapViewOnDevice : public GpuTest
{
protected:
    void SetUp() override
    {
        start(320, 200);
        view.impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
    }
    void TearDown() override
    {
        // The frames drawn here are not flushed by the helper, so open work is submitted before
        // the GPU objects it uses are released.
        device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // The camera far above the map's middle, a frame started, the view drawn; the terrain draws it traced.
    std::vector<mapview::TerrainRenderer::Draw> drawFrame(float distance = 2600)
    {
        const mapview::MapSnapshot& s = view.impl->snapshot;
        // The middle in world units: a map of 24 by 16 plots is looked at from above the point
        // (12, 8) in plots.
        device->camera.target = {float(s.width) * s.plotSize / 2, float(s.height) * s.plotSize / 2, 0};
        device->camera.pitch = 1.15f;
        device->camera.yaw = -1.5707964f;
        device->camera.distance = distance;
        device->startFrame();
        device->tracing = true;
        // Cleared so that the returned list holds the draws of this frame alone. It is returned by
        // value and stays valid when a later frame clears the trace again.
        view.impl->terrain.trace.clear();
        view.draw();
        return view.impl->terrain.trace;
    }

    // The GPU objects an update may replace.
    struct Built
    {
        // These pointers are compared by address and never followed, since the update may already
        // have released the object behind an older one.
        const GpuImage* atlas;
        const GpuImage* heights;
        const GpuImage* plots;
        uint64_t minimapRevision;
    };
    Built built() const
    {
        const mapview::MapView::Impl& v = *view.impl;
        return {v.textures.atlas.get(), v.terrain.heightsTexture.get(), v.textures.plots.get(),
                v.minimapRevision};
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapView view;
};

TEST_F(MapViewOnDevice, SnapshotsWithoutTheirPlotsAreIgnoredAndNothingIsDrawn)
{
    mapview::MapSnapshot none = island();
    none.width = 0;
    // One plot too few for its width and height: 24 * 16 - 1 = 383.
    mapview::MapSnapshot short_ = island();
    short_.plots.pop_back();
    for (const mapview::MapSnapshot* s : {&none, &short_}) {
        view.update(*s);
        EXPECT_FALSE(view.impl->built);
        EXPECT_TRUE(view.minimapPixels(1, true).empty());
        device->startFrame();
        device->tracing = true;
        view.draw();
        EXPECT_TRUE(view.impl->terrain.trace.empty());
        EXPECT_TRUE(device->trace.empty());
    }
    // A view without its state does nothing either.
    mapview::MapView bare;
    // With no Impl set, these calls must return without touching it.
    bare.update(island());
    bare.draw();
    EXPECT_TRUE(bare.minimapPixels(1, true).empty());
}

TEST_F(MapViewOnDevice, EachUpdateRebuildsOnlyWhatItsDifferenceAsksFor)
{
    mapview::MapSnapshot s = island();
    view.update(s);
    ASSERT_TRUE(view.impl->built);
    Built before = built();
    ASSERT_TRUE(before.atlas && before.heights && before.plots);
    EXPECT_EQ(before.minimapRevision, 1u);

    struct Case
    {
        const char* change;
        // The changes are lambdas without captures, so they convert to plain function pointers.
        void (*apply)(mapview::MapSnapshot&);
        bool newAtlas;
        bool newHeights;
        bool newPlots;
    };
    // The changes add up on one snapshot, so the order counts: the last case still has the hills,
    // the river and the wrap. Entry 100 is plot (4, 4) and entry 150 is plot (6, 6), both well
    // inside the map and still there after the last row is cut.
    const Case cases[] = {
        {"nothing", [](mapview::MapSnapshot&) {}, false, false, false},
        {"an owner", [](mapview::MapSnapshot& m) { m.plots[100].owner = 1; }, false, false, false},
        {"a feature's variety", [](mapview::MapSnapshot& m) { m.plots[100].variety = 3; }, false, false,
         false},
        {"hills", [](mapview::MapSnapshot& m) { m.plots[150].hills = true; }, false, true, false},
        {"a river", [](mapview::MapSnapshot& m) { m.plots[150].riverNorth = true; }, false, true, false},
        {"the art", [](mapview::MapSnapshot& m) { ++m.artGeneration; }, true, false, false},
        {"the plot size", [](mapview::MapSnapshot& m) { m.plotSize = 100; }, false, true, false},
        {"a wrap", [](mapview::MapSnapshot& m) { m.wrapX = true; }, false, true, false},
        {"the size",
         [](mapview::MapSnapshot& m) {
             m.height -= 1;
             // The plot list has to shrink with the height, to 24 * 15 = 360 entries, to agree
             // with the new size.
             m.plots.resize(size_t(m.width * m.height));
         },
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply(s);
        view.update(s);
        const Built after = built();
        EXPECT_EQ(after.atlas != before.atlas, c.newAtlas);
        EXPECT_EQ(after.heights != before.heights, c.newHeights);
        EXPECT_EQ(after.plots != before.plots, c.newPlots);
        // The minimap is made anew once for each update, even for the case that changes nothing.
        EXPECT_EQ(after.minimapRevision, before.minimapRevision + 1);
        EXPECT_EQ(view.impl->snapshot.plots.size(), s.plots.size());
        // Each case is measured against the one before it, not against the first build.
        before = after;
    }
}

TEST_F(MapViewOnDevice, DrawingPutsTheTerrainAndTheFogOfWarOnTheDevice)
{
    mapview::MapSnapshot s = island();
    s.wrapX = true;
    view.update(s);
    // Noted before the first draw, so that minimap changes caused by drawing can be told from
    // those caused by the update.
    const uint64_t revision = view.impl->minimapRevision;

    // The first draw uses the view's default settings: no fog, borders shown.
    auto draws = drawFrame();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].uniforms.showFog, 0u);
    EXPECT_EQ(draws[0].uniforms.showBorders, 1u);
    EXPECT_EQ(device->fogPlots, nullptr);
    EXPECT_EQ(view.impl->minimapRevision, revision) << "the fog did not change";

    view.fogOfWar = 1;
    view.grid = 1;
    view.borders = 0;
    draws = drawFrame(9000);
    // An ASSERT, because the lines below read the second draw.
    ASSERT_EQ(draws.size(), 3u) << "far out, all three copies of a wrapping map show";
    EXPECT_EQ(draws[1].uniforms.showFog, 1u);
    EXPECT_EQ(draws[1].uniforms.showGrid, 1u);
    EXPECT_EQ(draws[1].uniforms.showBorders, 0u);
    EXPECT_EQ(device->fogPlots, view.impl->textures.plots.get());
    EXPECT_EQ(device->fogColumns, 24u);
    EXPECT_EQ(device->fogRows, 16u);
    EXPECT_EQ(device->fogWrap, 1u);
    EXPECT_EQ(device->frame.fogGrid[0], s.plotSize);
    // Switching the fog on raises the revision once, at the next draw; the draw after it finds the
    // fog unchanged and leaves the minimap alone.
    EXPECT_EQ(view.impl->minimapRevision, revision + 1) << "the minimap follows the fog";
    drawFrame();
    EXPECT_EQ(view.impl->minimapRevision, revision + 1);

    // Plot (23, 14) was never seen: black on the view's minimap under fog, and on a minimap that ignores
    // the fog its terrain's colour. Minimap rows run from the north.
    auto pixelOf = [&s](const std::vector<uint8_t>& picture, int x, int y) {
        // Four bytes to a pixel, with the rows turned over: for plot (23, 14) the row is 16 - 1 -
        // 14 = 1, so the pixel starts at (24 + 23) * 4 = 188. Alpha is left out of the comparison.
        const size_t at = (size_t(s.height - 1 - y) * size_t(s.width) + size_t(x)) * 4;
        return std::array<int, 3>{picture[at], picture[at + 1], picture[at + 2]};
    };
    EXPECT_EQ(pixelOf(view.impl->minimap, 23, 14), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixelOf(view.minimapPixels(0.5f, false), 23, 14), (std::array<int, 3>{0, 0, 0}));
    EXPECT_NE(pixelOf(view.minimapPixels(0.5f, true), 23, 14), (std::array<int, 3>{0, 0, 0}));

    // The binding must be taken off again by a draw without fog, or the device would keep the
    // plots texture.
    view.fogOfWar = 0;
    drawFrame();
    EXPECT_EQ(device->fogPlots, nullptr);
}

TEST_F(MapViewOnDevice, TheViewLetsGoOfTheDevicesFogAndGroundWhenItGoes)
{
    view.fogOfWar = 1;
    view.update(island());
    drawFrame();
    // Both bindings are shown to exist first; without that, the null checks at the end would prove
    // nothing.
    ASSERT_NE(device->fogPlots, nullptr);
    ASSERT_NE(device->groundHeights, nullptr);
    device->submit();
    // TearDown resets the pointer again, which does nothing once it is empty.
    view.impl.reset();
    EXPECT_EQ(device->fogPlots, nullptr);
    EXPECT_EQ(device->groundHeights, nullptr);
}

TEST_F(MapViewOnDevice, TerrainsWithoutTexturesAndTerrainIdsPastTheTableGiveOneLineAndADrawnMap)
{
    mapview::MapSnapshot s = island();
    s.terrainArt[Grass].baseTexture = "Art/Terrain/Textures/Gone/GoneBlend.dds";
    s.terrainArt[Grass].detailTexture = "Art/Terrain/Textures/Gone/GoneDetail.dds";
    // Two kinds of bad id: one far past the terrain table and, on the next plot, the first index
    // behind its end.
    s.plots[5 * 24 + 5].terrain = 99;
    s.plots[5 * 24 + 6].terrain = int16_t(s.terrainArt.size());
    testing::internal::CaptureStderr();
    view.update(s);
    // A new art generation makes the view load the textures again, so the same failure happens
    // twice and must still be reported once.
    ++s.artGeneration;
    view.update(s);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view.impl->problems.list(),
              std::vector<std::string>{"terrain texture Art/Terrain/Textures/Gone/GoneBlend.dds: not found"});
    EXPECT_EQ(err,
              "[vrncore] map view: terrain texture Art/Terrain/Textures/Gone/GoneBlend.dds: not found\n");
    EXPECT_FALSE(drawFrame().empty());
    device->submit();
    int32_t w = 0, h = 0;
    // Submitting and reading back carries the frame through to its pixels; the picture itself is
    // not compared.
    device->readPixels(w, h);
}

} // namespace
} // namespace vrn::render::test
