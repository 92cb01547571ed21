#pragma once
// The one object through which the program draws: it owns the main colour and depth targets, the compiled
// shaders, samplers, a cache of pipelines, the open command buffer and render pass, the default textures,
// the texture cache, the camera and the frame uniforms, and the queues of transparent draws and dynamic
// batches. It works with a window or without one ("headless"), where frames are read back instead. Main
// thread only.
#include "assets/asset_resolver.hpp"
#include "render/camera.hpp"
#include "render/gpu_image.hpp"
#include "render/model.hpp"
#include "render/overlay.hpp"
#include "render/scene.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace vrn::render {

namespace gpu {
class Backend;
struct CommandBuffer;
struct Pipeline;
struct Sampler;
struct Shader;
struct TransferBuffer;
} // namespace gpu

// Throws std::runtime_error "{call} failed: {the GPU layer's last error text}".
[[noreturn]] void throwSdlError(std::string_view call);

struct PipelineKey
{
    uint32_t kind = 0; // 0 model, 1 overlay
    uint8_t blend = 0;
    uint32_t srcFactor = 0; // gpu::BlendFactor values
    uint32_t dstFactor = 0;
    uint8_t depthTest = 0;
    uint8_t depthWrite = 0;
    uint32_t cull = 0; // 0 back faces, 1 front faces, 2 none

    auto operator<=>(const PipelineKey&) const = default;
};

class GpuDevice
{
    // First, so that it is destroyed last: every GPU object of the device releases itself through it.
    std::unique_ptr<gpu::Backend> backend_;

public:
    // What the device did, for tests and benchmarks that check what is drawn without looking at pixels.
    struct Counters
    {
        uint64_t submits = 0;
        uint64_t copyPasses = 0;
        uint64_t renderPasses = 0;
        uint64_t uniformPushes = 0;
        uint64_t pipelinesBuilt = 0;
        uint64_t draws = 0;
    };

    // One draw call, recorded while `tracing` is set.
    struct TraceEntry
    {
        enum class Kind
        {
            Mesh,
            Batch,
            Overlay,
        };
        Kind kind = Kind::Mesh;
        const GpuMesh* mesh = nullptr; // the mesh of a mesh draw
        uint32_t flags = 0;            // the shader flags of a mesh or batch draw
        uint32_t count = 0;            // indices or vertices
        PipelineKey pipeline;
        uint32_t bones = 0; // bones pushed by a skinned draw
    };

    // A render pass open on the current target: the binding and drawing calls of the model, overlay and
    // terrain draws.
    class RenderPass
    {
    public:
        explicit RenderPass(GpuDevice& device) : device_(device) {}
        void bindPipeline(gpu::Pipeline* pipeline);
        void bindVertexBuffer(const GpuBuffer& buffer, uint64_t offset = 0);
        void bindIndexBuffer(const GpuBuffer& buffer);
        void bindFragmentSampler(uint32_t slot, const GpuImage& image, gpu::Sampler* sampler);
        void bindFragmentStorageBuffer(uint32_t slot, const GpuBuffer& buffer);
        void pushVertexUniforms(uint32_t slot, const void* data, uint32_t length);
        void pushFragmentUniforms(uint32_t slot, const void* data, uint32_t length);
        void setScissor(int32_t x, int32_t y, uint32_t width, uint32_t height);
        void drawIndexed(uint32_t indexCount, uint32_t firstIndex = 0);
        void draw(uint32_t vertexCount, uint32_t firstVertex);

    private:
        GpuDevice& device_;
    };

    // A headless device when `window` is null; throws on any failure.
    GpuDevice(SDL_Window* window, uint32_t width, uint32_t height);
    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // Device.
    void createTargets();
    // stage 0 vertex, 1 fragment.
    gpu::Shader* compileShader(std::string_view source, const char* fileName, const char* entryPoint,
                               int stage, uint32_t samplers, uint32_t storageBuffers,
                               uint32_t uniformBuffers);
    gpu::Pipeline* pipeline(const PipelineKey& key);
    bool reserveCommands(uint32_t units);
    RenderPass& beginPass();
    // A pass drawing into one mip level of `colour` (made a colour target) without depth, for pictures made
    // once and read by later passes; the frame's own targets, clears and view are left as they were.
    // endPass closes it.
    RenderPass& beginLevelPass(GpuImage& colour, uint32_t level);
    void endPass();
    void pushFrameUniforms();
    // The frame owner's start of a frame: main targets current, both clears pending, queues emptied.
    void startFrame();
    // Copies the main colour target onto the window's next image, shown when the command buffer is
    // submitted; false when there is no window or it has no image to give this frame.
    bool blitToWindow();
    // Submits the open command buffer (the end of a frame).
    void submit();
    // Waits until the GPU has done all that was submitted: a window's frame is then on its way to the
    // screen, and the driver's threads are idle.
    void waitForGpu();
    void resize(uint32_t newWidth, uint32_t newHeight);

