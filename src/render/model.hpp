/*
 * Holds the plain data that takes a model from loading to drawing. A model owns its meshes, and
 * each mesh joins shared GPU buffers with a material and borrowed texture pointers. Queued draws
 * refer to such meshes, while dynamic batches carry their own vertices; the uniform block and flag
 * bits pass the settings of one draw to the shader.
 */
#pragma once
// GPU models: the materials, vertices and meshes that the model draws use, and the uniform block of the
// model shader.
#include "render/camera.hpp"
#include "render/gpu_image.hpp"

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrn::render {

struct TextureTransform
{
    std::array<float, 2> translation{0, 0};
    std::array<float, 2> tiling{1, 1};
    float rotation = 0;
    std::array<float, 2> centre{0.5f, 0.5f};
    uint32_t method = 1;
    uint8_t enabled = 0;

    std::array<float, 2> apply(std::array<float, 2> uv) const;
    // The two rows of the shader's uv transform: uv' = (dot(row0.xyz, (u, v, 1)), dot(row1.xyz, (u, v, 1))).
    std::array<float, 8> shaderRows() const;
};

// Textures are held by name here; the images found for them are in GpuMesh. The defaults describe
// an opaque, lit surface that tests and writes depth.
struct Material
{
    Vec3 ambient{1, 1, 1};
    Vec3 diffuse{1, 1, 1};
    Vec3 emissive{0, 0, 0};
    float alpha = 1;
    uint8_t fade = 0;
    std::string baseTexture;
    uint32_t baseSlot = 0;
    TextureTransform baseTransform;
    uint8_t baseClamp = 3;
    uint8_t teamColorBase = 0;
    std::string decalTexture;
    TextureTransform decalTransform;
    uint8_t decalClamp = 3;
    std::array<std::string, 4> leaderMaps;
    uint8_t blend = 0;
    uint8_t srcBlend = 6;
    uint8_t dstBlend = 7;
    uint8_t alphaTest = 0;
    uint8_t alphaFunc = 4;
    uint8_t alphaRef = 0;
    uint8_t depthTest = 1;
    uint8_t depthWrite = 1;
    uint8_t cull = 0;
    uint32_t vertexColors = 0;
    uint32_t lit = 1;
    std::string shader;
};

struct Bounds
{
    // Starts inside out, so the first point added by min and max sets both corners. Bounds without
    // points are recognisable by min being greater than max.
    Vec3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

// The 44-byte vertex of every model draw.
struct ModelVertex
{
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 0, 0};
    std::array<float, 2> uv{0, 0};
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    std::array<uint8_t, 4> boneIndices{0, 0, 0, 0};
    std::array<uint8_t, 4> boneWeights{0, 0, 0, 0};
};
// 12 + 12 + 8 + 4 + 4 + 4 bytes. A new or resized field also needs a change to the vertex layout
// of the pipeline.
static_assert(sizeof(ModelVertex) == 44);

struct GpuMesh
{
    std::shared_ptr<GpuBuffer> vertexBuffer;
    std::shared_ptr<GpuBuffer> indexBuffer;
    uint32_t indexCount = 0;
    Material material;
    // Image pointers are borrowed from the device's texture cache and may be null; the mesh must
    // not outlive that cache.
    GpuImage* baseMap = nullptr;
    GpuImage* decalMap = nullptr;
    std::array<GpuImage*, 4> leaderMaps{};
    int32_t node = -1;
    uint8_t skinned = 0;
    std::vector<int32_t> bones;
    std::vector<Transform> skinTransforms;
    Vec3 centre{0, 0, 0};
    Vec3 restCentre{0, 0, 0};
};

struct GpuModel
{
    std::vector<GpuMesh> meshes;
    std::vector<GpuImage*> textures; // one per particle system
    ModelStats stats;
};

struct QueuedDraw
{
    float key = 0;
    // Borrowed: the mesh must stay alive and in place until the queue has been drawn or cleared.
    const GpuMesh* mesh = nullptr;
    uint64_t transforms = 0;
    uint64_t material = 0;
    Vec3 teamColor{1, 1, 1};
    uint8_t flags = 0;
};

struct DynamicBatch
{
    GpuImage* texture = nullptr;
    Material material;
    // Held by value, so the batch doesn't depend on the caller's vertices after they are added.
    std::vector<ModelVertex> vertices;
};

// Uniform slot 1 of the model shader.
struct ObjectUniforms
{
    std::array<float, 4> matDiffuse{};
    std::array<float, 4> matAmbient{};
    std::array<float, 4> matEmissive{};
    std::array<float, 4> teamColor{};
    std::array<float, 12> world{};
    std::array<float, 8> baseUv{};
    std::array<float, 8> decalUv{};
    uint32_t flags = 0;
    uint32_t alphaFunc = 0;
    float alphaRef = 0;
    float objectPad = 0;
};
// Four vectors of 16 bytes, then 48, 32 and 32, and a last row of 16 that objectPad completes. The
// shader reads the same layout, so both must change together.
static_assert(sizeof(ObjectUniforms) == 192);

// The model shader's flag bits.
enum ObjectFlag : uint32_t
{
    // Each value is a single bit, so flags combine by OR: a lit mesh with a base map has 1 + 16 =
    // 17.
    FlagBaseMap = 1,
    FlagAlphaTest = 2,
    FlagLit = 16,
    FlagDecal = 32,
    FlagTeamColorBase = 64,
    FlagSkinned = 128,
    FlagOnGround = 256,
    FlagParticle = 512,
    FlagOpaqueAlpha = 1024,
    FlagLeader = 2048,
};

} // namespace vrn::render
