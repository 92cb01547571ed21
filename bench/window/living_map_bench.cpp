// The model lists of a standard-size map (84x52 plots) as a game at turn 200 fills it: forests on a third
// of the land in corner pieces, rivers, roads, farms and mines, 48 walled cities with their buildings and
// houses, and 320 unit stacks of one to four figures, in a headless map window at 1600x900 on the CPU
// driver with the sample game's art.
// - ListsUpdate: an update in which every stack stepped to a neighbouring plot and the cities are as
//   before (their cached layouts are reused), as between two turns.
// - ListsFrame: one frame at the usual zoom (9 plots); per frame the main thread's CPU time in the map
//   view's draw spent on its model lists (the draw less the same draw with the lists switched off), and
//   the instances they drew with the device's draw calls for them. lists_ms splits into own_ms, the map
//   view's own work on its lists (culling, posing, particles, attachments), and record_ms, the render device
//   recording the models' draws into its command buffer (the device and the driver under it). Goal: own_ms
//   under 3.
// - ListsOwnWork: the four lists drawn with the models' draws dropped, frame after frame: the map view's
//   own work on its lists, for a profiler.
// - ListsPan: the camera pans along the map's whole width at 9 plots, a frame per plot; the largest
//   per-frame CPU time of the lists (all, and the map view's own) and of the whole draw. Goal: no frame
//   over 20 ms of our own CPU (worst_own_ms).
//
// The split: the bench is linked with the device's two model entry points wrapped (see CMakeLists.txt),
// so a frame can be drawn once more with every model draw handed to the device and dropped there; that
// frame costs the map view's own work only.
#include "bench_map.hpp"
#include "mapview/map_view_impl.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>

using namespace vrn::render;
using namespace vrn::window;
using namespace vrn::mapview;

// The device's model draws, wrapped at link time: while `recording` is false they are dropped, so that a
// frame measures only the map view's own work.
namespace {
bool recording = true;
}

// These stand in for GpuDevice::drawModel and GpuDevice::queueBatch (a member function's `this` is its
// first argument); the __real_ names reach the device's own. A changed signature fails the link.
#define VRN_DRAW_MODEL                                                                                       \
    _ZN3vrn6render9GpuDevice9drawModelERKNS0_8GpuModelESt4spanIKNS0_9TransformELm18446744073709551615EES5_IKhLm18446744073709551615EES5_IKNS0_8MaterialELm18446744073709551615EERKSt5arrayIfLm3EEh
#define VRN_QUEUE_BATCH                                                                                      \
    _ZN3vrn6render9GpuDevice10queueBatchERKNS0_8GpuModelEmRKNS0_8MaterialESt6vectorINS0_11ModelVertexESaIS9_EE
#define VRN_JOIN(a, b) a##b
#define VRN_PREFIXED(prefix, name) VRN_JOIN(prefix, name)

extern "C" {
void VRN_PREFIXED(__real_, VRN_DRAW_MODEL)(GpuDevice* device, const GpuModel& model,
                                           std::span<const Transform> world, std::span<const uint8_t> visible,
                                           std::span<const Material> materials, const Vec3& teamColor,
                                           uint8_t extraFlags);
void VRN_PREFIXED(__wrap_, VRN_DRAW_MODEL)(GpuDevice* device, const GpuModel& model,
                                           std::span<const Transform> world, std::span<const uint8_t> visible,
                                           std::span<const Material> materials, const Vec3& teamColor,
                                           uint8_t extraFlags)
{
    if (recording)
        VRN_PREFIXED(__real_, VRN_DRAW_MODEL)
    (device, model, world, visible, materials, teamColor, extraFlags);
}
void VRN_PREFIXED(__real_, VRN_QUEUE_BATCH)(GpuDevice* device, const GpuModel& model, uint64_t particleSystem,
                                            const Material& material, std::vector<ModelVertex> vertices);
void VRN_PREFIXED(__wrap_, VRN_QUEUE_BATCH)(GpuDevice* device, const GpuModel& model, uint64_t particleSystem,
                                            const Material& material, std::vector<ModelVertex> vertices)
{
    if (recording)
        VRN_PREFIXED(__real_, VRN_QUEUE_BATCH)(device, model, particleSystem, material, std::move(vertices));
}
}

