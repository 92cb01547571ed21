// The GPU interface over Vulkan 1.3. Choices that keep it small:
// - every image lives in VK_IMAGE_LAYOUT_GENERAL from its creation on, and every pass is bracketed by a
//   full memory barrier, so there is no layout or hazard tracking to get wrong (the cost is negligible
//   next to the draws, and the CPU driver ignores layouts altogether);
// - render passes use dynamic rendering; the viewport has a negative height, so clip space, winding and
//   the top-down row order are those of the D3D conventions the drawing code is written for;
// - uniform "pushes" are copied into a ring of host-visible buffers per command buffer and bound as
//   dynamic uniform buffers (push constants are too small for the blocks on some drivers);
// - HLSL register spaces are descriptor sets: set 0 vertex textures, set 1 vertex uniforms, set 2
//   fragment textures and storage buffers, set 3 fragment uniforms; a texture-sampler pair n takes
//   binding n for the texture and binding samplerBindingShift + n for the sampler;
// - a texture is bound through the view its binding declares (read from the shader's SPIR-V): a texture of
//   one layer has a plain view and an array view, so a texture array of one layer still fits an array
//   binding;
// - released objects wait until the last submission that could use them has finished.
#include "platform/warn.hpp"
#include "render/gpu_backend.hpp"
#include "render/gpu_backend_layout.hpp"
#include "render/spirv_bindings.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vulkan/vulkan.h>

// Vulkan's create-info records are started as {sType} and filled field by field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vrn::render::gpu {

namespace {

// Each thread has its own text. A successful call does not clear it, so it means something only
// right after a call that reported failure.
thread_local std::string lastErrorText;
// Lives outside any backend, so messages raised while a device is being destroyed still count
// after its own counter is gone.
std::atomic<uint64_t> processValidationMessages{0};

void fail(std::string text)
{
    lastErrorText = std::move(text);
}

// Names the common codes for error messages. Other codes share the text "VkResult" and are told
// apart by the number that check prints after it.
const char* resultName(VkResult result)
{
    switch (result) {
    case VK_SUCCESS:
        return "VK_SUCCESS";
    case VK_NOT_READY:
        return "VK_NOT_READY";
    case VK_TIMEOUT:
        return "VK_TIMEOUT";
    case VK_ERROR_OUT_OF_HOST_MEMORY:
        return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED:
        return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST:
        return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_MEMORY_MAP_FAILED:
        return "VK_ERROR_MEMORY_MAP_FAILED";
    case VK_ERROR_LAYER_NOT_PRESENT:
        return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT:
        return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT:
        return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER:
        return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_FORMAT_NOT_SUPPORTED:
        return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_OUT_OF_POOL_MEMORY:
        return "VK_ERROR_OUT_OF_POOL_MEMORY";
    case VK_ERROR_FRAGMENTED_POOL:
        return "VK_ERROR_FRAGMENTED_POOL";
    default:
        return "VkResult";
    }
}

// Fails with "<what>: <result>" unless the call succeeded.
bool check(VkResult result, const char* what)
{
    // Positive codes such as VK_SUBOPTIMAL_KHR count as failures here, so callers that accept one
    // must test for it before calling check.
    if (result == VK_SUCCESS)
        return true;
    fail(fmt::format("{}: {} ({})", what, resultName(result), int(result)));
    return false;
}

// Invalid becomes VK_FORMAT_UNDEFINED. createTexture refuses that value, while a pipeline's depth
// format uses it to say that there is no depth attachment.
VkFormat vulkanFormat(TextureFormat format)
{
    switch (format) {
    case TextureFormat::B8G8R8A8Unorm:
        return VK_FORMAT_B8G8R8A8_UNORM;
    case TextureFormat::Bc1RgbaUnorm:
        return VK_FORMAT_BC1_RGBA_UNORM_BLOCK;
    case TextureFormat::Bc2RgbaUnorm:
        return VK_FORMAT_BC2_UNORM_BLOCK;
    case TextureFormat::Bc3RgbaUnorm:
        return VK_FORMAT_BC3_UNORM_BLOCK;
    case TextureFormat::R8Unorm:
        return VK_FORMAT_R8_UNORM;
    case TextureFormat::R32Float:
        return VK_FORMAT_R32_SFLOAT;
    case TextureFormat::R16G16B16A16Uint:
        return VK_FORMAT_R16G16B16A16_UINT;
    case TextureFormat::D24UnormS8Uint:
        return VK_FORMAT_D24_UNORM_S8_UINT;
    case TextureFormat::D32FloatS8Uint:
        return VK_FORMAT_D32_SFLOAT_S8_UINT;
    case TextureFormat::Invalid:
        break;
    }
    return VK_FORMAT_UNDEFINED;
}

// Both depth formats also carry stencil bits, which is why createTexture gives their views and
// copies both aspects together.
bool isDepthFormat(TextureFormat format)
{
    return format == TextureFormat::D24UnormS8Uint || format == TextureFormat::D32FloatS8Uint;
}

// Invalid becomes ONE, so the pipeline description holds a legal factor even when blending is off.
VkBlendFactor vulkanBlend(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::Zero:
        return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One:
        return VK_BLEND_FACTOR_ONE;
    case BlendFactor::SrcColour:
        return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColour:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColour:
        return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColour:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha:
        return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
        return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::ConstantColour:
        return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case BlendFactor::OneMinusConstantColour:
        return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case BlendFactor::SrcAlphaSaturate:
        return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BlendFactor::Invalid:
        break;
    }
    return VK_BLEND_FACTOR_ONE;
}

// Ubyte4 reaches the shader as unsigned integers from 0 to 255 and Ubyte4Norm as floats from 0 to
// 1, so the shader's input type has to match the format chosen.
VkFormat vulkanVertexFormat(VertexFormat format)
{
    switch (format) {
    case VertexFormat::Float2:
        return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float3:
        return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::Ubyte4:
        return VK_FORMAT_R8G8B8A8_UINT;
    case VertexFormat::Ubyte4Norm:
        return VK_FORMAT_R8G8B8A8_UNORM;
    }
    return VK_FORMAT_UNDEFINED;
}

VkSamplerAddressMode vulkanAddress(AddressMode mode)
{
    return mode == AddressMode::Repeat ? VK_SAMPLER_ADDRESS_MODE_REPEAT
                                       : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

// Uniform data of a command buffer: a chain of persistently mapped buffers, each bound once per
// descriptor-set layout with dynamic offsets.
constexpr uint32_t uniformChunkBytes = 1u << 20;
// The limit per stage for textures and, separately, for storage buffers; it sizes the arrays of
// CommandBuffer and TextureSetKey. With 8 of each, their bindings run from 0 to 15 and stay below
// the samplers, which begin at samplerBindingShift (16). Raising it needs a larger shift as well.
constexpr uint32_t maxTextureSlots = 8;
// Two stages of 4 slots make 8 dynamic uniform buffers in a pipeline layout, which is the number
// Vulkan guarantees on each device.
constexpr uint32_t maxUniformSlots = 4;
// acquireCommandBuffer waits for the oldest submission once this many are pending. A set-up buffer
// sent ahead of the caller's work takes up one of these places too.
constexpr size_t maxSubmissionsInFlight = 4;

} // namespace

// The reference is to the calling thread's string, which the next failure on that thread
// overwrites; copy it to keep it.
const std::string& lastError()
{
    return lastErrorText;
}

uint64_t validationMessagesOfProcess()
{
    return processValidationMessages.load();
}

// Owns its image, views and memory, which destroyTexture frees. Handles that were not made stay
// null, so a half-built texture can be destroyed the same way.
struct Texture
{
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;      // 2D for one layer, else a 2D array
    VkImageView arrayView = VK_NULL_HANDLE; // a 2D array for array bindings: `view` itself for several layers
    std::vector<VkImageView> levelViews; // of a mip-mapped colour target, one level each, made when drawn to
    VkDeviceMemory memory = VK_NULL_HANDLE;
    // Kept after creation because passes and bindings check the level and layer counts, and blits
    // take the source size from here.
    TextureInfo info;
    // Depth textures carry both the depth and the stencil bit; views, transitions and copyTexture
    // use it as it stands.
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
};

struct Buffer
{
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t size = 0;
};

// Host-visible memory that stays mapped from creation to release, so mapping costs nothing later.
// It is also host-coherent, so what the CPU writes needs no flush.
struct TransferBuffer
{
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    // The size asked for; the Vulkan buffer behind it has at least 4 bytes.
    uint32_t size = 0;
};

struct Sampler
{
    VkSampler sampler = VK_NULL_HANDLE;
};

// The counts come from the caller's ShaderInfo, while the array flags are read from the SPIR-V
// itself. Pipelines copy what they need, so a shader may be released once its pipelines are made.
struct Shader
{
    VkShaderModule module = VK_NULL_HANDLE;
    std::string entryPoint;
    ShaderStage stage = ShaderStage::Vertex;
    uint32_t samplers = 0, storageBuffers = 0, uniformBuffers = 0;
    uint32_t arrayTextures = 0; // bit n: texture slot n is a texture array
};

// Copies the resource counts of its two shaders, so that flushBindings can tell what a draw needs
// without the shaders being alive.
struct Pipeline
{
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    // Borrowed from the backend's setLayouts_ cache, indexed by set number. The cache destroys
    // them with the device, so releasing a pipeline must leave them alone.
    std::array<VkDescriptorSetLayout, 4> sets{};
    uint32_t vertexSamplers = 0, fragmentSamplers = 0, fragmentStorage = 0;
    uint32_t vertexUniforms = 0, fragmentUniforms = 0;
    uint32_t vertexArrays = 0, fragmentArrays = 0; // texture slots that are texture arrays
};

// One buffer that pushUniforms fills from the start. Its memory survives retire and is filled
// again in the next use of the command buffer; only the descriptor sets over it are dropped.
struct UniformChunk
{
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    std::vector<std::pair<VkDescriptorSetLayout, VkDescriptorSet>> sets; // valid until the buffer is reset
};

// Where the slot's latest data lies in the current chunk. A length of 0 means there is nothing to
// carry over when a new chunk begins.
struct UniformSlot
{
    uint32_t offset = 0;
    uint32_t length = 0;
};

// What a texture descriptor set of one stage holds: the layout and every texture, sampler and storage buffer
// bound to it. Within one command buffer the handles cannot be reused by other objects, because released
// objects outlive the submissions that may use them. Only the first `samplerCount` and `storageCount` slots
// are compared and hashed: a set is looked up at every draw whose textures changed, and most layouts have
// one or two.
struct TextureSetKey
{
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    uint32_t arrays = 0; // the array slots, which the layout implies: not compared
    uint32_t samplerCount = 0;
    uint32_t storageCount = 0;
    std::array<TextureSamplerBinding, maxTextureSlots> samplers{};
    std::array<Buffer*, maxTextureSlots> storage{};

    // The counts are compared before the loops run, so both keys have the same number of slots in
    // use.
    bool operator==(const TextureSetKey& other) const
    {
        if (layout != other.layout || samplerCount != other.samplerCount ||
            storageCount != other.storageCount)
            return false;
        for (size_t i = 0; i < samplerCount; ++i) {
            if (samplers[i].texture != other.samplers[i].texture ||
                samplers[i].sampler != other.samplers[i].sampler)
                return false;
        }
        for (size_t i = 0; i < storageCount; ++i) {
            if (storage[i] != other.storage[i])
                return false;
        }
        return true;
    }
};

// Hashes only fields that operator== compares, so equal keys get equal hashes. The counts can be
// left out because unequal ones merely cost a comparison.
struct TextureSetHash
{
    size_t operator()(const TextureSetKey& key) const
    {
        uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(key.layout));
        auto mix = [&](const void* pointer) {
            hash = (hash ^ uint64_t(reinterpret_cast<uintptr_t>(pointer))) * 0x100000001B3ull;
            // Multiplication carries differences only towards the high bits. This folds them back
            // down, since object addresses are aligned and differ little in their lowest bits.
            hash ^= hash >> 29;
        };
        for (size_t i = 0; i < key.samplerCount; ++i) {
            mix(key.samplers[i].texture);
            mix(key.samplers[i].sampler);
        }
        for (size_t i = 0; i < key.storageCount; ++i)
            mix(key.storage[i]);
        return size_t(hash);
    }
};

