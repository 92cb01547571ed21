#pragma once
// The renderer's own, file-independent model: what the model builder turns into GPU geometry.
#include "render/camera.hpp"
#include "render/model.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vrn::render {

struct Scene
{
    struct Mesh
    {
        std::string name;
        int32_t node = -1;
        std::vector<ModelVertex> vertices;
        std::vector<uint32_t> indices;
        Material material;
        uint8_t skinned = 0;
        std::vector<int32_t> bones;
        std::vector<Transform> skinTransforms;
        Bounds bounds;
    };

    struct ParticleSystem
    {
        std::string name;
        int32_t node = -1;
        Material material;
    };

    std::vector<Mesh> meshes;
    std::vector<ParticleSystem> particleSystems;
};

} // namespace vrn::render
