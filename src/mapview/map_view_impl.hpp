#pragma once
// The map view's state, which its owner (the map window) makes over the render device and the asset
// resolver and partly reads: whether the view is built, the snapshot copy, the ground heights and the
// minimap picture with its revision, the four instance lists, the unit builder's memory, the live effects
// and the selection ring. The builders and drawers of each part of the map live in files of their own.
#include "assets/asset_resolver.hpp"
#include "mapview/animation_player.hpp"
#include "mapview/map_geometry.hpp"
#include "mapview/map_problems.hpp"
#include "mapview/map_view.hpp"
#include "mapview/model_cache.hpp"
#include "mapview/particle_runtime.hpp"
#include "mapview/terrain_renderer.hpp"
#include "mapview/terrain_textures.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vrn::render {
class GpuDevice;
} // namespace vrn::render

namespace vrn::mapview {

struct MapView::Impl
{
    // Compiles the terrain shaders and makes their pipeline; throws when that fails.
    Impl(render::GpuDevice& device, const assets::AssetResolver& resolver);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    float groundHeight(float x, float y) const { return terrain.groundHeight(x, y); }
    void repaintMinimap(bool fog);
    Model* model(const std::string& nif, const std::string& kfm) { return models.model(nif, kfm); }

    // Instances and features.
    Instance addInstance(Model& model, const render::Transform& placement, const render::Transform& local,
                         const std::vector<uint8_t>* nodeMask = nullptr,
                         const render::Bounds* bounds = nullptr) const;
    void buildFeatures();
    render::Vec3 movePosition(const UnitMove& move) const;
    // The plot under each instance of the plain lists whose plot is not known yet.
    void assignPlots();

    // Rivers, routes and improvements.
    void buildRoutesAndImprovements();
    void buildRivers();
    void placeRoute(int32_t x, int32_t y, const MapSnapshot::Plot& plot);
    std::pair<const MapSnapshot::RouteModel*, int32_t> findRouteModel(const MapSnapshot::Plot& plot,
                                                                      int32_t mask);
    void placeTerrainPiece(const std::string& path, float x, float y, int32_t degrees, float lift);
    void placeArtModel(int32_t art, render::Vec3 point, float angle, uint32_t hash);
    void buildClearings();

    // Cities, buildings and walls.
    void buildCities();
    void buildGreatWall();

    // Units.
    void buildUnits();
    void scheduleBattleEffects();
    void trackStack(const MapSnapshot::UnitStack& stack, uint64_t key, const render::Vec3& position);
    void addStackFigures(const MapSnapshot::UnitStack& stack, uint64_t key, const render::Vec3& position,
                         float angle, std::unordered_set<uint64_t>& effectsSeen);
    void startStackEffect(const MapSnapshot::UnitStack& stack, uint64_t key, const Model& m, bool firstMember,
                          Instance& figure, std::unordered_set<uint64_t>& effectsSeen);
    void forgetGoneUnits(const std::unordered_set<uint64_t>& seen,
                         const std::unordered_set<uint64_t>& effectsSeen);
    CombatState combatState(const Instance& figure) const;
    const AnimationClip* pickClip(const Model& model, int32_t group, int32_t variant, bool ranged) const;
    const AnimationClip* strikeClip(const Model& model) const;
    float strikeDuration(const Model& model) const;
    bool airStrike(const Instance& figure, render::Vec3& position, float& facing, float& lift) const;
    std::pair<const AnimationClip*, float> effectClip(const Instance& figure) const;
    std::pair<const AnimationClip*, float> workClip(const Instance& figure) const;
    // The pose of an animated instance at the clock: its battle, move, flight, effect, trace, work,
    // waiting and idle clips in their order of priority, its damage and its own controllers.
    Pose animatedPose(const Instance& figure, const CombatState& combat, const UnitMove* move);

    // Effects.
    void playEffectAt(const std::string& type, int32_t plotX, int32_t plotY, float dx, float dy);
    void startEffect(Model* model, const render::Transform& transform);
    void fireTextKeys(const Instance& figure, const AnimationClip& clip, float time, bool withSound);
    void startNodeEffects(const Model& model, std::span<const render::Transform> world);
    void drawEffects(const Frustum& frustum);
    void expireEffects();
    std::vector<TimedEvent> takeDueEvents();

    // Drawing the lists.
    // Returns how many instances it drew.
    uint32_t drawList(const std::vector<Instance>& list, const Frustum& frustum, bool asUnits);
    bool shownThroughFog(const Instance& instance, bool asUnits) const;
    void drawAnimated(const Instance& instance, const CombatState& combat, const UnitMove* move,
                      const render::Transform& placed, float facing);
    void drawStill(const Instance& instance, float g);
    void drawExtras(const Instance& instance, std::span<const render::Transform> world,
                    std::span<const uint8_t> visible);
    void drawInstanceParticles(const Model& model, uint64_t key, std::span<const render::Transform> world,
                               std::span<const uint8_t> visible);
    void resolveAttachments(Model& model);

    // Selection rings.
    void loadSelectionRing();
    bool drawSelectionRings();