// One recording together with all that has to outlive it on the device: descriptor pools, uniform
// chunks and semaphore. It goes round from acquireCommandBuffer through recording and submitOne to
// inFlight_, and by way of collect and retire to idle_. The resources stay for reuse; the
// descriptor sets are dropped in retire and the bound state is cleared in acquireCommandBuffer.
struct CommandBuffer
{
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    // Set when the buffer is submitted. A set-up buffer and the work sent right after it share one
    // number.
    uint64_t serial = 0;
    std::vector<VkDescriptorPool> descriptorPools;
    // Index of the pool that sets are now taken from; the pools before it have run out for this
    // recording.
    size_t descriptorPool = 0;
    std::vector<UniformChunk> chunks;
    size_t chunk = 0;
    // Bytes taken from the current chunk, kept at a multiple of the uniform alignment so that it
    // can serve as a dynamic offset.
    uint32_t chunkUsed = 0;
    // Texture sets written so far, bound again when the same resources come back (valid until reset).
    std::unordered_map<TextureSetKey, VkDescriptorSet, TextureSetHash> textureSets;
    // In front of it, the sets of layouts with one texture and nothing else, by a hash of the three: 2D
    // drawing changes textures at almost every draw.
    struct SingleSet
    {
        VkDescriptorSetLayout layout = VK_NULL_HANDLE;
        TextureSamplerBinding binding;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };
    // A hash picks one entry and a newcomer overwrites it. Nothing is lost by that, as the set is
    // still found in textureSets.
    std::array<SingleSet, 64> singleSets{};

    // Null outside render passes and at the start of one, which makes the next bindPipeline bind
    // all sets anew.
    Pipeline* pipeline = nullptr;
    std::array<std::array<UniformSlot, maxUniformSlots>, 2> uniforms{}; // vertex, fragment
    std::array<std::array<TextureSamplerBinding, maxTextureSlots>, 2> samplers{};
    std::array<Buffer*, maxTextureSlots> storage{};
    // Set when the recorded bindings no longer match the state above. flushBindings clears the
    // three together, just before a draw.
    bool vertexSetDirty = true, fragmentSetDirty = true, uniformsDirty = true;
    VkRect2D scissor{}; // the scissor last set, when `scissorKnown`
    bool scissorKnown = false;

    VkSemaphore imageAcquired = VK_NULL_HANDLE; // made on the first blit to the window
    int64_t presentImage = -1;                  // the swapchain image presented after this buffer
};

// Not a Vulkan fence but the number of a submission. waitForFence looks up the buffers that carry
// it, so deleting this object touches nothing on the device.
struct Fence
{
    uint64_t serial = 0;
};

namespace {

// Records into one command buffer at a time for the caller, with a second one, setup_, for the
// first transitions of new images. Bind and push calls only note state; flushBindings turns it
// into descriptor sets when a draw comes. Submissions are numbered by serial, and that number
// decides when command buffers return to idle_ and when released objects are destroyed. The
// members have no locks apart from the atomic message counter, in line with the interface's rule
// of a single thread.
class VulkanBackend final : public Backend
{
public:
    VulkanBackend(bool debug, SDL_Window* window);
    ~VulkanBackend() override;
    // device_ is assigned as the last fallible step of the constructor, so null stands for a
    // failure at any point in it.
    bool ok() const { return device_ != VK_NULL_HANDLE; }

    uint64_t validationMessages() const override { return validationMessages_.load(); }
    bool validating() const override { return messenger_ != VK_NULL_HANDLE; }
    bool textureSupportsDepthTarget(TextureFormat format) const override;

    Texture* createTexture(const TextureInfo& info) override;
    Buffer* createBuffer(uint32_t usage, uint32_t size) override;
    TransferBuffer* createTransferBuffer(uint32_t size, bool download) override;
    Sampler* createSampler(const SamplerInfo& info) override;
    Shader* createShader(const ShaderInfo& info) override;
    Pipeline* createPipeline(const PipelineInfo& info) override;

    void releaseTexture(Texture* texture) override;
    void releaseBuffer(Buffer* buffer) override;
    void releaseTransferBuffer(TransferBuffer* transfer) override;
    void releaseSampler(Sampler* sampler) override;
    void releaseShader(Shader* shader) override;
    void releasePipeline(Pipeline* pipeline) override;

    // The pointer stays the same until the buffer is released. Nothing here waits for the device,
    // so the caller must know that a copy has finished before reading or reusing the bytes.
    uint8_t* map(TransferBuffer* transfer) override { return transfer->mapped; }
    void unmap(TransferBuffer*) override {}

    CommandBuffer* acquireCommandBuffer() override;
    bool submit(CommandBuffer* commands) override;
    Fence* submitAndAcquireFence(CommandBuffer* commands) override;
    bool waitForFence(Fence* fence) override;
    // Releasing does not wait; the submission carries on and is collected as usual.
    void releaseFence(Fence* fence) override { delete fence; }
    void waitIdle() override;
    // Work being recorded now gets at least this number, because submitted_ moves only in
    // submitOne. With 7 submissions made, it is 8.
    uint64_t recordingSerial() const override { return submitted_ + 1; }
    bool finished(uint64_t serial) override;

    // A copy pass is nothing but a barrier at either end. Copies within one pass are not ordered
    // against each other, so one must not read what another wrote.
    void beginCopyPass(CommandBuffer* commands) override { barrier(commands); }
    void uploadToTexture(CommandBuffer* commands, TransferBuffer* source, uint64_t offset, Texture* texture,
                         uint32_t level, uint32_t layer, uint32_t x, uint32_t y, uint32_t width,
                         uint32_t height) override;
    void uploadToBuffer(CommandBuffer* commands, TransferBuffer* source, uint64_t offset, Buffer* buffer,
                        uint32_t size) override;
    void downloadFromTexture(CommandBuffer* commands, Texture* texture, uint32_t width, uint32_t height,
                             TransferBuffer* target) override;
    void copyTexture(CommandBuffer* commands, Texture* source, Texture* target, uint32_t width,
                     uint32_t height) override;
    void endCopyPass(CommandBuffer* commands) override { barrier(commands); }

    bool beginRenderPass(CommandBuffer* commands, const ColourTarget& colour,
                         const DepthTarget& depth) override;
    void setViewport(CommandBuffer* commands, uint32_t width, uint32_t height) override;
    void setScissor(CommandBuffer* commands, int32_t x, int32_t y, uint32_t width, uint32_t height) override;
    void bindPipeline(CommandBuffer* commands, Pipeline* pipeline) override;
    void bindVertexBuffer(CommandBuffer* commands, Buffer* buffer, uint64_t offset) override;
    void bindIndexBuffer(CommandBuffer* commands, Buffer* buffer) override;
    bool bindVertexSamplers(CommandBuffer* commands, uint32_t first,
                            std::span<const TextureSamplerBinding> bindings) override
    {
        // Stage 0 is vertex and stage 1 is fragment, here and as the first index of
        // CommandBuffer::samplers and uniforms.
        return bindSamplers(*commands, 0, first, bindings);
    }
    bool bindFragmentSamplers(CommandBuffer* commands, uint32_t first,
                              std::span<const TextureSamplerBinding> bindings) override
    {
        return bindSamplers(*commands, 1, first, bindings);
    }
    void bindFragmentStorageBuffers(CommandBuffer* commands, uint32_t first,
                                    std::span<Buffer* const> buffers) override;
    bool pushVertexUniforms(CommandBuffer* commands, uint32_t slot, const void* data,
                            uint32_t length) override
    {
        return pushUniforms(*commands, 0, slot, data, length);
    }
    bool pushFragmentUniforms(CommandBuffer* commands, uint32_t slot, const void* data,
                              uint32_t length) override
    {
        return pushUniforms(*commands, 1, slot, data, length);
    }
    bool drawIndexed(CommandBuffer* commands, uint32_t indexCount, uint32_t firstIndex,
                     int32_t vertexOffset) override;
    bool draw(CommandBuffer* commands, uint32_t vertexCount, uint32_t firstVertex) override;
    void endRenderPass(CommandBuffer* commands) override;

    bool claimWindow() override;
    bool blitToWindow(CommandBuffer* commands, Texture* source, bool& shown) override;
    void releaseWindow() override;

private:
    bool createSwapchain();
    void destroySwapchain(VkSwapchainKHR swapchain);

    // A destruction put off until the submission `serial` is complete. Serials only grow, so the
    // queue is in order and collect can stop at the first item that is too young.
    struct Garbage
    {
        uint64_t serial;
        std::function<void()> destroy;
    };

    static VKAPI_ATTR VkBool32 VKAPI_CALL onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT types,
                                                    const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                    void* self);

    bool createInstance(bool debug);
    bool pickDevice();
    int32_t memoryType(uint32_t allowed, VkMemoryPropertyFlags wanted, VkMemoryPropertyFlags fallback) const;
    bool allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted,
                  VkMemoryPropertyFlags fallback, VkDeviceMemory& memory);
    bool makeBuffer(uint32_t size, VkBufferUsageFlags usage, VkMemoryPropertyFlags wanted,
                    VkMemoryPropertyFlags fallback, VkBuffer& buffer, VkDeviceMemory& memory);
    void destroyTexture(Texture* texture);
    bool createPipelineLayout(Pipeline& pipeline, const Shader& vs, const Shader& fs);
    bool createGraphicsPipeline(Pipeline& pipeline, const PipelineInfo& info);
    void discard(std::function<void()> destroy);
    void collect();
    void retire(CommandBuffer* commands);
    bool beginSetup();
    bool submitOne(CommandBuffer* commands, uint64_t serial);
    void barrier(CommandBuffer* commands);
    VkDescriptorSetLayout setLayout(bool uniforms, uint32_t samplers, uint32_t storage, uint32_t uniformCount,
                                    VkShaderStageFlags stage, uint32_t arrays = 0);
    VkDescriptorSet allocateSet(CommandBuffer& commands, VkDescriptorSetLayout layout);
    bool useChunk(CommandBuffer& commands, size_t index);
    bool bindSamplers(CommandBuffer& commands, int stage, uint32_t first,
                      std::span<const TextureSamplerBinding> bindings);
    bool pushUniforms(CommandBuffer& commands, int stage, uint32_t slot, const void* data, uint32_t length);
    // The descriptor sets a draw binds, by set number, with the dynamic offsets of the uniform sets.
    struct SetsToBind
    {
        // Null leaves whatever is bound at that set number as it is.
        std::array<VkDescriptorSet, 4> bind{};
        std::array<std::array<uint32_t, maxUniformSlots>, 4> offsets{};
        std::array<uint32_t, 4> offsetCount{};
    };
    VkDescriptorSet textureSet(CommandBuffer& commands, int stage, uint32_t samplers, uint32_t storage,
                               uint32_t arrays, VkDescriptorSetLayout layout);
    void writeTextureSet(VkDescriptorSet set, const TextureSetKey& key);
    VkDescriptorSet uniformSet(CommandBuffer& commands, uint32_t count, VkDescriptorSetLayout layout);
    bool flushBindings(CommandBuffer& commands);
    void bindSets(CommandBuffer& commands, const Pipeline& pipeline, const SetsToBind& sets);
    void destroyCommandBuffer(CommandBuffer* commands);

    VkInstance instance_ = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties_{};
    VkPhysicalDeviceMemoryProperties memory_{};
    bool anisotropy_ = false;
    VkDevice device_ = VK_NULL_HANDLE;
    uint32_t queueFamily_ = 0;
    VkQueue queue_ = VK_NULL_HANDLE;
    // Replaced in pickDevice by the device's own limit, with 16 as the least.
    uint32_t uniformAlignment_ = 256;
    // Atomic because Vulkan may call the message callback from whichever thread is inside the
    // driver or layer.
    std::atomic<uint64_t> validationMessages_{0};

    uint64_t submitted_ = 0; // serial of the last submission
    uint64_t completed_ = 0; // every submission up to this serial has finished
    // Oldest first, with serials that never decrease from front to back. collect and
    // acquireCommandBuffer both rely on the front being the oldest.
    std::deque<CommandBuffer*> inFlight_;
    // Buffers that were reset and are ready to record again. They keep their pools and chunks, so
    // a steady run soon stops allocating.
    std::vector<CommandBuffer*> idle_;
    CommandBuffer* setup_ = nullptr; // first transitions of new images, submitted ahead of the next work
    std::deque<Garbage> garbage_;
    // The key is the kind of set, then the counts of textures, storage buffers and uniform blocks,
    // the stage, and the array slots as bits. The layouts live as long as the device.
    std::map<std::tuple<bool, uint32_t, uint32_t, uint32_t, VkShaderStageFlags, uint32_t>,
             VkDescriptorSetLayout>
        setLayouts_;

    SDL_Window* window_ = nullptr;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkFormat swapchainFormat_ = VK_FORMAT_UNDEFINED;
    VkExtent2D swapchainExtent_{};
    std::vector<VkImage> swapchainImages_;
    // Indexed by image rather than by command buffer, because a presentation may still be waiting
    // on a semaphore when its command buffer has finished. Getting the same image again shows that
    // the wait is over.
    std::vector<VkSemaphore> imagePresentable_; // one per swapchain image
    bool swapchainStale_ = false;               // out of date: made again before the next blit
};

// Stops at the first step that fails and leaves the reason in lastError; ok() tells the caller.
// The surface has to exist before pickDevice, which asks each queue family whether it can present
// to it.
VulkanBackend::VulkanBackend(bool debug, SDL_Window* window) : window_(window)
{
    if (!createInstance(debug))
        return;
    if (window_ && !SDL_Vulkan_CreateSurface(window_, instance_, &surface_)) {
        fail(fmt::format("SDL_Vulkan_CreateSurface: {}", SDL_GetError()));
        return;
    }
    pickDevice();
}

