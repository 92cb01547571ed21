// A fixed model scene at 1600x900 on the CPU driver: opaque and transparent models, particle batches and an
// overlay, one frame per iteration, read back as a headless frame is. Reported per frame: frames per second,
// the main thread's CPU time in the device (recording every draw) and the CPU time of every other thread of
// the process (the driver rasterising), and the device's share of the two. Goal: a share below 10 %.
#include "render/gpu_device.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

using namespace vrn::render;

// The device, the two-mesh model and the vertex data are built once, and each iteration then draws
// the same frame between clock readings. The thread clock is read before startFrame, after the
// last draw call and after readPixels, which splits the main thread's time into recording and
// readback. The process clock is read outside those, so that the work of the other threads can be
// found by subtraction. The sums over all iterations become the counters.
double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A lit sphere of about 2000 triangles.
Scene::Mesh sphere(Material material)
{
    Scene::Mesh mesh;
    mesh.name = "sphere";
    mesh.node = 0;
    mesh.material = material;
    // 32 by 32 cells of two triangles make 2048 triangles. The vertex loops run to 32 inclusive,
    // giving 33 by 33 vertices, so the seam has its own column with u = 1 instead of sharing the
    // one with u = 0.
    const int rings = 32, segments = 32;
    for (int r = 0; r <= rings; ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float theta = float(r) / rings * 3.14159265f, phi = float(s) / segments * 6.2831853f;
            ModelVertex v;
            v.normal = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            v.position = {2 * v.normal[0], 2 * v.normal[1], 2 * v.normal[2]};
            v.uv = {float(s) / segments, float(r) / rings};
            mesh.vertices.push_back(v);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // A row holds 33 vertices, so b lies directly below a. For r = 1 and s = 2, a is 35
            // and b is 68, giving triangles 35, 68, 36 and 36, 68, 69.
            const uint32_t a = uint32_t(r * (segments + 1) + s), b = a + segments + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return mesh;
}

void modelScene(benchmark::State& state)
{
    // The environment must be set before the device is created, since the Vulkan loader looks for
    // drivers then. The driver choice replaces a caller's value; the thread count, with a last
    // argument of 0, keeps one already set.
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    setenv("LP_NUM_THREADS", "4", 0);
    unsetenv("VRN_GPU_DEBUG");
    GpuDevice device(nullptr, 1600, 900);
    const auto empty = std::filesystem::temp_directory_path() / "vrn_render_bench_no_game";
    vrn::assets::AssetResolver resolver(empty);

    Material glass;
    glass.blend = 1;
    glass.alpha = 0.5f;
    Scene scene;
    scene.meshes = {sphere(Material{}), sphere(glass)};
    scene.particleSystems.resize(1);
    const auto model = device.buildModel(scene, resolver, "art/bench.nif");

    device.camera.target = {0, 0, 0};
    device.camera.distance = 60;
    std::vector<Transform> world(1);
    const std::vector<uint8_t> visible;
    std::vector<ModelVertex> sparks(6 * 50);
    for (size_t i = 0; i < sparks.size(); ++i)
        sparks[i].position = {float(i % 7), float(i % 5), float(i % 3)};
    std::vector<OverlayVertex> hud(6 * 40);
    std::vector<OverlayBatch> batches;
    for (uint32_t i = 0; i < 40; ++i) {
        const float x = float(i * 40);
        const OverlayVertex a{{x, 0}, {0, 0}}, b{{x + 30, 0}, {1, 0}}, c{{x + 30, 30}, {1, 1}},
            d{{x, 30}, {0, 1}};
        std::copy_n(std::begin({a, b, c, a, c, d}), 6, hud.begin() + i * 6);
        batches.push_back({nullptr, i * 6, 6, 0, 0, 1600, 900});
    }

    double deviceSeconds = 0, driverSeconds = 0;
    for (auto _ : state) {
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                     thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        device.startFrame();
        for (int i = 0; i < 200; ++i) {
            // Twenty columns by ten rows, 5 units apart: i = 0 lands at (-50, -25) and i = 199 at
            // (45, 20).
            world[0].translation = {float(i % 20 - 10) * 5, float(i / 20 - 5) * 5, 0};
            device.drawModel(*model, world, visible, {}, {1, 0, 0}, 0);
            if (i % 10 == 0)
                device.queueBatch(*model, 0, Material{}, sparks);
        }
        device.flush();
        device.drawQuads(hud, batches);
        const double recorded = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(device.readPixels(width, height));
        const double thread1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                     process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        deviceSeconds += recorded - thread0;
        // Other threads' time plus the main thread's readback. With 50 ms for the process, 8 ms
        // for the main thread and 5 ms of that recording, this adds 42 + 3 = 45 ms, and the
        // device's share is 5 / 50 = 0.1.
        driverSeconds += (process1 - process0) - (thread1 - thread0) + (thread1 - recorded);
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["device_ms"] = 1000 * deviceSeconds / frames;
    state.counters["driver_ms"] = 1000 * driverSeconds / frames;
    state.counters["device_share"] = deviceSeconds / (deviceSeconds + driverSeconds);
}
// Real time sets the iteration count and the fps rate; the main thread's CPU time alone would
// leave out the rasterising threads.
BENCHMARK(modelScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

BENCHMARK_MAIN();
