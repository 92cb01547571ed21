// The model lists of a standard-size map (84x52 plots) as a game at turn 200 fills it: forests on a third
// of the land in corner pieces, rivers, roads, farms and mines, 48 walled cities with their buildings and
// houses, and 320 unit stacks of one to four figures, in a headless map window at 1600x900 on the CPU
// driver with the sample game's art.
// - ListsUpdate: an update in which every stack stepped to a neighbouring plot and the cities are as
//   before (their cached layouts are reused), as between two turns.
// - ListsFrame: one frame at the usual zoom (9 plots); per frame the main thread's CPU time in the map
//   view's draw spent on its model lists (the draw less the same draw with the lists switched off), the
//   instances they drew, and the driver's threads. Goal: lists_ms under 3.
// - ListsPan: the camera pans along the map's whole width at 9 plots, a frame per plot; the largest
//   per-frame CPU time of the lists and of the whole draw. Goal: no frame over 20 ms of our own CPU.
#include "bench_map.hpp"
#include "mapview/map_view_impl.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>

namespace {

using namespace vrn::render;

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
    vrn::AssetResolver resolver{VRN_SAMPLE_GAME};
    MapWindow window{resolver, 1600, 900, true};
    MapSnapshot snapshot = turn200();
};

Window& shared()
{
    static Window w;
    return w;
}

// The main thread's CPU time of one draw, with or without the model lists.
double drawSeconds(MapWindow::Impl& window, bool lists)
{
    MapView& view = *window.mapView;
    view.features = view.improvements = view.cities = view.units = lists ? 1 : 0;
    window.device->endPass();
    window.device->camera = window.camera;
    window.device->startFrame();
    const double start = threadSeconds();
    view.draw();
    const double seconds = threadSeconds() - start;
    window.device->flush();
    window.device->submit();
    return seconds;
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
    double lists = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double all = drawSeconds(window, true);
        const auto& drawn = window.mapView->impl->drawnInstances;
        state.counters["instances"] = double(drawn[0] + drawn[1] + drawn[2] + drawn[3]);
        window.mapView->tick(1.0f / 60);
        const double terrainOnly = drawSeconds(window, false);
        lists += std::max(0.0, all - terrainOnly);
        ++frames;
    }
    state.counters["lists_ms"] = 1000 * lists / double(frames);
}
BENCHMARK(BM_ListsFrame)->Unit(benchmark::kMillisecond);

void BM_ListsPan(benchmark::State& state)
{
    Window& w = shared();
    MapWindow::Impl& window = w.window.state();
    const float P = w.snapshot.plotSize;
    double worstLists = 0, worstDraw = 0;
    for (auto _ : state) {
        for (int32_t x = 0; x < w.snapshot.width; ++x) {
            window.camera.target[0] = (float(x) + 0.5f) * P;
            const double all = drawSeconds(window, true);
            const double terrainOnly = drawSeconds(window, false);
            window.mapView->tick(1.0f / 60);
            worstDraw = std::max(worstDraw, all);
            worstLists = std::max(worstLists, all - terrainOnly);
        }
    }
    state.counters["worst_lists_ms"] = 1000 * worstLists;
    state.counters["worst_draw_ms"] = 1000 * worstDraw;
}
BENCHMARK(BM_ListsPan)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
