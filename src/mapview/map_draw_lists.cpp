// Draws the four instance lists each frame: culled by the frustum and the fog of war, in the copy of the
// map nearest the camera, posed when animated, with their particles and attached models; unit figures
// grow as the camera draws back, are reported for picking and cast a shadow.
#include "mapview/map_view_impl.hpp"
#include "mapview/pose_math.hpp"
#include "mapview/unit_sequences.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

// Camera distance in plots beyond which units at rest are drawn in the rest pose instead of being
// animated; with a plot size of 10 the switch comes above 280.
constexpr float farUnitPlots = 28;
constexpr float warmUpStep = 0.1f;

render::Transform shifted(const render::Transform& t, float g)
{
    render::Transform out = t;
    out.translation[0] += g;
    return out;
}

std::vector<uint8_t> visibleNodes(const render::Scene& scene, const Pose& pose)
{
    return scene.visibility(pose.hidden);
}

} // namespace

// Runs the cheap rejections first (fog, combat, spent trace), then works out where the instance
// stands this frame, culls it there and picks one of three drawing paths. The result counts the
// instances that passed and have a GPU model. Picking spheres are appended to unitSpheres, not
// reset here.
uint32_t MapView::Impl::drawList(const std::vector<Instance>& list, const Frustum& frustum, bool asUnits)
{
    uint32_t drawn = 0;
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    const render::Camera& camera = device.camera;
    const float t = zoomScale;
    const bool far = camera.distance > farUnitPlots * P;
    // Declared outside the loop so that far units reuse one allocation.
    std::vector<render::Transform> world;

    for (const Instance& instance : list) {
        if (!shownThroughFog(instance, asUnits))
            continue;
        const Model& m = *instance.model;
        const UnitMove* move = nullptr;
        // A key of 0 is not looked up. A move counts only before its end: with start 10 and
        // duration 2 it is ignored from clock 12 on, and the figure stands at its own
        // unitPosition.
        if (instance.unitKey != 0)
            if (const auto found = moves.find(instance.unitKey);
                found != moves.end() && clock < found->second.start + found->second.duration)
                move = &found->second;
        const CombatState combat = instance.unit ? combatState(instance) : CombatState{};
        if (combat.hidden)
            continue;
        // A negative traceStart means the instance has no time limit. Otherwise it is drawn only
        // until the trace clip has run once, and not at all when the model lacks that clip.
        if (instance.traceStart >= 0) {
            const AnimationClip* trace = m.clip(sequence::trace);
            if (!trace || clock - instance.traceStart > trace->stop - trace->start)
                continue;
        }

        render::Vec3 p = instance.unitPosition;
        float facing = instance.facing, lift = 0;
        if (combat.active)
            for (size_t k = 0; k < 3; ++k)
                p[k] += combat.lunge * instance.attackStep[k];
        const bool flying = instance.unit && airStrike(instance, p, facing, lift);
        if (move) {
            const render::Vec3 at = movePosition(*move);
            // The path is applied as an offset from its end, so each figure arrives exactly at its
            // own position: with unitPosition 105, a path ending at 100 and now at 95, the figure
            // stands at 100. This replaces any combat lunge added above.
            for (size_t k = 0; k < 3; ++k)
                p[k] = instance.unitPosition[k] - move->to[k] + at[k];
            const float dx = move->to[0] - move->from[0], dy = move->to[1] - move->from[1];
            // The heading comes from the whole path, not the current step. A move with almost no
            // length keeps the old facing, since it has no direction; a move along +x gives a
            // facing of a quarter turn, one along -y gives 0.
            if (std::abs(dx) + std::abs(dy) > 0.01f)
                facing = std::atan2(dy, dx) + 3.14159265358979f / 2;
        }
        // The stored centre no longer fits a displaced figure, so culling and the choice of map
        // copy follow the current position instead.
        const render::Vec3 centre = move || combat.active || flying ? p : instance.centre;
        // The offset along x that brings the instance to the chosen copy of the map; 0 leaves it
        // where it is. It is kept apart from p because the ground height below is read at the
        // unshifted place.
        const float g = wrapShift(s, centre[0], camera.target[0]) - centre[0];
        // Figures are drawn larger by the zoom scale, so their culling radius has to grow with it
        // or they would vanish at the screen's edge.
        if (!instance.neverCulled && !frustum.sphereInside({centre[0] + g, centre[1], centre[2]},
                                                           instance.radius * (instance.unit ? t : 1)))
            continue;

        render::Transform base = instance.transform;
        if (instance.unit) {
            // Members spread apart by at most 1.6 while the figures themselves grow by the full t:
            // at t = 2 a member offset of 10 becomes 16. The offset is laid out for
            // instance.facing, so only the difference in facing turns it.
            const float k = std::min(1.6f, t), turn = facing - instance.facing;
            const float ct = std::cos(turn), st = std::sin(turn);
            const render::Vec3& o = instance.memberOffset;
            const float qx = p[0] + (o[0] * ct - o[1] * st) * k, qy = p[1] + (o[0] * st + o[1] * ct) * k;
            // Sampled at the member's own spot, so that the figures of one unit each follow the
            // slope under them.
            const float z = groundHeight(qx, qy) + lift;
            base = placementTransform({qx, qy, z}, facing, t * instance.unitScale);
            if (!boundsEmpty(m.bounds)) {
                const float scale = t * instance.unitScale;
                // The sphere sits at half the model's height with a quarter of that height as
                // radius, but at least 0.05 of a plot: bounds from 0 to 80 at scale 1 give a
                // centre 40 above the figure's base and a radius of 20. It includes the wrap shift
                // to match the drawn copy, and is stored even if the model has no GPU data yet.
                unitSpheres.push_back(
                    {{qx + g, qy, z + (m.bounds.min[2] + m.bounds.max[2]) / 2 * scale},
                     std::max(0.05f * P, (m.bounds.max[2] - m.bounds.min[2]) * scale * 0.25f),
                     instance.plot});
            }
        }
        const render::Transform placed = g != 0 ? shifted(base, g) : base;
        if (!m.gpu)
            continue;
        ++drawn;

        // Far units skip posing, animated materials and the shadow; a moving or striking one still
        // takes the full path.
        if (instance.unit && !move && !flying && far) {
            world.resize(m.restWorld.size());
            for (size_t i = 0; i < world.size(); ++i)
                world[i] = compose(placed, m.restWorld[i]);
            device.drawModel(*m.gpu, world, m.restShown, {}, instance.colour, instance.onGround);
            drawExtras(instance, world, m.restShown);
            continue;
        }

        if (instance.unit || instance.animated)
            drawAnimated(instance, combat, move, placed, facing);
        else
            drawStill(instance, g);
    }
    return drawn;
}

