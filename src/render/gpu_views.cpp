/*
 * Draws into off-screen views, lays 2D quads over the current target and reads the finished
 * picture back to memory. beginView() redirects the shared target state to a view's textures, and
 * endView() draws what was queued and points that state back at the window, so the two must be
 * called as a pair. Overlay vertices can be written straight into staging memory: overlayRoom()
 * lends the space, drawQuads() uploads from it and releaseOverlayRoom() gives it back, in that
 * order.
 */
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cstring>

namespace vrn::render {

// Textures are made on first use and again when the size changes; otherwise the view keeps its
// own. Zero sizes become one pixel, as a texture can't be empty.
void GpuDevice::beginView(OffscreenView& view, uint32_t viewWidth, uint32_t viewHeight,
                          const Matrix& viewProj, const Vec3& eye, const Vec3& lightDirection,
                          const Vec3& lightColour, const Vec3& ambient, const Vec3& clear, float alpha)
{
    endPass();
    viewWidth = std::max(viewWidth, 1u);
    viewHeight = std::max(viewHeight, 1u);
    if (!view.colour || view.width != viewWidth || view.height != viewHeight) {
        // The view's colour stays null until both textures exist. If creating either one throws,
        // the next call finds no colour and tries again instead of drawing into half a view.
        view.colour.reset();
        view.depth.reset();
        gpu::TextureInfo info;
        info.format = gpu::TextureFormat::B8G8R8A8Unorm;
        info.usage = gpu::TextureUsageSampler | gpu::TextureUsageColourTarget;
        info.width = viewWidth;
        info.height = viewHeight;
        gpu::Texture* colour = backend_->createTexture(info);
        if (!colour)
            throwSdlError("SDL_CreateGPUTexture(view)");
        auto colourImage =
            std::make_shared<GpuImage>(backend_.get(), colour, viewWidth, viewHeight, 1, 1, ImageBgra8);
        info.format = gpu::TextureFormat(depthFormat);
        info.usage = gpu::TextureUsageDepthStencilTarget;
        gpu::Texture* depth = backend_->createTexture(info);
        if (!depth)
            throwSdlError("SDL_CreateGPUTexture(view depth)");
        view.depth =
            std::make_shared<GpuImage>(backend_.get(), depth, viewWidth, viewHeight, 1, 1, depthFormat);
        view.colour = std::move(colourImage);
        view.width = viewWidth;
        view.height = viewHeight;
    }
    inView = true;
    viewEye = eye;
    // A view starts with empty lists; whatever is still queued at this point is discarded, not
    // drawn.
    queuedDraws_.clear();
    transformCopies_.clear();
    materialCopies_.clear();
    batches_.clear();
    viewTransparent = alpha < 1;
    targetColour = view.colour.get();
    targetDepth = view.depth.get();
    targetWidth = viewWidth;
    targetHeight = viewHeight;
    clearColourPending = true;
    clearDepthPending = true;
    // The clear colour is premultiplied: 0.8 at alpha 0.5 is stored as 0.4, which suits the
    // overlay's blending when the view is later drawn as a texture.
    clearColour = {alpha * clear[0], alpha * clear[1], alpha * clear[2], alpha};
    frame = FrameUniforms{};
    frame.viewProj = transpose(viewProj);
    frame.lightDir = normalize(lightDirection);
    frame.lightColor = lightColour;
    frame.ambientLight = ambient;
    frame.eyePos = eye;
}

// Flushing has to come first, while the target still points at the view.
void GpuDevice::endView()
{
    flush();
    // Opening a pass even when nothing was drawn lets the pending clears reach the view, which
    // would otherwise keep its old picture.
    beginPass();
    endPass();
    targetColour = nullptr;
    targetDepth = nullptr;
    targetWidth = width;
    targetHeight = height;
    inView = false;
    updateFrame();
}

// Batches are drawn in list order, so later ones cover earlier ones. Empty input, or vertex data
// above half the 32-bit range, draws nothing.
void GpuDevice::drawQuads(std::span<const OverlayVertex> vertices, std::span<const OverlayBatch> batches)
{
    if (vertices.empty() || batches.empty())
        return;
    const uint64_t length = uint64_t(vertices.size()) * sizeof(OverlayVertex);
    if (length > UINT32_MAX / 2)
        return;
    // Growing to twice the need avoids a new buffer for every small increase: 10,000 vertices take
    // 200,000 bytes and get 400,000. The limit above keeps the doubled length within 32 bits.
    if (!overlayVertices_ || overlayVertices_->size < length)
        overlayVertices_ =
            createBuffer(gpu::BufferUsageVertex, nullptr, std::max<uint32_t>(uint32_t(2 * length), 262144));
    // Vertices that already lie in a lent room are in staging memory and need no second copy. The
    // whole range must fit in the room, and may start partway into it.
    const OverlayRoom* room = nullptr;
    for (const OverlayRoom& open : overlayRooms_) {
        if (vertices.data() >= open.data && vertices.data() + vertices.size() <= open.data + open.count)
            room = &open;
    }
    if (room) {
        const uint64_t offset = room->offset + uint64_t(vertices.data() - room->data) * sizeof(OverlayVertex);
        backend_->unmap(room->buffer);
        backend_->uploadToBuffer(beginCopy(), room->buffer, offset, overlayVertices_->buffer,
                                 uint32_t(length));
        endCopy();
    } else {
        uploadBuffer(*overlayVertices_, vertices.data(), uint32_t(length));
    }

    // The pass is opened only after the upload, because copies can't be recorded inside a render
    // pass.
    RenderPass* pass = &beginPass();
    // Pixels of the target drawn into: an off-screen view while one is open.
    const uint32_t w = targetWidth ? targetWidth : width, h = targetHeight ? targetHeight : height;
    PipelineKey key;
    key.kind = 1;
    key.blend = 1;
    // Source factor One belongs to premultiplied colours; multiplying by alpha again would darken
    // translucent edges.
    key.srcFactor = uint32_t(gpu::BlendFactor::One);
    key.dstFactor = uint32_t(gpu::BlendFactor::OneMinusSrcAlpha);
    key.cull = 2;
    gpu::Pipeline* overlay = pipeline(key);
    pass->bindPipeline(overlay);
    pass->bindVertexBuffer(*overlayVertices_);
    int lastCoverage = -1; // none pushed yet
    for (const OverlayBatch& batch : batches) {
        // A true result means the pass has to be opened again without its earlier bindings.
        // Resetting the last coverage makes the uniforms go out again as well.
        if (reserveCommands(1)) {
            pass = &beginPass();
            pass->bindPipeline(overlay);
            pass->bindVertexBuffer(*overlayVertices_);
            lastCoverage = -1;
        }
        GpuImage* texture = batch.texture ? batch.texture : whiteTexture_.get();
        if (texture->coverage != lastCoverage) {
            const OverlayUniforms uniforms{
                {1.0f / float(w), 1.0f / float(h)}, texture->coverage ? 1.0f : 0.0f, 0};
            pass->pushVertexUniforms(1, &uniforms, sizeof uniforms);
            pass->pushFragmentUniforms(1, &uniforms, sizeof uniforms);
            lastCoverage = texture->coverage;
        }
        // Clips the rectangle to the target in signed 64-bit numbers, so a left edge of -10
        // becomes 0 instead of a huge unsigned value. A rectangle that ends up empty is skipped.
        const int64_t x0 = std::max<int64_t>(batch.x0, 0), x1 = std::min<int64_t>(batch.x1, w);
        const int64_t y0 = std::max<int64_t>(batch.y0, 0), y1 = std::min<int64_t>(batch.y1, h);
        // Vertices outside the uploaded list would be read from whatever the buffer held before.
        const bool inside = uint64_t(batch.first) + batch.count <= vertices.size();
        if (x0 < x1 && y0 < y1 && inside) {
            pass->setScissor(int32_t(x0), int32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0));
            pass->bindFragmentSampler(0, *texture, linearSampler_);
            pass->draw(batch.count, batch.first);
            if (tracing)
                trace.push_back({TraceEntry::Kind::Overlay, nullptr, texture->coverage, batch.count, key, 0});
        }
    }
    // Restores the full target, so the last batch's clip doesn't cut off later draws in the same
    // pass.
    pass->setScissor(0, 0, w, h);
}