    render::GpuDevice& device;
    const assets::AssetResolver& resolver;
    // Declared before what reports into it.
    MapProblems problems;
    MapSnapshot snapshot;
    bool built = false;
    int64_t builtArtGeneration = -1;
    float clock = 0;
    uint32_t frameNumber = 0;
    TerrainTextures textures;
    TerrainRenderer terrain;
    // Per plot: water, hills, peak and the two river edges of the last accepted snapshot, one bit each.
    std::vector<uint8_t> shapeKeys;
    std::vector<int32_t> featureKeys;
    std::vector<uint64_t> improvementKeys;
    std::vector<uint8_t> minimap;
    uint64_t minimapRevision = 0;
    bool fogShown = false;
    bool frozen = false;
    bool effectsOn = true;

    // Before the instances that point into it.
    ModelCache models;
    std::vector<Instance> featureInstances;
    std::vector<Instance> improvementInstances;
    std::vector<Instance> cityInstances;
    std::vector<Instance> unitInstances;

    struct CityLayout
    {
        std::string signature;
        std::vector<Instance> instances;
    };
    std::unordered_map<uint32_t, CityLayout> cityLayoutCache;

    // Centre, radius and plot of each unit figure drawn in the current frame, for picking.
    struct UnitSphere
    {
        render::Vec3 centre{0, 0, 0};
        float radius = 0;
        int32_t plot = -1;
    };
    std::vector<UnitSphere> unitSpheres;

    // The unit builder's memory between snapshots, by unit key.
    std::unordered_map<uint64_t, render::Vec3> lastPositions;
    std::unordered_map<uint64_t, UnitMove> moves;
    std::unordered_map<uint64_t, float> waitingSince;
    std::unordered_map<uint64_t, float> battleStarts;
    std::unordered_map<uint64_t, std::pair<int32_t, float>> workStarts;
    std::unordered_set<uint64_t> firedEffects;
    std::vector<TimedEvent> timedEvents;

    // Effects.
    struct EffectInstance
    {
        Model* model = nullptr;
        render::Transform transform;
        float start = 0;
        float end = 0;
        float lastUpdate = 0;
        ParticleRuntime runtime;
    };
    static constexpr size_t maxEffects = 48;
    std::vector<EffectInstance> liveEffects;
    struct PendingEffect
    {
        std::string path;
        int32_t x = 0, y = 0;
        float dx = 0, dy = 0, angle = 0, scale = 0;
    };
    std::vector<PendingEffect> pendingEffects;
    // Per animated figure: the clip whose text keys were fired last and up to which time, with the
    // figure's unit (cursors of units no longer on the map are forgotten).
    struct TextKeyCursor
    {
        const AnimationClip* clip = nullptr;
        float time = 0;
        uint64_t unitKey = 0;
    };
    std::unordered_map<uint64_t, TextKeyCursor> textKeyCursors;
    std::vector<std::pair<std::string, std::string>> nodeEffects; // node name, effect type
    std::function<void(const std::string&, float, float)> soundHandler;

    // The live particles of every drawn instance, by its key.
    struct InstanceState
    {
        ParticleRuntime runtime;
        float lastUpdate = 0;
        uint32_t frame = 0;
    };
    // Frames an instance's particles outlive its last draw, so panning back over it finds them still there.
    static constexpr uint32_t particleKeepFrames = 8;
    std::unordered_map<uint64_t, InstanceState> instanceStates;
    std::unordered_map<uint64_t, uint32_t> frameMarks;
    // What the last frame drew: instances of the feature, improvement, city and unit lists, and city
    // banners; a screenshot run reports them.
    std::array<uint32_t, 4> drawnInstances{};
    uint32_t drawnBanners = 0;
    // The camera of the current draw: how far units grow, and which way particle quads face.
    float zoomScale = 1;
    render::Vec3 cameraRight{1, 0, 0};
    render::Vec3 cameraUp{0, 0, 1};

    // The selection ring.
    bool ringAttempted = false;
    bool ringReady = false;
    render::Scene ringScene;
    std::unique_ptr<render::GpuModel> ringModel;
    AnimationPlayer ringPlayer;
    std::array<std::optional<size_t>, 4> ringSlots{};
    // When each slot's clip was first shown: a stack keeps its own clip time when stacks of other
    // states are drawn between its frames.
    std::array<std::optional<float>, 4> ringSlotStarts{};
    int32_t ringClip = -3;
    bool ringDrawn = false;
};

// The transform that turns by `angle` about the vertical axis, scales by `scale` and moves to `point`.
render::Transform placementTransform(const render::Vec3& point, float angle, float scale);
// Rotates an 8-direction mask (bit 0 north, clockwise) by whole eighths of `degrees`.
int32_t rotateMask(int32_t mask, int32_t degrees);
// Half the length of the box's diagonal; 0 for an empty box.
float boundsRadius(const render::Bounds& box);
bool boundsEmpty(const render::Bounds& box);
// The world x moved by whole map widths to the copy of the map nearest `targetX`; unchanged without wrap.
// Inline: every instance of every list asks each frame.
inline float wrapShift(const MapSnapshot& s, float x, float targetX)
{
    if (!s.wrapX)
        return x;
    const float width = float(s.width) * s.plotSize;
    if (!(width > 0))
        return x;
    return x + std::round((targetX - x) / width) * width; // halves away from zero
}

} // namespace vrn::mapview
