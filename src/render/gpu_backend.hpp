#pragma once
// The small explicit GPU interface that the render device draws through: devices, textures, buffers,
// transfer buffers, samplers, shaders, pipelines, command buffers with copy and render passes, uniform
// pushes and fences. It offers exactly the operations the device needs and hides the graphics API behind
// opaque handles, so that nothing outside src/render/gpu_backend*.cpp and the device sees it.
//
// Calls that can fail return null or false and leave their reason in `lastError()`, which the device
// turns into its "{} failed: {}" messages. Every call is made from the thread that created the backend.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;

namespace vrn::render::gpu {

struct Texture;
struct Buffer;
struct TransferBuffer;
struct Sampler;
struct Shader;
struct Pipeline;
struct CommandBuffer;
struct Fence;

// The reason the last failed call of this thread gave.
const std::string& lastError();

// Validation messages of every device of the process so far, also those given while a device is destroyed.
uint64_t validationMessagesOfProcess();

enum class TextureFormat : uint8_t
{
    Invalid,
    B8G8R8A8Unorm,
    Bc1RgbaUnorm,
    Bc2RgbaUnorm,
    Bc3RgbaUnorm,
    R8Unorm,
    R32Float,
    R16G16B16A16Uint,
    D24UnormS8Uint,
    D32FloatS8Uint,
};

enum TextureUsage : uint32_t
{
    TextureUsageSampler = 1,
    TextureUsageColourTarget = 2,
    TextureUsageDepthStencilTarget = 4,
};

// A texture of several layers is a texture array; one of a single layer is bound as a plain texture or as
// an array of one layer, whichever the shader's binding declares.
struct TextureInfo
{
    TextureFormat format = TextureFormat::Invalid;
    uint32_t usage = TextureUsageSampler;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t layers = 1;
    uint32_t levels = 1;
};

enum BufferUsage : uint32_t
{
    BufferUsageVertex = 1,
    BufferUsageIndex = 2,
    BufferUsageGraphicsStorageRead = 8,
};

enum class BlendFactor : uint32_t
{
    Invalid,
    Zero,
    One,
    SrcColour,
    OneMinusSrcColour,
    DstColour,
    OneMinusDstColour,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    ConstantColour,
    OneMinusConstantColour,
    SrcAlphaSaturate,
};

enum class AddressMode : uint8_t
{
    Repeat,
    ClampToEdge,
};

struct SamplerInfo
{
    AddressMode u = AddressMode::Repeat, v = AddressMode::Repeat, w = AddressMode::Repeat;
    bool anisotropy = false;
    float maxAnisotropy = 1;
    float minLod = 0, maxLod = 1000;
};

enum class ShaderStage : uint8_t
{
    Vertex,
    Fragment,
};

struct ShaderInfo
{
    std::span<const uint32_t> code; // SPIR-V words
    std::string entryPoint;
    ShaderStage stage = ShaderStage::Vertex;
    uint32_t samplers = 0;
    uint32_t storageBuffers = 0;
    uint32_t uniformBuffers = 0;
};

enum class VertexFormat : uint8_t
{
    Float2,
    Float3,
    Ubyte4,
    Ubyte4Norm,
};

struct VertexAttribute
{
    uint32_t location = 0;
    VertexFormat format = VertexFormat::Float3;
    uint32_t offset = 0;
};

enum class CullMode : uint8_t
{
    None,
    Front,
    Back,
};

struct PipelineInfo
{
    Shader* vertexShader = nullptr;
    Shader* fragmentShader = nullptr;
    uint32_t vertexPitch = 0;
    std::vector<VertexAttribute> attributes;
    CullMode cull = CullMode::Back;
    bool depthTest = true;
    bool depthWrite = true;
    bool blend = false;
    BlendFactor srcColour = BlendFactor::One, dstColour = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::One, dstAlpha = BlendFactor::Zero;
    TextureFormat colourFormat = TextureFormat::B8G8R8A8Unorm;
    TextureFormat depthFormat = TextureFormat::D24UnormS8Uint;
};

struct ColourTarget
{
    Texture* texture = nullptr;
    uint32_t level = 0; // the mip level drawn into; the render area is that level's size
    bool clear = false;
    std::array<float, 4> clearColour{};
};

// A pass without a depth texture has no depth attachment: its pipelines are made with an Invalid depth
// format.
struct DepthTarget
{
    Texture* texture = nullptr;
    bool clear = false;
    float clearDepth = 1;
};

struct TextureSamplerBinding
{
    Texture* texture = nullptr;
    Sampler* sampler = nullptr;
};

class Backend
{
public:
    // A device on the best adapter, able to present to `window` when one is given (a window made for
    // Vulkan). With `debug` the validation layers are asked for; each of their messages is printed and
    // counted.
    static std::unique_ptr<Backend> create(bool debug, SDL_Window* window = nullptr);
    virtual ~Backend() = default;

    virtual uint64_t validationMessages() const = 0;
    // The validation layers watch this device.
    virtual bool validating() const = 0;
    virtual bool textureSupportsDepthTarget(TextureFormat format) const = 0;

