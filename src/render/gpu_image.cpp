/*
 * Ties a texture or buffer handle to one C++ object: the constructor stores a handle made
 * elsewhere, and the destructor releases it, so two objects must not hold the same handle.
 */
#include "render/gpu_image.hpp"

#include "render/gpu_backend.hpp"

namespace vrn::render {

GpuImage::GpuImage(gpu::Backend* device, gpu::Texture* texture, uint32_t width, uint32_t height,
                   uint32_t layers, uint32_t levels, uint8_t format)
    : device(device), texture(texture), width(width), height(height), layers(layers), levels(levels),
      format(format)
{}

GpuImage::~GpuImage()
{
    device->releaseTexture(texture);
}

GpuBuffer::GpuBuffer(gpu::Backend* device, gpu::Buffer* buffer, uint32_t size)
    : device(device), buffer(buffer), size(size)
{}

GpuBuffer::~GpuBuffer()
{
    device->releaseBuffer(buffer);
}

} // namespace vrn::render