// Units under fog show on the plots the team sees; other instances while a plot around them is revealed.
bool MapView::Impl::shownThroughFog(const Instance& instance, bool asUnits) const
{
    const MapSnapshot& s = snapshot;
    // An instance without a valid plot cannot be looked up and counts as shown.
    if (!fogShown || instance.plot < 0 || size_t(instance.plot) >= s.plots.size())
        return true;
    if (asUnits)
        return s.plots[size_t(instance.plot)].visible;
    // Plots are numbered row by row: with a width of 80, plot 165 is column 5 of row 2. The eight
    // neighbours count too, so an object just past the edge of the revealed area is still drawn.
    const int32_t px = instance.plot % s.width, py = instance.plot / s.width;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (const MapSnapshot::Plot* p = s.plot(px + dx, py + dy); p && p->revealed)
                return true;
    return false;
}

// An animated instance in its pose at `placed`, with the effects its nodes start and its shadow model.
void MapView::Impl::drawAnimated(const Instance& instance, const CombatState& combat, const UnitMove* move,
                                 const render::Transform& placed, float facing)
{
    const Model& m = *instance.model;
    const Pose pose = animatedPose(instance, combat, move);
    std::vector<render::Transform> world = m.scene.worldTransforms(pose.local);
    // The pose gives transforms within the model; this brings them to the map, including the wrap
    // shift already in `placed`.
    for (render::Transform& w : world)
        w = compose(placed, w);
    // The requests name nodes of this figure, so they must be used up before the next figure is
    // drawn; the list is shared by all of them.
    if (!nodeEffects.empty())
        startNodeEffects(m, world);
    std::vector<render::Material> materials;
    // One animated material is enough to fill the list for every mesh, in mesh order; otherwise it
    // stays empty.
    if (std::any_of(pose.materials.begin(), pose.materials.end(),
                    [](const auto& state) { return state.animated; }))
        for (const render::Scene::Mesh& mesh : m.scene.meshes)
            materials.push_back(animatedMaterial(mesh, pose));
    const std::vector<uint8_t> visible = visibleNodes(m.scene, pose);
    device.drawModel(*m.gpu, world, visible, materials, instance.colour, instance.onGround);
    drawExtras(instance, world, visible);
    if (!instance.shadowModel || !instance.shadowModel->gpu)
        return;
    const Model& shadow = *instance.shadowModel;
    // Taking the posed node lets the shadow follow a body that the animation carries away from its
    // placement. Only x and y are used; the height is fixed, so a lifted figure's shadow does not
    // rise with it.
    const render::Vec3& under = instance.shadowNode >= 0 && size_t(instance.shadowNode) < world.size()
                                    ? world[size_t(instance.shadowNode)].translation
                                    : placed.translation;
    const render::Transform at = placementTransform({under[0], under[1], 0.5f}, facing,
                                                    zoomScale * instance.unitScale * instance.shadowScale);
    std::vector<render::Transform> shadowWorld(shadow.restWorld.size());
    for (size_t i = 0; i < shadowWorld.size(); ++i)
        shadowWorld[i] = compose(at, shadow.restWorld[i]);
    device.drawModel(*shadow.gpu, shadowWorld, shadow.restShown, {}, instance.colour, 1);
}

