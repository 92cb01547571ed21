// The terrain's texture arrays hold as many layers as the map has decals or detail textures, which may be
// one: the device binds each texture through the view its shader binding declares, so a texture array of
// one layer draws as well as one of several. The validation layers watch every draw (see GpuTest).
#include "gpu_test.hpp"
#include "render/shader_sources.hpp"

#include <stdexcept>
#include <string>

namespace vrn::render::test {
namespace {

// The terrain shader's uniform block, with the fields these draws need.
struct TerrainBlock
{
    int32_t mapSize[2] = {1, 1};
    int32_t wrap[2] = {0, 0};
    float plotSize = 1;
    uint32_t terrainCount = 1;
    uint32_t switches[2] = {0, 0};
    float worldOffset[3] = {0, 0, 0};
    float waterZ = -1;
    uint32_t showFog = 0;
    uint32_t pad[3] = {0, 0, 0};
    float cache[8] = {}; // the bake's rectangle and the cached ground's density: unused here
    float playerColors[256][4] = {};
};

class TextureArrayTest : public GpuTest
{
protected:
    void SetUp() override
    {
        start(16, 16);
        const std::string source =
            std::string(shaders::frame) + std::string(shaders::terrain) + std::string(shaders::terrain_blend);
        vertex_ = device->compileShader(source, "terrain_blend.hlsl", "VSTerrain", 0, 0, 0, 2);
        fragment_ = device->compileShader(source, "terrain_blend.hlsl", "PSTerrain", 1, 4, 1, 2);
        gpu::PipelineInfo info;
        info.vertexShader = vertex_;
        info.fragmentShader = fragment_;
        info.vertexPitch = 24;
        info.attributes = {{0, gpu::VertexFormat::Float3, 0}, {1, gpu::VertexFormat::Float3, 12}};
        info.cull = gpu::CullMode::None;
        info.depthFormat = gpu::TextureFormat(device->depthFormat);
        pipeline_ = device->backend().createPipeline(info);
        ASSERT_NE(pipeline_, nullptr) << gpu::lastError();
        sampler_ = device->backend().createSampler({});
        ASSERT_NE(sampler_, nullptr);

        const std::vector<uint8_t> plot(8, 0);
        const std::span<const uint8_t> plotSpans[] = {plot};
        plots_ = device->createImage(1, 1, 1, 1, ImageRgba16Uint, plotSpans);
        // A ground quad under the camera, and a layer table of zeros: one terrain without tiles.
        const float quad[6][6] = {{-50, -50, 0, 0, 0, 1}, {50, -50, 0, 0, 0, 1}, {50, 50, 0, 0, 0, 1},
                                  {-50, -50, 0, 0, 0, 1}, {50, 50, 0, 0, 0, 1},  {-50, 50, 0, 0, 0, 1}};
        vertices_ = device->createBuffer(gpu::BufferUsageVertex, quad, sizeof quad);
        const std::vector<uint32_t> table(64, 0);
        table_ = device->createBuffer(gpu::BufferUsageGraphicsStorageRead, table.data(),
                                      uint32_t(table.size() * 4));
        device->startFrame();
    }

    void TearDown() override
    {
        if (device) {
            device->endPass();
            device->submit();
            device->backend().releasePipeline(pipeline_);
            device->backend().releaseShader(vertex_);
            device->backend().releaseShader(fragment_);
            device->backend().releaseSampler(sampler_);
        }
        GpuTest::TearDown();
    }

    std::shared_ptr<GpuImage> layers(uint32_t count)
    {
        std::vector<std::vector<uint8_t>> texels;
        std::vector<std::span<const uint8_t>> spans;
        for (uint32_t layer = 0; layer < count; ++layer)
            texels.emplace_back(4 * 4 * 4, uint8_t(40 * (layer + 1)));
        for (const auto& texel : texels)
            spans.emplace_back(texel);
        auto image = device->createImage(4, 4, count, 1, ImageBgra8, spans);
        EXPECT_NE(image, nullptr);
        return image;
    }

    // One draw of the terrain with the given textures in the plots, atlas, decal and detail slots.
    void drawTerrain(const GpuImage& plots, const GpuImage& atlas, const GpuImage& decals,
                     const GpuImage& details)
    {
        GpuDevice::RenderPass& pass = device->beginPass();
        pass.bindPipeline(pipeline_);
        pass.bindFragmentSampler(0, plots, sampler_);
        pass.bindFragmentSampler(1, atlas, sampler_);
        pass.bindFragmentSampler(2, decals, sampler_);
        pass.bindFragmentSampler(3, details, sampler_);
        pass.bindFragmentStorageBuffer(0, *table_);
        pass.bindVertexBuffer(*vertices_);
        const TerrainBlock block;
        pass.pushVertexUniforms(1, &block, sizeof block);
        pass.pushFragmentUniforms(1, &block, sizeof block);
        pass.draw(6, 0);
    }

    gpu::Shader* vertex_ = nullptr;
    gpu::Shader* fragment_ = nullptr;
    gpu::Pipeline* pipeline_ = nullptr;
    gpu::Sampler* sampler_ = nullptr;
    std::shared_ptr<GpuImage> plots_;
    std::shared_ptr<GpuBuffer> vertices_;
    std::shared_ptr<GpuBuffer> table_;
};

TEST_F(TextureArrayTest, ArraysOfOneLayerOrOfSeveralDrawInTheTerrainsArraySlots)
{
    auto single = layers(1);
    auto several = layers(3);
    // The plots texture, of one layer too, stays a plain texture in its plain slot.
    drawTerrain(*plots_, *several, *single, *single);
    drawTerrain(*plots_, *single, *several, *single);
    drawTerrain(*plots_, *single, *single, *single);
    EXPECT_EQ(device->counters().draws, 3u);
}

TEST_F(TextureArrayTest, AnArrayOfSeveralLayersInAPlainTextureSlotRefusesTheDraw)
{
    auto several = layers(2);
    try {
        drawTerrain(*several, *several, *several, *several);
        FAIL() << "the draw was recorded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SDL_DrawGPUPrimitives failed: texture slot 0 holds 2 layers where the "
                                   "shader reads a single texture");
    }
    EXPECT_EQ(device->counters().draws, 0u);
}

} // namespace
} // namespace vrn::render::test
