#pragma once
// Animation clips: the keyframe sequences of KF files and a model's own controllers, bound to the nodes of
// one Scene, and the poses they are sampled into. A clip points into the blocks of the parsed file it was
// bound from and keeps that file alive; it is valid only for the Scene it was bound to.
#include "nif/file.hpp"
#include "nif/interpolator.hpp"
#include "render/scene.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vrn::mapview {

// The sampled state of one Scene: one entry per node in each vector.
struct Pose
{
    struct Colour
    {
        render::Vec3 value{0, 0, 0};
        uint8_t set = 0;
    };

    enum ColourSlot
    {
        Emissive,
        Diffuse,
        Ambient,
        Specular,
        ColourSlots,
    };

    static constexpr size_t textureSlots = 10;
    static constexpr size_t textureOperations = 5; // translate u, translate v, rotate, scale u, scale v

    struct MaterialState
    {
        float alpha; // NaN: not animated
        std::array<Colour, ColourSlots> colours{};
        std::array<std::array<float, textureOperations>, textureSlots> textureTransforms; // NaN: not animated
        uint8_t animated = 0;

        MaterialState();
    };

    std::vector<render::Transform> local;
    std::vector<uint8_t> hidden;
    std::vector<MaterialState> materials;

    // The rest pose, nothing animated.
    explicit Pose(const render::Scene& scene);
};

struct AnimationClip
{
    enum Cycle : uint32_t
    {
        Loop = 0,
        Reverse = 1,
        Clamp = 2,
    };

    enum PropertyKind : uint8_t
    {
        Alpha = 0,
        EmissiveColour = 1,
        DiffuseColour = 2,
        AmbientColour = 3,
        SpecularColour = 4,
        TextureTransform = 5,
    };

    // An NiTransformInterpolator or NiBSplineCompTransformInterpolator, or key data alone.
    struct TransformChannel
    {
        int32_t node = -1;
        const nif::NiInterpolator* interpolator = nullptr;
        const nif::NiTransformData* data = nullptr;
    };

    struct VisibilityChannel
    {
        int32_t node = -1;
        const nif::NiBoolInterpolator* interpolator = nullptr;
        const nif::NiBoolData* data = nullptr;
    };

    struct PropertyChannel
    {
        int32_t node = -1;
        uint8_t kind = Alpha;
        uint8_t textureSlot = 0; // texture transforms only
        uint8_t operation = 0;
        const nif::NiInterpolator* interpolator = nullptr;
    };

    struct TextKey
    {
        float time = 0;
        std::string text;
    };

    std::shared_ptr<const nif::File> file;
    std::string name;
    float start = 0, stop = 0;
    float frequency = 1;
    uint32_t cycle = Loop;
    std::vector<TransformChannel> transforms;
    std::vector<VisibilityChannel> visibility;
    std::vector<PropertyChannel> properties;
    std::vector<TextKey> textKeys;

    // Writes every channel's value at `time` seconds since the clip started; channels without a value
    // leave the pose as it was.
    void sample(float time, Pose& pose) const;
    size_t channelCount() const { return transforms.size() + visibility.size() + properties.size(); }
    // The time in the file's time base that `time` since the start reads.
    float fileTime(float time) const;
};

// The n-th NiControllerSequence among the file's roots, bound to the scene; a clip without channels when
// there is none.
AnimationClip bindSequence(std::shared_ptr<const nif::File> file, size_t sequence,
                           const render::Scene& scene);
// The controllers attached to the model's own nodes and properties, as the clip "(embedded)".
AnimationClip embeddedClip(std::shared_ptr<const nif::File> file, const render::Scene& scene);

// The mesh's material with the pose's animated colours, alpha and texture transforms applied.
render::Material animatedMaterial(const render::Scene::Mesh& mesh, const Pose& pose);

} // namespace vrn::mapview