// A still instance at its own nodes, shifted by `g` across the map's wrap; one with an embedded animation
// takes its materials, and its nodes when the animation moves them, from the clock.
void MapView::Impl::drawStill(const Instance& instance, float g)
{
    const Model& m = *instance.model;
    // An empty mask means the instance has no choice of its own and shows the nodes of the rest
    // pose.
    const std::vector<uint8_t>& ownMask = instance.nodeMask.empty() ? m.restShown : instance.nodeMask;
    if (m.embedded) {
        Pose pose(m.scene);
        // The phase lets instances of one model run at different points of the same animation.
        m.embedded->sample(instance.phase + clock, pose);
        std::vector<render::Material> materials;
        for (const render::Scene::Mesh& mesh : m.scene.meshes)
            materials.push_back(animatedMaterial(mesh, pose));
        std::vector<uint8_t> mask = ownMask;
        std::vector<render::Transform> world;
        // Moving nodes make the stored nodeWorld useless, so the transforms are rebuilt from the
        // instance's placement; otherwise the stored ones only need the shift.
        if (m.embeddedMovesNodes) {
            world = m.scene.worldTransforms(pose.local);
            const render::Transform root = shifted(instance.transform, g);
            for (render::Transform& w : world)
                w = compose(root, w);
            const std::vector<uint8_t> visible = visibleNodes(m.scene, pose);
            // A node is drawn only if both masks allow it: {1,1,0} with {1,0,1} leaves {1,0,0}.
            // Cutting to the shorter length keeps the index valid for both.
            mask.resize(std::min(mask.size(), visible.size()));
            for (size_t i = 0; i < mask.size(); ++i)
                mask[i] = mask[i] && visible[i];
        } else {
            world = instance.nodeWorld;
            for (render::Transform& w : world)
                w.translation[0] += g;
        }
        device.drawModel(*m.gpu, world, mask, materials, instance.colour, instance.onGround);
        drawExtras(instance, world, mask);
        return;
    }
    if (g == 0) {
        device.drawModel(*m.gpu, instance.nodeWorld, ownMask, {}, instance.colour, instance.onGround);
        drawExtras(instance, instance.nodeWorld, ownMask);
        return;
    }
    // Shifted in a copy, because nodeWorld must stay at its own place for frames in which another
    // map copy is nearer.
    std::vector<render::Transform> world = instance.nodeWorld;
    for (render::Transform& w : world)
        w.translation[0] += g;
    device.drawModel(*m.gpu, world, ownMask, {}, instance.colour, instance.onGround);
    drawExtras(instance, world, ownMask);
}

