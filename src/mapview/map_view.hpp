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
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vrn::mapview {

class MapView
{
public:
    struct Impl;
    // One piece of a model: a child of its ground node, with the nodes to draw when showing it.
    struct ModelPart
    {
        int32_t node = -1;
        render::Vec3 boxMin{FLT_MAX, FLT_MAX, FLT_MAX};
        render::Vec3 boxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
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
        render::Scene scene;
        std::unique_ptr<render::GpuModel> gpu;
        std::array<std::optional<AnimationClip>, clipCount> clips;
        // List u: the clips of the ids 1500 + 1000·u + 10·w, w = 0..3.
        std::array<std::vector<AnimationClip>, 4> clipLists;
        std::optional<AnimationClip> embedded;
        bool embeddedMovesNodes = false;
        std::vector<render::Transform> restLocal;
        std::vector<render::Transform> restWorld;
        std::vector<uint8_t> restShown;
        int32_t groundNode = -1;
        std::vector<std::pair<int32_t, std::string>> attachments; // node, attachable type
        std::vector<std::tuple<Model*, int32_t, float>> resolvedAttachments;
        bool attachmentsResolved = false;
        std::vector<std::array<float, 4>> cutParts; // x, y, z, radius of each clearing marker
        std::vector<int32_t> branchRoot;
        render::Bounds bounds;
        std::vector<ModelPart> parts;
    };

    // One placed copy of a cached model: the feature, improvement, city and unit lists hold them.
    struct Instance
    {
        Model* model = nullptr;
        render::Transform transform;
        std::vector<render::Transform>
            nodeWorld;                 // rest-pose world transforms, lifted to the ground per piece
        std::vector<uint8_t> nodeMask; // empty: the model's restShown
        render::Vec3 centre{0, 0, 0};
        float radius = 0;
        // A model without geometry has no box to cull by: it is drawn wherever the camera looks.
        bool neverCulled = false;
        render::Vec3 colour{0.75f, 0.12f, 0.1f};
        int32_t animated = 0; // plays the clip of sequence 1000 in a loop at the clock plus phase
        float phase = 0;
        uint8_t unit = 0;
        render::Vec3 unitPosition{0, 0, 0};
        render::Vec3 memberOffset{0, 0, 0};
        float facing = 0;
        float unitScale = 1;
        uint8_t onGround = 0;
        int32_t plot = -1;

        // A unit figure's state.
        uint64_t unitKey = 0;
        uint8_t waiting = 0;
        uint8_t actAsRanged = 0;
        int32_t actionIndex = -1;
        uint8_t attacker = 0;
        int32_t member = 0;
        render::Vec3 attackStep{0, 0, 0};
        render::Vec3 plotCentre{0, 0, 0};
        int32_t workAnimation = -1;
        int32_t damageLevel = 0;
        uint8_t air = 0;
        int32_t effectTargetX = -1;
        int32_t effectTargetY = -1;
        int32_t effectKind = -1;
        float effectStart = 0;
        float effectDuration = 0;
        float traceStart = -1;
        Model* shadowModel = nullptr;
        int32_t shadowNode = -1;
        float shadowScale = 1;
    };

    // A unit stack walking between two points of the map.
    struct UnitMove
    {
        render::Vec3 from{0, 0, 0};
        render::Vec3 to{0, 0, 0};
        float start = 0;
        float duration = 0;
    };

    // An effect of the snapshot's list, due at a time of the view's clock.
    struct TimedEvent
    {
        float due = 0;
        std::string type;
        int32_t x = 0;
        int32_t y = 0;
        float dx = 0;
        float dy = 0;
    };

    // What a unit figure does in the battle shown now.
    struct CombatState
    {
        uint8_t active = 0;
        uint8_t hidden = 0;
        const AnimationClip* clip = nullptr;
        float time = 0;
        float lunge = 0;
        uint8_t dying = 0;
    };

    MapView();
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Takes a snapshot: keeps a copy and rebuilds what the difference from the last one asks for. A
    // snapshot without plots, or whose plot count is not width x height, changes nothing.
    void update(const MapSnapshot& snapshot);
    // Starts a one-off effect model at a point of a plot (dx, dy in plots), turned by degrees; calls made
    // before the view is built wait for it (at most 48).
    void triggerEffect(const std::string& path, int32_t plotX, int32_t plotY, float dx, float dy, float angle,
                       float scale);
    // Advances the view's clock, fires due effects and ends finished moves.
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

} // namespace vrn::mapview
