/*
 * Owns the backend device and records the renderer's GPU work into one command buffer that is
 * acquired on first use. Drawing goes through beginPass, which opens a render pass lazily on the
 * current targets, and through the RenderPass wrapper, which forwards to that command buffer.
 * Copies and level passes end an open render pass first, and submit or reserveCommands hands the
 * buffer over. The clear flags, target pointers, command budget and last bound pipeline are shared
 * state that carries over between passes. A frame runs startFrame, then passes and copies, then
 * optionally blitToWindow, then submit.
 */
#include "render/gpu_device.hpp"

#include "render/gpu_backend.hpp"
#include "render/shader_compiler.hpp"
#include "render/shader_sources.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <stdexcept>

namespace vrn::render {

namespace {

// Work units of one command buffer before it is submitted and a new one begun.
constexpr uint32_t commandBudgetLimit = 2048;

// In order of preference: the constructor moves to the second entry only when the device can't use
// the first as a depth target.
const gpu::TextureFormat depthFormats[] = {gpu::TextureFormat::D24UnormS8Uint,
                                           gpu::TextureFormat::D32FloatS8Uint};

// The format is kept as a plain byte, so that the same value can describe a GpuImage and be turned
// back here for textures and pipelines.
gpu::TextureFormat depthFormatOf(uint8_t value)
{
    return gpu::TextureFormat(value);
}

} // namespace

// Reads the last error at the moment of the throw, so call it right after the failing call, before
// another backend call can replace the text.
void throwSdlError(std::string_view call)
{
    throw std::runtime_error(fmt::format("{} failed: {}", call, gpu::lastError()));
}

// The order matters: depthFormat has to be settled before createTargets, which builds the depth
// texture with it, and before the first pipeline, which bakes it in.
GpuDevice::GpuDevice(SDL_Window* window, uint32_t width, uint32_t height)
    : window(window), width(width), height(height), depthFormat(uint8_t(depthFormats[0]))
{
    // Any value, also an empty one, asks for the validation layers.
    const bool debug = std::getenv("VRN_GPU_DEBUG") != nullptr;
    backend_ = gpu::Backend::create(debug, window);
    // Checked outside the try block, because releaseAll uses backend_ and can't run without it.
    if (!backend_)
        throwSdlError("SDL_CreateGPUDevice");
    try {
        if (window && !backend_->claimWindow())
            throwSdlError("SDL_ClaimWindowForGPUDevice");
        // The fallback isn't queried. If the device can't create it either, createTargets throws.
        if (!backend_->textureSupportsDepthTarget(depthFormats[0]))
            depthFormat = uint8_t(depthFormats[1]);
        createTargets();
        createDefaults();
    } catch (...) {
        // A failed start leaves no device behind: what was made so far goes with it.
        releaseAll();
        // The destructor doesn't run for an object whose constructor threw, so the cleanup above
        // is the only one such a device gets.
        throw;
    }
}

GpuDevice::~GpuDevice()
{
    releaseAll();
}

// Serves both the destructor and a constructor that failed half way. Everything goes while
// backend_ is still alive, since the images were created with a raw pointer to it.
void GpuDevice::releaseAll()
{
    // An acquired command buffer is submitted rather than dropped, with its pass closed first, so
    // that the wait below also covers the work it holds.
    if (commandBuffer_) {
        endPass();
        backend_->submit(commandBuffer_);
        commandBuffer_ = nullptr;
    }
    backend_->waitIdle();
    for (auto& [key, made] : pipelines_)
        backend_->releasePipeline(made);
    pipelines_.clear();
    for (gpu::Shader* shader : {modelVertex_, modelFragment_, overlayVertex_, overlayFragment_})
        backend_->releaseShader(shader);
    modelVertex_ = modelFragment_ = overlayVertex_ = overlayFragment_ = nullptr;
    // By reference, so that the array entry itself is nulled and no released handle stays behind.
    for (gpu::Sampler*& sampler : samplers_) {
        backend_->releaseSampler(sampler);
        sampler = nullptr;
    }
    backend_->releaseSampler(linearSampler_);
    linearSampler_ = nullptr;
    textures.clear();
    whiteTexture_.reset();
    flatHeights_.reset();
    plotsAllKnown_.reset();
    colourTarget.reset();
    depthTarget.reset();
    dynamicVertices_.reset();
    overlayVertices_.reset();
    for (const StagingBlock& block : staging_)
        backend_->releaseTransferBuffer(block.buffer);
    staging_.clear();
    overlayRooms_.clear();
    backend_->releaseTransferBuffer(readback_);
    readback_ = nullptr;
    backend_->waitIdle();
    if (window)
        backend_->releaseWindow();
}

uint64_t GpuDevice::validationMessages() const
{
    return backend_->validationMessages();
}

bool GpuDevice::validating() const
{
    return backend_->validating();
}

// Builds the colour and depth pair at the current width and height, both at start and after a
// resize. Also points rendering back at this pair by clearing targetColour and targetDepth.
void GpuDevice::createTargets()
{
    gpu::TextureInfo colour;
    colour.format = gpu::TextureFormat::B8G8R8A8Unorm;
    colour.usage = gpu::TextureUsageSampler | gpu::TextureUsageColourTarget;
    colour.width = width;
    colour.height = height;
    gpu::Texture* colourTexture = backend_->createTexture(colour);
    if (!colourTexture)
        throwSdlError("SDL_CreateGPUTexture(color)");
    // Held in a local until the depth texture exists too. If that one fails, the members still
    // hold the previous pair and the new colour image is freed by the throw.
    auto newColour =
        std::make_shared<GpuImage>(backend_.get(), colourTexture, width, height, 1, 1, ImageBgra8);
    // Copied from the colour description to take over its size, as both attachments of a pass must
    // match.
    gpu::TextureInfo depth = colour;
    depth.format = depthFormatOf(depthFormat);
    depth.usage = gpu::TextureUsageDepthStencilTarget;
    gpu::Texture* depthTexture = backend_->createTexture(depth);
    if (!depthTexture)
        throwSdlError("SDL_CreateGPUTexture(depth)");
    depthTarget = std::make_shared<GpuImage>(backend_.get(), depthTexture, width, height, 1, 1, depthFormat);
    colourTarget = std::move(newColour);
    targetColour = nullptr;
    targetDepth = nullptr;
    targetWidth = width;
    targetHeight = height;
}

void GpuDevice::createDefaults()
{
    // Both model stages compile from one text with the frame part in front, so they see the same
    // declarations.
    const std::string modelSource = std::string(shaders::frame) + std::string(shaders::model);
    // The last four numbers are stage (0 vertex, 1 fragment), samplers, storage buffers and
    // uniform buffers. The model vertex stage thus has 1 sampler and 3 uniform buffers, and its
    // fragment stage 7 and 2. They must agree with what the HLSL declares, so change both
    // together.
    modelVertex_ = compileShader(modelSource, "model.hlsl", "VSMain", 0, 1, 0, 3);
    modelFragment_ = compileShader(modelSource, "model.hlsl", "PSMain", 1, 7, 0, 2);
    overlayVertex_ = compileShader(shaders::overlay, "overlay.hlsl", "VSOverlay", 0, 0, 0, 2);
    overlayFragment_ = compileShader(shaders::overlay, "overlay.hlsl", "PSOverlay", 1, 1, 0, 2);

    // The NIF clamp modes: 0 clamps S and T, 1 clamps S and wraps T, 2 wraps S and clamps T, 3 wraps both.
    using gpu::AddressMode;
    const std::array<std::pair<AddressMode, AddressMode>, 4> modes = {
        std::pair{AddressMode::ClampToEdge, AddressMode::ClampToEdge},
        std::pair{AddressMode::ClampToEdge, AddressMode::Repeat},
        std::pair{AddressMode::Repeat, AddressMode::ClampToEdge},
        std::pair{AddressMode::Repeat, AddressMode::Repeat}};
    // The index is the clamp mode itself: adding 2 wraps u (S), adding 1 wraps v (T). Mode 2
    // therefore gives u Repeat and v ClampToEdge. Reordering the table would change the meaning of
    // every stored mode.
    for (size_t i = 0; i < modes.size(); ++i) {
        gpu::SamplerInfo info;
        info.u = modes[i].first;
        info.v = modes[i].second;
        info.w = AddressMode::Repeat;
        info.anisotropy = true;
        info.maxAnisotropy = 8;
        samplers_[i] = backend_->createSampler(info);
        if (!samplers_[i])
            throwSdlError("SDL_CreateGPUSampler");
    }
    gpu::SamplerInfo linear;
    linear.u = linear.v = linear.w = AddressMode::ClampToEdge;
    linearSampler_ = backend_->createSampler(linear);
    if (!linearSampler_)
        throwSdlError("SDL_CreateGPUSampler(linear)");

    // The draws bind these unconditionally, so a device without them cannot draw at all.
    auto makeDefault = [&](uint8_t format, std::span<const uint8_t> texel, const char* name) {
        const std::span<const uint8_t> spans[] = {texel};
        auto image = createImage(1, 1, 1, 1, format, spans);
        if (!image)
            throwSdlError(fmt::format("SDL_CreateGPUTexture({})", name));
        return image;
    };
    const uint8_t white[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const float zero = 0;
    // createImage takes bytes, so the float and the 16-bit values are copied into byte arrays in
    // the machine's own byte order.
    uint8_t zeroBytes[sizeof zero];
    std::memcpy(zeroBytes, &zero, sizeof zero);
    // (0, 0, 0, 12): revealed and visible.
    const uint16_t known[] = {0, 0, 0, 12};
    uint8_t knownBytes[sizeof known];
    std::memcpy(knownBytes, known, sizeof known);
    whiteTexture_ = makeDefault(ImageBgra8, white, "whiteTexture");
    flatHeights_ = makeDefault(ImageR32Float, zeroBytes, "flatHeights");
    plotsAllKnown_ = makeDefault(ImageRgba16Uint, knownBytes, "plotsAllKnown");
}

// Compiles one entry point and creates its shader object, or throws with the file and entry point
// in the message. It never returns null. The counts are passed on as given and aren't derived from
// the source.
gpu::Shader* GpuDevice::compileShader(std::string_view source, const char* fileName, const char* entryPoint,
                                      int stage, uint32_t samplers, uint32_t storageBuffers,
                                      uint32_t uniformBuffers)
{
    const auto shaderStage = stage == 0 ? gpu::ShaderStage::Vertex : gpu::ShaderStage::Fragment;
    const CompiledShader compiled = compileHlsl(source, fileName, entryPoint, shaderStage);
    // Empty code is the sign of failure. The compiler may leave its error text empty, hence the
    // fallback message.
    if (compiled.code.empty())
        throw std::runtime_error(fmt::format("{} {}: {}", fileName, entryPoint,
                                             compiled.error.empty() ? "compile failed" : compiled.error));
    gpu::ShaderInfo info;
    info.code = compiled.code;
    info.entryPoint = entryPoint;
    info.stage = shaderStage;
    info.samplers = samplers;
    info.storageBuffers = storageBuffers;
    info.uniformBuffers = uniformBuffers;
    gpu::Shader* shader = backend_->createShader(info);
    if (!shader)
        throw std::runtime_error(fmt::format("{} {}: {}", fileName, entryPoint, gpu::lastError()));
    return shader;
}

// Returns the cached pipeline for the key or builds and stores it, so pipelinesBuilt counts misses
// only. The cache owns the result until releaseAll, and callers must not release it. A failed
// build throws before anything is stored, so the next call tries again.
gpu::Pipeline* GpuDevice::pipeline(const PipelineKey& key)
{
    if (auto found = pipelines_.find(key); found != pipelines_.end())
        return found->second;
    using gpu::VertexFormat;
    gpu::PipelineInfo info;
    if (key.kind == 0) {
        info.vertexShader = modelVertex_;
        info.fragmentShader = modelFragment_;
        info.vertexPitch = sizeof(ModelVertex);
        // Each entry is location, format and byte offset, and must follow the layout of
        // ModelVertex: two Float3 at 0 and 12, a Float2 at 24, then 4-byte groups at 32, 36 and
        // 40, ending at byte 44.
        info.attributes = {{0, VertexFormat::Float3, 0},  {1, VertexFormat::Float3, 12},
                           {2, VertexFormat::Float2, 24}, {3, VertexFormat::Ubyte4Norm, 32},
                           {4, VertexFormat::Ubyte4, 36}, {5, VertexFormat::Ubyte4Norm, 40}};
    } else {
        info.vertexShader = overlayVertex_;
        info.fragmentShader = overlayFragment_;
        info.vertexPitch = sizeof(OverlayVertex);
        info.attributes = {
            {0, VertexFormat::Float2, 0}, {1, VertexFormat::Float2, 8}, {2, VertexFormat::Ubyte4Norm, 16}};
    }
    // 2 culls nothing and 1 culls front faces. Any other value, 0 included, culls back faces.
    info.cull = key.cull == 2   ? gpu::CullMode::None
                : key.cull == 1 ? gpu::CullMode::Front
                                : gpu::CullMode::Back;
    info.depthTest = key.depthTest != 0;
    info.depthWrite = key.depthWrite != 0;
    info.blend = key.blend != 0;
    info.srcColour = gpu::BlendFactor(key.srcFactor);
    info.dstColour = gpu::BlendFactor(key.dstFactor);
    // The key picks the colour factors only. Alpha always accumulates as coverage: source 0.5 over
    // destination 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
    info.srcAlpha = gpu::BlendFactor::One;
    info.dstAlpha = gpu::BlendFactor::OneMinusSrcAlpha;
    info.colourFormat = gpu::TextureFormat::B8G8R8A8Unorm;
    info.depthFormat = depthFormatOf(depthFormat);
    gpu::Pipeline* made = backend_->createPipeline(info);
    if (!made)
        throwSdlError("SDL_CreateGPUGraphicsPipeline");
    pipelines_.emplace(key, made);
    ++counters_.pipelinesBuilt;
    return made;
}

// The one place that acquires a command buffer. After a submit the member is null, so the next
// call starts a new buffer with an empty budget.
gpu::CommandBuffer* GpuDevice::commands()
{
    if (!commandBuffer_) {
        commandBuffer_ = backend_->acquireCommandBuffer();
        if (!commandBuffer_)
            throwSdlError("SDL_AcquireGPUCommandBuffer");
        commandBudget_ = 0;
    }
    return commandBuffer_;
}

// Call before recording work worth the given units. True means that a new command buffer was
// begun, so whatever the caller had bound is gone and must be bound again. With 2000 units used,
// asking for 47 stays in the buffer (2047), while 48 reaches 2048 and starts a new one charged
// with 48.
bool GpuDevice::reserveCommands(uint32_t units)
{
    if (commandBudget_ + units < commandBudgetLimit) {
        commandBudget_ += units;
        return false;
    }
    const bool hadPass = passOpen_;
    endPass();
    if (commandBuffer_) {
        backend_->submit(commandBuffer_);
        ++counters_.submits;
        commandBuffer_ = nullptr;
    }
    commands();
    commandBudget_ = units;
    if (hadPass)
        beginPass(); // the clears were done, so this pass loads what was drawn
    return true;
}

// Returns the pass that is already open, whatever it draws to, so a change of target or clear flag
// takes effect only after endPass.
GpuDevice::RenderPass& GpuDevice::beginPass()
{
    if (passOpen_)
        return pass_;
    GpuImage* colour = targetColour ? targetColour : colourTarget.get();
    // With a custom colour target the depth comes from targetDepth, which must be set along with
    // it, as must targetWidth and targetHeight for the viewport.
    GpuImage* depth = targetColour ? targetDepth : depthTarget.get();
    if (!targetColour) {
        targetWidth = width;
        targetHeight = height;
    }
    gpu::ColourTarget colourAttachment;
    colourAttachment.texture = colour->texture;
    colourAttachment.clear = clearColourPending;
    colourAttachment.clearColour = clearColour;
    gpu::DepthTarget depthAttachment;
    depthAttachment.texture = depth->texture;
    depthAttachment.clear = clearDepthPending;
    gpu::CommandBuffer* buffer = commands();
    if (!backend_->beginRenderPass(buffer, colourAttachment, depthAttachment))
        throwSdlError("SDL_BeginGPURenderPass");
    passOpen_ = true;
    ++counters_.renderPasses;
    // Dropped only once the pass has begun. Later passes of the frame then keep the picture
    // instead of wiping it.
    clearColourPending = false;
    clearDepthPending = false;
    backend_->setViewport(buffer, targetWidth, targetHeight);
    pushFrameUniforms();
    return pass_;
}

// Draws into one mip level of an image, without depth. The pending clear flags are left alone, so
// the frame's own clear still waits for the next beginPass.
GpuDevice::RenderPass& GpuDevice::beginLevelPass(GpuImage& colour, uint32_t level)
{
    endPass();
    gpu::ColourTarget colourAttachment;
    colourAttachment.texture = colour.texture;
    colourAttachment.level = level;
    gpu::CommandBuffer* buffer = commands();
    if (!backend_->beginRenderPass(buffer, colourAttachment, gpu::DepthTarget{}))
        throwSdlError("SDL_BeginGPURenderPass");
    passOpen_ = true;
    ++counters_.renderPasses;
    // Each level halves the size but never goes below 1: a 256x64 image at level 7 gives 2 by 0,
    // raised to 2 by 1.
    backend_->setViewport(buffer, std::max(1u, colour.width >> level), std::max(1u, colour.height >> level));
    pushFrameUniforms();
    return pass_;
}

void GpuDevice::endPass()
{
    if (!passOpen_)
        return;
    backend_->endRenderPass(commandBuffer_);
    passOpen_ = false;
    // Bindings don't outlive a render pass. If this stayed set, bindPipeline would skip a bind
    // that the next pass needs.
    boundPipeline_ = nullptr;
}

// Puts the frame block in uniform slot 0 of both stages. It runs at the start of each pass because
// a new command buffer holds no uniforms. A change to frame during an open pass isn't seen until
// this runs again.
void GpuDevice::pushFrameUniforms()
{
    gpu::CommandBuffer* buffer = commands();
    if (!backend_->pushVertexUniforms(buffer, 0, &frame, sizeof frame))
        throwSdlError("SDL_PushGPUVertexUniformData");
    if (!backend_->pushFragmentUniforms(buffer, 0, &frame, sizeof frame))
        throwSdlError("SDL_PushGPUFragmentUniformData");
    counters_.uniformPushes += 2;
}

// A copy can't be recorded inside a render pass, so an open one is closed and drawing must go
// through beginPass again afterwards. Pair with endCopy before any pass begins.
gpu::CommandBuffer* GpuDevice::beginCopy()
{
    endPass();
    gpu::CommandBuffer* buffer = commands();
    backend_->beginCopyPass(buffer);
    ++counters_.copyPasses;
    return buffer;
}

void GpuDevice::endCopy()
{
    backend_->endCopyPass(commandBuffer_);
}

// Skips the call when the pipeline is already bound in this pass. A bind made directly on the
// backend would bypass this record and make it wrong.
void GpuDevice::bindPipeline(gpu::Pipeline* made)
{
    if (made == boundPipeline_)
        return;
    backend_->bindPipeline(commandBuffer_, made);
    boundPipeline_ = made;
}

// Resets the per-frame state but submits nothing: commands recorded earlier stay in the open
// buffer. The clears are only marked here and happen when the first beginPass runs.
void GpuDevice::startFrame()
{
    endPass();
    queuedDraws_.clear();
    transformCopies_.clear();
    materialCopies_.clear();
    targetColour = nullptr;
    targetDepth = nullptr;
    targetWidth = width;
    targetHeight = height;
    clearColourPending = true;
    clearDepthPending = true;
    clearColour = {0.05f, 0.07f, 0.1f, 1.0f};
    updateFrame();
}

void GpuDevice::submit()
{
    endPass();
    if (!commandBuffer_)
        return;
    gpu::CommandBuffer* buffer = commandBuffer_;
    // Cleared before the result is checked, because a command buffer can't be used again after a
    // submit, even a failed one.
    commandBuffer_ = nullptr;
    if (!backend_->submit(buffer))
        throwSdlError("SDL_SubmitGPUCommandBuffer");
    ++counters_.submits;
}

// Waits for submitted work only. Commands still in the open buffer need submit first.
void GpuDevice::waitForGpu()
{
    backend_->waitIdle();
}

// Copies both targets as drawn so far. The copy's textures are reused while the size matches; a
// copy made at 800x600 is replaced once the targets are 1024x768.
void GpuDevice::saveTargets(TargetCopy& copy)
{
    if (!copy.colour || copy.colour->width != width || copy.colour->height != height) {
        copy = {};
        gpu::TextureInfo info;
        info.format = gpu::TextureFormat::B8G8R8A8Unorm;
        info.usage = gpu::TextureUsageColourTarget;
        info.width = width;
        info.height = height;
        gpu::Texture* colour = backend_->createTexture(info);
        if (!colour)
            throwSdlError("SDL_CreateGPUTexture(color)");
        copy.colour = std::make_shared<GpuImage>(backend_.get(), colour, width, height, 1, 1, ImageBgra8);
        info.format = depthFormatOf(depthFormat);
        info.usage = gpu::TextureUsageDepthStencilTarget;
        gpu::Texture* depth = backend_->createTexture(info);
        if (!depth) {
            // The test above looks at the colour image alone, so a copy must never be left with
            // colour but no depth.
            copy = {};
            throwSdlError("SDL_CreateGPUTexture(depth)");
        }
        copy.depth = std::make_shared<GpuImage>(backend_.get(), depth, width, height, 1, 1, depthFormat);
    }
    gpu::CommandBuffer* buffer = beginCopy();
    backend_->copyTexture(buffer, colourTarget->texture, copy.colour->texture, width, height);
    backend_->copyTexture(buffer, depthTarget->texture, copy.depth->texture, width, height);
    endCopy();
}

// Returns false and changes nothing when the copy is incomplete or of another size, in which case
// the caller has to draw the picture anew.
bool GpuDevice::restoreTargets(const TargetCopy& copy)
{
    if (!copy.colour || !copy.depth || copy.colour->width != width || copy.colour->height != height)
        return false;
    gpu::CommandBuffer* buffer = beginCopy();
    backend_->copyTexture(buffer, copy.colour->texture, colourTarget->texture, width, height);
    backend_->copyTexture(buffer, copy.depth->texture, depthTarget->texture, width, height);
    endCopy();
    // A clear still pending from startFrame would wipe the restored picture in the next pass. For
    // the same reason this has to come after startFrame.
    clearColourPending = false;
    clearDepthPending = false;
    return true;
}

// Records the blit of colourTarget, even if a custom target is set, and leaves submitting to the
// caller. False means that nothing was shown, for lack of a window or because the backend reported
// so; a failure throws.
bool GpuDevice::blitToWindow()
{
    if (!window)
        return false;
    endPass();
    bool shown = false;
    if (!backend_->blitToWindow(commands(), colourTarget->texture, shown))
        throwSdlError("SDL_WaitAndAcquireGPUSwapchainTexture");
    return shown;
}

// Ignores a zero size, for which no texture can be made. The pipelines stay valid, since they
// depend on the target formats and not on the size.
void GpuDevice::resize(uint32_t newWidth, uint32_t newHeight)
{
    if (newWidth < 1 || newHeight < 1)
        return;
    endPass();
    width = newWidth;
    height = newHeight;
    createTargets();
}

void GpuDevice::RenderPass::bindPipeline(gpu::Pipeline* pipeline)
{
    // Goes through the device so that repeated binds are filtered. The other methods read
    // commandBuffer_ afresh on each call, so a RenderPass reference still works after
    // reserveCommands has swapped the buffer. All of them need an open pass.
    device_.bindPipeline(pipeline);
}

void GpuDevice::RenderPass::bindVertexBuffer(const GpuBuffer& buffer, uint64_t offset)
{
    device_.backend_->bindVertexBuffer(device_.commandBuffer_, buffer.buffer, offset);
}

void GpuDevice::RenderPass::bindIndexBuffer(const GpuBuffer& buffer)
{
    device_.backend_->bindIndexBuffer(device_.commandBuffer_, buffer.buffer);
}

// Binds a single texture and sampler pair at the slot; other slots keep what they have.
void GpuDevice::RenderPass::bindFragmentSampler(uint32_t slot, const GpuImage& image, gpu::Sampler* sampler)
{
    const gpu::TextureSamplerBinding binding{image.texture, sampler};
    if (!device_.backend_->bindFragmentSamplers(device_.commandBuffer_, slot, {&binding, 1}))
        throwSdlError("SDL_BindGPUFragmentSamplers");
}

void GpuDevice::RenderPass::bindFragmentStorageBuffer(uint32_t slot, const GpuBuffer& buffer)
{
    gpu::Buffer* const handle = buffer.buffer;
    device_.backend_->bindFragmentStorageBuffers(device_.commandBuffer_, slot, {&handle, 1});
}

// Slot 0 holds the frame block from pushFrameUniforms, so pushing there replaces it for the draws
// that follow.
void GpuDevice::RenderPass::pushVertexUniforms(uint32_t slot, const void* data, uint32_t length)
{
    if (!device_.backend_->pushVertexUniforms(device_.commandBuffer_, slot, data, length))
        throwSdlError("SDL_PushGPUVertexUniformData");
    ++device_.counters_.uniformPushes;
}

void GpuDevice::RenderPass::pushFragmentUniforms(uint32_t slot, const void* data, uint32_t length)
{
    if (!device_.backend_->pushFragmentUniforms(device_.commandBuffer_, slot, data, length))
        throwSdlError("SDL_PushGPUFragmentUniformData");
    ++device_.counters_.uniformPushes;
}

void GpuDevice::RenderPass::setScissor(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    device_.backend_->setScissor(device_.commandBuffer_, x, y, width, height);
}

void GpuDevice::RenderPass::drawIndexed(uint32_t indexCount, uint32_t firstIndex)
{
    if (!device_.backend_->drawIndexed(device_.commandBuffer_, indexCount, firstIndex, 0))
        throwSdlError("SDL_DrawGPUIndexedPrimitives");
    // Counted after the call succeeded, so a draw that threw isn't included.
    ++device_.counters_.draws;
}

void GpuDevice::RenderPass::draw(uint32_t vertexCount, uint32_t firstVertex)
{
    if (!device_.backend_->draw(device_.commandBuffer_, vertexCount, firstVertex))
        throwSdlError("SDL_DrawGPUPrimitives");
    ++device_.counters_.draws;
}

} // namespace vrn::render