    // Images and buffers. An empty pointer when the texture cannot be created or a span is shorter than
    // the level it fills.
    std::shared_ptr<GpuImage> createImage(uint32_t width, uint32_t height, uint32_t layers, uint32_t levels,
                                          uint8_t format, std::span<const std::span<const uint8_t>> spans);
    void updateImage(GpuImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     std::span<const uint8_t> bytes);
    std::shared_ptr<GpuBuffer> createBuffer(uint32_t usage, const void* data, uint32_t length);
    void uploadBuffer(GpuBuffer& buffer, const void* data, uint32_t length);
    GpuImage* loadTexture(const assets::AssetResolver& resolver,
                          const assets::AssetResolver::Location& location, ModelStats* stats);
    GpuImage* loadTextureFor(const assets::AssetResolver& resolver, const std::string& referencingPath,
                             const std::string& name, ModelStats* stats);

    // Camera and frame uniforms.
    void updateFrame();

    // Models and draws.
    std::unique_ptr<GpuModel> buildModel(const Scene& scene, const assets::AssetResolver& resolver,
                                         const std::string& path);
    gpu::Pipeline* pipelineFor(const Material& material, bool noDepthWrite);
    void bindTextures(GpuImage* base, GpuImage* decal, const Material& material,
                      const std::array<GpuImage*, 4>* leaderMaps);
    void drawMesh(const GpuMesh& mesh, const Material& material, std::span<const Transform> world,
                  const Vec3& teamColor, uint8_t extraFlags);
    void drawModel(const GpuModel& model, std::span<const Transform> world, std::span<const uint8_t> visible,
                   std::span<const Material> materials, const Vec3& teamColor, uint8_t extraFlags);
    void queueBatch(const GpuModel& model, uint64_t particleSystem, const Material& material,
                    std::vector<ModelVertex> vertices);
    void flush();

    // A copy of the main colour and depth targets as the frame has drawn them so far. Restoring it in
    // place of the frame's clears lets a frame whose first layers would come out as the last frame's did
    // start from those instead of drawing them again.
    struct TargetCopy
    {
        std::shared_ptr<GpuImage> colour;
        std::shared_ptr<GpuImage> depth;
    };
    void saveTargets(TargetCopy& copy);
    // False, changing nothing, when the copy is of another size or was never made.
    bool restoreTargets(const TargetCopy& copy);

    // Off-screen views, overlay quads and read-back.
    void beginView(OffscreenView& view, uint32_t viewWidth, uint32_t viewHeight, const Matrix& viewProj,
                   const Vec3& eye, const Vec3& lightDirection, const Vec3& lightColour, const Vec3& ambient,
                   const Vec3& clear, float alpha);
    void endView();
    void drawQuads(std::span<const OverlayVertex> vertices, std::span<const OverlayBatch> batches);
    // Mapped transfer memory for `count` overlay vertices, for a caller that builds its vertex list in
    // place: drawQuads given vertices that lie in the room uploads them from there instead of copying them
    // first. The room stays the caller's, across submissions too, until releaseOverlayRoom; once drawQuads
    // has read it, the caller releases it before writing there again. Throws as uploads do when no transfer
    // memory can be made; empty for a count of 0 or one drawQuads would refuse.
    std::span<OverlayVertex> overlayRoom(uint32_t count);
    // Gives back the room that starts at `room` (nothing for any other pointer), of which the first
    // `written` vertices were written; what drawQuads uploaded from it stays until that upload has run.
    void releaseOverlayRoom(const OverlayVertex* room, uint32_t written);
    std::vector<uint8_t> readPixels(int32_t& outWidth, int32_t& outHeight);

