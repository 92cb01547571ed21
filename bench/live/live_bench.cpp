// Screens with live items, painted through the screen layer with the sample game's theme onto a 1600x900
// target of the CPU driver, as the window paints the screens' display list.
// - Diplomacy: the leader (greeting, then its idle) with its animated background in a 480x600 item, and the
//   panels and texts around it.
// - City: a turning building in a 320x320 model item among the city's panels and texts.
// - Plain: the city screen without its model item.
// Per frame, the main thread's CPU time in the previews (advance, matching to the list and rendering into
// their views: goal under 1 ms; none when no preview is shown), in the painting (layout, geometry and the
// recording of the overlay draws), and the CPU time of the driver's threads.
#include "assets/asset_resolver.hpp"
#include "ui/screen_layer.hpp"
#include "window/item_scenes.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace vrn::render;
using namespace vrn::ui;
using namespace vrn::window;

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

UiItem itemAt(UiItemKind kind, float x0, float y0, float x1, float y1)
{
    UiItem item;
    item.kind = kind;
    item.x0 = x0;
    item.y0 = y0;
    item.x1 = x1;
    item.y1 = y1;
    return item;
}

// The frame around a live item: a background panel, a title and rows of text.
std::vector<UiItem> screenAround(const std::string& title)
{
    std::vector<UiItem> items;
    UiItem panel = itemAt(UiItemKind::Panel, 0, 0, 1600, 900);
    panel.style = "PANEL_STYLE_MAIN";
    items.push_back(panel);
    UiItem header = itemAt(UiItemKind::Label, 600, 20, 1000, 50);
    header.text = title;
    items.push_back(header);
    for (int row = 0; row < 20; ++row) {
        UiItem line = itemAt(UiItemKind::Label, 1000, 120 + float(row) * 30, 1560, 146);
        line.text = "Line " + std::to_string(row) + ": <color=255,200,0>" + std::to_string(row * 7) +
                    "</color> gold per turn";
        items.push_back(line);
        UiItem button =
            itemAt(UiItemKind::Button, 40, 700 + float(row % 5) * 36, 300, 730 + float(row % 5) * 36);
        button.style = "BUTTON_STYLE_STANDARD";
        button.text = "Choice " + std::to_string(row);
        if (row < 5)
            items.push_back(button);
    }
    return items;
}

std::vector<UiItem> diplomacyScreen()
{
    std::vector<UiItem> items = screenAround("Diplomacy");
    const std::string folder = "Art/Leaderheads/SampleLeader/";
    UiItem leader = itemAt(UiItemKind::Leaderhead, 400, 80, 880, 680);
    leader.texture = folder + "SampleLeader.nif";
    leader.texture2 = folder + "SampleLeader.kfm";
    leader.background = folder + "SampleLeader_Background.kfm";
    leader.attitude = 3;
    items.push_back(leader);
    return items;
}

std::vector<UiItem> cityScreen(bool withModel)
{
    std::vector<UiItem> items = screenAround("City");
    if (withModel) {
        UiItem model = itemAt(UiItemKind::Model, 500, 200, 820, 520);
        model.texture = "Art/Effects/SampleShrine/SampleShrine.nif";
        model.xRotation = -20;
        model.zRotation = 30;
        items.push_back(model);
    }
    return items;
}

struct Bench
{
    explicit Bench(std::vector<UiItem> items)
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("LP_NUM_THREADS", "4", 0);
        unsetenv("VRN_GPU_DEBUG");
        theme->load(resolver.roots());
        painter.setImageCache(&images);
        float sizes[5];
        for (int t = 0; t < 5; ++t)
            sizes[t] = theme->font(t).size;
        painter.setFonts(theme->font(2).face, sizes);
        layer.setItems(std::move(items));
    }
    ~Bench() { scenes.clear(); }

    void frame()
    {
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                     thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        // The turning and the animations advance as a 60 Hz frame clock does.
        scenes.advance(1.0f / 60);
        scenes.update(layer.items());
        scenes.render(layer.items());
        const double previewed = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        device.startFrame();
        const double started = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        painter.beginFrame();
        layer.paint(painter, nullptr, clock, [&](const UiItem& item) { return scenes.draw(painter, item); });
        painter.endFrame();
        const double painted = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(device.readPixels(width, height));
        const double thread1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                     process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        previewSeconds += previewed - thread0;
        paintSeconds += painted - started;
        deviceSeconds += (started - previewed) + (thread1 - painted);
        driverSeconds += (process1 - process0) - (thread1 - thread0);
        clock += 1.0 / 60;
        ++frames;
    }

    void report(benchmark::State& state) const
    {
        const double n = double(frames);
        state.counters["previews_ms"] = 1000 * previewSeconds / n;
        state.counters["paint_ms"] = 1000 * paintSeconds / n;
        state.counters["device_ms"] = 1000 * deviceSeconds / n;
        state.counters["driver_ms"] = 1000 * driverSeconds / n;
    }

    void reset() { previewSeconds = paintSeconds = deviceSeconds = driverSeconds = 0, frames = 0; }

    GpuDevice device{nullptr, 1600, 900};
    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<Theme> theme = std::make_unique<Theme>();
    ImageCache images{resolver};
    ScreenLayer layer{&images, &theme};
    Painter painter{device};
    ItemScenes scenes{device, resolver};
    double clock = 0;
    double previewSeconds = 0, paintSeconds = 0, deviceSeconds = 0, driverSeconds = 0;
    int64_t frames = 0;
};

void run(benchmark::State& state, std::vector<UiItem> items)
{
    Bench bench(std::move(items));
    bench.frame(); // loads the art and lays out the texts once, as a screen's first frame does
    bench.reset();
    for (auto _ : state)
        bench.frame();
    bench.report(state);
}

void BM_DiplomacyFrame(benchmark::State& state)
{
    run(state, diplomacyScreen());
}
BENCHMARK(BM_DiplomacyFrame)->Unit(benchmark::kMillisecond);

void BM_CityFrame(benchmark::State& state)
{
    run(state, cityScreen(true));
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond);

void BM_CityFrameWithoutModel(benchmark::State& state)
{
    run(state, cityScreen(false));
}
BENCHMARK(BM_CityFrameWithoutModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
