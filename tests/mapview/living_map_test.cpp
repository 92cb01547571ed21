// The map view's model lists over the sample game's art (CPU driver): what each builder places for a
// small island with a forest, a road, a farm, a walled city and a unit stack, that the frame's draw trace
// holds every one of them, and the memory that keeps a city, a unit's effect and its sound keys from
// being rebuilt or fired again.
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"

#include <set>

namespace vrn::render::test {
namespace {

enum Art : int32_t
{
    Warrior,
    Farm,
    Hall,
    Palace,
};

MapSnapshot::ModelArt art(const std::string& nif, const std::string& kfm, float scale)
{
    MapSnapshot::ModelArt a;
    a.nif = nif;
    a.kfm = kfm;
    a.scale = scale;
    return a;
}

MapSnapshot livingIsland()
{
    MapSnapshot s = island();
    s.modelArt = {art("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm", 0.45f),
                  art("Art/Structures/Improvements/Farm/Farm.nif", "", 1),
                  art("Art/Structures/Buildings/SampleHall/SampleHall.nif", "", 2.4f),
                  art("Art/Structures/Buildings/Palace/Palace.nif", "", 4.6f)};
    MapSnapshot::FeatureArt forest;
    forest.tileArt = 3;
    forest.varieties = {{{0, {{"Art/Terrain/Features/SampleForest/SampleForest.nif", 0}}}}};
    s.featureArt = {forest};
    s.improvementModels = {Farm};
    s.routeModels = {{0, "Art/Terrain/Routes/Roads/RoadStraight.nif", 1 | 16, {0, 90}},
                     {0, "Art/Terrain/Routes/Roads/RoadEnd.nif", 1, {0, 90, 180, 270}}};
    s.riverModels = {{"Art/Terrain/Routes/Rivers/RiverStraight.nif", 1 | 16, 0, {0, 90}},
                     {"Art/Terrain/Routes/Rivers/RiverMouth.nif", 1, 1, {0, 90, 180, 270}}};
    auto plot = [&s](int x, int y) -> MapSnapshot::Plot& { return s.plots[size_t(y * s.width + x)]; };
    for (int x = 3; x < 6; ++x)
        plot(x, 10).feature = 0;
    for (int x = 8; x < 12; ++x)
        plot(x, 5).route = 0;
    plot(9, 6).improvement = 0;

    MapSnapshot::City city;
    city.x = 12;
    city.y = 7;
    city.owner = 0;
    city.name = "Harbour";
    city.buildings = {{Palace, 2, 2, 0, 1}, {Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}};
    const std::string walls = "Art/Structures/Buildings/Walls/";
    city.walls = {{walls + "post01_eu_an.nif", walls + "wall%1_eu_an.nif", walls + "gate01_eu_an.nif"}};
    s.cities = {city};

    MapSnapshot::UnitStack stack;
    stack.unitId = 7;
    stack.x = 10;
    stack.y = 7;
    stack.owner = stack.visualOwner = 0;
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
        view.impl = std::make_unique<MapView::Impl>(*device, resolver);
    }
    void TearDown() override
    {
        device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // The meshes the frame drew, looking down on the island's middle.
    std::set<const GpuMesh*> drawFrame()
    {
        const MapSnapshot& s = view.impl->snapshot;
        device->camera.target = {10.5f * s.plotSize, 7.5f * s.plotSize, 0};
        device->camera.pitch = 1.1f;
        device->camera.distance = 9 * s.plotSize;
        device->startFrame();
        device->tracing = true;
        device->trace.clear();
        view.draw();
        device->flush();
        std::set<const GpuMesh*> drawn;
        for (const GpuDevice::TraceEntry& entry : device->trace)
            if (entry.mesh)
                drawn.insert(entry.mesh);
        return drawn;
    }

    static bool drawsModel(const std::set<const GpuMesh*>& drawn, const MapView::Model* model)
    {
        if (!model || !model->gpu)
            return false;
        for (const GpuMesh& mesh : model->gpu->meshes)
            if (drawn.count(&mesh))
                return true;
        return false;
    }

    MapView::Model* model(const std::string& path, const std::string& kfm = "")
    {
        return view.impl->model(path, kfm);
    }

    AssetResolver resolver{VRN_SAMPLE_GAME};
    MapView view;
};

TEST_F(LivingMapOnDevice, EveryListIsBuiltAndDrawn)
{
    view.update(livingIsland());
    const MapView::Impl& v = *view.impl;
    ASSERT_TRUE(v.built);
    EXPECT_EQ(v.featureInstances.size(), 3u);
    EXPECT_EQ(v.unitInstances.size(), 3u);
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
    EXPECT_TRUE(drawsModel(drawn, model(walls + "wall04_eu_an.nif")) ||
                drawsModel(drawn, model(walls + "wall02_eu_an.nif")));
    EXPECT_TRUE(drawsModel(drawn, model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm")));
    EXPECT_EQ(v.unitSpheres.size(), 3u) << "every figure can be picked";
}

TEST_F(LivingMapOnDevice, ACityKeepsItsLayoutUntilWhatShapesItChanges)
{
    MapSnapshot s = livingIsland();
    view.update(s);
    const MapView::Impl& v = *view.impl;
    auto positions = [&v] {
        std::vector<Vec3> out;
        for (const MapView::Instance& instance : v.cityInstances)
            out.push_back(instance.transform.translation);
        return out;
    };
    const std::vector<Vec3> first = positions();
    ASSERT_GT(first.size(), 6u) << "buildings, posts, wall pieces and a gate";
    s.cities[0].name = "Renamed";
    s.cities[0].size = 9;
    view.update(s);
    EXPECT_EQ(positions(), first);
    // The same city built afresh lays out the same town: equal keys keep one order.
    view.impl->cityLayoutCache.clear();
    view.update(s);
    EXPECT_EQ(positions(), first);
    s.cities[0].buildings.pop_back();
    view.update(s);
    EXPECT_NE(positions().size(), first.size());
}

TEST_F(LivingMapOnDevice, AUnitsEffectStartsOnceAndItsMemoryGoesWithIt)
{
    MapSnapshot s = livingIsland();
    s.effects = {{"EFFECT_TEST", "Art/Effects/SampleFire/SampleFire.nif", 1}};
    MapSnapshot::UnitStack& stack = s.unitStacks[0];
    stack.effectKind = 2;
    stack.effectType = "EFFECT_TEST";
    stack.effectX = stack.x;
    stack.effectY = stack.y;
    stack.effectDuration = 2;
    stack.effectStamp = 123456789;
    view.update(s);
    MapView::Impl& v = *view.impl;
    EXPECT_EQ(v.liveEffects.size(), 1u);
    // Seen again a little older: its age is rounded differently, its record is the same.
    for (float age : {0.04f, 0.06f, 0.5f}) {
        s.unitStacks[0].effectAge = age;
        view.update(s);
    }
    EXPECT_EQ(v.liveEffects.size(), 1u);
    EXPECT_EQ(v.firedEffects.size(), 1u);
    EXPECT_EQ(v.lastPositions.size(), 1u);
    s.unitStacks.clear();
    view.update(s);
    EXPECT_TRUE(v.firedEffects.empty());
    EXPECT_TRUE(v.lastPositions.empty());
}

TEST_F(LivingMapOnDevice, StacksWalkBetweenPlotsAndSoundKeysReachTheHandlerOnce)
{
    MapSnapshot s = livingIsland();
    view.update(s);
    MapView::Impl& v = *view.impl;
    s.unitStacks[0].x += 1;
    view.update(s);
    ASSERT_EQ(v.moves.size(), 1u);
    EXPECT_FLOAT_EQ(v.moves.begin()->second.duration, 0.55f);
    view.tick(0.6f);
    EXPECT_TRUE(v.moves.empty());

    std::vector<std::string> sounds;
    v.soundHandler = [&sounds](const std::string& name, float, float) { sounds.push_back(name); };
    const MapView::Model* warrior = model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm");
    ASSERT_NE(warrior, nullptr);
    const AnimationClip* attack = warrior->clip(1022);
    ASSERT_NE(attack, nullptr);
    const MapView::Instance& figure = v.unitInstances.front();
    for (float t : {0.1f, 0.5f, 0.7f, 0.9f})
        v.fireTextKeys(figure, *attack, t, true);
    EXPECT_EQ(sounds, (std::vector<std::string>{"AS3D_SWORD"}));
    v.fireTextKeys(figure, *attack, 0.2f, true); // the clip started over
    v.fireTextKeys(figure, *attack, 0.6f, false);
    EXPECT_EQ(sounds.size(), 1u) << "without sound nothing is played";
    v.fireTextKeys(figure, *attack, 0.1f, true);
    v.fireTextKeys(figure, *attack, 0.6f, true);
    EXPECT_EQ(sounds.size(), 2u);
}

} // namespace
} // namespace vrn::render::test