    const Counters& counters() const { return counters_; }
    uint64_t validationMessages() const;
    bool validating() const;
    gpu::Backend& backend() { return *backend_; }
    uint32_t commandBudget() const { return commandBudget_; }
    bool passOpen() const { return passOpen_; }
    size_t queuedDrawCount() const { return queuedDraws_.size(); }

    SDL_Window* window = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depthFormat = 0; // gpu::TextureFormat
    std::shared_ptr<GpuImage> colourTarget;
    std::shared_ptr<GpuImage> depthTarget;

    // The current target; null stands for the main targets.
    GpuImage* targetColour = nullptr;
    GpuImage* targetDepth = nullptr;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    bool clearColourPending = false;
    bool clearDepthPending = false;
    std::array<float, 4> clearColour{0, 0, 0, 0};

    // Terrain heights and fog of war, bound by the map view (not owned).
    GpuImage* groundHeights = nullptr;
    float groundCellSize = 1;
    float groundWrapWidth = 0;
    uint32_t groundColumns = 0;
    uint32_t groundRows = 0;
    GpuImage* fogPlots = nullptr;
    float fogPlotSize = 0;
    uint32_t fogColumns = 0;
    uint32_t fogRows = 0;
    uint32_t fogWrap = 0;

    // The texture cache: asset key to texture; a failed load stays as null.
    std::map<std::string, std::shared_ptr<GpuImage>> textures;

    Camera camera;
    FrameUniforms frame;
    Matrix mainViewProj{};
    std::array<float, 4> globe{0, 0, 0, 0};
    bool inView = false;
    bool viewTransparent = false;
    Vec3 viewEye{0, 0, 0};

    // Draw calls are recorded here while set.
    bool tracing = false;
    std::vector<TraceEntry> trace;

private:
    gpu::CommandBuffer* commands();
    // Ends an open render pass and begins a copy pass on the command buffer, which it returns.
    gpu::CommandBuffer* beginCopy();
    void endCopy();
    void createDefaults();
    // Submits what is open, waits for the GPU and releases everything the device made.
    void releaseAll();
    void bindPipeline(gpu::Pipeline* pipeline);

    // A slice of mapped transfer memory for one upload recorded now.
    struct Staged
    {
        gpu::TransferBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint8_t* data = nullptr;
    };
    Staged stage(uint32_t length, bool keep = false);
    void fillObject(ObjectUniforms& object, const Material& material) const;

    gpu::CommandBuffer* commandBuffer_ = nullptr;
    uint32_t commandBudget_ = 0;
    bool passOpen_ = false;
    RenderPass pass_{*this};
    gpu::Pipeline* boundPipeline_ = nullptr;
    gpu::Shader* modelVertex_ = nullptr;
    gpu::Shader* modelFragment_ = nullptr;
    gpu::Shader* overlayVertex_ = nullptr;
    gpu::Shader* overlayFragment_ = nullptr;
    std::map<PipelineKey, gpu::Pipeline*> pipelines_;
    std::array<gpu::Sampler*, 4> samplers_{};
    gpu::Sampler* linearSampler_ = nullptr;
    std::shared_ptr<GpuImage> whiteTexture_;
    std::shared_ptr<GpuImage> flatHeights_;
    std::shared_ptr<GpuImage> plotsAllKnown_;

    std::vector<QueuedDraw> queuedDraws_;
    std::vector<DynamicBatch> batches_;
    std::shared_ptr<GpuBuffer> dynamicVertices_;
    std::shared_ptr<GpuBuffer> overlayVertices_;
    std::vector<std::vector<Transform>> transformCopies_;
    std::vector<Material> materialCopies_;
    std::array<float, 128 * 12> bonePalette_{};

    // Transfer buffers that uploads are staged in, filled front to back while the work that reads them is
    // recorded and reused once the submission that read them has finished.
    struct StagingBlock
    {
        gpu::TransferBuffer* buffer = nullptr;
        uint32_t size = 0;
        uint32_t used = 0;
        uint64_t serial = 0; // the submission that reads what was staged
        uint32_t rooms = 0;  // overlay rooms open in it: neither reused from the start nor released
    };
    std::vector<StagingBlock> staging_;
    struct OverlayRoom
    {
        gpu::TransferBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t count = 0;
        OverlayVertex* data = nullptr;
    };
    std::vector<OverlayRoom> overlayRooms_;
    gpu::TransferBuffer* readback_ = nullptr;
    uint64_t readbackSize_ = 0;

    Counters counters_;
};

} // namespace vrn::render
