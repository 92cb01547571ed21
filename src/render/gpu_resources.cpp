/*
 * Creates textures and buffers on the GPU and fills them through staging memory that the CPU can
 * write. An upload follows one path: stage() hands out a mapped slice of a transfer buffer, the
 * caller copies its bytes in and unmaps it, and the copy to the texture or buffer is recorded
 * between beginCopy() and endCopy(). Staging blocks carry the serial of the work that last used
 * them, so a block starts again from its beginning only once that work has finished. Texture
 * loading sits on top: a file is read, decoded, passed to createImage() as spans and cached by its
 * key.
 */
#include "assets/image.hpp"
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <stdexcept>

namespace vrn::render {

namespace {

// A code without a counterpart gives Invalid, which createImage() turns into a null image before
// anything is allocated.
gpu::TextureFormat textureFormat(uint8_t format)
{
    switch (format) {
    case ImageBgra8:
        return gpu::TextureFormat::B8G8R8A8Unorm;
    case ImageDxt1:
        return gpu::TextureFormat::Bc1RgbaUnorm;
    case ImageDxt3:
        return gpu::TextureFormat::Bc2RgbaUnorm;
    case ImageDxt5:
        return gpu::TextureFormat::Bc3RgbaUnorm;
    case ImageR8:
        return gpu::TextureFormat::R8Unorm;
    case ImageR32Float:
        return gpu::TextureFormat::R32Float;
    case ImageRgba16Uint:
        return gpu::TextureFormat::R16G16B16A16Uint;
    default:
        return gpu::TextureFormat::Invalid;
    }
}

// Bytes of a width x height rectangle in the image format: whole 4x4 blocks for the block formats.
uint64_t levelBytes(uint8_t format, uint32_t width, uint32_t height)
{
    // Rounding up counts partly covered blocks as whole ones: 5x5 pixels give 2 x 2 = 4 blocks, so
    // 32 bytes for Dxt1 and 64 for Dxt5. The product is taken in 64 bits so that large sizes don't
    // wrap.
    const uint64_t blocks = uint64_t((width + 3) / 4) * ((height + 3) / 4);
    switch (format) {
    case ImageDxt1:
        return blocks * 8;
    case ImageDxt3:
    case ImageDxt5:
        return blocks * 16;
    case ImageR8:
        return uint64_t(width) * height;
    case ImageRgba16Uint:
        return uint64_t(width) * height * 8;
    // Four bytes per pixel serve Bgra8 and R32Float, and also any code not listed above.
    default:
        return uint64_t(width) * height * 4;
    }
}

uint8_t imageFormatOf(assets::Image::Format format)
{
    switch (format) {
    case assets::Image::Format::Dxt1:
        return ImageDxt1;
    case assets::Image::Format::Dxt3:
        return ImageDxt3;
    case assets::Image::Format::Dxt5:
        return ImageDxt5;
    case assets::Image::Format::Bgra8:
        break;
    }
    return ImageBgra8;
}

// Slices start on a boundary that every copy into a buffer or texture of the device accepts.
constexpr uint64_t stagingAlignment = 256;
// Blocks are made at least this large, so that the small uploads of a frame share one.
constexpr uint32_t stagingMinimum = 1u << 20;
// Blocks kept for reuse; a larger upload gets a transfer buffer of its own that is released after its copy.
constexpr size_t stagingBlocksKept = 4;
constexpr uint32_t stagingLargest = 64u << 20;

} // namespace

// Returns a mapped slice of at least the requested length; the caller must unmap its buffer before
// recording the copy. It tries the cheapest source first: a block already in use by the current
// work, then an idle block, then a new one. With keep set, even a very large block stays in the
// list, because an overlay room has to find it there again.
GpuDevice::Staged GpuDevice::stage(uint32_t length, bool keep)
{
    const uint64_t serial = backend_->recordingSerial();
    // Marks the block as used up to the end of the slice and ties it to the work being recorded,
    // which holds it back from reuse until that work is finished.
    auto slice = [&](StagingBlock& block, uint64_t offset) {
        block.used = uint32_t(offset + length);
        block.serial = serial;
        return Staged{block.buffer, uint32_t(offset), backend_->map(block.buffer) + offset};
    };
    // Room left in a block that the work being recorded already reads from, else an idle block.
    for (StagingBlock& block : staging_) {
        // Rounds the used size up to the alignment: 300 used bytes put the next slice at 512. The
        // sum with the length is in 64 bits, so the size test can't be fooled by wrapping.
        const uint64_t offset = (block.used + stagingAlignment - 1) / stagingAlignment * stagingAlignment;
        if (block.serial == serial && offset + length <= block.size)
            return slice(block, offset);
    }
    for (StagingBlock& block : staging_) {
        // Starting again at offset 0 overwrites the whole block, so it must belong to earlier,
        // finished work and have no overlay room open that someone may still be writing to.
        if (block.size >= length && block.serial != serial && block.rooms == 0 &&
            backend_->finished(block.serial))
            return slice(block, 0);
    }
    uint32_t size = stagingMinimum;
    // Doubling gives sizes that later uploads can share: 3 MiB gets a 4 MiB block. It stops at 64
    // MiB, so a 70 MiB request is then raised to exactly its own length.
    while (size < length && size < stagingLargest)
        size *= 2;
    size = std::max(size, length);
    gpu::TransferBuffer* made = backend_->createTransferBuffer(size, false);
    if (!made)
        throwSdlError("SDL_CreateGPUTransferBuffer");
    // Releasing a block that a submission still reads is safe: the backend destroys it only afterwards.
    if (size > stagingLargest && !keep) {
        backend_->releaseTransferBuffer(made);
        return {made, 0, backend_->map(made)};
    }
    // Makes space by dropping the block with the lowest serial. Blocks with open rooms are passed
    // over, so the list grows past its usual limit when every block has one.
    if (staging_.size() >= stagingBlocksKept) {
        auto oldest = staging_.end();
        for (auto it = staging_.begin(); it != staging_.end(); ++it) {
            if (it->rooms == 0 && (oldest == staging_.end() || it->serial < oldest->serial))
                oldest = it;
        }
        if (oldest != staging_.end()) {
            backend_->releaseTransferBuffer(oldest->buffer);
            staging_.erase(oldest);
        }
    }
    staging_.push_back({made, size, 0, 0, 0});
    return slice(staging_.back(), 0);
}

// Spans are ordered layer by layer, each layer from its largest level down. An unknown format, a
// short span, too much data or a failed texture gives null, while a failed staging buffer throws.
// Fewer spans than levels are accepted; the levels left over are not written.
std::shared_ptr<GpuImage> GpuDevice::createImage(uint32_t imageWidth, uint32_t imageHeight, uint32_t layers,
                                                 uint32_t levels, uint8_t format,
                                                 std::span<const std::span<const uint8_t>> spans)
{
    gpu::TextureInfo info;
    info.format = textureFormat(format);
    info.usage = gpu::TextureUsageSampler;
    info.width = imageWidth;
    info.height = imageHeight;
    info.layers = layers;
    info.levels = levels;
    if (info.format == gpu::TextureFormat::Invalid)
        return nullptr;
    // Only as many spans as there are levels in all layers are uploaded; each must hold its whole level,
    // or the copy would read past the data it was given.
    const uint64_t uploads = std::min<uint64_t>(uint64_t(layers) * levels, spans.size());
    uint64_t total = 0;
    for (uint64_t i = 0; i < uploads; ++i) {
        // Each level halves the size but never below one pixel: level 3 of a 16x4 image is 2x1.
        const uint32_t level = uint32_t(i % levels);
        if (spans[i].size() <
            levelBytes(format, std::max(imageWidth >> level, 1u), std::max(imageHeight >> level, 1u)))
            return nullptr;
        total += spans[i].size();
    }
    // stage() takes a 32-bit length, so a larger total would be cut off by the cast.
    if (total > UINT32_MAX)
        return nullptr;
    gpu::Texture* texture = backend_->createTexture(info);
    if (!texture)
        return nullptr;
    auto image =
        std::make_shared<GpuImage>(backend_.get(), texture, imageWidth, imageHeight, layers, levels, format);
    if (uploads == 0)
        return image;

    // One slice holds all levels back to back. Whole spans are copied, including bytes beyond what
    // a level needs, so this loop and the upload loop below must advance by the same span sizes.
    const Staged staged = stage(uint32_t(total));
    uint64_t offset = 0;
    for (uint64_t i = 0; i < uploads; ++i) {
        if (!spans[i].empty())
            std::memcpy(staged.data + offset, spans[i].data(), spans[i].size());
        offset += spans[i].size();
    }
    backend_->unmap(staged.buffer);
    gpu::CommandBuffer* buffer = beginCopy();
    offset = staged.offset;
    for (uint64_t i = 0; i < uploads; ++i) {
        // With 3 levels per layer, span 7 is level 1 of layer 2.
        const uint32_t level = uint32_t(i % levels), layer = uint32_t(i / levels);
        backend_->uploadToTexture(buffer, staged.buffer, offset, texture, level, layer, 0, 0,
                                  std::max(imageWidth >> level, 1u), std::max(imageHeight >> level, 1u));
        offset += spans[i].size();
    }
    endCopy();
    return image;
}

// Overwrites a rectangle of level 0 in layer 0; other levels keep their contents. An empty
// rectangle returns before the range check, so its position doesn't matter.
void GpuDevice::updateImage(GpuImage& image, uint32_t x, uint32_t y, uint32_t rectWidth, uint32_t rectHeight,
                            std::span<const uint8_t> bytes)
{
    if (rectWidth == 0 || rectHeight == 0)
        return;
    const uint64_t length = levelBytes(image.format, rectWidth, rectHeight);
    // The sums are widened first, since x near the 32-bit limit plus the width would otherwise
    // wrap to a small number and pass.
    if (uint64_t(x) + rectWidth > image.width || uint64_t(y) + rectHeight > image.height ||
        bytes.size() < length)
        throw std::runtime_error(fmt::format("updateImage: {} bytes for {}x{} at ({}, {}) of a {}x{} image",
                                             bytes.size(), rectWidth, rectHeight, x, y, image.width,
                                             image.height));
    const Staged staged = stage(uint32_t(length));
    std::memcpy(staged.data, bytes.data(), length);
    backend_->unmap(staged.buffer);
    gpu::CommandBuffer* buffer = beginCopy();
    backend_->uploadToTexture(buffer, staged.buffer, staged.offset, image.texture, 0, 0, x, y, rectWidth,
                              rectHeight);
    endCopy();
}

// Null data or a zero length creates the buffer without writing to it, so it can be filled later
// through uploadBuffer().
std::shared_ptr<GpuBuffer> GpuDevice::createBuffer(uint32_t usage, const void* data, uint32_t length)
{
    // A zero length still gets a real buffer of 4 bytes, and that rounded size is the one later
    // uploads are checked against.
    const uint32_t size = std::max<uint32_t>(length, 4);
    gpu::Buffer* buffer = backend_->createBuffer(usage, size);
    if (!buffer)
        throwSdlError("SDL_CreateGPUBuffer");
    auto made = std::make_shared<GpuBuffer>(backend_.get(), buffer, size);
    if (data && length)
        uploadBuffer(*made, data, length);
    return made;
}

// Writes from the start of the target; bytes beyond the length keep their contents. Too much data
// throws before any staging memory is taken.
void GpuDevice::uploadBuffer(GpuBuffer& target, const void* data, uint32_t length)
{
    if (length == 0)
        return;
    if (length > target.size)
        throw std::runtime_error(
            fmt::format("uploadBuffer: {} bytes into a buffer of {}", length, target.size));
    const Staged staged = stage(length);
    std::memcpy(staged.data, data, length);
    backend_->unmap(staged.buffer);
    gpu::CommandBuffer* buffer = beginCopy();
    backend_->uploadToBuffer(buffer, staged.buffer, staged.offset, target.buffer, length);
    endCopy();
}

// Returns a pointer borrowed from the texture cache, or null. Failures are cached as null too, so
// a bad file is read once and adds to the statistics and messages only on its first request.
GpuImage* GpuDevice::loadTexture(const assets::AssetResolver& resolver,
                                 const assets::AssetResolver::Location& location, ModelStats* stats)
{
    if (auto found = textures.find(location.key); found != textures.end())
        return found->second.get();
    std::shared_ptr<GpuImage> loaded;
    try {
        const std::vector<uint8_t> bytes = resolver.read(location);
        const bool dds = bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
        // Only the DDS signature is tested; everything else goes to the TGA decoder, which leaves
        // files of neither kind to fail there.
        const assets::Image image = dds ? assets::decodeDds(bytes) : assets::decodeTga(bytes);
        const bool blocks = image.format != assets::Image::Format::Bgra8;
        // Block-compressed images are accepted only if both sides are multiples of 4: 64x64 loads,
        // 66x64 ends up as a missing texture.
        if (!blocks || (image.width % 4 == 0 && image.height % 4 == 0)) {
            std::vector<std::span<const uint8_t>> spans;
            for (const assets::Image::Mip& mip : image.mips) {
                // Subtracting instead of adding offset and size avoids an overflow that would let
                // a corrupt level through. The spans point into the decoded pixels, which live
                // until createImage() has copied them.
                if (mip.offset > image.pixels.size() || mip.size > image.pixels.size() - mip.offset)
                    throw std::runtime_error("mip level outside the image");
                spans.emplace_back(image.pixels.data() + mip.offset, mip.size);
            }
            loaded = createImage(image.width, image.height, 1, uint32_t(image.mips.size()),
                                 imageFormatOf(image.format), spans);
        }
    } catch (const std::exception&) {
        // A failed read or decode is reported like an unsupported image, so one bad texture
        // doesn't stop the model from loading.
        loaded.reset();
    }
    if (stats) {
        if (loaded) {
            ++stats->texturesLoaded;
        } else {
            ++stats->texturesMissing;
            stats->messages.push_back(location.key + " (unsupported)");
        }
    }
    GpuImage* result = loaded.get();
    textures[location.key] = std::move(loaded);
    return result;
}

// A name that can't be resolved has no key to cache, so it is counted as missing again on each
// call.
GpuImage* GpuDevice::loadTextureFor(const assets::AssetResolver& resolver, const std::string& referencingPath,
                                    const std::string& name, ModelStats* stats)
{
    const auto location = resolver.resolveTexture(referencingPath, name);
    if (!location) {
        if (stats) {
            ++stats->texturesMissing;
            stats->messages.push_back(name);
        }
        return nullptr;
    }
    return loadTexture(resolver, *location, stats);
}

} // namespace vrn::render
