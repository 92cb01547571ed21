#pragma once
// The device's shared GPU resources. Each releases its object through the device that made it when its last
// owner lets go, so every image and buffer must be gone before its device is destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace vrn::render {

namespace gpu {
class Backend;
struct Texture;
struct Buffer;
} // namespace gpu

// Image formats as the callers name them.
enum ImageFormat : uint8_t
{
    ImageBgra8 = 0,
    ImageDxt1 = 1,
    ImageDxt3 = 2,
    ImageDxt5 = 3,
    ImageR8 = 4,
    ImageR32Float = 5,
    ImageRgba16Uint = 6,
};

class GpuImage
{
public:
    GpuImage(gpu::Backend* device, gpu::Texture* texture, uint32_t width, uint32_t height, uint32_t layers,
             uint32_t levels, uint8_t format);
    ~GpuImage();
    GpuImage(const GpuImage&) = delete;
    GpuImage& operator=(const GpuImage&) = delete;

    gpu::Backend* device;
    gpu::Texture* texture;
    uint32_t width;
    uint32_t height;
    uint32_t layers;
    uint32_t levels;
    uint8_t format;
    uint8_t coverage = 0; // the red channel holds coverage only (the glyph atlas)
};

class GpuBuffer
{
public:
    GpuBuffer(gpu::Backend* device, gpu::Buffer* buffer, uint32_t size);
    ~GpuBuffer();
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    gpu::Backend* device;
    gpu::Buffer* buffer;
    uint32_t size;
};

// What a model build counted, and the texture loader with it.
struct ModelStats
{
    uint64_t meshes = 0;
    uint64_t vertices = 0;
    uint64_t triangles = 0;
    uint64_t texturesLoaded = 0;
    uint64_t texturesMissing = 0;
    std::vector<std::string> messages;
};

} // namespace vrn::render