namespace {

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

uint32_t hashOf(int x, int y, int salt)
{
    return (uint32_t(x * 7919 + y * 104729 + salt * 31337) * 2654435761u) >> 8;
}

MapSnapshot::ModelArt art(const std::string& nif, const std::string& kfm, float scale)
{
    MapSnapshot::ModelArt a;
    a.nif = nif;
    a.kfm = kfm;
    a.scale = scale;
    a.shadowNif = kfm.empty() ? "" : "Art/Units/Shadow/UnitShadow.nif";
    a.shadowAttachNode = kfm.empty() ? "" : "Bip01";
    return a;
}

MapSnapshot turn200()
{
    MapSnapshot s = standardBenchMap();

    enum : int32_t
    {
        Warrior,
        Scout,
        Farm,
        Mine,
        Hall,
        Palace,
    };
    s.modelArt = {art("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm", 0.45f),
                  art("Art/Units/Scout/Scout.nif", "Art/Units/Scout/Scout.kfm", 0.45f),
                  art("Art/Structures/Improvements/Farm/Farm.nif", "", 1),
                  art("Art/Structures/Improvements/Mine/Mine.nif", "", 1),
                  art("Art/Structures/Buildings/SampleHall/SampleHall.nif", "", 2.4f),
                  art("Art/Structures/Buildings/Palace/Palace.nif", "", 4.6f)};
    s.improvementModels = {Farm, Mine};
    MapSnapshot::FeatureArt forest;
    forest.tileArt = 1;
    forest.scale = 1.8f;
    std::vector<MapSnapshot::FeatureArt::Piece>& pieces = forest.varieties.emplace_back();
    for (int32_t mask = 1; mask < 256; ++mask)
        if (!(mask & ~(2 | 8 | 32 | 128)))
            pieces.push_back(
                {mask,
                 {{"Art/Terrain/Features/SampleForest/ForestCorner" + std::to_string(mask) + ".nif", 0}}});
    s.featureArt = {forest};
    const std::string roads = "Art/Terrain/Routes/Roads/", rivers = "Art/Terrain/Routes/Rivers/";
    s.routeModels = {{0, roads + "RoadEnd.nif", 1, {0, 90, 180, 270}},
                     {0, roads + "RoadStraight.nif", 1 | 16, {0, 90}},
                     {0, roads + "RoadCorner.nif", 1 | 4, {0, 90, 180, 270}},
                     {0, roads + "RoadCross.nif", 1 | 4 | 16 | 64, {0}}};
    s.riverModels = {{rivers + "RiverStraight.nif", 1 | 16, 0, {0, 90}},
                     {rivers + "RiverBend.nif", 1 | 4, 0, {0, 90, 180, 270}},
                     {rivers + "RiverMouth.nif", 1, 1, {0, 90, 180, 270}}};
    s.genericBuildings = {{"Art/Structures/Cities/SampleHouses.nif", "House1", 1, 1},
                          {"Art/Structures/Cities/SampleHouses.nif", "House2", 2, 1}};
    s.genericBuildingLists = {{0, 1}};

    s.plots.resize(size_t(s.width * s.height));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            MapSnapshot::Plot& p = s.plots[size_t(y * s.width + x)];
            const uint32_t h = hashOf(x, y, 0);
            p.water = (x / 6 + y / 5) % 3 == 0;
            p.terrain = int16_t(p.water ? 5 + h % 2 : h % 5);
            p.hills = !p.water && (h >> 4) % 7 == 0;
            p.peak = !p.water && (h >> 4) % 29 == 0;
            p.riverNorth = !p.water && (h >> 8) % 9 == 0;
            p.riverWest = !p.water && (h >> 10) % 11 == 0;
            p.owner = int16_t(p.water ? -1 : int((x / 7 + y / 13) % 13) - 1);
            if (p.water)
                continue;
            if ((h >> 12) % 3 == 0)
                p.feature = 0;
            else if ((h >> 12) % 5 == 1)
                p.improvement = int16_t((h >> 14) % 2);
            if ((h >> 16) % 6 == 0)
                p.route = 0;
        }
    }
    for (int32_t c = 0; c < 48; ++c) {
        MapSnapshot::City city;
        city.x = (c % 12) * 7 + 3;
        city.y = (c / 12) * 13 + 4;
        s.plots[size_t(city.y * s.width + city.x)].water = false;
        city.owner = c % 12;
        city.size = 4 + c % 12;
        city.capital = c < 12;
        city.name = "City " + std::to_string(c);
        city.production = "Library";
        city.foodBar = {0.4f, 0.1f};
        city.productionBar = {0.6f, 0.2f};
        city.buildings = {{Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}};
        if (city.capital)
            city.buildings.push_back({Palace, 2, 2, 0, 1});
        const std::string walls = "Art/Structures/Buildings/Walls/";
        city.walls = {{walls + "post01_eu_an.nif", walls + "wall%1_eu_an.nif", walls + "gate01_eu_an.nif"}};
        city.genericCount = city.size;
        city.genericList = 0;
        s.cities.push_back(city);
    }
    for (int32_t u = 0; u < 320; ++u) {
        MapSnapshot::UnitStack stack;
        stack.unitId = u;
        stack.x = int32_t(hashOf(u, 1, 2) % uint32_t(s.width));
        stack.y = int32_t(hashOf(u, 3, 4) % uint32_t(s.height));
        stack.owner = stack.visualOwner = u % 12;
        stack.facing = u % 8;
        stack.models.assign(size_t(1 + u % 4), u % 5 == 0 ? Scout : Warrior);
        stack.count = int32_t(stack.models.size());
        stack.health = u % 3 == 0 ? 0.5f : 1.0f;
        s.unitStacks.push_back(stack);
    }
    return s;
}

struct Window
{
    Window()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        window.update(snapshot, 42, 26);
        window.state().lookAt(42, 26, 9);
    }
    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    MapWindow window{resolver, 1600, 900, true};
    MapSnapshot snapshot = turn200();
};

