// Painting a busy screen: 2,000 items of the kinds a city or advisor screen is made of (labels, buttons,
// table cells, panels, bars, pictures of the game font), each with a short rich text, through the screen
// layer with the sample game's theme, onto a 1600x900 target of the CPU driver. Reported per frame: the
// main thread's CPU time from the start of the frame to the painter's flush (layout, glyphs, geometry and
// the device's recording of the overlay draws), not the driver's rasterising. Cold: a new painter for every
// frame, so every text is laid out and every glyph rasterised again. Warm: the painter of the previous
// frame. Goals: a warm frame under 2 ms, in far fewer batches than items.
#include "assets/asset_resolver.hpp"
#include "ui/screen_layer.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace vrn::render;
using namespace vrn::ui;

constexpr int screenItems = 2000;
constexpr int columns = 40;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<UiItem> screen()
{
    std::vector<UiItem> items;
    for (int i = 0; i < screenItems; ++i) {
        UiItem item;
        item.x0 = float(i % columns) * 40;
        item.y0 = float(i / columns) * 18;
        item.x1 = item.x0 + 38;
        item.y1 = item.y0 + 16;
        item.text = "City " + std::to_string(i) + ": <color=255,200,0>" + std::to_string(i * 7 % 97) +
                    "</color> gold";
        switch (i % 6) {
        case 0:
            item.kind = UiItemKind::Label;
            break;
        case 1:
            item.kind = UiItemKind::Button;
            item.style = "BUTTON_STYLE_STANDARD";
            item.takesClicks = true;
            break;
        case 2:
            item.kind = UiItemKind::Cell;
            item.text += " <img=font:8483>";
            break;
        case 3:
            item.kind = UiItemKind::Panel;
            item.style = "PANEL_STYLE_STANDARD";
            item.text.clear();
            break;
        case 4:
            item.kind = UiItemKind::Bar;
            item.barPercent = float(i % 10) / 10;
            item.text.clear();
            break;
        default:
            item.kind = UiItemKind::Image;
            item.texture = "font:" + std::to_string(8483 + i % 3);
            item.text.clear();
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

struct Bench
{
    Bench()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("LP_NUM_THREADS", "4", 0);
        unsetenv("VRN_GPU_DEBUG");
        theme->load(resolver.roots());
        images.setFontSymbols({{{8483, 8484, 8485}, 8}});
        layer.setItems(screen());
    }

    std::unique_ptr<Painter> makePainter()
    {
        auto painter = std::make_unique<Painter>(device);
        painter->setImageCache(&images);
        float sizes[5];
        for (int t = 0; t < 5; ++t)
            sizes[t] = theme->font(t).size;
        painter->setFonts(theme->font(2).face, sizes);
        return painter;
    }

    // One frame; returns the main thread's CPU seconds up to the painter's flush.
    double frame(Painter& painter)
    {
        const double start = threadSeconds();
        device.startFrame();
        const double started = threadSeconds();
        startSeconds += started - start;
        painter.beginFrame();
        layer.paint(painter, nullptr, 0, nullptr);
        const double listed = threadSeconds();
        vertices = double(painter.vertices().size());
        batches = double(painter.batches().size());
        painter.endFrame();
        const double painted = threadSeconds() - start;
        flushSeconds += painted - (listed - start);
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(device.readPixels(width, height));
        return painted;
    }

    double flushSeconds = 0;
    double startSeconds = 0;
    double vertices = 0;
    double batches = 0;
    GpuDevice device{nullptr, 1600, 900};
    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<Theme> theme = std::make_unique<Theme>();
    ImageCache images{resolver};
    ScreenLayer layer{&images, &theme};
};

void screenPaintCold(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        auto painter = bench.makePainter();
        state.SetIterationTime(bench.frame(*painter));
    }
    state.SetItemsProcessed(state.iterations() * screenItems);
}
BENCHMARK(screenPaintCold)->Unit(benchmark::kMillisecond)->UseManualTime();

void screenPaintWarm(benchmark::State& state)
{
    Bench bench;
    auto painter = bench.makePainter();
    bench.frame(*painter);
    bench.flushSeconds = bench.startSeconds = 0;
    for (auto _ : state)
        state.SetIterationTime(bench.frame(*painter));
    state.SetItemsProcessed(state.iterations() * screenItems);
    state.counters["flush_ms"] = 1000 * bench.flushSeconds / double(state.iterations());
    state.counters["start_ms"] = 1000 * bench.startSeconds / double(state.iterations());
    state.counters["vertices"] = bench.vertices;
    state.counters["batches"] = bench.batches;
}
BENCHMARK(screenPaintWarm)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
