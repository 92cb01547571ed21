// The map view's model lists over the sample game's art (CPU driver): what each builder places for a
// small island with a forest, a road, a farm, a walled city and a unit stack, that the frame's draw trace
// holds every one of them, and the memory that keeps a city, a unit's effect and its sound keys from
// being rebuilt or fired again.
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"
#include "pinned_fonts.hpp"
#include "ui/painter.hpp"
#include "window/map_labels.hpp"

#include <set>

namespace vrn::render::test {
namespace {

// Builds a small island snapshot, passes it to the map view's update and checks the lists the view
// fills, the meshes a frame draws and the colours its labels paint. The tests share one pattern:
// start from livingIsland(), change a few fields, update, then look straight into the view's Impl,
// often updating again to see what was kept. Drawing needs an earlier update, because the camera
// helper takes its plot size from the snapshot the view holds. Label checks draw a frame first,
// then compare exact packed colours.
enum Art : int32_t
{
    // The values are indices into the modelArt list that livingIsland() fills, so both must keep
    // one order: Farm is 1 and Farm.nif is the second entry there.
    Warrior,
    Farm,
    Hall,
    Palace,
};

// Sets three fields by name and leaves the rest of ModelArt at its defaults.
mapview::MapSnapshot::ModelArt art(const std::string& nif, const std::string& kfm, float scale)
{
    mapview::MapSnapshot::ModelArt a;
    a.nif = nif;
    a.kfm = kfm;
    a.scale = scale;
    return a;
}

// Returned by value, so a test can change its copy freely. The counts and plot positions chosen
// here are what the tests expect, so a change here has to be followed through them.
mapview::MapSnapshot livingIsland()
{
    mapview::MapSnapshot s = island();
    s.modelArt = {art("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm", 0.45f),
                  art("Art/Structures/Improvements/Farm/Farm.nif", "", 1),
                  art("Art/Structures/Buildings/SampleHall/SampleHall.nif", "", 2.4f),
                  art("Art/Structures/Buildings/Palace/Palace.nif", "", 4.6f)};
    mapview::MapSnapshot::FeatureArt forest;
    forest.tileArt = 3;
    forest.varieties = {{{0, {{"Art/Terrain/Features/SampleForest/SampleForest.nif", 0}}}}};
    s.featureArt = {forest};
    s.improvementModels = {Farm};
    // Masks are written as bits: 1 | 16 is 17, with bits 0 and 4 set, and the end piece has bit 0
    // alone. The straight piece lists two angles and the end piece four.
    s.routeModels = {{0, "Art/Terrain/Routes/Roads/RoadStraight.nif", 1 | 16, {0, 90}},
                     {0, "Art/Terrain/Routes/Roads/RoadEnd.nif", 1, {0, 90, 180, 270}}};
    s.riverModels = {{"Art/Terrain/Routes/Rivers/RiverStraight.nif", 1 | 16, 0, {0, 90}},
                     {"Art/Terrain/Routes/Rivers/RiverMouth.nif", 1, 1, {0, 90, 180, 270}}};
    // Plots are stored row by row, and the lambda returns a reference so that assignments reach
    // the snapshot itself. With 24 columns, plot(9, 6) is entry 6 * 24 + 9 = 153. The coordinates
    // are not checked against the map's size.
    auto plot = [&s](int x, int y) -> mapview::MapSnapshot::Plot& {
        return s.plots[size_t(y * s.width + x)];
    };
    // Feature 0 is the first entry of featureArt. Three plots, x from 3 to 5, give the three
    // feature instances the first test counts.
    for (int x = 3; x < 6; ++x)
        plot(x, 10).feature = 0;
    // A row of four road plots, long enough that both the straight and the end model must appear
    // in the frame.
    for (int x = 8; x < 12; ++x)
        plot(x, 5).route = 0;
    // An index into improvementModels, whose first entry is Farm, which in turn picks the farm's
    // entry in modelArt.
    plot(9, 6).improvement = 0;

    mapview::MapSnapshot::City city;
    city.x = 12;
    city.y = 7;
    city.owner = 0;
    city.name = "Harbour";
    // The two halls are identical on purpose: they give the layout equal keys, so the test that
    // clears the layout cache can tell whether their order is stable.
    city.buildings = {{Palace, 2, 2, 0, 1}, {Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}};
    const std::string walls = "Art/Structures/Buildings/Walls/";
    // The wall's name holds a %1 that is replaced by a piece number; the first test looks for
    // wall04 or wall02.
    city.walls = {{walls + "post01_eu_an.nif", walls + "wall%1_eu_an.nif", walls + "gate01_eu_an.nif"}};
    s.cities = {city};

    mapview::MapSnapshot::UnitStack stack;
    // The id ties a stack to itself from one update to the next: the walking test changes the
    // position under the same id and expects a move.
    stack.unitId = 7;
    stack.x = 10;
    stack.y = 7;
    stack.owner = stack.visualOwner = 0;
    // One entry for each figure, which gives the three unit instances and three picking spheres
    // the first test expects.
    stack.models = {Warrior, Warrior, Warrior};
    stack.count = 3;
    s.unitStacks = {stack};
    return s;
}

class LivingMapOnDevice : public GpuTest
{
protected:
    void SetUp() override
    {
        start(320, 200);
        // The Impl is made from *device, so start() has to come first.
        view.impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
    }
    void TearDown() override
    {
        // Recorded work is submitted before the view's GPU objects are released, and the Impl goes
        // before the base class takes down the device it was made from.
        device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // The meshes the frame drew, looking down on the island's middle from `plots` away.
    std::set<const GpuMesh*> drawFrame(float plots = 9)
    {
        const mapview::MapSnapshot& s = view.impl->snapshot;
        // The centre of plot (10, 7), where the unit stack stands; the city is two plots to the
        // east, so both are in view from the default distance.
        device->camera.target = {10.5f * s.plotSize, 7.5f * s.plotSize, 0};
        device->camera.pitch = 1.1f;
        // Distances are given in plots and scaled here, so the label limits of 22 and 45 plots do
        // not depend on the plot size.
        device->camera.distance = plots * s.plotSize;
        return meshesDrawn(*device, [this] { view.draw(); });
    }

    // The colours of everything the labels painted over a frame drawn from `plots` away, as the painter
    // packs them: premultiplied red, green, blue and alpha.
    std::set<uint32_t> labelColours(float plots)
    {
        // The labels are placed over a drawn frame, so the camera must already stand at the wanted
        // distance.
        drawFrame(plots);
        ui::Painter painter(*device, vrn::test::pinnedRasterizer());
        painter.beginFrame();
        window::drawMapLabels(view, painter);
        std::set<uint32_t> colours;
        // Red goes into the lowest byte: the bytes 1, 2, 3, 4 become 0x04030201. Each byte is
        // widened to uint32_t before the shift, because a value of 128 or more shifted by 24 would
        // not fit a signed int. The vertices are read before endFrame.
        for (const ui::Painter::Vertex& vertex : painter.vertices())
            colours.insert(uint32_t(vertex.color[0]) | uint32_t(vertex.color[1]) << 8 |
                           uint32_t(vertex.color[2]) << 16 | uint32_t(vertex.color[3]) << 24);
        painter.endFrame();
        return colours;
    }

    // Gives the packed value to look for in labelColours. For example, (0.9, 0.1, 0.1) at alpha
    // 0.95 is packed from 0.855, 0.095, 0.095 and 0.95. The match is exact, so a tiny change of a
    // label colour breaks the tests that use it.
    static uint32_t painted(float r, float g, float b, float alpha)
    {
        return ui::packColor(r * alpha, g * alpha, b * alpha, alpha);
    }

    // One drawn mesh is enough, and meshes are compared by address, so the loop must take
    // references and not copies. A model that is null or has no GPU part counts as not drawn,
    // which turns a failed load into a failed expectation.
    static bool drawsModel(const std::set<const GpuMesh*>& drawn, const mapview::MapView::Model* model)
    {
        if (!model || !model->gpu)
            return false;
        for (const GpuMesh& mesh : model->gpu->meshes)
            if (drawn.count(&mesh))
                return true;
        return false;
    }

    // The attachment test compares the returned pointer with the one the view stored, so the same
    // path and kfm must lead to the same Model object. The warrior is asked for with its kfm, as
    // in the snapshot.
    mapview::MapView::Model* model(const std::string& path, const std::string& kfm = "")
    {
        return view.impl->model(path, kfm);
    }

    // Declared before the view because members are destroyed in reverse order and the Impl is
    // constructed with this resolver.
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapView view;
};

TEST_F(LivingMapOnDevice, EveryListIsBuiltAndDrawn)
{
    view.update(livingIsland());
    const mapview::MapView::Impl& v = *view.impl;
    ASSERT_TRUE(v.built);
    EXPECT_EQ(v.featureInstances.size(), 3u);
    EXPECT_EQ(v.unitInstances.size(), 3u);
    // The streamed message is evaluated only when the check fails, and then the list has an entry,
    // so front() is valid.
    EXPECT_TRUE(v.problems.list().empty()) << v.problems.list().front();

    const std::set<const GpuMesh*> drawn = drawFrame();
    const std::string walls = "Art/Structures/Buildings/Walls/";
    for (const char* path :
         {"Art/Terrain/Features/SampleForest/SampleForest.nif", "Art/Terrain/Routes/Roads/RoadStraight.nif",
          "Art/Terrain/Routes/Roads/RoadEnd.nif", "Art/Terrain/Routes/Rivers/RiverStraight.nif",
          "Art/Structures/Improvements/Farm/Farm.nif", "Art/Structures/Buildings/Palace/Palace.nif",
          "Art/Structures/Buildings/SampleHall/SampleHall.nif"})
        EXPECT_TRUE(drawsModel(drawn, model(path))) << path;
    EXPECT_TRUE(drawsModel(drawn, model(walls + "post01_eu_an.nif")));
    EXPECT_TRUE(drawsModel(drawn, model(walls + "gate01_eu_an.nif")));
    // Which numbered wall piece is placed depends on the layout, so either of the two is accepted.
    EXPECT_TRUE(drawsModel(drawn, model(walls + "wall04_eu_an.nif")) ||
                drawsModel(drawn, model(walls + "wall02_eu_an.nif")));
    EXPECT_TRUE(drawsModel(drawn, model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm")));
    EXPECT_EQ(v.unitSpheres.size(), 3u) << "every figure can be picked";
}

TEST_F(LivingMapOnDevice, ACityKeepsItsLayoutUntilWhatShapesItChanges)
{
    mapview::MapSnapshot s = livingIsland();
    view.update(s);
    const mapview::MapView::Impl& v = *view.impl;
    // Reads the instance list anew at each call, so results from before and after an update can be
    // compared.
    auto positions = [&v] {
        std::vector<Vec3> out;
        for (const mapview::MapView::Instance& instance : v.cityInstances)
            out.push_back(instance.transform.translation);
        return out;
    };
    const std::vector<Vec3> first = positions();
    ASSERT_GT(first.size(), 6u) << "buildings, posts, wall pieces and a gate";
    s.cities[0].name = "Renamed";
    // Neither the name nor the size is part of what shapes the layout, so the positions must stay
    // exactly equal.
    s.cities[0].size = 9;
    view.update(s);
    EXPECT_EQ(positions(), first);
    // The same city built afresh lays out the same town: equal keys keep one order.
    view.impl->cityLayoutCache.clear();
    // With the cache empty, the same snapshot has to be laid out again instead of being looked up.
    view.update(s);
    EXPECT_EQ(positions(), first);
    // Removing one hall changes the shape of the city, so the kept layout may no longer be used.
    s.cities[0].buildings.pop_back();
    view.update(s);
    EXPECT_NE(positions().size(), first.size());
}

TEST_F(LivingMapOnDevice, AUnitsEffectStartsOnceAndItsMemoryGoesWithIt)
{
    mapview::MapSnapshot s = livingIsland();
    s.effects = {{"EFFECT_TEST", "Art/Effects/SampleFire/SampleFire.nif", 1}};
    mapview::MapSnapshot::UnitStack& stack = s.unitStacks[0];
    stack.effectKind = 2;
    // Must equal the type of the entry in s.effects, through which the effect's model is found.
    stack.effectType = "EFFECT_TEST";
    stack.effectX = stack.x;
    stack.effectY = stack.y;
    stack.effectDuration = 2;
    // The stamp stays the same through the updates below while the age changes, so they all
    // describe one and the same effect.
    stack.effectStamp = 123456789;
    view.update(s);
    mapview::MapView::Impl& v = *view.impl;
    EXPECT_EQ(v.liveEffects.size(), 1u);
    // Seen again a little older: its age is rounded differently, its record is the same.
    for (float age : {0.04f, 0.06f, 0.5f}) {
        // The ages 0.04 and 0.06 lie on either side of a rounding step. If the age took part in
        // recognising the effect, the second update would start it again and the counts below
        // would exceed one.
        s.unitStacks[0].effectAge = age;
        view.update(s);
    }
    EXPECT_EQ(v.liveEffects.size(), 1u);
    EXPECT_EQ(v.firedEffects.size(), 1u);
    EXPECT_EQ(v.lastPositions.size(), 1u);
    // No stack with the id is left, so the memory of fired effects and of last positions has to be
    // emptied too, or it would grow with every unit that disappears.
    s.unitStacks.clear();
    view.update(s);
    EXPECT_TRUE(v.firedEffects.empty());
    EXPECT_TRUE(v.lastPositions.empty());
}

TEST_F(LivingMapOnDevice, StacksWalkBetweenPlotsAndSoundKeysReachTheHandlerOnce)
{
    mapview::MapSnapshot s = livingIsland();
    view.update(s);
    mapview::MapView::Impl& v = *view.impl;
    // Same unit id, one plot further east: the view takes this as a walk and not as a new stack.
    s.unitStacks[0].x += 1;
    view.update(s);
    ASSERT_EQ(v.moves.size(), 1u);
    EXPECT_FLOAT_EQ(v.moves.begin()->second.duration, 0.55f);
    // 0.6 s is longer than the 0.55 s of the walk, so a single tick ends it and removes its
    // record.
    view.tick(0.6f);
    EXPECT_TRUE(v.moves.empty());

    std::vector<std::string> sounds;
    v.soundHandler = [&sounds](const std::string& name, float, float) { sounds.push_back(name); };
    const mapview::MapView::Model* warrior =
        model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm");
    ASSERT_NE(warrior, nullptr);
    const mapview::AnimationClip* attack = warrior->clip(1022);
    ASSERT_NE(attack, nullptr);
    const mapview::MapView::Instance& figure = v.unitInstances.front();
    // The times rise through the clip and pass its sword key once. Firing depends on the time last
    // seen for this figure, so the order of these calls matters.
    for (float t : {0.1f, 0.5f, 0.7f, 0.9f})
        v.fireTextKeys(figure, *attack, t, true);
    EXPECT_EQ(sounds, (std::vector<std::string>{"AS3D_SWORD"}));
    v.fireTextKeys(figure, *attack, 0.2f, true); // the clip started over
    // The time goes on even with sound off: the key is passed silently and is not kept for later.
    v.fireTextKeys(figure, *attack, 0.6f, false);
    EXPECT_EQ(sounds.size(), 1u) << "without sound nothing is played";
    // Going back from 0.6 to 0.1 counts as a new start, so the next call passes the key again and
    // adds the second sound.
    v.fireTextKeys(figure, *attack, 0.1f, true);
    v.fireTextKeys(figure, *attack, 0.6f, true);
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(LivingMapOnDevice, AnAttachmentIsFoundByItsExactTypeOnceAndDrawnAtItsNode)
{
    mapview::MapSnapshot s = livingIsland();
    // The warrior's hand carries the point "ATTACH:Bip01 R Hand:WEAPON".
    s.attachables = {{"weapon", "Art/Structures/Improvements/Farm/Farm.nif", 1},
                     {"WEAPON", "Art/Effects/SampleFire/SampleFire.nif", 0.5f}};
    view.update(s);
    mapview::MapView::Model* warrior =
        model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm");
    ASSERT_NE(warrior, nullptr);
    ASSERT_EQ(warrior->attachments.size(), 1u);
    drawFrame();
    ASSERT_EQ(warrior->resolvedAttachments.size(), 1u);
    const auto& [attached, node, scale] = warrior->resolvedAttachments[0];
    // The list holds "weapon" before "WEAPON". A lookup that ignored case would have stopped at
    // the farm.
    EXPECT_EQ(attached, model("Art/Effects/SampleFire/SampleFire.nif"));
    EXPECT_EQ(warrior->scene.nodes[size_t(node)].name, "Bip01 R Hand");
    EXPECT_FLOAT_EQ(scale, 0.5f);
    // Every figure's torch burns with its own particles.
    size_t fires = 0;
    // Adds one for each state with as many emitters as the fire has particle systems. Other
    // instances may match as well, hence at least three and not exactly three.
    for (const auto& entry : view.impl->instanceStates)
        fires += entry.second.runtime.emitters.size() == attached->scene.particleSystems.size();
    EXPECT_GE(fires, 3u);

    // Letter case counts: a type that names no attachable adds nothing, and is not looked up again once
    // one appears.
    mapview::MapView second;
    second.impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
    // Removes "WEAPON" and leaves just the lower-case entry, which must not match.
    s.attachables.pop_back();
    second.update(s);
    mapview::MapView::Model* unarmed =
        second.impl->model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm");
    ASSERT_NE(unarmed, nullptr);
    second.impl->resolveAttachments(*unarmed);
    EXPECT_TRUE(unarmed->resolvedAttachments.empty());
    // Written straight into the view's snapshot, without an update, so that nothing but the second
    // resolveAttachments call could pick it up.
    second.impl->snapshot.attachables.push_back({"WEAPON", "Art/Effects/SampleFire/SampleFire.nif", 0.5f});
    second.impl->resolveAttachments(*unarmed);
    EXPECT_TRUE(unarmed->resolvedAttachments.empty());
    // The second view is destroyed at the end of this body, before TearDown runs, so its work has
    // to be submitted here.
    device->submit();
}

TEST_F(LivingMapOnDevice, ParticlesOfAModelFirstDrawnHaveRunOneLifetimeAndGoOnFromThere)
{
    view.update(livingIsland());
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapView::Model* fire = model("Art/Effects/SampleFire/SampleFire.nif");
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->scene.particleSystems.size(), 1u);
    const Scene::ParticleSystem& system = fire->scene.particleSystems[0];
    ASSERT_TRUE(system.loops);
    // A life span of 1.6 s, give or take 0.4: the cloud is warmed for 1.8 s in steps of a tenth.
    ASSERT_FLOAT_EQ(system.lifeSpan + 0.5f * system.lifeSpanVariation, 1.8f);
    // Draws the fire in its rest pose under the key 42, without moving the clock. What the
    // runtime's age does between calls therefore comes from the test alone.
    auto draw = [&] {
        device->startFrame();
        v.drawInstanceParticles(*fire, 42, fire->restWorld, fire->restShown);
        device->flush();
    };
    draw();
    ASSERT_EQ(v.instanceStates.count(42), 1u);
    // A reference into the entry for key 42. It is good only while that entry exists, which is why
    // the last check looks the entry up again.
    const mapview::ParticleRuntime& runtime = v.instanceStates.at(42).runtime;
    // The warm-up adds many small steps, so the age is compared with a tolerance.
    EXPECT_NEAR(runtime.emitters[0].age, 1.8f, 1e-3f);
    EXPECT_FALSE(runtime.emitters[0].particles.empty()) << "a full cloud at once";
    draw();
    EXPECT_NEAR(runtime.emitters[0].age, 1.8f, 1e-3f) << "drawn again in the same instant: not warmed again";
    v.clock += 0.2f;
    draw();
    EXPECT_NEAR(runtime.emitters[0].age, 2.0f, 1e-3f) << "then only the time that passed";
    // Frames that do not draw it let it go; drawn again later, it starts warmed afresh.
    for (int frame = 0; frame < 10; ++frame)
        view.draw();
    // Ten frames without key 42 are enough for its state to be dropped.
    EXPECT_EQ(v.instanceStates.count(42), 0u);
    // Had the old state been carried on, its age would be 2.0 + 5 = 7.0; a fresh one shows 1.8.
    v.clock += 5;
    draw();
    EXPECT_NEAR(v.instanceStates.at(42).runtime.emitters[0].age, 1.8f, 1e-3f);
}

TEST_F(LivingMapOnDevice, LabelsShowBannersWithinFortyFivePlotsAndFlagsWithinTwentyTwo)
{
    mapview::MapSnapshot s = livingIsland();
    s.unitStacks[0].health = 0.5f;
    view.update(s);
    const uint32_t bannerBox = painted(0.05f, 0.06f, 0.08f, 0.72f);
    const uint32_t cloth = painted(0.9f, 0.1f, 0.1f, 0.95f);       // player 0's colour
    const uint32_t halfHealth = painted(0.5f, 0.6f, 0.15f, 0.95f); // half way from red to green
    struct Case
    {
        float plots;
        bool banner, flag;
    };
    // The cases sit on the limits. A flag shows at 21.9 but not at exactly 22, while a banner
    // still shows at exactly 45 and is gone at 45.5.
    for (const Case c : {Case{9, true, true}, Case{21.9f, true, true}, Case{22, true, false},
                         Case{45, true, false}, Case{45.5f, false, false}}) {
        SCOPED_TRACE(testing::Message() << "camera " << c.plots << " plots away");
        const std::set<uint32_t> colours = labelColours(c.plots);
        EXPECT_EQ(colours.count(bannerBox), c.banner ? 1u : 0u);
        EXPECT_EQ(colours.count(cloth), c.flag ? 1u : 0u);
        EXPECT_EQ(colours.count(halfHealth), c.flag ? 1u : 0u);
        if (!c.banner) {
            // Past the banner limit the labels paint nothing at all, not even in another colour.
            EXPECT_TRUE(colours.empty());
        }
    }
}

TEST_F(LivingMapOnDevice, UnderFogACityKeepsItsBannerWhereAStackLosesItsFlag)
{
    mapview::MapSnapshot s = livingIsland();
    for (mapview::MapSnapshot::Plot& plot : s.plots)
        plot.visible = false; // all seen once, nothing in sight now
    s.unitStacks[0].visualOwner = -1;
    view.update(s);
    const uint32_t bannerBox = painted(0.05f, 0.06f, 0.08f, 0.72f);
    const uint32_t whiteCloth = painted(1, 1, 1, 0.95f);
    std::set<uint32_t> colours = labelColours(9);
    EXPECT_EQ(colours.count(bannerBox), 1u);
    EXPECT_EQ(colours.count(whiteCloth), 1u) << "no owner: a white flag";
    // Switched without another update, so the labels must read the setting when they are painted.
    view.fogOfWar = 1;
    colours = labelColours(9);
    EXPECT_EQ(colours.count(bannerBox), 1u);
    EXPECT_EQ(colours.count(whiteCloth), 0u);
}

TEST_F(LivingMapOnDevice, SelectedStacksGetTheRingOfTheirStateOrAnEllipseWithoutIt)
{
    mapview::MapSnapshot s = livingIsland();
    // A copy with another id and plot, so the view sees two separate stacks on the same row.
    mapview::MapSnapshot::UnitStack other = s.unitStacks[0];
    other.unitId = 8;
    other.x = 8;
    other.models = {Warrior};
    s.unitStacks[0].selected = other.selected = true;
    s.unitStacks[0].state = 2; // ready: "allgreen"
    other.state = 1;           // has moved: "allyelo"
    s.unitStacks.push_back(other);
    view.update(s);
    mapview::MapView::Impl& v = *view.impl;
    const std::set<const GpuMesh*> drawn = drawFrame();
    // The ring may be missing without any reported problem, so the message checks for an empty
    // list before it calls front().
    ASSERT_TRUE(v.ringReady) << (v.problems.list().empty() ? "" : v.problems.list().front());
    EXPECT_TRUE(v.ringDrawn);
    size_t ringDraws = 0;
    // Counted from the trace because a set of meshes would merge the two stacks' draws of the same
    // ring model.
    for (const GpuDevice::TraceEntry& entry : device->trace)
        for (const GpuMesh& mesh : v.ringModel->meshes)
            ringDraws += entry.mesh == &mesh;
    EXPECT_EQ(ringDraws, 2u * v.ringModel->meshes.size());
    EXPECT_EQ(v.ringClip, 2) << "the last stack drawn shows the look of a stack that has moved";
    // The slot is the state plus one: state 2 uses slot 3 and state 1 uses slot 2.
    ASSERT_TRUE(v.ringSlots[3] && v.ringSlots[2]);
    // Each look keeps the time it was first shown, however the stacks take turns.
    const std::optional<float> green = v.ringSlotStarts[3], yellow = v.ringSlotStarts[2];
    view.tick(0.5f);
    drawFrame();
    EXPECT_EQ(v.ringSlotStarts[3], green);
    EXPECT_EQ(v.ringSlotStarts[2], yellow);

    // With no ring to draw, the labels mark the selected stacks with a pulsing ellipse on the ground.
    const uint32_t ellipseShadow = painted(0, 0, 0, 0.6f);
    EXPECT_EQ(labelColours(9).count(ellipseShadow), 0u);
    // Switches the ring off by hand to reach the labels' fallback; the line before shows that the
    // ellipse is absent while the ring is drawn.
    v.ringReady = false;
    EXPECT_EQ(labelColours(9).count(ellipseShadow), 1u);
}

} // namespace
} // namespace vrn::render::test
