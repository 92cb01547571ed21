/*
 * Runs a small headless device through its basic services: clearing and read-back, command buffer
 * splits, the pipeline cache, shader compilation, and image and buffer uploads. Each test starts
 * the device at its own size and then judges it by pixels read back, by returned handles, by
 * exceptions or by counters. Counters are compared as differences from a value taken after start,
 * so work done while starting does not matter. Where pixels are checked, startFrame comes first
 * and readPixels ends the drawing.
 */
#include "gpu_test.hpp"
#include "render/gpu_backend.hpp"
#include "render/png_writer.hpp"
#include "render/shader_sources.hpp"
#include "temp_folder.hpp"

#include <gmock/gmock.h>
#include <png.h>

namespace vrn::render::test {
namespace {

TEST_F(GpuTest, AHeadlessDeviceClearsItsTargetsAndReadsThemBackTopDownWithOpaqueAlpha)
{
    start(64, 32);
    device->startFrame();
    // Set after startFrame and still honoured. Nothing is drawn either, so the clear has to happen
    // without a draw asking for it. 0.5 of 255 is 127.5, hence the 128 expected for green.
    device->clearColour = {1.0f, 0.5f, 0.0f, 0.25f};
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = device->readPixels(width, height);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 32);
    ASSERT_EQ(pixels.size(), 64u * 32 * 4);
    // The target's own alpha is 0.25; the read-back always reports 255.
    EXPECT_THAT(pixel(pixels, width, 0, 0), NearBgra(bgra(0, 128, 255, 255)));
    // The last pixel of the last row, so the clear and the copy both covered the whole target.
    EXPECT_THAT(pixel(pixels, width, 63, 31), NearBgra(bgra(0, 128, 255, 255)));
    EXPECT_FALSE(device->passOpen());

