/*
 * Turns scenes into GPU models and draws them. buildModel uploads geometry and loads textures;
 * drawModel then draws opaque meshes at once through drawMesh and queues the blended ones with
 * copies of their transforms and materials, while queueBatch collects particle vertices. flush
 * draws the queued meshes from far to near, then the batches, and empties both queues. Queued
 * draws point into their model, so the model must outlive the flush.
 */
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace vrn::render {

namespace {

// bonePalette_ is sized to match: 128 bones of 12 floats each, and 12 floats are the 48 bytes
// copied per bone. Change these together with that array.
constexpr uint32_t paletteBones = 128;
constexpr uint32_t bytesPerBone = 48;

// The mode is an index into the table, so its order matters: 6 gives SrcAlpha and 7 gives
// OneMinusSrcAlpha, the pair flush sets by number. A mode past the end becomes One.
gpu::BlendFactor nifBlendFactor(uint8_t mode)
{
    using gpu::BlendFactor;
    static constexpr BlendFactor factors[] = {BlendFactor::One,
                                              BlendFactor::Zero,
                                              BlendFactor::SrcColour,
                                              BlendFactor::OneMinusSrcColour,
                                              BlendFactor::DstColour,
                                              BlendFactor::OneMinusDstColour,
                                              BlendFactor::SrcAlpha,
                                              BlendFactor::OneMinusSrcAlpha,
                                              BlendFactor::DstAlpha,
                                              BlendFactor::OneMinusDstAlpha,
                                              BlendFactor::SrcAlphaSaturate};
    return mode < std::size(factors) ? factors[mode] : BlendFactor::One;
}

// Decides both whether drawModel queues a mesh and whether its pipeline blends, so the two agree.
// A fading material at alpha 0.5 blends even without its blend flag; at 0.999 or above it counts
// as opaque.
bool drawBlends(const Material& material)
{
    return material.blend || (material.fade && material.alpha < 0.999f);
}

// Scales first, then rotates by the row-major 3x3 matrix, then translates.
Vec3 applyTransform(const Transform& t, const Vec3& p)
{
    const auto& r = t.rotation;
    const Vec3 s{t.scale * p[0], t.scale * p[1], t.scale * p[2]};
    return {r[0] * s[0] + r[1] * s[1] + r[2] * s[2] + t.translation[0],
            r[3] * s[0] + r[4] * s[1] + r[5] * s[2] + t.translation[1],
            r[6] * s[0] + r[7] * s[1] + r[8] * s[2] + t.translation[2]};
}

float distance(const Vec3& a, const Vec3& b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 middle(const Vec3& min, const Vec3& max)
{
    return {(min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f};
}

} // namespace

// Method 1 moves the coordinate before tiling, so the translation is scaled and has the opposite
// sign; other methods add it after tiling. With u = 1, centre 0.5, translation 0.5, tiling 2 and
// no rotation, method 1 gives 0.5 and the others give 2. Rotation comes last, about the centre.
std::array<float, 2> TextureTransform::apply(std::array<float, 2> uv) const
{
    if (!enabled)
        return uv;
    float d, e;
    if (method == 1) {
        d = (uv[0] - translation[0] - centre[0]) * tiling[0];
        e = (uv[1] - translation[1] - centre[1]) * tiling[1];
    } else {
        d = (uv[0] - centre[0]) * tiling[0] + translation[0];
        e = (uv[1] - centre[1]) * tiling[1] + translation[1];
    }
    if (rotation != 0) {
        const SinCos r = sinCos(rotation);
        const float rd = r.cos * d - r.sin * e;
        const float re = r.sin * d + r.cos * e;
        d = rd;
        e = re;
    }
    return {centre[0] + d, centre[1] + e};
}

// The mapping is affine, so its values at the origin and at the two unit points fix it completely:
// the differences are the matrix columns and the origin's image is the offset. Tiling 2 about
// centre 0.5, with no translation or rotation, gives the first row 2, 0, -0.5, 0. A disabled
// transform gives the identity.
std::array<float, 8> TextureTransform::shaderRows() const
{
    const auto o = apply({0, 0}), a = apply({1, 0}), b = apply({0, 1});
    return {a[0] - o[0], b[0] - o[0], o[0], 0, a[1] - o[1], b[1] - o[1], o[1], 0};
}

// Makes one GpuMesh per scene mesh, in scene order, because drawModel matches replacement
// materials to meshes by index. Counts and messages gather in the model's own stats, which the
// texture loader also receives.
std::unique_ptr<GpuModel> GpuDevice::buildModel(const Scene& scene, const assets::AssetResolver& resolver,
                                                const std::string& path)
{
    auto model = std::make_unique<GpuModel>();
    ModelStats& stats = model->stats;
    for (const Scene::Mesh& source : scene.meshes) {
        GpuMesh mesh;
        const uint64_t vertexBytes = uint64_t(source.vertices.size()) * sizeof(ModelVertex);
        const uint64_t indexBytes = uint64_t(source.indices.size()) * sizeof(uint32_t);
        // Sizes are computed in 64 bits and checked here because createBuffer takes a 32-bit
        // length; without the check the casts below would cut a large size short.
        if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX)
            throw std::runtime_error(fmt::format("{}: mesh too large", source.name));
        mesh.vertexBuffer =
            createBuffer(gpu::BufferUsageVertex, source.vertices.data(), uint32_t(vertexBytes));
        mesh.indexBuffer = createBuffer(gpu::BufferUsageIndex, source.indices.data(), uint32_t(indexBytes));
        mesh.indexCount = uint32_t(source.indices.size());
        mesh.material = source.material;
        mesh.node = source.node;
        mesh.skinned = source.skinned;
        mesh.bones = source.bones;
        mesh.skinTransforms = source.skinTransforms;
        mesh.restCentre = middle(source.bounds.min, source.bounds.max);
        // This box comes from the vertices themselves, and drawModel moves its centre with the
        // mesh's node. The restCentre above, from the scene's stored bounds, is used untransformed
        // when no node or bone gives a place.
        Bounds box;
        for (const ModelVertex& v : source.vertices) {
            for (int k = 0; k < 3; ++k) {
                box.min[k] = std::min(box.min[k], v.position[k]);
                box.max[k] = std::max(box.max[k], v.position[k]);
            }
        }
        mesh.centre = middle(box.min, box.max);
        // Too many bones is reported but does not stop the build; drawMesh pushes just the first
        // 128.
        if (source.skinned && source.bones.size() > paletteBones)
            stats.messages.push_back(
                fmt::format("{}: {} bones exceed the palette", source.name, source.bones.size()));
        const Material& material = source.material;
        // A base drawn in team colour loads no base map, so baseMap stays null and drawMesh leaves
        // FlagBaseMap unset.
        if (!material.baseTexture.empty() && !material.teamColorBase)
            mesh.baseMap = loadTextureFor(resolver, path, material.baseTexture, &stats);
        if (!material.decalTexture.empty())
            mesh.decalMap = loadTextureFor(resolver, path, material.decalTexture, &stats);
        // The four leader maps are used together or not at all: one missing name or failed load
        // drops the whole set. drawMesh relies on this, as it tests just the first map.
        const bool allNamed = std::all_of(material.leaderMaps.begin(), material.leaderMaps.end(),
                                          [](const std::string& name) { return !name.empty(); });
        if (allNamed) {
            for (size_t i = 0; i < 4; ++i)
                mesh.leaderMaps[i] = loadTextureFor(resolver, path, material.leaderMaps[i], &stats);
            if (std::find(mesh.leaderMaps.begin(), mesh.leaderMaps.end(), nullptr) != mesh.leaderMaps.end())
                mesh.leaderMaps = {};
        }
        ++stats.meshes;
        stats.vertices += source.vertices.size();
        stats.triangles += source.indices.size() / 3;
        model->meshes.push_back(std::move(mesh));
    }
    for (const Scene::ParticleSystem& system : scene.particleSystems) {
        const std::string& name = system.material.baseTexture;
        // A system without a texture still adds a null entry, so that queueBatch can index this
        // list by particle system number.
        model->textures.push_back(name.empty() ? nullptr : loadTextureFor(resolver, path, name, &stats));
    }
    return model;
}

// Reduces a material to the state that selects a cached pipeline. Materials that differ in colours
// or textures but agree in this state share the same key.
gpu::Pipeline* GpuDevice::pipelineFor(const Material& material, bool noDepthWrite)
{
    PipelineKey key;
    key.kind = 0;
    const bool blends = drawBlends(material);
    key.blend = blends;
    if (material.blend) {
        key.srcFactor = uint32_t(nifBlendFactor(material.srcBlend));
        key.dstFactor = uint32_t(nifBlendFactor(material.dstBlend));
    } else {
        // A material that blends just because it is fading has no factors of its own to follow, so
        // it gets ordinary alpha blending.
        key.srcFactor = uint32_t(gpu::BlendFactor::SrcAlpha);
        key.dstFactor = uint32_t(gpu::BlendFactor::OneMinusSrcAlpha);
    }
    key.depthTest = material.depthTest;
    if (noDepthWrite) {
        key.depthWrite = 0;
        key.cull = 2;
    } else {
        // A blended surface leaves depth alone, so that it does not hide what is drawn behind it
        // later. Alpha-tested materials keep their depth writes even when they blend.
        key.depthWrite = material.depthWrite && !(blends && !material.alphaTest);
        key.cull = material.cull;
    }
    return pipeline(key);
}

// Fills every slot on each call, with a default texture where none is given, so nothing bound for
// an earlier draw carries over. Fragment slots are 0 base, 1 decal, 2 fog plots and 3 to 6 leader
// maps; vertex slot 0 holds the ground heights. Masking the clamp modes with 3 keeps them inside
// the four samplers.
void GpuDevice::bindTextures(GpuImage* base, GpuImage* decal, const Material& material,
                             const std::array<GpuImage*, 4>* leaderMaps)
{
    gpu::Sampler* baseSampler = samplers_[material.baseClamp & 3];
    std::array<gpu::TextureSamplerBinding, 7> fragment;
    fragment[0] = {(base ? base : whiteTexture_.get())->texture, baseSampler};
    fragment[1] = {(decal ? decal : whiteTexture_.get())->texture, samplers_[material.decalClamp & 3]};
    fragment[2] = {(fogPlots ? fogPlots : plotsAllKnown_.get())->texture, linearSampler_};
    for (size_t i = 0; i < 4; ++i) {
        GpuImage* map = leaderMaps ? (*leaderMaps)[i] : nullptr;
        fragment[3 + i] = {(map ? map : whiteTexture_.get())->texture, baseSampler};
    }
    if (!backend_->bindFragmentSamplers(commandBuffer_, 0, fragment))
        throwSdlError("SDL_BindGPUFragmentSamplers");
    const gpu::TextureSamplerBinding vertex{(groundHeights ? groundHeights : flatHeights_.get())->texture,
                                            linearSampler_};
    if (!backend_->bindVertexSamplers(commandBuffer_, 0, {&vertex, 1}))
        throwSdlError("SDL_BindGPUVertexSamplers");
}

void GpuDevice::fillObject(ObjectUniforms& object, const Material& material) const
{
    object.baseUv = material.baseTransform.shaderRows();
    object.decalUv = material.decalTransform.shaderRows();
    object.alphaFunc = material.alphaFunc;
    object.alphaRef = float(material.alphaRef);
}

// Records one complete draw: object uniforms, bone palette, pipeline, textures, buffers, then the
// indexed call. The material is passed separately from the mesh because drawModel may replace it
// and flush supplies a saved copy.
void GpuDevice::drawMesh(const GpuMesh& mesh, const Material& material, std::span<const Transform> world,
                         const Vec3& teamColor, uint8_t extraFlags)
{
    reserveCommands(8);
    RenderPass& pass = beginPass();
    ObjectUniforms object;
    object.matDiffuse = {material.diffuse[0], material.diffuse[1], material.diffuse[2], material.alpha};
    object.matAmbient = {material.ambient[0], material.ambient[1], material.ambient[2], 1};
    object.matEmissive = {material.emissive[0], material.emissive[1], material.emissive[2], 1};
    object.teamColor = {teamColor[0], teamColor[1], teamColor[2], 1};
    // A node of -1, or one past the end of the transforms, leaves the mesh at the identity instead
    // of reading outside the span.
    const bool placed = mesh.node >= 0 && uint64_t(mesh.node) < world.size();
    object.world = (placed ? world[size_t(mesh.node)] : Transform{}).rows();
    fillObject(object, material);
    const bool leader = mesh.leaderMaps[0] != nullptr;
    uint32_t flags = 0;
    if (mesh.baseMap)
        flags |= FlagBaseMap;
    if (material.alphaTest)
        flags |= FlagAlphaTest;
    // The vertex colour mode takes bits 2 and 3, so mode 2 adds 8. The caller's extra flags are
    // shifted to bits 8 to 15 below.
    flags |= (material.vertexColors & 3) << 2;
    if (material.lit)
        flags |= FlagLit;
    if (mesh.decalMap)
        flags |= FlagDecal;
    if (material.teamColorBase)
        flags |= FlagTeamColorBase;
    if (mesh.skinned)
        flags |= FlagSkinned;
    flags |= uint32_t(extraFlags) << 8;
    if (inView && viewTransparent && !drawBlends(material))
        flags |= FlagOpaqueAlpha;
    if (leader)
        flags |= FlagLeader;
    object.flags = flags;
    pass.pushVertexUniforms(1, &object, sizeof object);
    pass.pushFragmentUniforms(1, &object, sizeof object);

    uint32_t pushedBones = 0;
    if (mesh.skinned) {
        // The shortest of the bone list, the skin transforms and the palette sets the limit: 70
        // bones with 60 skin transforms push 60. This keeps the loop within all three arrays.
        const uint32_t used =
            uint32_t(std::min<size_t>({mesh.bones.size(), mesh.skinTransforms.size(), paletteBones}));
        for (uint32_t k = 0; k < used; ++k) {
            const int32_t node = mesh.bones[k];
            // A negative or unknown bone node stands for the identity, as an unplaced mesh does.
            const Transform& boneWorld =
                node >= 0 && uint64_t(node) < world.size() ? world[size_t(node)] : Transform{};
            // Joins the bone's current transform with the mesh's skin transform for it, so the
            // shader needs one matrix per bone. Entry k starts at float 12 * k.
            const auto rows = compose(boneWorld, mesh.skinTransforms[k]).rows();
            std::memcpy(&bonePalette_[k * 12], rows.data(), bytesPerBone);
        }
        // At least one entry is pushed, so a skinned mesh with no usable bones still pushes 48
        // bytes rather than an empty block.
        pushedBones = std::max(used, 1u);
        pass.pushVertexUniforms(2, bonePalette_.data(), bytesPerBone * pushedBones);
    }

    gpu::Pipeline* made = pipelineFor(material, false);
    pass.bindPipeline(made);
    bindTextures(mesh.baseMap, mesh.decalMap, material, leader ? &mesh.leaderMaps : nullptr);
    pass.bindVertexBuffer(*mesh.vertexBuffer);
    pass.bindIndexBuffer(*mesh.indexBuffer);
    pass.drawIndexed(mesh.indexCount);
    if (tracing) {
        // The pipeline handle does not carry its key, so the cache is searched by value; this cost
        // is paid just while tracing.
        PipelineKey key;
        for (const auto& [k, p] : pipelines_) {
            if (p == made)
                key = k;
        }
        trace.push_back({TraceEntry::Kind::Mesh, &mesh, flags, mesh.indexCount, key, pushedBones});
    }
}

// Sorts the model's meshes into those drawn now and those left for flush. A node without an entry
// in the visible list counts as shown, so an empty list shows everything; a mesh past the end of
// the materials uses its own.
void GpuDevice::drawModel(const GpuModel& model, std::span<const Transform> world,
                          std::span<const uint8_t> visible, std::span<const Material> materials,
                          const Vec3& teamColor, uint8_t extraFlags)
{
    const Vec3 eye = inView ? viewEye : camera.eye();
    bool copied = false;
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        const GpuMesh& mesh = model.meshes[i];
        if (mesh.node >= 0 && uint64_t(mesh.node) < visible.size() && !visible[size_t(mesh.node)])
            continue;
        const Material& material = i < materials.size() ? materials[i] : mesh.material;
        // A fully faded mesh is skipped, but just when its material fades; alpha 0 without the
        // fade flag is still drawn.
        if (material.fade && material.alpha <= 0.001f)
            continue;
        if (!drawBlends(material)) {
            drawMesh(mesh, material, world, teamColor, extraFlags);
            continue;
        }
        // The caller's transforms may change before flush, so they are copied, once per call and
        // just when something blends. All queued meshes of this call share the copy through its
        // index.
        if (!copied) {
            transformCopies_.emplace_back(world.begin(), world.end());
            copied = true;
        }
        // The sort distance needs one point per mesh. An unskinned mesh uses its centre moved by
        // its node; otherwise the first bone's position serves if it is valid, and failing that
        // the rest centre.
        Vec3 reference = mesh.restCentre;
        if (!mesh.skinned && mesh.node >= 0 && uint64_t(mesh.node) < world.size())
            reference = applyTransform(world[size_t(mesh.node)], mesh.centre);
        else if (!mesh.bones.empty() && mesh.bones[0] >= 0 && uint64_t(mesh.bones[0]) < world.size())
            reference = world[size_t(mesh.bones[0])].translation;
        // The material index is the list's size before the copy is added, so the push_back below
        // must follow this line.
        queuedDraws_.push_back({distance(eye, reference), &mesh, transformCopies_.size() - 1,
                                materialCopies_.size(), teamColor, extraFlags});
        materialCopies_.push_back(material);
    }
}

// Takes over the vertices and copies the material, so the caller need not keep either until flush.
// An unknown particle system number gives an untextured batch; an empty vertex list queues
// nothing.
void GpuDevice::queueBatch(const GpuModel& model, uint64_t particleSystem, const Material& material,
                           std::vector<ModelVertex> vertices)
{
    if (vertices.empty())
        return;
    GpuImage* texture = particleSystem < model.textures.size() ? model.textures[particleSystem] : nullptr;
    batches_.push_back({texture, material, std::move(vertices)});
}

void GpuDevice::flush()
{
    uint64_t total = 0;
    for (const DynamicBatch& batch : batches_)
        total += batch.vertices.size();
    const uint64_t bytes = total * sizeof(ModelVertex);
    if (total > 0) {
        // Half the 32-bit range is the limit because the buffer may be created at twice this size,
        // and that doubled value must still fit.
        if (bytes > UINT32_MAX / 2)
            throw std::runtime_error("dynamic batches too large");
        std::vector<ModelVertex> joined;
        joined.reserve(total);
        for (const DynamicBatch& batch : batches_)
            joined.insert(joined.end(), batch.vertices.begin(), batch.vertices.end());
        // Growing to double the need avoids a new buffer for each small increase: 200000 bytes
        // makes one of 400000, while 100000 gets the minimum of 262144. A buffer that is large
        // enough is reused.
        if (!dynamicVertices_ || dynamicVertices_->size < bytes)
            dynamicVertices_ = createBuffer(gpu::BufferUsageVertex, nullptr,
                                            std::max<uint32_t>(uint32_t(2 * bytes), 262144));
        uploadBuffer(*dynamicVertices_, joined.data(), uint32_t(bytes));
    }

    // The key is the distance from the eye, so the farthest mesh is drawn first and nearer ones
    // blend over it. The stable sort keeps queue order at equal distance, so coplanar layers do
    // not swap between frames.
    std::stable_sort(queuedDraws_.begin(), queuedDraws_.end(),
                     [](const QueuedDraw& a, const QueuedDraw& b) { return a.key > b.key; });
    for (const QueuedDraw& draw : queuedDraws_)
        drawMesh(*draw.mesh, materialCopies_[draw.material], transformCopies_[draw.transforms],
                 draw.teamColor, draw.flags);
    queuedDraws_.clear();

    uint32_t first = 0;
    for (const DynamicBatch& batch : batches_) {
        reserveCommands(8);
        RenderPass& pass = beginPass();
        Material material = batch.material;
        // Particles with neither blending nor alpha test would draw as solid quads, so they get
        // alpha blending. The change is made on a copy of the batch's material.
        if (!material.blend && !material.alphaTest) {
            material.blend = 1;
            material.srcBlend = 6;
            material.dstBlend = 7;
        }
        ObjectUniforms object;
        object.matDiffuse = {1, 1, 1, material.alpha};
        object.matAmbient = object.matEmissive = object.teamColor = {1, 1, 1, 1};
        // Batch vertices get the identity as their world transform, so they must already be in
        // world space.
        object.world = Transform{}.rows();
        fillObject(object, material);
        object.flags = FlagParticle | (batch.texture ? uint32_t(FlagBaseMap) : 0u) |
                       (material.alphaTest ? uint32_t(FlagAlphaTest) : 0u);
        pass.pushVertexUniforms(1, &object, sizeof object);
        pass.pushFragmentUniforms(1, &object, sizeof object);

        PipelineKey key;
        key.kind = 0;
        // The same test as drawBlends, applied after the adjustment above. Depth writes and
        // culling are off, as with noDepthWrite in pipelineFor.
        key.blend = material.blend || (material.fade && material.alpha < 0.999f);
        key.srcFactor =
            uint32_t(material.blend ? nifBlendFactor(material.srcBlend) : gpu::BlendFactor::SrcAlpha);
        key.dstFactor =
            uint32_t(material.blend ? nifBlendFactor(material.dstBlend) : gpu::BlendFactor::OneMinusSrcAlpha);
        key.depthTest = material.depthTest;
        key.depthWrite = 0;
        key.cull = 2;
        pass.bindPipeline(pipeline(key));
        bindTextures(batch.texture, nullptr, material, nullptr);
        pass.bindVertexBuffer(*dynamicVertices_);
        const uint32_t count = uint32_t(batch.vertices.size());
        pass.draw(count, first);
        if (tracing)
            trace.push_back({TraceEntry::Kind::Batch, nullptr, object.flags, count, key, 0});
        // Batches lie in the shared buffer in queue order, so the start advances by each count:
        // batches of 6 and 12 vertices start at 0 and 6. This loop must keep the order used when
        // joining them.
        first += count;
    }
    batches_.clear();
}

} // namespace vrn::render