    virtual Texture* createTexture(const TextureInfo& info) = 0;
    virtual Buffer* createBuffer(uint32_t usage, uint32_t size) = 0;
    virtual TransferBuffer* createTransferBuffer(uint32_t size, bool download) = 0;
    virtual Sampler* createSampler(const SamplerInfo& info) = 0;
    virtual Shader* createShader(const ShaderInfo& info) = 0;
    virtual Pipeline* createPipeline(const PipelineInfo& info) = 0;

    // Released objects live on until every submission that may still use them has finished.
    virtual void releaseTexture(Texture* texture) = 0;
    virtual void releaseBuffer(Buffer* buffer) = 0;
    virtual void releaseTransferBuffer(TransferBuffer* transfer) = 0;
    virtual void releaseSampler(Sampler* sampler) = 0;
    virtual void releaseShader(Shader* shader) = 0;
    virtual void releasePipeline(Pipeline* pipeline) = 0;

    virtual uint8_t* map(TransferBuffer* transfer) = 0;
    virtual void unmap(TransferBuffer* transfer) = 0;

    virtual CommandBuffer* acquireCommandBuffer() = 0;
    virtual bool submit(CommandBuffer* commands) = 0;
    virtual Fence* submitAndAcquireFence(CommandBuffer* commands) = 0;
    virtual bool waitForFence(Fence* fence) = 0;
    virtual void releaseFence(Fence* fence) = 0;
    virtual void waitIdle() = 0;
    // The serial that work recorded now is submitted under at the earliest, and whether every submission up
    // to a serial has finished: what lets a caller reuse memory that a copy reads once the copy is done.
    virtual uint64_t recordingSerial() const = 0;
    virtual bool finished(uint64_t serial) = 0;

    virtual void beginCopyPass(CommandBuffer* commands) = 0;
    virtual void uploadToTexture(CommandBuffer* commands, TransferBuffer* source, uint64_t offset,
                                 Texture* texture, uint32_t level, uint32_t layer, uint32_t x, uint32_t y,
                                 uint32_t width, uint32_t height) = 0;
    virtual void uploadToBuffer(CommandBuffer* commands, TransferBuffer* source, uint64_t offset,
                                Buffer* buffer, uint32_t size) = 0;
    virtual void downloadFromTexture(CommandBuffer* commands, Texture* texture, uint32_t width,
                                     uint32_t height, TransferBuffer* target) = 0;
    // The whole of one texture's first level onto another's of the same size and format (colour or depth).
    virtual void copyTexture(CommandBuffer* commands, Texture* source, Texture* target, uint32_t width,
                             uint32_t height) = 0;
    virtual void endCopyPass(CommandBuffer* commands) = 0;

    virtual bool beginRenderPass(CommandBuffer* commands, const ColourTarget& colour,
                                 const DepthTarget& depth) = 0;
    virtual void setViewport(CommandBuffer* commands, uint32_t width, uint32_t height) = 0;
    virtual void setScissor(CommandBuffer* commands, int32_t x, int32_t y, uint32_t width,
                            uint32_t height) = 0;
    virtual void bindPipeline(CommandBuffer* commands, Pipeline* pipeline) = 0;
    virtual void bindVertexBuffer(CommandBuffer* commands, Buffer* buffer, uint64_t offset) = 0;
    virtual void bindIndexBuffer(CommandBuffer* commands, Buffer* buffer) = 0;
    // False, binding nothing, for a slot beyond the stage's slots or a texture without its sampler (or a
    // sampler without its texture): drivers read the missing half as garbage.
    virtual bool bindVertexSamplers(CommandBuffer* commands, uint32_t first,
                                    std::span<const TextureSamplerBinding> bindings) = 0;
    virtual bool bindFragmentSamplers(CommandBuffer* commands, uint32_t first,
                                      std::span<const TextureSamplerBinding> bindings) = 0;
    virtual void bindFragmentStorageBuffers(CommandBuffer* commands, uint32_t first,
                                            std::span<Buffer* const> buffers) = 0;
    // Uniform data stays with the command buffer, inside and outside of passes, until pushed again. False,
    // keeping the slot's old data, for a slot beyond the stage's slots or a block larger than a slot holds.
    virtual bool pushVertexUniforms(CommandBuffer* commands, uint32_t slot, const void* data,
                                    uint32_t length) = 0;
    virtual bool pushFragmentUniforms(CommandBuffer* commands, uint32_t slot, const void* data,
                                      uint32_t length) = 0;
    // False, recording nothing, when the bindings cannot be made (no descriptor set to be had): a draw never
    // runs with the bindings of an earlier one.
    virtual bool drawIndexed(CommandBuffer* commands, uint32_t indexCount, uint32_t firstIndex,
                             int32_t vertexOffset) = 0;
    virtual bool draw(CommandBuffer* commands, uint32_t vertexCount, uint32_t firstVertex) = 0;
    virtual void endRenderPass(CommandBuffer* commands) = 0;

    // The window's swapchain. Outside of passes, `blitToWindow` acquires the window's next image and records
    // a scaled copy of `source` onto it, presented when the command buffer is submitted; `shown` stays false
    // when the window has no image to give (minimised, being resized), which is no failure.
    virtual bool claimWindow() = 0;
    virtual bool blitToWindow(CommandBuffer* commands, Texture* source, bool& shown) = 0;
    virtual void releaseWindow() = 0;
};

} // namespace vrn::render::gpu