// Lends memory for writing vertices directly. The result is empty for a count of zero or an
// excessive size, so callers must check it before writing.
std::span<OverlayVertex> GpuDevice::overlayRoom(uint32_t count)
{
    const uint64_t length = uint64_t(count) * sizeof(OverlayVertex);
    if (count == 0 || length > UINT32_MAX / 2)
        return {};
    const Staged staged = stage(uint32_t(length), true);
    for (StagingBlock& block : staging_) {
        // The count keeps the block from being recycled or dropped while the room is open.
        if (block.buffer == staged.buffer)
            ++block.rooms;
    }
    // Slices start on 256-byte boundaries, so the vertices inside are aligned.
    auto* data = reinterpret_cast<OverlayVertex*>(staged.data);
    overlayRooms_.push_back({staged.buffer, staged.offset, count, data});
    return {data, count};
}

// Takes the pointer overlayRoom() returned and ignores unknown ones. Unwritten space goes back to
// the block: a room of 1000 vertices at offset 512 ends at 20512, and with 100 written the used
// size falls to 2512.
void GpuDevice::releaseOverlayRoom(const OverlayVertex* room, uint32_t written)
{
    auto open = std::find_if(overlayRooms_.begin(), overlayRooms_.end(),
                             [&](const OverlayRoom& known) { return known.data == room; });
    if (open == overlayRooms_.end())
        return;
    for (StagingBlock& block : staging_) {
        if (block.buffer != open->buffer)
            continue;
        --block.rooms;
        // An upload recorded from the room reads it in the work being recorded now.
        block.serial = backend_->recordingSerial();
        // Nothing was staged after the room: what was not written is free again.
        if (block.used == open->offset + uint64_t(open->count) * sizeof(OverlayVertex))
            block.used = open->offset + std::min(written, open->count) * uint32_t(sizeof(OverlayVertex));
    }
    overlayRooms_.erase(open);
}