    // The frame as a screenshot: a PNG of the device's size whose first pixel is the clear colour.
    vrn::test::TempFolder folder;
    writePng(folder.path() / "frame.png", pixels, uint32_t(width), uint32_t(height));
    png_image image{};
    // libpng's simplified reader rejects an image struct whose version is not set, and wants the
    // rest of it zeroed.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder.path() / "frame.png").c_str()));
    // Must follow the begin call, which fills in the file's own format. Asking for BGRA makes
    // libpng swap the channels back, so the bytes can be compared directly with the read-back, and
    // PNG_IMAGE_SIZE gives 64 · 32 · 4 = 8192.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(decoded, pixels);
}

TEST_F(GpuTest, TheCommandBufferSplitsWhenTheBudgetWouldReach2048AndTheNextPassLoads)
{
    start(8, 8);
    device->startFrame();
    device->beginPass();
    EXPECT_FALSE(device->reserveCommands(2040));
    EXPECT_FALSE(device->reserveCommands(7)); // 2047 is below the limit
    const uint64_t submits = device->counters().submits;
    EXPECT_TRUE(device->reserveCommands(1));
    // The command that forced the split is counted in the new buffer, so the budget restarts at 1
    // and not at 0.
    EXPECT_EQ(device->commandBudget(), 1u);
    EXPECT_EQ(device->counters().submits, submits + 1);
    EXPECT_TRUE(device->passOpen());

    device->reserveCommands(2039); // 2040
    // 2040 + 8 is exactly 2048: reaching the limit splits, not just passing it.
    EXPECT_TRUE(device->reserveCommands(8));
    EXPECT_EQ(device->commandBudget(), 8u);

    // The clear happened in the first pass; what the later passes load is still the clear colour.
    int32_t width = 0, height = 0;
    const auto pixels = device->readPixels(width, height);
    // The default clear colour in BGRA order: 0.1, 0.07 and 0.05 of 255 round to 26, 18 and 13. A
    // later pass that cleared to something else or dropped the contents would show here.
    EXPECT_THAT(pixel(pixels, width, 4, 4), NearBgra(bgra(26, 18, 13, 255)));
}

TEST_F(GpuTest, PipelinesAreBuiltOncePerKey)
{
    start(8, 8);
    const uint64_t built = device->counters().pipelinesBuilt;
    PipelineKey back;
    back.depthTest = 1;
    back.depthWrite = 1;
    // Differs from the first key in its cull mode alone, which must be enough to get a separate
    // pipeline.
    PipelineKey none = back;
    none.cull = 2;
    gpu::Pipeline* first = device->pipeline(back);
    EXPECT_EQ(device->pipeline(back), first);
    EXPECT_NE(device->pipeline(none), first);
    // Three requests but two builds: the repeated key was answered from the cache.
    EXPECT_EQ(device->counters().pipelinesBuilt, built + 2);
}

TEST_F(GpuTest, AShaderCompileErrorNamesTheFileAndEntryPointAheadOfTheCompilerText)
{
    start(8, 8);
    try {
        // The parameter list is never closed, so the source cannot parse.
        device->compileShader("float4 PSOverlay( : SV_Target {", "overlay.hlsl", "PSOverlay", 1, 1, 0, 2);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // test.
        EXPECT_EQ(text.rfind("overlay.hlsl PSOverlay: ", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("overlay.hlsl PSOverlay: ").size());
    }
}

TEST_F(GpuTest, TheTerrainSourceCompilesBehindTheFrameHeaderForTheMapViewsPipeline)
{
    start(8, 8);
    // The frame source goes first because HLSL needs declarations ahead of their use. The two
    // variants below share this prefix and differ in what is appended.
    const std::string common = std::string(shaders::frame) + std::string(shaders::terrain);
    const std::string blend = common + std::string(shaders::terrain_blend);
    const std::string cached = common + std::string(shaders::terrain_cached);
    for (gpu::Shader* shader :
         {device->compileShader(blend, "terrain_blend.hlsl", "VSTerrain", 0, 0, 0, 2),
          device->compileShader(blend, "terrain_blend.hlsl", "PSTerrain", 1, 4, 1, 2),
          device->compileShader(blend, "terrain_blend.hlsl", "VSBake", 0, 0, 0, 2),
          device->compileShader(blend, "terrain_blend.hlsl", "PSBake", 1, 4, 1, 2),
          device->compileShader(cached, "terrain_cached.hlsl", "PSTerrainCached", 1, 3, 0, 2)}) {
        EXPECT_NE(shader, nullptr);
        // compileShader hands out a plain pointer, so the shader is given back here by hand.
        device->backend().releaseShader(shader);
    }
}

TEST_F(GpuTest, ImagesTakeTheirSpansLayerByLayerAndRefuseShortOnes)
{
    start(8, 8);
    const uint64_t copies = device->counters().copyPasses;
    EXPECT_NE(device->createImage(4, 4, 1, 1, ImageBgra8, {}), nullptr);
    EXPECT_EQ(device->counters().copyPasses, copies); // nothing to upload

    // Level 5 of 40x24 is 1x1; two layers of six levels take twelve spans, four of them given here.
    std::vector<std::vector<uint8_t>> levels;
    std::vector<std::span<const uint8_t>> spans;
    // Sizes halve and stop at 1: level 4 is 2x1 (8 bytes) and level 5 is 1x1 (4 bytes), though 24
    // >> 5 is 0.
    for (uint32_t level = 0; level < 6; ++level)
        levels.emplace_back(size_t(std::max(40u >> level, 1u)) * std::max(24u >> level, 1u) * 4,
                            uint8_t(level));
    for (const auto& bytes : levels)
        spans.emplace_back(bytes);
    // Six spans fill the first layer and leave the second without data, which is accepted.
    auto image = device->createImage(40, 24, 2, 6, ImageBgra8, spans);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->layers, 2u);
    auto partial = device->createImage(40, 24, 2, 6, ImageBgra8, std::span(spans).first(4));
    EXPECT_NE(partial, nullptr);

    // A span one byte short of its level would make the copy read past it.
    std::vector<uint8_t> shortLevel(40 * 24 * 4 - 1);
    const std::span<const uint8_t> shortSpans[] = {shortLevel};
    // 3839 bytes where 3840 are needed. Creation reports this with a null result, while
    // updateImage below throws.
    EXPECT_EQ(device->createImage(40, 24, 1, 1, ImageBgra8, shortSpans), nullptr);
    EXPECT_EQ(device->createImage(4, 4, 1, 1, 99, {}), nullptr); // no such format

    const uint64_t before = device->counters().copyPasses;
    device->updateImage(*image, 0, 0, 0, 4, {});
    EXPECT_EQ(device->counters().copyPasses, before);
    const std::vector<uint8_t> rect(2 * 3 * 4, 7);
    // 38 + 2 = 40 and 21 + 3 = 24, so the rectangle ends exactly on the image's edges. Starting at
    // 39 it would reach column 41 and is refused.
    device->updateImage(*image, 38, 21, 2, 3, rect);
    EXPECT_EQ(device->counters().copyPasses, before + 1);
    EXPECT_THROW(device->updateImage(*image, 39, 21, 2, 3, rect), std::runtime_error);

    // A size of zero is raised to 4 bytes, so the 8-byte upload below is too large for the buffer.
    auto empty = device->createBuffer(gpu::BufferUsageVertex, nullptr, 0);
    EXPECT_EQ(empty->size, 4u);
    EXPECT_THROW(device->uploadBuffer(*empty, rect.data(), 8), std::runtime_error);
}

} // namespace
} // namespace vrn::render::test
