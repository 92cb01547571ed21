// The floor a frame of the map window is measured against: the same headless device at the same size
// drawing one textured quad over the whole window per frame, as a frame of the window is made (its
// clears, the quad, the submission). Prints the process's CPU per frame, the driver's threads included.
// Usage: quad_frame [WIDTHxHEIGHT [FRAMES]]
#include "render/gpu_device.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <span>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vrn::render;
    unsigned width = 1600, height = 900;
    int frames = 200;
    if (argc > 1 && std::sscanf(argv[1], "%ux%u", &width, &height) != 2) {
        std::fprintf(stderr, "quad_frame: the size is WIDTHxHEIGHT\n");
        return 1;
    }
    if (argc > 2)
        frames = std::max(1, std::atoi(argv[2]));
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    try {
        GpuDevice device(nullptr, width, height);
        constexpr uint32_t side = 512;
        std::vector<uint8_t> pixels(size_t(side) * side * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 2654435761u >> 24);
        const std::span<const uint8_t> level[1] = {pixels};
        const auto texture = device.createImage(side, side, 1, 1, ImageBgra8, level);
        const float w = float(width), h = float(height);
        const std::vector<OverlayVertex> quad = {{{0, 0}, {0, 0}}, {{w, 0}, {1, 0}}, {{w, h}, {1, 1}},
                                                 {{0, 0}, {0, 0}}, {{w, h}, {1, 1}}, {{0, h}, {0, 1}}};
        const OverlayBatch batch{texture.get(), 0, 6, 0, 0, int32_t(width), int32_t(height)};
        const auto frame = [&] {
            device.startFrame();
            device.drawQuads(quad, {&batch, 1});
            device.endPass();
            device.submit();
        };
        for (int i = 0; i < 10; ++i)
            frame();
        int32_t readWidth = 0, readHeight = 0;
        device.readPixels(readWidth, readHeight);
        const double start = processCpuSeconds();
        for (int i = 0; i < frames; ++i)
            frame();
        device.readPixels(readWidth, readHeight); // waits for the last frame
        const double perFrame = (processCpuSeconds() - start) / frames;
        std::printf("one full-window textured quad at %ux%u: %.2f ms of process CPU per frame\n", width,
                    height, perFrame * 1000);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quad_frame: %s\n", failure.what());
        return 1;
    }
    return 0;
}
