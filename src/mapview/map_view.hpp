#pragma once
// The game's map in 3D, owned by the map window: its switches, its state (the Impl, made over the render
// device by whoever owns the view), and the records its builders share. A model is loaded once per art
// path and kept for the life of the view; placed copies point at it. Main thread only.
#include "mapview/animation_clip.hpp"
#include "mapview/map_snapshot.hpp"
#include "render/camera.hpp"
#include "render/model.hpp"
#include "render/scene.hpp"

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vrn::render {

class MapView
{
public:
    struct Impl;
    // One piece of a model: a child of its ground node, with the nodes to draw when showing it.
    struct ModelPart
    {
        int32_t node = -1;
        Vec3 boxMin{FLT_MAX, FLT_MAX, FLT_MAX};
        Vec3 boxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        std::vector<uint8_t> nodeMask;
    };

    // One cached model. Never copied; instances refer to it by pointer.
    struct Model
    {
        // The KFM sequence ids whose clips a model keeps, in the order they are looked up.
        static constexpr size_t clipCount = 47;
        static const std::array<int32_t, clipCount> clipIds;

        Model() = default;
        Model(const Model&) = delete;
        Model& operator=(const Model&) = delete;

        // The clip of a sequence id of clipIds, or null.
        const AnimationClip* clip(int32_t sequenceId) const;

        bool loaded = false;
        Scene scene;
        std::unique_ptr<GpuModel> gpu;
        std::array<std::optional<AnimationClip>, clipCount> clips;
        // List u: the clips of the ids 1500 + 1000·u + 10·w, w = 0..3.
        std::array<std::vector<AnimationClip>, 4> clipLists;
        std::optional<AnimationClip> embedded;
        bool embeddedMovesNodes = false;
        std::vector<Transform> restLocal;
        std::vector<Transform> restWorld;
        std::vector<uint8_t> restShown;
        int32_t groundNode = -1;
        std::vector<std::pair<int32_t, std::string>> attachments; // node, attachable type
        std::vector<std::tuple<Model*, int32_t, float>> resolvedAttachments;
        bool attachmentsResolved = false;
        std::vector<std::array<float, 4>> cutParts; // x, y, z, radius of each clearing marker
        std::vector<int32_t> branchRoot;
        Bounds bounds;
        std::vector<ModelPart> parts;
    };

    MapView();
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Takes a snapshot: keeps a copy and rebuilds what the difference from the last one asks for. A
    // snapshot without plots, or whose plot count is not width x height, changes nothing.
    void update(const MapSnapshot& snapshot);
    // Advances the view's clock.
    void tick(float dt);
    // Draws the map into the device's current frame; nothing before the first accepted update.
    void draw();
    // A fresh minimap picture (see paintMinimap); empty before the first accepted update.
    std::vector<uint8_t> minimapPixels(float tint, bool ignoreFog) const;

    // Null until the owner gives the view its state; every operation does nothing without it.
    std::unique_ptr<Impl> impl;

    // The switches: plain bytes the map window sets and the view reads.
    uint8_t grid = 0;
    uint8_t borders = 1;
    uint8_t features = 1;
    uint8_t improvements = 1;
    uint8_t cities = 1;
    uint8_t units = 1;
    uint8_t labels = 1;
    uint8_t fogOfWar = 0;
    uint8_t unitFlags = 1;
    uint8_t healthBars = 1;
    uint8_t frozenAnimations = 0;
    uint8_t effectsOn = 1;
};

} // namespace vrn::render