Window& shared()
{
    static Window w;
    return w;
}

// The main thread's CPU time of one draw, with or without the model lists, with the device recording
// the models' draws or dropping them.
double drawSeconds(MapWindow::Impl& window, bool lists, bool record = true)
{
    MapView& view = *window.mapView;
    view.features = view.improvements = view.cities = view.units = lists ? 1 : 0;
    window.device->endPass();
    window.device->camera = window.camera;
    window.device->startFrame();
    recording = record;
    const double start = threadSeconds();
    view.draw();
    const double seconds = threadSeconds() - start;
    recording = true;
    window.device->flush();
    window.device->submit();
    return seconds;
}

// One frame's CPU time of the lists: all of it, and the map view's own part.
struct ListsCost
{
    double all = 0, own = 0, draw = 0;
    uint32_t instances = 0; // drawn from the lists
    uint64_t draws = 0;     // the device's draw calls for them
};

ListsCost listsCost(MapWindow::Impl& window)
{
    // Each of the two draws with the lists comes half a frame after the last, so that both move the
    // animations and particles on by the same time.
    ListsCost cost;
    window.mapView->tick(1.0f / 120);
    const uint64_t before = window.device->counters().draws;
    cost.draw = drawSeconds(window, true);
    const uint64_t withLists = window.device->counters().draws - before;
    for (uint32_t drawn : window.mapView->impl->drawnInstances)
        cost.instances += drawn;
    window.mapView->tick(1.0f / 120);
    const double own = drawSeconds(window, true, false);
    const uint64_t beforeTerrain = window.device->counters().draws;
    const double terrain = drawSeconds(window, false);
    cost.draws = withLists - std::min(withLists, window.device->counters().draws - beforeTerrain);
    const double terrainOwn = drawSeconds(window, false, false);
    cost.all = std::max(0.0, cost.draw - terrain);
    cost.own = std::max(0.0, own - terrainOwn);
    return cost;
}

void BM_ListsUpdate(benchmark::State& state)
{
    Window& w = shared();
    MapSnapshot s = w.snapshot;
    for (auto _ : state) {
        for (MapSnapshot::UnitStack& stack : s.unitStacks)
            stack.x = (stack.x + 1) % s.width;
        w.window.state().mapView->update(s);
    }
    w.window.state().mapView->update(w.snapshot);
    w.window.state().device->submit();
}
BENCHMARK(BM_ListsUpdate)->Unit(benchmark::kMillisecond);

void BM_ListsFrame(benchmark::State& state)
{
    Window& w = shared();
    MapWindow::Impl& window = w.window.state();
    double lists = 0, own = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const ListsCost cost = listsCost(window);
        state.counters["instances"] = double(cost.instances);
        state.counters["draws"] = double(cost.draws);
        lists += cost.all;
        own += cost.own;
        ++frames;
    }
    state.counters["lists_ms"] = 1000 * lists / double(frames);
    state.counters["own_ms"] = 1000 * own / double(frames);
    state.counters["record_ms"] = 1000 * std::max(0.0, lists - own) / double(frames);
}
BENCHMARK(BM_ListsFrame)->Unit(benchmark::kMillisecond);

// The map view's own work on its lists alone, frame after frame (the device drops the models' draws and
// no terrain is drawn): what to profile.
void BM_ListsOwnWork(benchmark::State& state)
{
    MapWindow::Impl& window = shared().window.state();
    drawSeconds(window, true);
    MapView::Impl& v = *window.mapView->impl;
    const Frustum frustum = Frustum::fromViewProj(window.device->mainViewProj, false);
    recording = false;
    for (auto _ : state) {
        window.mapView->tick(1.0f / 60);
        ++v.frameNumber;
        v.frameMarks.clear();
        v.unitSpheres.clear();
        for (const auto* list : {&v.featureInstances, &v.improvementInstances, &v.cityInstances})
            v.drawList(*list, frustum, false);
        v.drawList(v.unitInstances, frustum, true);
    }
    recording = true;
}
BENCHMARK(BM_ListsOwnWork)->Unit(benchmark::kMillisecond);

void BM_ListsPan(benchmark::State& state)
{
    Window& w = shared();
    MapWindow::Impl& window = w.window.state();
    const float P = w.snapshot.plotSize;
    double worstLists = 0, worstOwn = 0, worstDraw = 0;
    for (auto _ : state) {
        for (int32_t x = 0; x < w.snapshot.width; ++x) {
            window.camera.target[0] = (float(x) + 0.5f) * P;
            const ListsCost cost = listsCost(window);
            worstDraw = std::max(worstDraw, cost.draw);
            worstLists = std::max(worstLists, cost.all);
            worstOwn = std::max(worstOwn, cost.own);
        }
    }
    state.counters["worst_lists_ms"] = 1000 * worstLists;
    state.counters["worst_own_ms"] = 1000 * worstOwn;
    state.counters["worst_draw_ms"] = 1000 * worstDraw;
}
BENCHMARK(BM_ListsPan)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