VKAPI_ATTR VkBool32 VKAPI_CALL VulkanBackend::onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                        VkDebugUtilsMessageTypeFlagsEXT,
                                                        const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                        void* self)
{
    // The severity bits grow with the severity, so one comparison drops the verbose and
    // informational messages.
    if (severity < VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
        return VK_FALSE;
    static_cast<VulkanBackend*>(self)->validationMessages_++;
    processValidationMessages++;
    platform::warn("GPU validation: {}", data && data->pMessage ? data->pMessage : "");
    // Returning VK_FALSE lets the Vulkan call that raised the message go on.
    return VK_FALSE;
}

// Makes the instance and, in debug mode, the messenger. Missing validation layers cost only a
// warning: the instance is made without them and validating() then answers false.
bool VulkanBackend::createInstance(bool debug)
{
    bool layerFound = false;
    if (debug) {
        uint32_t count = 0;
        vkEnumerateInstanceLayerProperties(&count, nullptr);
        std::vector<VkLayerProperties> layers(count);
        vkEnumerateInstanceLayerProperties(&count, layers.data());
        for (const auto& layer : layers)
            layerFound |= std::strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0;
        if (!layerFound)
            platform::warn("GPU debug mode: the validation layers are not installed");
    }
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "vrncore";
    app.apiVersion = VK_API_VERSION_1_3;
    const char* layer = "VK_LAYER_KHRONOS_validation";
    std::vector<const char*> extensions;
    // Asked for only along with the layer, since vkCreateInstance fails when an extension it is
    // given is absent.
    if (layerFound)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (window_) {
        // The first call asks for the count and the second fills the names. These are the
        // extensions SDL needs to make a surface for this window.
        unsigned count = 0;
        if (!SDL_Vulkan_GetInstanceExtensions(window_, &count, nullptr)) {
            fail(fmt::format("SDL_Vulkan_GetInstanceExtensions: {}", SDL_GetError()));
            return false;
        }
        std::vector<const char*> names(count);
        SDL_Vulkan_GetInstanceExtensions(window_, &count, names.data());
        extensions.insert(extensions.end(), names.begin(), names.begin() + count);
    }
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    if (layerFound) {
        info.enabledLayerCount = 1;
        info.ppEnabledLayerNames = &layer;
    }
    info.enabledExtensionCount = uint32_t(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    if (!check(vkCreateInstance(&info, nullptr, &instance_), "vkCreateInstance"))
        return false;
    if (layerFound) {
        VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        // Performance hints are left out: they only repeat that every image stays in the general layout.
        messenger.messageType =
            VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
        messenger.pfnUserCallback = &VulkanBackend::onMessage;
        messenger.pUserData = this;
        // Extension functions must be looked up through the instance. When the lookup gives null,
        // messenger_ stays null and no messages are counted.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance_, "vkCreateDebugUtilsMessengerEXT"));
        if (create)
            create(instance_, &messenger, nullptr, &messenger_);
    }
    return true;
}

// Picks the adapter, then makes the logical device with one queue that serves graphics, copies and
// presentation alike. Any failure leaves device_ null.
bool VulkanBackend::pickDevice()
{
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance_, &count, devices.data());
    // A discrete adapter first, then an integrated one, then anything (the CPU driver) that has
    // Vulkan 1.3 and a graphics queue.
    int bestRank = -1;
    for (VkPhysicalDevice candidate : devices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(candidate, &properties);
        if (properties.apiVersion < VK_API_VERSION_1_3)
            continue;
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
        std::vector<VkQueueFamilyProperties> familyList(families);
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, familyList.data());
        for (uint32_t i = 0; i < families; ++i) {
            if (!(familyList[i].queueFlags & VK_QUEUE_GRAPHICS_BIT))
                continue;
            // Without a window there is nothing to present to, so a graphics family is enough.
            VkBool32 presents = VK_TRUE;
            if (surface_)
                vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface_, &presents);
            if (!presents)
                continue;
            const int rank = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU     ? 3
                             : properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU ? 2
                                                                                               : 1;
            // Strictly greater, so the first of several equal adapters stays. With an integrated
            // adapter (2) listed before two discrete ones (3), the first discrete one is taken.
            if (rank > bestRank) {
                bestRank = rank;
                physical_ = candidate;
                properties_ = properties;
                queueFamily_ = i;
            }
            // One suitable family per adapter is enough; an unsuitable one goes on to the next
            // instead.
            break;
        }
    }
    if (!physical_) {
        fail("no Vulkan 1.3 device with a graphics queue");
        return false;
    }
    vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);
    // Dynamic offsets must be multiples of the device's limit. A limit of 64 gives 64, and a limit
    // of 4 is raised to 16.
    uniformAlignment_ = std::max<uint32_t>(16, uint32_t(properties_.limits.minUniformBufferOffsetAlignment));

    VkPhysicalDeviceVulkan13Features available13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceFeatures2 available{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    // The 1.3 features are filled in through the chain, so both records must be linked before the
    // query.
    available.pNext = &available13;
    vkGetPhysicalDeviceFeatures2(physical_, &available);
    if (!available13.dynamicRendering) {
        fail("the Vulkan device cannot render without render pass objects");
        return false;
    }
    // Enables just the optional features that the code uses, each with the value the device
    // reported, because asking for an unsupported one makes vkCreateDevice fail.
    VkPhysicalDeviceFeatures features{};
    features.samplerAnisotropy = available.features.samplerAnisotropy;
    features.textureCompressionBC = available.features.textureCompressionBC;
    // The CPU driver's anisotropic filter leaves a grid of dots along soft alpha edges (the terrain's
    // blend masks seen at a slant); there, textures filter without it.
    anisotropy_ =
        available.features.samplerAnisotropy && properties_.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU;
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    features13.dynamicRendering = VK_TRUE;
    // HLSL's discard may compile to a demotion to a helper invocation.
    features13.shaderDemoteToHelperInvocation = available13.shaderDemoteToHelperInvocation;

    const float priority = 1;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = queueFamily_;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.pNext = &features13;
    // The swapchain extension is needed only for a window, so a device for offscreen drawing also
    // works where it is absent.
    if (surface_) {
        info.enabledExtensionCount = 1;
        info.ppEnabledExtensionNames = &swapchainExtension;
    }
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.pEnabledFeatures = &features;
    VkDevice device = VK_NULL_HANDLE;
    if (!check(vkCreateDevice(physical_, &info, nullptr, &device), "vkCreateDevice"))
        return false;
    // Assigned after success only, as ok() and the destructor take a non-null device_ for a
    // working device.
    device_ = device;
    vkGetDeviceQueue(device_, queueFamily_, 0, &queue_);
    return true;
}

// Waits for the device first, so the buffers and the garbage can be destroyed without looking at
// their serials. The swapchain goes before the command buffers because its destruction calls
// collect, which still moves buffers from inFlight_ to idle_. The messenger outlives the device so
// that complaints from vkDestroyDevice are heard, and the surface has to go before its instance.
VulkanBackend::~VulkanBackend()
{
    if (device_) {
        vkDeviceWaitIdle(device_);
        releaseWindow();
        // A set-up buffer that was recorded but not yet submitted belongs to neither list.
        if (setup_)
            destroyCommandBuffer(setup_);
        for (CommandBuffer* commands : inFlight_)
            destroyCommandBuffer(commands);
        for (CommandBuffer* commands : idle_)
            destroyCommandBuffer(commands);
        for (Garbage& item : garbage_)
            item.destroy();
        for (auto& [key, layout] : setLayouts_)
            vkDestroyDescriptorSetLayout(device_, layout, nullptr);
        vkDestroyDevice(device_, nullptr);
    }
    if (messenger_) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy)
            destroy(instance_, messenger_, nullptr);
    }
    if (surface_)
        vkDestroySurfaceKHR(instance_, surface_, nullptr);
    if (instance_)
        vkDestroyInstance(instance_, nullptr);
}

// Asks about optimal tiling because createTexture makes its images with it. It lets the caller
// choose between the two depth formats before making one.
bool VulkanBackend::textureSupportsDepthTarget(TextureFormat format) const
{
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(physical_, vulkanFormat(format), &properties);
    return properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT;
}

// Looks through all types for the wanted properties before trying the fallback. Say types 1 and 2
// are allowed, 1 being device-local and 2 host-visible: wanting both properties finds none, and a
// device-local fallback then gives 1. A fallback of 0 accepts the first allowed type, and -1 means
// that nothing fits.
int32_t VulkanBackend::memoryType(uint32_t allowed, VkMemoryPropertyFlags wanted,
                                  VkMemoryPropertyFlags fallback) const
{
    for (VkMemoryPropertyFlags flags : {wanted, fallback}) {
        for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
            // Bit i of `allowed` stands for type i, and a type may have more properties than asked
            // for.
            if ((allowed & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & flags) == flags)
                return int32_t(i);
        }
    }
    return -1;
}

// One Vulkan allocation for one resource, which the callers bind at offset 0. `memory` stays as it
// was when no type fits.
bool VulkanBackend::allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted,
                             VkMemoryPropertyFlags fallback, VkDeviceMemory& memory)
{
    const int32_t type = memoryType(needs.memoryTypeBits, wanted, fallback);
    if (type < 0) {
        fail("no suitable memory type");
        return false;
    }
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = needs.size;
    info.memoryTypeIndex = uint32_t(type);
    return check(vkAllocateMemory(device_, &info, nullptr, &memory), "vkAllocateMemory");
}

