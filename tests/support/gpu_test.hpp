#pragma once
// Every GPU test runs on the CPU driver with the validation layers on; any validation message fails it.
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vrn::render::test {

inline void useCpuDriver()
{
    // The loader reads these when the first instance is made; several test processes run side by side.
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("VRN_GPU_DEBUG", "1", 1);
}

inline std::unique_ptr<GpuDevice> makeDevice(uint32_t width, uint32_t height)
{
    useCpuDriver();
    return std::make_unique<GpuDevice>(nullptr, width, height);
}

// Suites built on this fixture in the folders that scripts/test runs under the sanitizers end in
// "OnDevice": the CPU driver's own allocations outlive its unloading and would read as our leaks.
class GpuTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (device) {
            EXPECT_EQ(device->validationMessages(), 0u)
                << "the validation layers reported problems (see stderr)";
        }
    }

    void start(uint32_t width, uint32_t height) { device = makeDevice(width, height); }

    // Pixel (x, y) of the read-back picture as blue, green, red, alpha.
    static std::array<int, 4> pixel(const std::vector<uint8_t>& pixels, int32_t width, int x, int y)
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    std::unique_ptr<GpuDevice> device;

private:
    uint64_t messagesBefore_ = gpu::validationMessagesOfProcess();
};

// Within 2/255 on every channel: the driver may round a conversion either way.
MATCHER_P(NearBgra, expected, "")
{
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(arg[i] - expected[i]) > 2)
            return false;
    }
    return true;
}

inline std::array<int, 4> bgra(int b, int g, int r, int a)
{
    return {b, g, r, a};
}

// Where a world point lands on a picture of width x height drawn through `viewProj`, or nothing when it
// lies behind the camera or off the picture.
inline std::optional<std::array<int, 2>> pictureSpot(const Matrix& viewProj, const Vec3& p, int width, int height)
{
    std::array<float, 4> clip{};
    for (size_t c = 0; c < 4; ++c)
        clip[c] = p[0] * viewProj[4 * c] + p[1] * viewProj[4 * c + 1] + p[2] * viewProj[4 * c + 2] +
                  viewProj[4 * c + 3];
    if (clip[3] <= 0)
        return std::nullopt;
    const int x = int((clip[0] / clip[3] + 1) / 2 * float(width));
    const int y = int((1 - clip[1] / clip[3]) / 2 * float(height));
    if (x < 0 || y < 0 || x >= width || y >= height)
        return std::nullopt;
    return std::array<int, 2>{x, y};
}

// The meshes one frame drew: `draw` records the frame's draws with the device's trace on.
inline std::set<const GpuMesh*> meshesDrawn(GpuDevice& device, const std::function<void()>& draw)
{
    device.startFrame();
    device.tracing = true;
    device.trace.clear();
    draw();
    device.flush();
    std::set<const GpuMesh*> drawn;
    for (const GpuDevice::TraceEntry& entry : device.trace)
        if (entry.mesh)
            drawn.insert(entry.mesh);
    return drawn;
}

} // namespace vrn::render::test
