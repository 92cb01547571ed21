// A standard-size map (84x52 plots, the sample game's terrain art, hills, peaks, rivers, 12 owners and fog)
// in a headless map window at 1600x900 on the CPU driver.
// - MapViewUpdate: an update whose plots changed only in ownership and sight, as most updates of a game
//   are (the plots texture and the minimap). Goal: under 5 ms.
// - MapViewUpdateRelief: an update after a plot's shape changed (the relief is rebuilt).
// - Frame: one frame read back as a headless frame is; per frame the main thread's CPU time in the map
//   view's draw (goal: under 1 ms), in the rest of the device's work, and the CPU time of the driver's
//   threads. The camera stands still, so every frame but the first copies the last frame's terrain back.
// - FrameMoving: the same while the camera pans, so that every frame draws its terrain: from the cached
//   ground once the first frames of the pan have drawn the regions in sight into it (those frames are
//   counted apart: first_frames, and first_frame_ms of the process's CPU each).
// - FrameMovingBlended: the same with every pixel blending the ground's tiles itself, as before the cache.
#include "bench_map.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using namespace vrn::render;
using namespace vrn::window;
using namespace vrn::mapview;

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

MapSnapshot standardMap()
{
    MapSnapshot s = standardBenchMap();
    s.plots.resize(size_t(s.width * s.height));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            MapSnapshot::Plot& p = s.plots[size_t(y * s.width + x)];
            const uint32_t h = uint32_t(x * 7919 + y * 104729) * 2654435761u;
            p.water = (x / 6 + y / 5) % 3 == 0;
            p.terrain = int16_t(p.water ? 5 + (h >> 8) % 2 : (h >> 8) % 5);
            p.hills = !p.water && (h >> 12) % 7 == 0;
            p.peak = !p.water && (h >> 12) % 29 == 0;
            p.riverNorth = !p.water && (h >> 16) % 11 == 0;
            p.owner = int16_t(p.water ? -1 : int((x / 7 + y / 13) % 13) - 1);
            p.revealed = (h >> 20) % 5 != 0;
            p.visible = p.revealed && (h >> 22) % 3 != 0;
        }
    }
    return s;
}

struct Window
{
    Window()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        window.update(snapshot, -1, -1);
        window.state().mapView->fogOfWar = 1;
    }
    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    MapWindow window{resolver, 1600, 900, true};
    MapSnapshot snapshot = standardMap();
};

Window& shared()
{
    static Window w;
    return w;
}

void BM_MapViewUpdate(benchmark::State& state)
{
    Window& w = shared();
    MapSnapshot s = w.snapshot;
    int turn = 0;
    for (auto _ : state) {
        MapSnapshot::Plot& p = s.plots[size_t(++turn * 37) % s.plots.size()];
        p.visible = !p.visible;
        p.owner = int16_t((p.owner + 2) % 12 - 1);
        w.window.state().mapView->update(s);
    }
    w.window.state().device->submit();
}
BENCHMARK(BM_MapViewUpdate)->Unit(benchmark::kMillisecond);

void BM_MapViewUpdateRelief(benchmark::State& state)
{
    Window& w = shared();
    MapSnapshot s = w.snapshot;
    int turn = 0;
    for (auto _ : state) {
        MapSnapshot::Plot& p = s.plots[size_t(++turn * 37) % s.plots.size()];
        p.hills = !p.hills;
        w.window.state().mapView->update(s);
    }
    w.window.state().device->submit();
}
BENCHMARK(BM_MapViewUpdateRelief)->Unit(benchmark::kMillisecond);

void measureFrames(benchmark::State& state, bool moving)
{
    Window& w = shared();
    MapWindow::Impl& window = w.window.state();
    double viewSeconds = 0, deviceSeconds = 0, driverSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                     thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (moving)
            window.camera.target[0] += 1; // a pan: the terrain is drawn anew
        window.device->endPass();
        window.device->camera = window.camera;
        window.device->startFrame();
        const double view0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        window.mapView->draw();
        const double view1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        window.device->flush();
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(window.device->readPixels(width, height));
        const double thread1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                     process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        viewSeconds += view1 - view0;
        deviceSeconds += (thread1 - thread0) - (view1 - view0);
        driverSeconds += (process1 - process0) - (thread1 - thread0);
        ++frames;
    }
    state.counters["view_ms"] = 1000 * viewSeconds / double(frames);
    state.counters["device_ms"] = 1000 * deviceSeconds / double(frames);
    state.counters["driver_ms"] = 1000 * driverSeconds / double(frames);
}

void BM_Frame(benchmark::State& state)
{
    measureFrames(state, false);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_FrameMoving(benchmark::State& state)
{
    // The first frames of a pan draw the regions in sight into the cached ground, a budget a frame: they
    // are counted apart (frames and the process's CPU a frame), the frames after them read the cache.
    Window& w = shared();
    MapWindow::Impl& window = w.window.state();
    const TerrainCache& cache = window.mapView->impl->terrain.cache;
    // The benchmark runs this function several times: the first run's pan is the one that draws.
    static int drawing = -1;
    static double drawingMs = 0;
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int frame = 0; drawing < 0 && frame < 50; ++frame) {
        window.camera.target[0] += 1;
        window.device->endPass();
        window.device->camera = window.camera;
        window.device->startFrame();
        window.mapView->draw();
        window.device->flush();
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(window.device->readPixels(width, height));
        if (std::find(cache.states.begin(), cache.states.end(), TerrainCache::Blended) ==
            cache.states.end()) {
            drawing = frame + 1;
            drawingMs = 1000 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) / drawing;
        }
    }
    measureFrames(state, true);
    state.counters["first_frames"] = drawing;
    // VRN_BENCH_PICTURES=folder: the last frame, and the middle of the map at the first zoom, from the cached
    // ground (every region in sight drawn) and blending the tiles per pixel, as PNGs to look at.
    if (const char* folder = std::getenv("VRN_BENCH_PICTURES")) {
        TerrainRenderer& terrain = window.mapView->impl->terrain;
        const Camera last = window.camera;
        for (const std::string view : {"moving", "first_zoom"}) {
            if (view == "first_zoom")
                window.lookAt(w.snapshot.width / 2, w.snapshot.height / 2, 9);
            for (const bool cached : {true, false}) {
                terrain.cached = cached;
                terrain.cache.eager = cached;
                window.device->endPass();
                window.device->camera = window.camera;
                window.device->startFrame();
                window.mapView->draw();
                window.device->flush();
                int32_t width = 0, height = 0;
                const std::vector<uint8_t> pixels = window.device->readPixels(width, height);
                const std::string file = view + (cached ? "_cached.png" : "_blended.png");
                writePng(std::filesystem::path(folder) / file, pixels, uint32_t(width), uint32_t(height));
            }
        }
        terrain.cached = true;
        terrain.cache.eager = false;
        window.camera = last;
    }
    state.counters["first_frame_ms"] = drawingMs;
}
BENCHMARK(BM_FrameMoving)->Unit(benchmark::kMillisecond);

void BM_FrameMovingBlended(benchmark::State& state)
{
    TerrainRenderer& terrain = shared().window.state().mapView->impl->terrain;
    terrain.cached = false;
    measureFrames(state, true);
    terrain.cached = true;
}
BENCHMARK(BM_FrameMovingBlended)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
