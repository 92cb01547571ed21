// The text layout of a busy screen: 2,000 items, each a short rich text (a label, a number, a coloured
// word, now and then a picture of the game font), laid out with the system's DejaVu Sans. Cold: a new
// cache for every pass, so every text is parsed, measured and broken. Warm: the cache of the previous
// frame, as a screen that draws the same texts every frame sees it; its share of the 2 ms goal of a warm
// frame is the look-up of every text.
#include "ui/rich_text.hpp"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int screenItems = 2000;
const float fontSizes[5] = {10, 12, 14, 16, 22};

std::vector<std::wstring> screenTexts()
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < screenItems; ++i) {
        std::wstring text = L"City " + std::to_wstring(i) + L": <color=255,200,0>" +
                            std::to_wstring(i * 7 % 97) + L"</color> gold";
        if (i % 5 == 0)
            text += L" <img=font:8483> and <b>more</b> words to wrap";
        texts.push_back(std::move(text));
    }
    return texts;
}

void layOut(vrn::ui::TextLayoutCache& cache, vrn::ui::GlyphRasterizer& fonts, const std::wstring& face,
            const std::vector<std::wstring>& texts, uint64_t frame)
{
    for (const std::wstring& text : texts)
        benchmark::DoNotOptimize(&cache.layout(fonts, face, fontSizes, text, 14, false, 160, true, frame));
}

void screenLayoutCold(benchmark::State& state)
{
    auto fonts = vrn::ui::GlyphRasterizer::create();
    const std::wstring face = L"DejaVu Sans";
    const auto texts = screenTexts();
    for (auto _ : state) {
        vrn::ui::TextLayoutCache cache;
        layOut(cache, *fonts, face, texts, 1);
    }
    state.SetItemsProcessed(state.iterations() * screenItems);
}
BENCHMARK(screenLayoutCold)->Unit(benchmark::kMillisecond);

void screenLayoutWarm(benchmark::State& state)
{
    auto fonts = vrn::ui::GlyphRasterizer::create();
    const std::wstring face = L"DejaVu Sans";
    const auto texts = screenTexts();
    vrn::ui::TextLayoutCache cache;
    uint64_t frame = 1;
    layOut(cache, *fonts, face, texts, frame);
    for (auto _ : state) {
        layOut(cache, *fonts, face, texts, ++frame);
        if (frame % 120 == 0)
            cache.evict(frame, 240);
    }
    state.SetItemsProcessed(state.iterations() * screenItems);
}
BENCHMARK(screenLayoutWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