// Makes the buffer and binds memory of its own to it. After a failure both handles are null and
// nothing is left to free, so callers can simply return.
bool VulkanBackend::makeBuffer(uint32_t size, VkBufferUsageFlags usage, VkMemoryPropertyFlags wanted,
                               VkMemoryPropertyFlags fallback, VkBuffer& buffer, VkDeviceMemory& memory)
{
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (!check(vkCreateBuffer(device_, &info, nullptr, &buffer), "vkCreateBuffer"))
        return false;
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device_, buffer, &needs);
    if (!allocate(needs, wanted, fallback, memory) ||
        !check(vkBindBufferMemory(device_, buffer, memory, 0), "vkBindBufferMemory")) {
        vkDestroyBuffer(device_, buffer, nullptr);
        // Null when the allocation failed and set when the binding failed. This relies on callers
        // passing a handle that starts as null.
        if (memory)
            vkFreeMemory(device_, memory, nullptr);
        buffer = VK_NULL_HANDLE;
        memory = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Checks the request against the device's limits, makes image, memory and views, and records the
// image's first transition. The texels stay undefined until an upload or a clearing pass writes
// them.
Texture* VulkanBackend::createTexture(const TextureInfo& info)
{
    const VkFormat format = vulkanFormat(info.format);
    if (format == VK_FORMAT_UNDEFINED || info.width == 0 || info.height == 0 || info.layers == 0 ||
        info.levels == 0) {
        fail("invalid texture description");
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    texture->info = info;
    const bool depth = isDepthFormat(info.format);
    texture->aspect =
        depth ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_COLOR_BIT;

    VkImageCreateInfo image{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    image.imageType = VK_IMAGE_TYPE_2D;
    image.format = format;
    image.extent = {info.width, info.height, 1};
    image.mipLevels = info.levels;
    image.arrayLayers = info.layers;
    image.samples = VK_SAMPLE_COUNT_1_BIT;
    image.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Uploads, downloads, copies and blits to the window are allowed for any texture, so `usage`
    // only has to name the uses in shaders and as targets.
    image.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (info.usage & TextureUsageSampler)
        image.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (info.usage & TextureUsageColourTarget)
        image.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (info.usage & TextureUsageDepthStencilTarget)
        image.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    image.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

    VkImageFormatProperties limits;
    // Also the place where a format the device lacks is reported, for instance block compression
    // on an adapter without it. The limits depend on the format and usage, so they are asked for
    // per texture.
    if (!check(vkGetPhysicalDeviceImageFormatProperties(physical_, format, VK_IMAGE_TYPE_2D,
                                                        VK_IMAGE_TILING_OPTIMAL, image.usage, 0, &limits),
               "vkGetPhysicalDeviceImageFormatProperties"))
        return nullptr;
    if (info.width > limits.maxExtent.width || info.height > limits.maxExtent.height ||
        info.levels > limits.maxMipLevels || info.layers > limits.maxArrayLayers) {
        fail(fmt::format("texture of {}x{}, {} layers and {} levels exceeds the device's limits", info.width,
                         info.height, info.layers, info.levels));
        return nullptr;
    }
    if (!check(vkCreateImage(device_, &image, nullptr, &texture->image), "vkCreateImage"))
        return nullptr;
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device_, texture->image, &needs);
    if (!allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0, texture->memory) ||
        !check(vkBindImageMemory(device_, texture->image, texture->memory, 0), "vkBindImageMemory")) {
        // destroyTexture deletes the object itself, so the unique_ptr has to give it up first.
        destroyTexture(texture.release());
        return nullptr;
    }
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = texture->image;
    view.viewType = info.layers > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    // All levels and layers are visible through this view; attachments of mip-mapped textures get
    // narrower views in beginRenderPass.
    view.subresourceRange = {texture->aspect, 0, info.levels, 0, info.layers};
    if (!check(vkCreateImageView(device_, &view, nullptr, &texture->view), "vkCreateImageView")) {
        destroyTexture(texture.release());
        return nullptr;
    }
    // For several layers the view is already an array view, and both members then hold the same
    // handle.
    texture->arrayView = texture->view;
    // A texture array may have a single layer (a map with one decal): array bindings get a view of their own.
    if (info.layers == 1 && (info.usage & TextureUsageSampler)) {
        view.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        if (!check(vkCreateImageView(device_, &view, nullptr, &texture->arrayView), "vkCreateImageView")) {
            // Set back to null so that destroyTexture does not touch the handle of a failed call.
            texture->arrayView = VK_NULL_HANDLE;
            destroyTexture(texture.release());
            return nullptr;
        }
    }
    if (!beginSetup()) {
        destroyTexture(texture.release());
        return nullptr;
    }
    // Old layout UNDEFINED tells Vulkan that there are no contents to keep. No source access is
    // given, as nothing has written to the image yet.
    VkImageMemoryBarrier transition{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    transition.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    transition.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    transition.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    transition.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    transition.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    transition.image = texture->image;
    transition.subresourceRange = view.subresourceRange;
    // Recorded in setup_ rather than the caller's buffer, because textures can be made while none
    // is open or in the middle of a render pass. submit sends setup_ first, so the transition
    // comes before any use.
    vkCmdPipelineBarrier(setup_->commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0, nullptr, 1, &transition);
    return texture.release();
}

// Frees the views before the image and the image before its memory. Released textures come here
// through discard, while a failed createTexture calls it at once, as the device has not seen those
// yet.
void VulkanBackend::destroyTexture(Texture* texture)
{
    for (VkImageView view : texture->levelViews)
        if (view)
            vkDestroyImageView(device_, view, nullptr);
    // For several layers arrayView is the same handle as `view` and must not be destroyed twice.
    if (texture->arrayView && texture->arrayView != texture->view)
        vkDestroyImageView(device_, texture->arrayView, nullptr);
    if (texture->view)
        vkDestroyImageView(device_, texture->view, nullptr);
    if (texture->image)
        vkDestroyImage(device_, texture->image, nullptr);
    if (texture->memory)
        vkFreeMemory(device_, texture->memory, nullptr);
    delete texture;
}

// The contents come through uploadToBuffer, hence the transfer flag whatever the usage. The usage
// bits can be combined, so one buffer may hold vertices and indices.
Buffer* VulkanBackend::createBuffer(uint32_t usage, uint32_t size)
{
    VkBufferUsageFlags flags = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (usage & BufferUsageVertex)
        flags |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (usage & BufferUsageIndex)
        flags |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (usage & BufferUsageGraphicsStorageRead)
        flags |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    auto buffer = std::make_unique<Buffer>();
    buffer->size = size;
    // Device-local memory that the host can also see, where the driver has it (every integrated and CPU
    // driver does); uploads still go through transfer buffers, so plain device-local memory works too.
    if (!makeBuffer(size, flags, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, buffer->buffer, buffer->memory))
        return nullptr;
    return buffer.release();
}

// Downloads prefer cached memory, since the CPU reads uncached memory slowly, and fall back to
// plain visible memory. Both choices are coherent, so no flush or invalidate call is needed.
TransferBuffer* VulkanBackend::createTransferBuffer(uint32_t size, bool download)
{
    auto transfer = std::make_unique<TransferBuffer>();
    transfer->size = size;
    const VkMemoryPropertyFlags visible =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    // Vulkan does not allow a buffer of size 0, so an empty request still gets 4 bytes.
    if (!makeBuffer(std::max<uint32_t>(size, 4),
                    download ? VK_BUFFER_USAGE_TRANSFER_DST_BIT : VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                    download ? visible | VK_MEMORY_PROPERTY_HOST_CACHED_BIT : visible, visible,
                    transfer->buffer, transfer->memory))
        return nullptr;
    void* mapped = nullptr;
    if (!check(vkMapMemory(device_, transfer->memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
        // Destroyed directly instead of through discard, as no command can have used it yet.
        vkDestroyBuffer(device_, transfer->buffer, nullptr);
        vkFreeMemory(device_, transfer->memory, nullptr);
        return nullptr;
    }
    transfer->mapped = static_cast<uint8_t*>(mapped);
    return transfer.release();
}

// Filters linearly within and between mip levels. Which levels are used is limited by the caller's
// minLod and maxLod alone.
Sampler* VulkanBackend::createSampler(const SamplerInfo& info)
{
    VkSamplerCreateInfo create{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    create.magFilter = VK_FILTER_LINEAR;
    create.minFilter = VK_FILTER_LINEAR;
    create.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    create.addressModeU = vulkanAddress(info.u);
    create.addressModeV = vulkanAddress(info.v);
    create.addressModeW = vulkanAddress(info.w);
    // Takes effect only when the caller wants it and pickDevice allowed it; otherwise the request
    // is dropped without an error.
    create.anisotropyEnable = info.anisotropy && anisotropy_;
    // Vulkan requires the value to lie within the device's limit when anisotropy is on.
    create.maxAnisotropy = std::min(info.maxAnisotropy, properties_.limits.maxSamplerAnisotropy);
    create.minLod = info.minLod;
    create.maxLod = info.maxLod;
    auto sampler = std::make_unique<Sampler>();
    if (!check(vkCreateSampler(device_, &create, nullptr, &sampler->sampler), "vkCreateSampler"))
        return nullptr;
    return sampler.release();
}

Shader* VulkanBackend::createShader(const ShaderInfo& info)
{
    // The slot arrays of the command buffers are fixed in size, so a shader that needs more is
    // refused here instead of at a draw.
    if (info.samplers > maxTextureSlots || info.storageBuffers > maxTextureSlots ||
        info.uniformBuffers > maxUniformSlots) {
        fail("too many shader resources");
        return nullptr;
    }
    VkShaderModuleCreateInfo create{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    create.codeSize = info.code.size_bytes();
    create.pCode = info.code.data();
    auto shader = std::make_unique<Shader>();
    if (!check(vkCreateShaderModule(device_, &create, nullptr, &shader->module), "vkCreateShaderModule"))
        return nullptr;
    shader->entryPoint = info.entryPoint;
    shader->stage = info.stage;
    shader->samplers = info.samplers;
    shader->storageBuffers = info.storageBuffers;
    shader->uniformBuffers = info.uniformBuffers;
    // The textures of a vertex shader are in descriptor set 0 and those of a fragment shader in
    // set 2.
    shader->arrayTextures = arrayTextureBindings(info.code, info.stage == ShaderStage::Vertex ? 0 : 2);
    return shader.release();
}

// The array slots do not change the Vulkan layout, but a layout per set of them keeps the texture sets made
// for one from being bound for the other: the sets hold views of the type the layout's shaders declare.
VkDescriptorSetLayout VulkanBackend::setLayout(bool uniforms, uint32_t samplers, uint32_t storage,
                                               uint32_t uniformCount, VkShaderStageFlags stage,
                                               uint32_t arrays)
{
    const auto key = std::make_tuple(uniforms, samplers, storage, uniformCount, stage, arrays);
    // Pipelines whose stages have the same shape share one layout handle, so a texture set made
    // under one of them is found again under another.
    if (auto found = setLayouts_.find(key); found != setLayouts_.end())
        return found->second;
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    auto add = [&](uint32_t binding, VkDescriptorType type) {
        bindings.push_back({binding, type, 1, stage, nullptr});
    };
    if (uniforms) {
        for (uint32_t i = 0; i < uniformCount; ++i)
            add(i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
    } else {
        for (uint32_t i = 0; i < samplers; ++i) {
            // With 2 textures and 1 storage buffer the bindings are 0 and 1 for the textures, 16
            // and 17 for their samplers, and 2 for the buffer. writeTextureSet uses the same
            // numbering, so the two must change together.
            add(i, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
            add(samplerBindingShift + i, VK_DESCRIPTOR_TYPE_SAMPLER);
        }
        for (uint32_t i = 0; i < storage; ++i)
            add(samplers + i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    }
    // Counts of zero give a layout without bindings. It is still needed, because the four set
    // numbers of a pipeline layout are fixed.
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (!check(vkCreateDescriptorSetLayout(device_, &info, nullptr, &layout), "vkCreateDescriptorSetLayout"))
        return VK_NULL_HANDLE;
    // Stored only after success, so a failed layout is tried again the next time.
    setLayouts_[key] = layout;
    return layout;
}

namespace {

// pName points into the shader's own string, so the shader must stay alive until the pipeline has
// been created.
VkPipelineShaderStageCreateInfo shaderStage(const Shader& shader, VkShaderStageFlagBits stage)
{
    VkPipelineShaderStageCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage = stage;
    info.module = shader.module;
    info.pName = shader.entryPoint.c_str();
    return info;
}

// One interleaved vertex buffer in binding 0. The state points into the object, which therefore stays put.
struct VertexInput
{
    explicit VertexInput(const PipelineInfo& info) : binding{0, info.vertexPitch, VK_VERTEX_INPUT_RATE_VERTEX}
    {
        // `attributes` is filled before its address is stored in the state, since growing the
        // vector would move its elements.
        for (const VertexAttribute& a : info.attributes)
            attributes.push_back({a.location, 0, vulkanVertexFormat(a.format), a.offset});
        // A pipeline that makes its vertices from their index reads no buffer.
        state.vertexBindingDescriptionCount = info.attributes.empty() ? 0 : 1;
        state.pVertexBindingDescriptions = &binding;
        state.vertexAttributeDescriptionCount = uint32_t(attributes.size());
        state.pVertexAttributeDescriptions = attributes.data();
    }
    VertexInput(const VertexInput&) = delete;
    VertexInput& operator=(const VertexInput&) = delete;

    VkVertexInputBindingDescription binding;
    std::vector<VkVertexInputAttributeDescription> attributes;
    VkPipelineVertexInputStateCreateInfo state{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
};

VkPipelineRasterizationStateCreateInfo rasterState(CullMode cull)
{
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = cull == CullMode::None    ? VK_CULL_MODE_NONE
                      : cull == CullMode::Front ? VK_CULL_MODE_FRONT_BIT
                                                : VK_CULL_MODE_BACK_BIT;
    // With the flipped viewport, framebuffer space is the D3D screen space, where these are the same words.
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    // Other widths need a device feature that pickDevice does not enable, even though filled
    // triangles do not use the width.
    raster.lineWidth = 1;
    return raster;
}

// Equal depths pass, so geometry drawn a second time at the same depth is not rejected. Vulkan
// writes no depth while the test is off, whatever depthWrite says. The stencil test stays off.
VkPipelineDepthStencilStateCreateInfo depthState(const PipelineInfo& info)
{
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depth.depthTestEnable = info.depthTest;
    depth.depthWriteEnable = info.depthWrite;
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    return depth;
}

// Colour and alpha have their own factors, both added up. SrcAlpha with OneMinusSrcAlpha and an
// alpha of 0.25 gives a quarter of the new colour and three quarters of the old. With blending off
// the new colour replaces the old one.
VkPipelineColorBlendAttachmentState blendState(const PipelineInfo& info)
{
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = info.blend;
    blend.srcColorBlendFactor = vulkanBlend(info.srcColour);
    blend.dstColorBlendFactor = vulkanBlend(info.dstColour);
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = vulkanBlend(info.srcAlpha);
    blend.dstAlphaBlendFactor = vulkanBlend(info.dstAlpha);
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    return blend;
}

} // namespace

// Both shaders are required, and their resource counts decide the layout. When the second step
// fails only the pipeline layout is destroyed, because the set layouts belong to the cache.
Pipeline* VulkanBackend::createPipeline(const PipelineInfo& info)
{
    if (!info.vertexShader || !info.fragmentShader) {
        fail("pipeline without shaders");
        return nullptr;
    }
    auto pipeline = std::make_unique<Pipeline>();
    if (!createPipelineLayout(*pipeline, *info.vertexShader, *info.fragmentShader))
        return nullptr;
    if (!createGraphicsPipeline(*pipeline, info)) {
        vkDestroyPipelineLayout(device_, pipeline->layout, nullptr);
        return nullptr;
    }
    return pipeline.release();
}

// The descriptor sets of the two stages' resources, by the numbers of each shader, and the layout over them.
bool VulkanBackend::createPipelineLayout(Pipeline& pipeline, const Shader& vs, const Shader& fs)
{
    pipeline.vertexSamplers = vs.samplers;
    pipeline.vertexUniforms = vs.uniformBuffers;
    pipeline.fragmentSamplers = fs.samplers;
    pipeline.fragmentStorage = fs.storageBuffers;
    pipeline.fragmentUniforms = fs.uniformBuffers;
    // Keeps the flags of the slots in use: 2 samplers give the mask 3, which is bits 0 and 1.
    // Other bits would only split equal sets over different layouts.
    pipeline.vertexArrays = vs.arrayTextures & ((1u << vs.samplers) - 1);
    pipeline.fragmentArrays = fs.arrayTextures & ((1u << fs.samplers) - 1);
    // The position in this array is the descriptor set number, so a stage without resources still
    // gets an entry.
    pipeline.sets = {setLayout(false, vs.samplers, vs.storageBuffers, 0, VK_SHADER_STAGE_VERTEX_BIT,
                               pipeline.vertexArrays),
                     setLayout(true, 0, 0, vs.uniformBuffers, VK_SHADER_STAGE_VERTEX_BIT),
                     setLayout(false, fs.samplers, fs.storageBuffers, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                               pipeline.fragmentArrays),
                     setLayout(true, 0, 0, fs.uniformBuffers, VK_SHADER_STAGE_FRAGMENT_BIT)};
    // A null entry means that setLayout failed and has already left the reason.
    for (VkDescriptorSetLayout layout : pipeline.sets) {
        if (!layout)
            return false;
    }
    VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutInfo.setLayoutCount = uint32_t(pipeline.sets.size());
    layoutInfo.pSetLayouts = pipeline.sets.data();
    return check(vkCreatePipelineLayout(device_, &layoutInfo, nullptr, &pipeline.layout),
                 "vkCreatePipelineLayout");
}

// The graphics pipeline over the layout: triangle lists drawn into one colour target and a depth-stencil
// target by dynamic rendering, with the viewport and scissor set per pass.
bool VulkanBackend::createGraphicsPipeline(Pipeline& pipeline, const PipelineInfo& info)
{
    const VkPipelineShaderStageCreateInfo stages[] = {
        shaderStage(*info.vertexShader, VK_SHADER_STAGE_VERTEX_BIT),
        shaderStage(*info.fragmentShader, VK_SHADER_STAGE_FRAGMENT_BIT)};
    // Has to stay alive until vkCreateGraphicsPipelines returns, as `create` points to its state.
    const VertexInput vertexInput(info);
    VkPipelineInputAssemblyStateCreateInfo assembly{
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are given. The rectangles themselves are dynamic state, set by setViewport
    // and setScissor.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    const VkPipelineRasterizationStateCreateInfo raster = rasterState(info.cull);
    VkPipelineMultisampleStateCreateInfo multisample{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    const VkPipelineDepthStencilStateCreateInfo depth = depthState(info);
    const VkPipelineColorBlendAttachmentState blend = blendState(info);
    VkPipelineColorBlendStateCreateInfo colourBlend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colourBlend.attachmentCount = 1;
    colourBlend.pAttachments = &blend;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = uint32_t(std::size(dynamicStates));
    dynamic.pDynamicStates = dynamicStates;
    const VkFormat colourFormat = vulkanFormat(info.colourFormat);
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &colourFormat;
    // An Invalid depth format becomes VK_FORMAT_UNDEFINED here, for passes without a depth
    // texture. The stencil format follows it, as both depth formats hold the two aspects in one
    // image.
    rendering.depthAttachmentFormat = vulkanFormat(info.depthFormat);
    rendering.stencilAttachmentFormat = rendering.depthAttachmentFormat;

    VkGraphicsPipelineCreateInfo create{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    // Dynamic rendering takes the attachment formats from this chained record instead of a render
    // pass object, so they have to match the textures of the passes the pipeline is used in.
    create.pNext = &rendering;
    create.stageCount = uint32_t(std::size(stages));
    create.pStages = stages;
    create.pVertexInputState = &vertexInput.state;
    create.pInputAssemblyState = &assembly;
    create.pViewportState = &viewport;
    create.pRasterizationState = &raster;
    create.pMultisampleState = &multisample;
    create.pDepthStencilState = &depth;
    create.pColorBlendState = &colourBlend;
    create.pDynamicState = &dynamic;
    create.layout = pipeline.layout;
    return check(vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &create, nullptr, &pipeline.pipeline),
                 "vkCreateGraphicsPipelines");
}

// Puts off a destruction until the next submission has finished. With submitted_ at 7 the item
// gets serial 8, so it outlives both the work under way and the commands being recorded.
void VulkanBackend::discard(std::function<void()> destroy)
{
    // Whatever the open command buffer recorded is submitted as the next serial at the earliest.
    garbage_.push_back({submitted_ + 1, std::move(destroy)});
    // Does not reach the item just added, as completed_ cannot be above submitted_; it clears
    // older ones, so garbage also shrinks between submissions.
    collect();
}

// Like the other release functions, ignores null and captures the bare pointer. The object itself
// lives on too, so its address cannot be given to a new one while texture sets of open command
// buffers are keyed by it.
void VulkanBackend::releaseTexture(Texture* texture)
{
    if (texture)
        discard([this, texture] { destroyTexture(texture); });
}

void VulkanBackend::releaseBuffer(Buffer* buffer)
{
    if (!buffer)
        return;
    discard([this, buffer] {
        vkDestroyBuffer(device_, buffer->buffer, nullptr);
        vkFreeMemory(device_, buffer->memory, nullptr);
        delete buffer;
    });
}

void VulkanBackend::releaseTransferBuffer(TransferBuffer* transfer)
{
    if (!transfer)
        return;
    discard([this, transfer] {
        vkDestroyBuffer(device_, transfer->buffer, nullptr);
        vkFreeMemory(device_, transfer->memory, nullptr);
        delete transfer;
    });
}

void VulkanBackend::releaseSampler(Sampler* sampler)
{
    if (!sampler)
        return;
    discard([this, sampler] {
        vkDestroySampler(device_, sampler->sampler, nullptr);
        delete sampler;
    });
}

// Pipelines made from the module keep working without it, so a shader can be released right after
// createPipeline.
void VulkanBackend::releaseShader(Shader* shader)
{
    if (!shader)
        return;
    discard([this, shader] {
        vkDestroyShaderModule(device_, shader->module, nullptr);
        delete shader;
    });
}

// The pipeline and its layout go together; recorded draws may refer to both until their submission
// has finished.
void VulkanBackend::releasePipeline(Pipeline* pipeline)
{
    if (!pipeline)
        return;
    discard([this, pipeline] {
        vkDestroyPipeline(device_, pipeline->pipeline, nullptr);
        vkDestroyPipelineLayout(device_, pipeline->layout, nullptr);
        delete pipeline;
    });
}

// Polls the fences without waiting and moves finished buffers to idle_, then destroys the garbage
// that has come of age. The loop stops at the first unfinished buffer. With serials 5, 5 and 6 in
// flight and the first of them done, the front is still a 5, so completed_ becomes 4 and objects
// marked 5 are kept.
void VulkanBackend::collect()
{
    while (!inFlight_.empty() && vkGetFenceStatus(device_, inFlight_.front()->fence) == VK_SUCCESS) {
        CommandBuffer* done = inFlight_.front();
        inFlight_.pop_front();
        retire(done);
    }
    // The set-up buffer shares its serial with the work submitted after it, so a serial is complete only
    // when nothing of it is still in flight.
    completed_ = inFlight_.empty() ? submitted_ : inFlight_.front()->serial - 1;
    while (!garbage_.empty() && garbage_.front().serial <= completed_) {
        garbage_.front().destroy();
        garbage_.pop_front();
    }
}

// Makes a buffer ready for reuse. The device must have finished with it, or must not have received
// it, because the resets take its commands and descriptor sets away at once.
void VulkanBackend::retire(CommandBuffer* commands)
{
    // Resets the command buffer with its pool, which is why the pool is made without the flag for
    // resetting single buffers.
    vkResetCommandPool(device_, commands->pool, 0);
    for (VkDescriptorPool pool : commands->descriptorPools)
        vkResetDescriptorPool(device_, pool, 0);
    commands->descriptorPool = 0;
    // Resetting the descriptor pools freed all their sets, so the caches that hold those handles
    // must be emptied along with them.
    commands->textureSets.clear();
    commands->singleSets.fill({});
    for (UniformChunk& chunk : commands->chunks)
        chunk.sets.clear();
    commands->chunk = 0;
    commands->chunkUsed = 0;
    idle_.push_back(commands);
}

// The pools take their descriptor sets and the command buffer with them, so those need no calls of
// their own. Freeing a chunk's memory also ends its mapping.
void VulkanBackend::destroyCommandBuffer(CommandBuffer* commands)
{
    for (VkDescriptorPool pool : commands->descriptorPools)
        vkDestroyDescriptorPool(device_, pool, nullptr);
    for (UniformChunk& chunk : commands->chunks) {
        vkDestroyBuffer(device_, chunk.buffer, nullptr);
        vkFreeMemory(device_, chunk.memory, nullptr);
    }
    if (commands->imageAcquired)
        vkDestroySemaphore(device_, commands->imageAcquired, nullptr);
    vkDestroyFence(device_, commands->fence, nullptr);
    vkDestroyCommandPool(device_, commands->pool, nullptr);
    delete commands;
}

// Hands out a buffer that is already recording, with no bindings and with its first uniform chunk
// in place. Null, with the reason in lastError, when something cannot be made.
CommandBuffer* VulkanBackend::acquireCommandBuffer()
{
    // Frames in flight: never more than a few submissions ahead of the device.
    while (inFlight_.size() >= maxSubmissionsInFlight) {
        // Waits for the oldest one without a time limit; collect then takes it off the queue, and
        // others that finished meanwhile with it.
        vkWaitForFences(device_, 1, &inFlight_.front()->fence, VK_TRUE, UINT64_MAX);
        collect();
    }
    collect();
    CommandBuffer* commands = nullptr;
    // Taking the most recently retired buffer makes it likely that its chunks and pools already
    // have the size needed.
    if (!idle_.empty()) {
        commands = idle_.back();
        idle_.pop_back();
    } else {
        // The handles are made step by step, and destroying the pool on failure also frees the
        // command buffer taken from it.
        auto fresh = std::make_unique<CommandBuffer>();
        VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
        pool.queueFamilyIndex = queueFamily_;
        if (!check(vkCreateCommandPool(device_, &pool, nullptr, &fresh->pool), "vkCreateCommandPool"))
            return nullptr;
        VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocate.commandPool = fresh->pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        if (!check(vkAllocateCommandBuffers(device_, &allocate, &fresh->commands),
                   "vkAllocateCommandBuffers") ||
            !check(vkCreateFence(device_, &fence, nullptr, &fresh->fence), "vkCreateFence")) {
            vkDestroyCommandPool(device_, fresh->pool, nullptr);
            return nullptr;
        }
        commands = fresh.release();
    }
    // A reused buffer still has its fence signalled from the last time, and vkQueueSubmit needs an
    // unsignalled one.
    vkResetFences(device_, 1, &commands->fence);
    // What the last recording bound must not leak into this one: its objects may have been
    // destroyed since, and its offsets point at old uniform data.
    commands->pipeline = nullptr;
    commands->uniforms = {};
    commands->samplers = {};
    commands->storage = {};
    commands->vertexSetDirty = commands->fragmentSetDirty = commands->uniformsDirty = true;
    commands->scissorKnown = false;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (!check(vkBeginCommandBuffer(commands->commands, &begin), "vkBeginCommandBuffer")) {
        idle_.push_back(commands);
        return nullptr;
    }
    // Chunk 0 is made on the first use and merely started over later, so pushUniforms can count on
    // a current chunk.
    if (!useChunk(*commands, 0)) {
        vkEndCommandBuffer(commands->commands);
        retire(commands);
        return nullptr;
    }
    return commands;
}

// Called for each new texture, and opens one buffer for all the transitions until the next
// submission. Null in setup_ means that none is waiting.
bool VulkanBackend::beginSetup()
{
    if (setup_)
        return true;
    // The set-up buffer is taken from the same pool; it is never counted as a submission of the caller.
    setup_ = acquireCommandBuffer();
    return setup_ != nullptr;
}

// Ends, submits and queues one buffer under the given serial, then presents the window image if
// blitToWindow recorded one.
bool VulkanBackend::submitOne(CommandBuffer* commands, uint64_t serial)
{
    if (!check(vkEndCommandBuffer(commands->commands), "vkEndCommandBuffer"))
        return false;
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.commandBufferCount = 1;
    info.pCommandBuffers = &commands->commands;
    // Taken out before the submission, so a reused buffer does not present an image left from an
    // earlier frame.
    const int64_t image = commands->presentImage;
    commands->presentImage = -1;
    // Only transfers wait for the acquired image, because only the blit writes to it; the drawing
    // before it can start earlier.
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    if (image >= 0) {
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &commands->imageAcquired;
        info.pWaitDstStageMask = &waitStage;
        info.signalSemaphoreCount = 1;
        info.pSignalSemaphores = &imagePresentable_[size_t(image)];
    }
    if (!check(vkQueueSubmit(queue_, 1, &info, commands->fence), "vkQueueSubmit")) {
        // The device is lost at this point; the buffer cannot be reused safely, only waited for.
        vkQueueWaitIdle(queue_);
        retire(commands);
        return false;
    }
    // The serial is recorded only after the submission went through, so a failed one does not move
    // submitted_.
    commands->serial = serial;
    submitted_ = serial;
    inFlight_.push_back(commands);
    if (image >= 0) {
        const uint32_t index = uint32_t(image);
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        // Presentation waits for the semaphore that the submission above signals, so the image is
        // shown only after the blit has finished.
        present.pWaitSemaphores = &imagePresentable_[index];
        present.swapchainCount = 1;
        present.pSwapchains = &swapchain_;
        present.pImageIndices = &index;
        const VkResult result = vkQueuePresentKHR(queue_, &present);
        // A resized window is no failure: the swapchain is marked and blitToWindow makes it again
        // for the next frame.
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
            swapchainStale_ = true;
        else if (!check(result, "vkQueuePresentKHR"))
            return false;
    }
    return true;
}

bool VulkanBackend::submit(CommandBuffer* commands)
{
    // The set-up buffer and the caller's buffer share this serial, so garbage marked with it waits
    // for both.
    const uint64_t serial = submitted_ + 1;
    if (setup_) {
        CommandBuffer* setup = setup_;
        // Cleared before submitting, so that textures made from now on open a new set-up buffer.
        setup_ = nullptr;
        if (!submitOne(setup, serial))
            return false;
    }
    const bool done = submitOne(commands, serial);
    collect();
    return done;
}

// Null when the submission fails, with the reason left in lastError.
Fence* VulkanBackend::submitAndAcquireFence(CommandBuffer* commands)
{
    if (!submit(commands))
        return nullptr;
    // submit may already have retired the buffer, but the object still exists in idle_ and keeps
    // its serial until it is submitted again.
    return new Fence{commands->serial};
}

// Waits for the buffers that carry the serial, which can be the set-up buffer and the work after
// it. When none is left in flight the work has already been collected, and the answer is true at
// once.
bool VulkanBackend::waitForFence(Fence* fence)
{
    for (CommandBuffer* commands : inFlight_) {
        if (commands->serial == fence->serial &&
            !check(vkWaitForFences(device_, 1, &commands->fence, VK_TRUE, UINT64_MAX), "vkWaitForFences"))
            return false;
    }
    collect();
    return true;
}

// Sends off waiting transitions first, under a serial of their own, so nothing recorded for new
// textures is left over. A buffer the caller is still recording is not included.
void VulkanBackend::waitIdle()
{
    if (setup_) {
        CommandBuffer* setup = setup_;
        setup_ = nullptr;
        submitOne(setup, submitted_ + 1);
    }
    vkDeviceWaitIdle(device_);
    collect();
}

// Answers from the remembered serial when it can, and asks the driver only when that is too low.
// It does not wait.
bool VulkanBackend::finished(uint64_t serial)
{
    if (completed_ >= serial)
        return true;
    collect();
    return completed_ >= serial;
}

// Makes all earlier writes visible to all later commands, and to the CPU as well, so that a mapped
// download can be read once its submission has finished. It must stand outside of dynamic
// rendering, which is why beginRenderPass records it before the start and endRenderPass after the
// end.
void VulkanBackend::barrier(CommandBuffer* commands)
{
    VkMemoryBarrier memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    memory.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    memory.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT | VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(commands->commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &memory, 0,
                         nullptr, 0, nullptr);
}

// Copies into one level of one layer of a colour texture. The row length is left at 0, so the rows
// lie tightly packed in the transfer buffer. For block-compressed formats the offsets must fall on
// 4x4 blocks, as must the sizes unless they reach the level's edge.
void VulkanBackend::uploadToTexture(CommandBuffer* commands, TransferBuffer* source, uint64_t offset,
                                    Texture* texture, uint32_t level, uint32_t layer, uint32_t x, uint32_t y,
                                    uint32_t width, uint32_t height)
{
    VkBufferImageCopy region{};
    region.bufferOffset = offset;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, layer, 1};
    region.imageOffset = {int32_t(x), int32_t(y), 0};
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commands->commands, source->buffer, texture->image, VK_IMAGE_LAYOUT_GENERAL, 1,
                           &region);
}

void VulkanBackend::uploadToBuffer(CommandBuffer* commands, TransferBuffer* source, uint64_t offset,
                                   Buffer* buffer, uint32_t size)
{
    // Vulkan does not allow a copy region of size 0. The data otherwise goes to the start of the
    // buffer, as there is no target offset.
    if (size == 0)
        return;
    VkBufferCopy region{offset, 0, size};
    vkCmdCopyBuffer(commands->commands, source->buffer, buffer->buffer, 1, &region);
}

// Using each texture's own aspect copies depth and stencil together for depth textures. The copy
// is made texel by texel without scaling or conversion, unlike the blit to the window.
void VulkanBackend::copyTexture(CommandBuffer* commands, Texture* source, Texture* target, uint32_t width,
                                uint32_t height)
{
    VkImageCopy region{};
    region.srcSubresource = {source->aspect, 0, 0, 1};
    region.dstSubresource = {target->aspect, 0, 0, 1};
    region.extent = {width, height, 1};
    vkCmdCopyImage(commands->commands, source->image, VK_IMAGE_LAYOUT_GENERAL, target->image,
                   VK_IMAGE_LAYOUT_GENERAL, 1, &region);
}

// Reads the first level of the first layer from its top left corner, rows tightly packed. The
// target must hold them all: 64x64 texels of B8G8R8A8 need 16384 bytes.
void VulkanBackend::downloadFromTexture(CommandBuffer* commands, Texture* texture, uint32_t width,
                                        uint32_t height, TransferBuffer* target)
{
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(commands->commands, texture->image, VK_IMAGE_LAYOUT_GENERAL, target->buffer, 1,
                           &region);
}

// Starts dynamic rendering into one level of a texture. The scissor is set to the whole level, but
// the viewport stays as it was, so the caller sets it before drawing.
bool VulkanBackend::beginRenderPass(CommandBuffer* commands, const ColourTarget& colour,
                                    const DepthTarget& depth)
{
    if (!colour.texture) {
        fail("render pass without targets");
        return false;
    }
    Texture& target = *colour.texture;
    if (colour.level >= target.info.levels) {
        fail("render pass to a level the texture does not have");
        return false;
    }
    // An attachment's view holds one level: a mip-mapped texture gets one view per level drawn to.
    VkImageView colourView = target.view;
    if (target.info.levels > 1) {
        // Gives one empty entry per level the first time and changes nothing after that. The
        // reference below is taken after the resize, which may move the elements.
        target.levelViews.resize(target.info.levels, VK_NULL_HANDLE);
        VkImageView& view = target.levelViews[colour.level];
        if (!view) {
            VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
            info.image = target.image;
            info.viewType = VK_IMAGE_VIEW_TYPE_2D;
            info.format = vulkanFormat(target.info.format);
            // One level and the first layer only. The view is kept in the texture and destroyed
            // with it.
            info.subresourceRange = {target.aspect, colour.level, 1, 0, 1};
            if (!check(vkCreateImageView(device_, &info, nullptr, &view), "vkCreateImageView"))
                return false;
        }
        colourView = view;
    }
    // Each level halves the size down to 1: a 256x128 texture has 32x16 at level 3, and at level 8
    // it is 1x1, where the shifted height alone would be 0.
    const uint32_t width = std::max(1u, target.info.width >> colour.level);
    const uint32_t height = std::max(1u, target.info.height >> colour.level);
    barrier(commands);
    VkRenderingAttachmentInfo colourAttachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    colourAttachment.imageView = colourView;
    colourAttachment.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    // Without a clear the earlier contents are loaded, so a pass can draw on top of a previous
    // one.
    colourAttachment.loadOp = colour.clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    colourAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    std::memcpy(colourAttachment.clearValue.color.float32, colour.clearColour.data(), sizeof(float) * 4);
    VkRenderingAttachmentInfo depthAttachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    depthAttachment.imageView = depth.texture ? depth.texture->view : VK_NULL_HANDLE;
    depthAttachment.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    depthAttachment.loadOp = depth.clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    depthAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    depthAttachment.clearValue.depthStencil = {depth.clearDepth, 0};
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea = {{0, 0}, {width, height}};
    info.layerCount = 1;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &colourAttachment;
    // Depth and stencil share one attachment record because both depth formats hold the two in one
    // image. A clear sets the stencil to 0.
    info.pDepthAttachment = depth.texture ? &depthAttachment : nullptr;
    info.pStencilAttachment = depth.texture ? &depthAttachment : nullptr;
    vkCmdBeginRendering(commands->commands, &info);
    // Forgetting the old scissor makes setScissor record the new one even when the numbers happen
    // to be equal.
    commands->scissorKnown = false;
    setScissor(commands, 0, 0, width, height);
    // The first bindPipeline of the pass then marks all sets as dirty.
    commands->pipeline = nullptr;
    return true;
}

// With a height of 600 the viewport starts at y = 600 and runs up, so clip y = 1 lands on row 0,
// the top, and clip y = -1 on row 600.
void VulkanBackend::setViewport(CommandBuffer* commands, uint32_t width, uint32_t height)
{
    // A negative height turns y down in framebuffer space, as clip space is read by the D3D conventions.
    VkViewport viewport{0, float(height), float(width), -float(height), 0, 1};
    vkCmdSetViewport(commands->commands, 0, 1, &viewport);
}

// Drops a scissor equal to the last one, which saves a recorded command when the caller sets it
// before each draw.
void VulkanBackend::setScissor(CommandBuffer* commands, int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    const VkRect2D rect{{x, y}, {width, height}};
    const VkRect2D& last = commands->scissor;
    if (commands->scissorKnown && last.offset.x == x && last.offset.y == y && last.extent.width == width &&
        last.extent.height == height)
        return;
    vkCmdSetScissor(commands->commands, 0, 1, &rect);
    commands->scissor = rect;
    commands->scissorKnown = true;
}

// Sets bound under another pipeline layout may not fit this one, so they are bound again. Since
// createPipeline gives each pipeline its own layout, this happens at any change of pipeline; the
// caches keep it down to a lookup.
void VulkanBackend::bindPipeline(CommandBuffer* commands, Pipeline* pipeline)
{
    vkCmdBindPipeline(commands->commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
    if (!commands->pipeline || commands->pipeline->layout != pipeline->layout)
        commands->vertexSetDirty = commands->fragmentSetDirty = commands->uniformsDirty = true;
    commands->pipeline = pipeline;
}

// Goes to binding 0, the one that VertexInput describes. The offset is in bytes.
void VulkanBackend::bindVertexBuffer(CommandBuffer* commands, Buffer* buffer, uint64_t offset)
{
    const VkDeviceSize offsets[] = {offset};
    vkCmdBindVertexBuffers(commands->commands, 0, 1, &buffer->buffer, offsets);
}

// Indices are 32-bit and start at the beginning of the buffer; firstIndex of drawIndexed chooses
// the range.
void VulkanBackend::bindIndexBuffer(CommandBuffer* commands, Buffer* buffer)
{
    vkCmdBindIndexBuffer(commands->commands, buffer->buffer, 0, VK_INDEX_TYPE_UINT32);
}

// Checks all bindings before it stores one, so a refused call leaves the stage as it was. An entry
// with neither texture nor sampler is accepted and empties the slot.
bool VulkanBackend::bindSamplers(CommandBuffer& commands, int stage, uint32_t first,
                                 std::span<const TextureSamplerBinding> bindings)
{
    // Added in 64 bits so that the sum cannot wrap: slot 4294967295 with one binding gives
    // 4294967296 and is refused.
    if (uint64_t(first) + bindings.size() > maxTextureSlots) {
        fail(fmt::format("texture slots {} to {} are beyond the {} of a stage", first,
                         uint64_t(first) + bindings.size() - 1, maxTextureSlots));
        return false;
    }
    for (size_t i = 0; i < bindings.size(); ++i) {
        // The descriptor of the missing half would stay unwritten, and the CPU driver crashes reading it.
        if ((bindings[i].texture == nullptr) != (bindings[i].sampler == nullptr)) {
            fail(fmt::format("texture slot {} is bound {}", first + i,
                             bindings[i].texture ? "without a sampler" : "to a sampler without a texture"));
            return false;
        }
    }
    bool& dirty = stage == 0 ? commands.vertexSetDirty : commands.fragmentSetDirty;
    for (size_t i = 0; i < bindings.size(); ++i) {
        TextureSamplerBinding& slot = commands.samplers[stage][first + i];
        // Binding the same pair again leaves the set as it is, so the next draw need not look one
        // up.
        if (slot.texture != bindings[i].texture || slot.sampler != bindings[i].sampler) {
            slot = bindings[i];
            dirty = true;
        }
    }
    return true;
}

void VulkanBackend::bindFragmentStorageBuffers(CommandBuffer* commands, uint32_t first,
                                               std::span<Buffer* const> buffers)
{
    // Buffers beyond the last slot are ignored without an error.
    for (size_t i = 0; i < buffers.size() && first + i < maxTextureSlots; ++i)
        commands->storage[first + i] = buffers[i];
    commands->fragmentSetDirty = true;
}

// Makes chunk `index` current and empty, creating it when the buffer has not got that far before.
// Callers move up one chunk at a time, so a new one always lands at `index`. On failure the
// current chunk stays in use.
bool VulkanBackend::useChunk(CommandBuffer& commands, size_t index)
{
    if (index >= commands.chunks.size()) {
        UniformChunk chunk;
        const VkMemoryPropertyFlags visible =
            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        // Coherent memory makes the CPU's writes visible to the device at submission without a
        // flush.
        if (!makeBuffer(uniformChunkBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, visible, visible, chunk.buffer,
                        chunk.memory))
            return false;
        void* mapped = nullptr;
        if (!check(vkMapMemory(device_, chunk.memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
            vkDestroyBuffer(device_, chunk.buffer, nullptr);
            vkFreeMemory(device_, chunk.memory, nullptr);
            return false;
        }
        chunk.mapped = static_cast<uint8_t*>(mapped);
        commands.chunks.push_back(std::move(chunk));
    }
    commands.chunk = index;
    commands.chunkUsed = 0;
    return true;
}

// Copies the data to unused space in the current chunk and points the slot at it. Nothing is
// overwritten, because draws recorded earlier read their own data only when the device runs them.
bool VulkanBackend::pushUniforms(CommandBuffer& commands, int stage, uint32_t slot, const void* data,
                                 uint32_t length)
{
    if (slot >= maxUniformSlots) {
        fail(fmt::format("uniform slot {} is beyond the {} of a stage", slot, maxUniformSlots));
        return false;
    }
    // A draw sees this much of each slot's data.
    if (length > uniformBindingRange) {
        fail(fmt::format("a uniform block of {} bytes is larger than the {} bytes a slot holds", length,
                         uniformBindingRange));
        return false;
    }
    // A descriptor covers the full 8192 bytes from its offset, however short the data, so that
    // much must be left. In a chunk of 1048576 bytes the last usable offset is 1040384.
    if (commands.chunkUsed + uniformBindingRange > uniformChunkBytes) {
        // A new chunk: the data of every other slot moves with it, as one descriptor set sees one chunk.
        const uint8_t* old = commands.chunks[commands.chunk].mapped;
        // Copies are needed here: the slots are rewritten in the loop below, and useChunk may move
        // the chunk records, though not the mapped memory that `old` points to.
        const auto slots = commands.uniforms;
        if (!useChunk(commands, commands.chunk + 1))
            return false;
        UniformChunk& chunk = commands.chunks[commands.chunk];
        for (int s = 0; s < 2; ++s) {
            for (uint32_t i = 0; i < maxUniformSlots; ++i) {
                const UniformSlot& from = slots[s][i];
                if (from.length == 0)
                    continue;
                std::memcpy(chunk.mapped + commands.chunkUsed, old + from.offset, from.length);
                commands.uniforms[s][i] = {commands.chunkUsed, from.length};
                // Rounds up to the alignment: 100 bytes with an alignment of 64 take (100 + 63) /
                // 64 * 64 = 128. At most 8 slots of 8192 bytes are carried over, far less than a
                // chunk.
                commands.chunkUsed +=
                    (from.length + uniformAlignment_ - 1) / uniformAlignment_ * uniformAlignment_;
            }
        }
    }
    UniformChunk& chunk = commands.chunks[commands.chunk];
    std::memcpy(chunk.mapped + commands.chunkUsed, data, length);
    // Replaces the slot's place. If a new chunk was begun, the old data of this slot was carried
    // along as well and is simply no longer referred to.
    commands.uniforms[stage][slot] = {commands.chunkUsed, length};
    // Counting an empty push as one byte makes it take a whole alignment step, so the next push
    // gets an offset of its own.
    commands.chunkUsed +=
        (std::max<uint32_t>(length, 1) + uniformAlignment_ - 1) / uniformAlignment_ * uniformAlignment_;
    // One flag serves both stages, so a push for either makes the next draw bind both uniform sets
    // with new offsets.
    commands.uniformsDirty = true;
    return true;
}

// Takes a set from the current pool and moves to the next when it has run out, making a new pool
// after the last. Sets are not freed one by one; retire resets the pools as a whole.
VkDescriptorSet VulkanBackend::allocateSet(CommandBuffer& commands, VkDescriptorSetLayout layout)
{
    for (;;) {
        if (commands.descriptorPool >= commands.descriptorPools.size()) {
            // For 1024 sets this allows 4 textures and 4 samplers each on average. Whichever count
            // runs out first ends the use of the pool.
            const VkDescriptorPoolSize sizes[] = {
                {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 4096},
                {VK_DESCRIPTOR_TYPE_SAMPLER, 4096},
                {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 512},
                {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1024},
            };
            VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
            info.maxSets = 1024;
            info.poolSizeCount = uint32_t(std::size(sizes));
            info.pPoolSizes = sizes;
            VkDescriptorPool pool = VK_NULL_HANDLE;
            if (!check(vkCreateDescriptorPool(device_, &info, nullptr, &pool), "vkCreateDescriptorPool"))
                return VK_NULL_HANDLE;
            commands.descriptorPools.push_back(pool);
        }
        VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        info.descriptorPool = commands.descriptorPools[commands.descriptorPool];
        info.descriptorSetCount = 1;
        info.pSetLayouts = &layout;
        VkDescriptorSet set = VK_NULL_HANDLE;
        const VkResult result = vkAllocateDescriptorSets(device_, &info, &set);
        if (result == VK_SUCCESS)
            return set;
        // Only these two results mean that another pool may help; any other is reported as an
        // error.
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL) {
            check(result, "vkAllocateDescriptorSets");
            return VK_NULL_HANDLE;
        }
        ++commands.descriptorPool;
    }
}

// A stage's texture set with the command buffer's bindings: one already made for the same bindings when
// there is one, else a new one written with them. Null, with the reason, when no set can be allocated.
VkDescriptorSet VulkanBackend::textureSet(CommandBuffer& commands, int stage, uint32_t samplers,
                                          uint32_t storage, uint32_t arrays, VkDescriptorSetLayout layout)
{
    // Most draws bind one texture: those sets are found in a small table before the full key is hashed.
    CommandBuffer::SingleSet* single = nullptr;
    // The small table's entries do not record storage buffers, so a fragment stage that uses them
    // has to go through the full key.
    if (samplers == 1 && (storage == 0 || stage == 0)) {
        const TextureSamplerBinding& pair = commands.samplers[stage][0];
        // The multiplications spread the addresses over the high bits; the shift keeps the top 24
        // and the remainder picks one of the 64 entries.
        const uint64_t hash = (uint64_t(reinterpret_cast<uintptr_t>(layout)) ^
                               uint64_t(reinterpret_cast<uintptr_t>(pair.texture)) * 0x9E3779B97F4A7C15ull ^
                               uint64_t(reinterpret_cast<uintptr_t>(pair.sampler)) * 0xC2B2AE3D27D4EB4Full) >>
                              40;
        single = &commands.singleSets[hash % commands.singleSets.size()];
        // Different bindings can fall on the same entry, so all three handles are compared before
        // its set is used.
        if (single->set && single->layout == layout && single->binding.texture == pair.texture &&
            single->binding.sampler == pair.sampler)
            return single->set;
    }
    // Stores a set found the long way in the small table, in place of what was there, so the next
    // draw with these bindings finds it sooner.
    auto remember = [&](VkDescriptorSet set) {
        if (single && set)
            *single = {layout, commands.samplers[stage][0], set};
        return set;
    };
    TextureSetKey key;
    key.layout = layout;
    key.arrays = arrays;
    key.samplerCount = std::min(samplers, maxTextureSlots);
    // Storage buffers are bound for the fragment stage only, so a vertex key has none.
    key.storageCount = stage == 1 ? std::min(storage, maxTextureSlots) : 0;
    for (uint32_t i = 0; i < key.samplerCount; ++i)
        key.samplers[i] = commands.samplers[stage][i];
    for (uint32_t i = 0; i < key.storageCount; ++i)
        key.storage[i] = commands.storage[i];
    for (uint32_t i = 0; i < key.samplerCount; ++i) {
        const Texture* texture = key.samplers[i].texture;
        // A texture of several layers has no plain 2D view to give to such a slot. The other way
        // round works, as a texture of one layer has an array view too.
        if (texture && !(arrays & (1u << i)) && texture->info.layers > 1) {
            fail(fmt::format("texture slot {} holds {} layers where the shader reads a single texture", i,
                             texture->info.layers));
            return VK_NULL_HANDLE;
        }
    }
    // One lookup both searches and reserves the entry, which holds null until the set is made.
    auto [known, fresh] = commands.textureSets.try_emplace(key, VkDescriptorSet{});
    if (!fresh)
        return remember(known->second);
    VkDescriptorSet set = allocateSet(commands, layout);
    if (!set) {
        // The reserved entry has to go, or the next draw with this key would find a null set and
        // take it for a known one.
        commands.textureSets.erase(known);
        return set;
    }
    known->second = set;
    // A set is written once, when it is new. Changing it after it was bound would invalidate the
    // commands that already use it, so other bindings get another set.
    writeTextureSet(set, key);
    return remember(set);
}

// Fills a new set from the key, with up to two image records for each texture slot. Empty slots
// are left unwritten, so a shader must not read them.
void VulkanBackend::writeTextureSet(VkDescriptorSet set, const TextureSetKey& key)
{
    std::vector<VkDescriptorImageInfo> images;
    std::vector<VkDescriptorBufferInfo> buffers;
    // Reserved in full: the writes point into both.
    images.reserve(2 * key.samplerCount);
    buffers.reserve(key.storageCount);
    std::vector<VkWriteDescriptorSet> writes;
    // The returned reference holds only until the next record is added, as the vector may grow;
    // the callers below use it at once.
    auto write = [&](uint32_t binding, VkDescriptorType type) -> VkWriteDescriptorSet& {
        VkWriteDescriptorSet& w =
            writes.emplace_back(VkWriteDescriptorSet{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET});
        w.dstSet = set;
        w.dstBinding = binding;
        w.descriptorCount = 1;
        w.descriptorType = type;
        return w;
    };
    for (uint32_t i = 0; i < key.samplerCount; ++i) {
        const TextureSamplerBinding& pair = key.samplers[i];
        if (pair.texture) {
            const bool array = key.arrays & (1u << i);
            // The view must have the type that the shader declares for the slot, which is what the
            // bit in key.arrays tells.
            images.push_back({VK_NULL_HANDLE, array ? pair.texture->arrayView : pair.texture->view,
                              VK_IMAGE_LAYOUT_GENERAL});
            write(i, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE).pImageInfo = &images.back();
        }
        if (pair.sampler) {
            images.push_back({pair.sampler->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
            write(samplerBindingShift + i, VK_DESCRIPTOR_TYPE_SAMPLER).pImageInfo = &images.back();
        }
    }
    for (uint32_t i = 0; i < key.storageCount; ++i) {
        if (Buffer* buffer = key.storage[i]) {
            buffers.push_back({buffer->buffer, 0, VK_WHOLE_SIZE});
            // Storage buffers follow the textures in the numbering, as setLayout has it.
            write(key.samplerCount + i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER).pBufferInfo = &buffers.back();
        }
    }
    if (!writes.empty())
        vkUpdateDescriptorSets(device_, uint32_t(writes.size()), writes.data(), 0, nullptr);
}

// A stage's uniform set over the command buffer's current chunk, made once per chunk and layout. Null,
// with the reason, when no set can be allocated.
VkDescriptorSet VulkanBackend::uniformSet(CommandBuffer& commands, uint32_t count,
                                          VkDescriptorSetLayout layout)
{
    UniformChunk& chunk = commands.chunks[commands.chunk];
    // A plain search is enough, as a chunk holds one set per uniform layout in use.
    for (const auto& [known, existing] : chunk.sets) {
        if (known == layout)
            return existing;
    }
    VkDescriptorSet set = allocateSet(commands, layout);
    if (!set)
        return set;
    // All bindings cover the same range at the chunk's start; the dynamic offsets given at each
    // draw move them to the data. So one set serves all draws of its layout in this chunk. The
    // vector has its full size from the beginning, which keeps the pointers into it valid.
    std::vector<VkDescriptorBufferInfo> infos(count, {chunk.buffer, 0, uniformBindingRange});
    std::vector<VkWriteDescriptorSet> writes;
    for (uint32_t i = 0; i < count; ++i) {
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        write.dstSet = set;
        write.dstBinding = i;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        write.pBufferInfo = &infos[i];
        writes.push_back(write);
    }
    // With a count of 0 there is nothing to write, but the empty set is still returned and bound.
    if (!writes.empty())
        vkUpdateDescriptorSets(device_, uint32_t(writes.size()), writes.data(), 0, nullptr);
    chunk.sets.emplace_back(layout, set);
    return set;
}

// Called before each draw to turn the noted bindings into bound descriptor sets, for the parts
// that changed. False means that a set could not be made and that the draw must not be recorded.
bool VulkanBackend::flushBindings(CommandBuffer& commands)
{
    Pipeline* pipeline = commands.pipeline;
    if (!pipeline)
        return true;
    // The sets to bind, by set number, with the dynamic offsets of the uniform sets 1 and 3. A set that
    // cannot be had fails the draw and stays dirty, so the next draw tries again.
    SetsToBind sets;
    if (commands.vertexSetDirty) {
        sets.bind[0] =
            textureSet(commands, 0, pipeline->vertexSamplers, 0, pipeline->vertexArrays, pipeline->sets[0]);
        if (!sets.bind[0])
            return false;
    }
    if (commands.fragmentSetDirty) {
        sets.bind[2] = textureSet(commands, 1, pipeline->fragmentSamplers, pipeline->fragmentStorage,
                                  pipeline->fragmentArrays, pipeline->sets[2]);
        if (!sets.bind[2])
            return false;
    }
    if (commands.uniformsDirty) {
        const std::pair<uint32_t, VkDescriptorSetLayout> stages[] = {
            {pipeline->vertexUniforms, pipeline->sets[1]}, {pipeline->fragmentUniforms, pipeline->sets[3]}};
        for (int stage = 0; stage < 2; ++stage) {
            // Set 1 holds the vertex uniforms and set 3 the fragment uniforms.
            const size_t number = stage == 0 ? 1 : 3;
            const auto [count, layout] = stages[stage];
            sets.bind[number] = uniformSet(commands, count, layout);
            if (!sets.bind[number])
                return false;
            // A slot that was not pushed since the buffer was acquired has offset 0 and reads
            // whatever lies at the start of the chunk.
            for (uint32_t i = 0; i < count; ++i)
                sets.offsets[number][i] = commands.uniforms[stage][i].offset;
            sets.offsetCount[number] = count;
        }
    }
    // Cleared only when all the sets are there. After a failure the sets already found are looked
    // up again at the next draw and come from the caches.
    commands.vertexSetDirty = commands.fragmentSetDirty = commands.uniformsDirty = false;
    bindSets(commands, *pipeline, sets);
    return true;
}

// Null entries split the sets into runs: with sets 0, 1 and 3 to bind, one call binds 0 and 1 and
// a second one binds 3.
void VulkanBackend::bindSets(CommandBuffer& commands, const Pipeline& pipeline, const SetsToBind& sets)
{
    // Neighbouring sets go in one call: each call is recorded as a command of its own.
    for (size_t first = 0; first < sets.bind.size();) {
        if (!sets.bind[first]) {
            ++first;
            continue;
        }
        size_t end = first;
        std::array<uint32_t, 4 * maxUniformSlots> dynamic{};
        uint32_t dynamicCount = 0;
        while (end < sets.bind.size() && sets.bind[end]) {
            // Vulkan expects the offsets of one call in the order of set number and then binding,
            // which is the order of these two loops.
            for (uint32_t i = 0; i < sets.offsetCount[end]; ++i)
                dynamic[dynamicCount++] = sets.offsets[end][i];
            ++end;
        }
        vkCmdBindDescriptorSets(commands.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout,
                                uint32_t(first), uint32_t(end - first), &sets.bind[first], dynamicCount,
                                dynamic.data());
        first = end;
    }
}

// Draws a single instance. vertexOffset is added to the indices read, so several meshes can share
// one vertex buffer.
bool VulkanBackend::drawIndexed(CommandBuffer* commands, uint32_t indexCount, uint32_t firstIndex,
                                int32_t vertexOffset)
{
    if (!flushBindings(*commands))
        return false;
    vkCmdDrawIndexed(commands->commands, indexCount, 1, firstIndex, vertexOffset, 0);
    return true;
}

// For draws without an index buffer, including pipelines without vertex attributes, whose shaders
// work from the vertex number.
bool VulkanBackend::draw(CommandBuffer* commands, uint32_t vertexCount, uint32_t firstVertex)
{
    if (!flushBindings(*commands))
        return false;
    vkCmdDraw(commands->commands, vertexCount, 1, firstVertex, 0);
    return true;
}

// The barrier makes the drawn texture ready for sampling, copying or the blit to the window. The
// next pass has to bind its pipeline again.
void VulkanBackend::endRenderPass(CommandBuffer* commands)
{
    vkCmdEndRendering(commands->commands);
    barrier(commands);
    commands->pipeline = nullptr;
}

// The surface comes from the constructor, so the backend must have been created with a window.
// True does not promise a swapchain yet, as a minimised window has none.
bool VulkanBackend::claimWindow()
{
    return createSwapchain();
}

// Makes the swapchain for the window's present size and replaces the old one. It can succeed with
// swapchain_ null, when the window has no area; callers test for that.
bool VulkanBackend::createSwapchain()
{
    VkSurfaceCapabilitiesKHR caps;
    if (!check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_, surface_, &caps),
               "vkGetPhysicalDeviceSurfaceCapabilitiesKHR"))
        return false;
    VkExtent2D extent = caps.currentExtent;
    // This value means that the window takes its size from the swapchain, so the size is asked of
    // SDL and brought within the surface's limits.
    if (extent.width == UINT32_MAX) {
        int width = 0, height = 0;
        SDL_Vulkan_GetDrawableSize(window_, &width, &height);
        extent = {
            std::clamp(uint32_t(std::max(width, 0)), caps.minImageExtent.width, caps.maxImageExtent.width),
            std::clamp(uint32_t(std::max(height, 0)), caps.minImageExtent.height,
                       caps.maxImageExtent.height)};
    }
    // From here on swapchain_ is null until a new one exists, so an early return leaves no handle
    // to a destroyed swapchain.
    VkSwapchainKHR old = swapchain_;
    swapchain_ = VK_NULL_HANDLE;
    swapchainStale_ = false;
    if (extent.width == 0 || extent.height == 0) {
        // A minimised window: no swapchain until it has a size again.
        destroySwapchain(old);
        // Marks it for another try at the next blit, when the window may have a size again.
        swapchainStale_ = true;
        return true;
    }
    if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
        destroySwapchain(old);
        fail("the window's images cannot be copied to");
        return false;
    }
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, formats.data());
    if (formats.empty()) {
        destroySwapchain(old);
        fail("the window offers no image format");
        return false;
    }
    // The first format offered is the fallback. B8G8R8A8 without sRGB conversion is preferred, so
    // that the blit keeps the colour values as drawn.
    VkSurfaceFormatKHR format = formats[0];
    for (const VkSurfaceFormatKHR& candidate : formats) {
        if (candidate.format == VK_FORMAT_B8G8R8A8_UNORM)
            format = candidate;
    }
    // A surface must support at least one of these modes but need not support opaque, so the first
    // one it offers in this order is taken.
    VkCompositeAlphaFlagBitsKHR composite = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    for (VkCompositeAlphaFlagBitsKHR candidate :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
        if (caps.supportedCompositeAlpha & candidate) {
            composite = candidate;
            break;
        }
    }
    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface_;
    // One image more than the minimum lets the next be acquired while others are shown. A maximum
    // of 0 means no limit: a minimum of 2 gives 3 images, and a minimum and maximum of 3 also give
    // 3.
    info.minImageCount =
        caps.maxImageCount ? std::min(caps.minImageCount + 1, caps.maxImageCount) : caps.minImageCount + 1;
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = composite;
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR; // always available
    info.clipped = VK_TRUE;
    // Handing over the old swapchain lets the driver reuse its resources. It is retired by the
    // call even when the call fails, so it is destroyed below in either case.
    info.oldSwapchain = old;
    const VkResult result = vkCreateSwapchainKHR(device_, &info, nullptr, &swapchain_);
    // Has to come before the new images and semaphores are stored, since it empties both lists.
    destroySwapchain(old);
    if (!check(result, "vkCreateSwapchainKHR")) {
        swapchain_ = VK_NULL_HANDLE;
        return false;
    }
    swapchainFormat_ = format.format;
    swapchainExtent_ = extent;
    // The driver may make more images than asked for, so the real count is read back.
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr);
    swapchainImages_.resize(count);
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, swapchainImages_.data());
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    imagePresentable_.resize(count, VK_NULL_HANDLE);
    for (VkSemaphore& made : imagePresentable_) {
        if (!check(vkCreateSemaphore(device_, &semaphore, nullptr, &made), "vkCreateSemaphore"))
            return false;
    }
    return true;
}

// Destroys a swapchain along with the semaphores of its images, after waiting for the device. Null
// is ignored. The caller must already have taken the handle out of swapchain_.
void VulkanBackend::destroySwapchain(VkSwapchainKHR swapchain)
{
    if (!swapchain)
        return;
    // Presentation may still wait on the old semaphores.
    vkDeviceWaitIdle(device_);
    collect();
    for (VkSemaphore semaphore : imagePresentable_) {
        if (semaphore)
            vkDestroySemaphore(device_, semaphore, nullptr);
    }
    imagePresentable_.clear();
    swapchainImages_.clear();
    vkDestroySwapchainKHR(device_, swapchain, nullptr);
}

// Acquires an image, records a stretched copy of `source` onto it and notes its index for
// submitOne to present. Must be called outside a render pass, and once per command buffer at most,
// as the buffer holds a single image index and semaphore.
bool VulkanBackend::blitToWindow(CommandBuffer* commands, Texture* source, bool& shown)
{
    shown = false;
    if (!surface_) {
        fail("the device has no window");
        return false;
    }
    if (swapchainStale_ || !swapchain_) {
        if (!createSwapchain())
            return false;
        if (!swapchain_)
            return true;
    }
    // Kept with the command buffer because its submission waits on it; by the time the buffer is
    // reused, that wait is over.
    if (!commands->imageAcquired) {
        VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        if (!check(vkCreateSemaphore(device_, &semaphore, nullptr, &commands->imageAcquired),
                   "vkCreateSemaphore"))
            return false;
    }
    uint32_t index = 0;
    const VkResult acquired = vkAcquireNextImageKHR(device_, swapchain_, UINT64_MAX, commands->imageAcquired,
                                                    VK_NULL_HANDLE, &index);
    // No image was acquired here, so nothing is recorded or presented and the frame is just not
    // shown.
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
        swapchainStale_ = true;
        return true;
    }
    if (acquired == VK_SUBOPTIMAL_KHR)
        swapchainStale_ = true; // still presentable: made again after this frame
    else if (!check(acquired, "vkAcquireNextImageKHR"))
        return false;

    // The window's images are the exception to the general layout: they need one layout for the
    // copy and another for presentation.
    VkImageMemoryBarrier toCopy{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    toCopy.srcAccessMask = 0;
    toCopy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toCopy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED; // whatever was shown before is overwritten
    toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    toCopy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toCopy.image = swapchainImages_[index];
    toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Finishes all drawing to `source` before the blit reads it.
    barrier(commands);
    // The source stage equals the stage at which submitOne waits for the acquired image, so the
    // layout change cannot run before the image is free.
    vkCmdPipelineBarrier(commands->commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         0, 0, nullptr, 0, nullptr, 1, &toCopy);
    VkImageBlit region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // The first offsets stay 0, so the whole source is stretched over the whole window without
    // keeping its proportions.
    region.srcOffsets[1] = {int32_t(source->info.width), int32_t(source->info.height), 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstOffsets[1] = {int32_t(swapchainExtent_.width), int32_t(swapchainExtent_.height), 1};
    vkCmdBlitImage(commands->commands, source->image, VK_IMAGE_LAYOUT_GENERAL, swapchainImages_[index],
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_LINEAR);
    // Starts from the first barrier to keep its image and range, and turns the access and the
    // layouts round.
    VkImageMemoryBarrier toPresent = toCopy;
    toPresent.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toPresent.dstAccessMask = 0;
    toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    vkCmdPipelineBarrier(commands->commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0, nullptr, 1, &toPresent);
    // submitOne reads this to wait for the acquired image and to present it. The swapchain must
    // therefore not be replaced between here and the submission.
    commands->presentImage = index;
    shown = true;
    return true;
}

// Gives up the swapchain but keeps the surface, which the destructor frees, so the window can be
// claimed again later. Does nothing without a device.
void VulkanBackend::releaseWindow()
{
    if (!device_)
        return;
    VkSwapchainKHR swapchain = swapchain_;
    swapchain_ = VK_NULL_HANDLE;
    destroySwapchain(swapchain);
}

} // namespace

// Null when any step of the construction failed. The partly built backend is then torn down by its
// destructor, and the reason stays in lastError.
std::unique_ptr<Backend> Backend::create(bool debug, SDL_Window* window)
{
    auto backend = std::make_unique<VulkanBackend>(debug, window);
    if (!backend->ok())
        return nullptr;
    return backend;
}

} // namespace vrn::render::gpu
