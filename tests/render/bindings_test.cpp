// Bindings a draw cannot use are refused when they are made, with the reason, instead of being dropped or
// left for the driver to trip over.
#include "gpu_test.hpp"

#include <functional>
#include <stdexcept>

namespace vrn::render::test {
namespace {

// Catches only std::runtime_error, so an exception of another type escapes and fails the test
// instead of being compared as text.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

class BindingTest : public GpuTest
{
protected:
    void SetUp() override
    {
        start(8, 8);
        image = device->createImage(1, 1, 1, 1, ImageBgra8, {});
        ASSERT_NE(image, nullptr);
        sampler = device->backend().createSampler({});
        ASSERT_NE(sampler, nullptr);
        // The frame has to be started before a test can begin its pass.
        device->startFrame();
    }

    void TearDown() override
    {
        // The pass opened by the test ends first, because it may still have the sampler bound. The
        // sampler is a raw pointer that the fixture must release itself, before the base class
        // tears down.
        device->endPass();
        device->backend().releaseSampler(sampler);
        GpuTest::TearDown();
    }

    std::shared_ptr<GpuImage> image;
    gpu::Sampler* sampler = nullptr;
};

TEST_F(BindingTest, ATextureWithoutItsSamplerOrBeyondTheSlotsIsRefused)
{
    GpuDevice::RenderPass& pass = device->beginPass();
    EXPECT_EQ(errorOf([&] { pass.bindFragmentSampler(0, *image, nullptr); }),
              "SDL_BindGPUFragmentSamplers failed: texture slot 0 is bound without a sampler");
    // Slots run from 0 to 7, so 8 is the first one refused and 7 below is accepted. The message
    // gives a range, which for a single binding starts and ends at the same slot.
    EXPECT_EQ(errorOf([&] { pass.bindFragmentSampler(8, *image, sampler); }),
              "SDL_BindGPUFragmentSamplers failed: texture slots 8 to 8 are beyond the 8 of a stage");
    EXPECT_EQ(errorOf([&] { pass.bindFragmentSampler(7, *image, sampler); }), "no error");
}

TEST_F(BindingTest, AUniformBlockLargerThanASlotOrBeyondTheSlotsIsRefused)
{
    GpuDevice::RenderPass& pass = device->beginPass();
    // One byte over the limit; the last call passes the same block with 8192 bytes and goes
    // through.
    const std::vector<uint8_t> block(8193);
    EXPECT_EQ(errorOf([&] { pass.pushVertexUniforms(1, block.data(), 8193); }),
              "SDL_PushGPUVertexUniformData failed: a uniform block of 8193 bytes is larger than the 8192 "
              "bytes a slot holds");
    EXPECT_EQ(errorOf([&] { pass.pushFragmentUniforms(4, block.data(), 16); }),
              "SDL_PushGPUFragmentUniformData failed: uniform slot 4 is beyond the 4 of a stage");
    EXPECT_EQ(errorOf([&] { pass.pushFragmentUniforms(1, block.data(), 8192); }), "no error");
}

} // namespace
} // namespace vrn::render::test