// Returns the window picture, not an open view, at 4 bytes per pixel. It submits all work recorded
// so far and blocks until the GPU has finished it.
std::vector<uint8_t> GpuDevice::readPixels(int32_t& outWidth, int32_t& outHeight)
{
    // Without this, a frame in which nothing was drawn would return the previous contents instead
    // of the clear colour.
    if (clearColourPending || clearDepthPending)
        beginPass();
    endPass();
    outWidth = int32_t(width);
    outHeight = int32_t(height);
    const uint64_t length = uint64_t(width) * height * 4;
    // The download buffer is kept for the next read-back of the same size: headless runs read every frame.
    if (readback_ && readbackSize_ != length) {
        backend_->releaseTransferBuffer(readback_);
        readback_ = nullptr;
    }
    if (!readback_) {
        readback_ = length <= UINT32_MAX ? backend_->createTransferBuffer(uint32_t(length), true) : nullptr;
        if (!readback_)
            throwSdlError("SDL_CreateGPUTransferBuffer(readback)");
        readbackSize_ = length;
    }
    gpu::TransferBuffer* transfer = readback_;
    gpu::CommandBuffer* buffer = commands();
    // The submission takes over the command buffer, so the member is cleared and later work starts
    // a new one.
    commandBuffer_ = nullptr;
    backend_->beginCopyPass(buffer);
    ++counters_.copyPasses;
    backend_->downloadFromTexture(buffer, colourTarget->texture, width, height, transfer);
    backend_->endCopyPass(buffer);
    gpu::Fence* fence = backend_->submitAndAcquireFence(buffer);
    if (!fence)
        throwSdlError("SDL_SubmitGPUCommandBufferAndAcquireFence");
    ++counters_.submits;
    // Mapping before the fence has signalled could read pixels that are not yet copied. The fence
    // is released whether or not the wait succeeded.
    const bool waited = backend_->waitForFence(fence);
    backend_->releaseFence(fence);
    if (!waited) {
        // The copy may still be running: the buffer is left to it.
        backend_->releaseTransferBuffer(readback_);
        readback_ = nullptr;
        throwSdlError("SDL_WaitForGPUFences");
    }
    std::vector<uint8_t> pixels(length);
    std::memcpy(pixels.data(), backend_->map(transfer), length);
    backend_->unmap(transfer);
    // Sets every fourth byte, the alpha, to opaque, so blending leftovers don't show in the
    // result.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

} // namespace vrn::render