// Finds a key under which the instance's particle state survives from frame to frame, then draws
// its own particles and each attached model at its node.
void MapView::Impl::drawExtras(const Instance& instance, std::span<const render::Transform> world,
                               std::span<const uint8_t> visible)
{
    Model& m = *instance.model;
    if (!effectsOn || (m.scene.particleSystems.empty() && m.attachments.empty()))
        return;
    // Plot, member and model address make up the key. Going through uint32_t keeps a negative plot
    // or member from spreading its sign over the upper bits.
    const uint64_t base = (uint64_t(uint32_t(instance.plot)) << 24) ^ uint64_t(uint32_t(instance.member)) ^
                          uint64_t(reinterpret_cast<uintptr_t>(&m)) * 0x9E3779B97F4A7C15ull;
    // Instances that share all three are told apart by how often the base has come up: the first
    // gets the base itself, the second the base plus one multiplier. The keys repeat only if this
    // count restarts each frame and the drawing order holds.
    uint32_t& drawn = frameMarks[base];
    const uint64_t key = uint64_t(drawn) * 0x100000001B3ull + base;
    ++drawn;
    drawInstanceParticles(m, key, world, visible);
    resolveAttachments(m);
    for (size_t j = 0; j < m.resolvedAttachments.size(); ++j) {
        const auto& [attached, node, scale] = m.resolvedAttachments[j];
        if (node < 0 || size_t(node) >= world.size() || !attached->gpu)
            continue;
        render::Transform scaled;
        scaled.scale = scale;
        const render::Transform at = compose(world[size_t(node)], scaled);
        Pose pose(attached->scene);
        // Starts attached animations at different points, from 0 to 9.96: a key of 1500 gives 503,
        // thus 5.03.
        if (attached->embedded)
            attached->embedded->sample(float(key % 997) * 0.01f + clock, pose);
        std::vector<render::Transform> attachedWorld = attached->scene.worldTransforms(pose.local);
        for (render::Transform& w : attachedWorld)
            w = compose(at, w);
        const std::vector<uint8_t> attachedVisible = visibleNodes(attached->scene, pose);
        // A model made of emitters alone has nothing to draw here, but its particles follow below.
        if (!attached->scene.meshes.empty()) {
            std::vector<render::Material> materials;
            for (const render::Scene::Mesh& mesh : attached->scene.meshes)
                materials.push_back(animatedMaterial(mesh, pose));
            device.drawModel(*attached->gpu, attachedWorld, attachedVisible, materials, instance.colour, 0);
        }
        // Each attachment gets a key of its own from the parent's. Calling this instead of
        // drawExtras means that attachments of an attached model are not followed.
        drawInstanceParticles(*attached, uint64_t(j) + key * 31 + 1, attachedWorld, attachedVisible);
    }
}

void MapView::Impl::drawInstanceParticles(const Model& m, uint64_t key,
                                          std::span<const render::Transform> world,
                                          std::span<const uint8_t> visible)
{
    if (m.scene.particleSystems.empty() || !m.gpu)
        return;
    // The state outlives the frame: a new key is seeded and warmed up, a known one advances by the
    // time since it was last drawn. An instance that was culled for a while catches up in a single
    // update.
    auto [entry, fresh] = instanceStates.try_emplace(key);
    InstanceState& state = entry->second;
    if (fresh) {
        state.runtime = ParticleRuntime(m.scene, uint32_t((key >> 32) ^ key) | 1u);
        // Looping emitters show their whole cloud at once: run them through one lifetime first, in whole
        // steps so that every instance warms up the same.
        float warmUp = 0;
        // The longest need among the looping emitters decides, up to 30: a life span of 4 with a
        // variation of 1 asks for 4.5, about 45 steps. Without looping emitters no step is run.
        for (const render::Scene::ParticleSystem& system : m.scene.particleSystems)
            if (system.loops)
                warmUp = std::max(warmUp, std::min(30.0f, system.lifeSpan + 0.5f * system.lifeSpanVariation));
        for (int32_t step = 0; float(step) * warmUpStep < warmUp; ++step)
            state.runtime.update(warmUpStep, world, visible);
    } else if (state.lastUpdate < clock) {
        state.runtime.update(clock - state.lastUpdate, world, visible);
    }
    state.lastUpdate = clock;
    state.frame = frameNumber;
    std::vector<render::ModelVertex> quads;
    for (size_t i = 0; i < state.runtime.emitters.size(); ++i) {
        // The buffer was moved from in the previous round; clearing puts it back into a known
        // state.
        quads.clear();
        state.runtime.emitQuads(i, world, cameraRight, cameraUp, quads);
        if (!quads.empty())
            device.queueBatch(*m.gpu, i, m.scene.particleSystems[i].material, std::move(quads));
    }
}

void MapView::Impl::resolveAttachments(Model& m)
{
    // Before the map is built nothing is marked, so a later draw tries again.
    if (m.attachmentsResolved || !built)
        return;
    // Set before the search, so that types without an entry or a model are not looked up again
    // each frame.
    m.attachmentsResolved = true;
    for (const auto& [node, type] : m.attachments) {
        const auto entry =
            std::find_if(snapshot.attachables.begin(), snapshot.attachables.end(),
                         [&wanted = type](const MapSnapshot::ArtInfo& a) { return a.type == wanted; });
        if (entry == snapshot.attachables.end())
            continue;
        if (Model* attached = model(entry->path, ""))
            m.resolvedAttachments.emplace_back(attached, node, entry->scale > 0 ? entry->scale : 1.0f);
    }
}

} // namespace vrn::mapview
