#pragma once
// The renderer's own, file-independent model: the node tree, the drawable meshes and the particle systems
// of one NIF file. Built once (src/mapview), then only read; the model builder turns it into GPU geometry
// and animation poses its nodes.
#include "render/camera.hpp"
#include "render/model.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrn::render {

struct Scene
{
    struct Node
    {
        std::string name;
        int32_t parent = -1;
        Transform local;
        uint8_t hidden = 0;
        int32_t block = -1; // the NIF block the node was made from
    };

    struct Mesh
    {
        std::string name;
        int32_t node = -1;
        std::vector<ModelVertex> vertices;
        std::vector<uint32_t> indices;
        Material material;
        // The nodes whose material and texturing property the material came from: their animated
        // colours and texture transforms apply to this mesh. -1 when none.
        int32_t materialNode = -1;
        int32_t texturingNode = -1;
        uint8_t skinned = 0;
        std::vector<int32_t> bones;
        std::vector<Transform> skinTransforms; // from the mesh's space into each bone's
        Bounds bounds;                         // rest pose, model space
    };

    struct Gravity
    {
        int32_t node = -1;
        Vec3 axis{0, 0, 0};
        float decay = 0;
        float strength = 0;
        uint8_t spherical = 0;
    };

    // A value from the time on; particle keys are read linearly between neighbours whatever the model
    // file's key type.
    template <class T> struct Key
    {
        float time = 0;
        T value{};
    };
    using Colour = std::array<float, 4>;

    enum EmitterType : uint8_t
    {
        NoEmitter = 0,
        BoxEmitter = 1,
        SphereEmitter = 2,
        CylinderEmitter = 3,
    };

    struct ParticleSystem
    {
        std::string name;
        int32_t node = -1;
        Material material;
        uint8_t worldSpace = 1;
        uint64_t maxParticles = 64;
        uint8_t emitterType = NoEmitter;
        int32_t emitterNode = -1;
        // Box: width, height, depth; sphere: the radius first; cylinder: radius and height.
        Vec3 emitterSize{0, 0, 0};
        float speed = 0, speedVariation = 0;
        float declination = 0, declinationVariation = 0;
        float planarAngle = 0, planarAngleVariation = 0;
        Colour initialColor{1, 1, 1, 1};
        float initialRadius = 1, radiusVariation = 0;
        float lifeSpan = 1, lifeSpanVariation = 0;
        float birthRate = 0; // particles a second when there are no keys
        std::vector<Key<float>> birthRateKeys;
        std::vector<Key<uint8_t>> activeKeys;
        float startTime = 0, stopTime = 0;
        float frequency = 1;
        uint8_t loops = 1;
        float growTime = 0, fadeTime = 0;
        std::vector<Key<Colour>> colorKeys;
        uint8_t rotates = 0;
        float rotationSpeed = 0, rotationSpeedVariation = 0;
        float rotationAngle = 0, rotationAngleVariation = 0;
        uint8_t randomRotationSign = 0;
        std::vector<Gravity> gravities;
    };

    // Exact, case-sensitive names; looked up with string views as well as strings.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, std::vector<int32_t>, NameHash, std::equal_to<>>;

    std::vector<Node> nodes; // parents before their children
    NameMap names;           // node indices bearing each name, in creation order
    std::vector<Mesh> meshes;
    Bounds bounds; // of the visible meshes in the rest pose
    uint64_t hiddenCount = 0;
    uint64_t particleSystemCount = 0;
    std::vector<ParticleSystem> particleSystems;
    std::vector<std::string> messages; // problems met while building

    std::vector<Transform> restPose() const;
    std::vector<uint8_t> hiddenFlags() const;
    // Node i is visible when it is not hidden and is a root or has a visible parent.
    std::vector<uint8_t> visibility(const std::vector<uint8_t>& hidden) const;
    std::vector<Transform> worldTransforms(const std::vector<Transform>& local) const;
    // The first node bearing the name; "base@#n" names the n-th node bearing base. -1 when none.
    int32_t findNode(std::string_view name) const;
};

} // namespace vrn::render
