// The map view over the real game core in the middle of a game: a standard-size world (84x52 plots) that
// the AI played for 50 turns, grown by the world builder's calls (mid_game.py) to at least 30 cities and
// 200 units, then played on by the AI; shown in a headless map window of 1600x900 on the CPU driver.
// - Capture: the viewer's capture while a turn stands (city records mostly cached). Goal: under 2 ms.
// - CaptureAfterTurn: the capture after the AI played a turn, every city record read again.
// - MapViewUpdate: updates with snapshots taken one turn apart, as the viewer rebuilds while the AI plays.
//   Goal: under 5 ms.
// - Frame: one frame read back; per frame the main thread's CPU time in the map view (its clock, its draw
//   and its labels; goal: under 1 ms), in the rest of the device's work, and the CPU time of the driver's
//   threads.
// The counters give the position measured: cities, units, unit stacks and models of the snapshot.
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "mapview/map_capture.hpp"
#include "mapview/map_view_impl.hpp"
#include "python/python_host.hpp"
#include "window/map_labels.hpp"
#include "window/map_window.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using vrn::mapview::MapSnapshot;

constexpr int turnsBeforeGrowth = 50;
constexpr int turnsAfterGrowth = 10;
constexpr size_t recordedTurns = 8;

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void playTurns(int turns)
{
    for (int t = 0; t < turns; ++t)
        if (vrn::test::playTurn() < 0)
            throw std::runtime_error("the AI stalled");
}

struct Counts
{
    int cities = 0;
    int units = 0;
};

Counts countOnMap()
{
    Counts counts;
    GkGlobals& globals = GkGlobals::getInstance();
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p) {
        const GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(p);
        if (!player.isAlive())
            continue;
        counts.cities += player.getNumCities();
        counts.units += player.getNumUnits();
    }
    return counts;
}

struct MidGame
{
    MidGame()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        vrn::test::coreSession(VRN_SAMPLE_GAME, std::nullopt);
        vrn::test::startNewGame({"Continents", "WORLDSIZE_STANDARD", 1, 0});
        vrn::test::beginPlay();
        vrn::test::startAutoPlay(1000);
        playTurns(turnsBeforeGrowth);
        std::ifstream script(VRN_MID_GAME_SCRIPT);
        const std::string grow(std::istreambuf_iterator<char>(script), {});
        if (!script || !vrn::python::runPython(grow))
            throw std::runtime_error("mid_game.py did not run");
        playTurns(turnsAfterGrowth);
        // The AI's wars thin the grown armies out again: the world builder tops the game up before the
        // measured turns.
        if (!vrn::python::runPython(grow))
            throw std::runtime_error("mid_game.py did not run");
        resolver = vrn::test::coreUtility().resolver;
        capture = std::make_unique<vrn::mapview::MapCapture>(*resolver);
        window = std::make_unique<vrn::window::MapWindow>(*resolver, 1600, 900, true);
        for (size_t k = 0; k < recordedTurns; ++k) {
            turns.push_back(capture->capture(nullptr));
            playTurns(1);
        }
        window->update(capture->capture(nullptr), -1, -1);
        window->state().mapView->fogOfWar = 1;
    }

    void count(benchmark::State& state) const
    {
        const Counts counts = countOnMap();
        if (counts.cities < 30 || counts.units < 200)
            state.SkipWithError(("not the middle of a game: " + std::to_string(counts.cities) + " cities, " +
                                 std::to_string(counts.units) + " units")
                                    .c_str());
        const MapSnapshot& s = capture->snapshot;
        state.counters["cities"] = counts.cities;
        state.counters["units"] = counts.units;
        state.counters["stacks"] = double(s.unitStacks.size());
        state.counters["models"] = double(s.modelArt.size());
    }

    const vrn::assets::AssetResolver* resolver = nullptr;
    std::unique_ptr<vrn::mapview::MapCapture> capture;
    std::unique_ptr<vrn::window::MapWindow> window;
    std::vector<MapSnapshot> turns;
};

MidGame& midGame()
{
    static MidGame game;
    return game;
}

void BM_Capture(benchmark::State& state)
{
    MidGame& game = midGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(&game.capture->capture(nullptr));
    game.count(state);
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_MapViewUpdate(benchmark::State& state)
{
    MidGame& game = midGame();
    vrn::window::MapWindow::Impl& window = game.window->state();
    size_t next = 0;
    for (auto _ : state)
        window.mapView->update(game.turns[next++ % game.turns.size()]);
    window.device->submit();
    window.mapView->update(game.capture->capture(nullptr));
    game.count(state);
}
BENCHMARK(BM_MapViewUpdate)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state)
{
    MidGame& game = midGame();
    vrn::window::MapWindow::Impl& window = game.window->state();
    window.lookAt(window.mapView->impl->snapshot.cities.front().x,
                  window.mapView->impl->snapshot.cities.front().y, 12);
    double viewSeconds = 0, deviceSeconds = 0, driverSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                     thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        window.device->endPass();
        window.device->camera = window.camera;
        window.device->startFrame();
        double view = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        window.mapView->tick(1.0f / 60);
        window.mapView->draw();
        view = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - view;
        window.device->flush();
        window.interface->painter.beginFrame();
        double labels = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        vrn::window::drawMapLabels(*window.mapView, window.interface->painter);
        labels = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - labels;
        window.interface->painter.endFrame();
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(window.device->readPixels(width, height));
        const double thread1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                     process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        viewSeconds += view + labels;
        deviceSeconds += (thread1 - thread0) - (view + labels);
        driverSeconds += (process1 - process0) - (thread1 - thread0);
        ++frames;
    }
    state.counters["view_ms"] = 1000 * viewSeconds / double(frames);
    state.counters["device_ms"] = 1000 * deviceSeconds / double(frames);
    state.counters["driver_ms"] = 1000 * driverSeconds / double(frames);
    game.count(state);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// Last: each iteration moves the game on by one turn.
void BM_CaptureAfterTurn(benchmark::State& state)
{
    MidGame& game = midGame();
    for (auto _ : state) {
        state.PauseTiming();
        playTurns(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(&game.capture->capture(nullptr));
    }
    game.count(state);
}
BENCHMARK(BM_CaptureAfterTurn)->Iterations(12)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
