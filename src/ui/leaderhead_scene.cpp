/*
 * Shows an animated leader, with an optional animated background, as an image rendered off screen.
 * Construction loads both slots, picks a camera and lights from their nodes and starts the first
 * animation. After that the attitude and the actions choose clips in the leader's player,
 * `advance` moves both players on, and `render` poses the models and draws them. The attitude and
 * the player's return clip are kept in step, so the idle that follows a gesture fits the current
 * mood. If the leader does not load, the rest of the set-up is skipped.
 */
#include "ui/leaderhead_scene.hpp"

#include "logs/play_log.hpp"
#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "nif/effect.hpp"
#include "nif/kfm.hpp"
#include "ui/model_preview.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace vrn::ui {

namespace {

// Sequence ids of a leader's animation set: the greeting, then the idles of the attitudes 4 down to 0.
constexpr int32_t greetingId = 0;
constexpr int firstMoodAction = 1;
constexpr int lastMoodAction = 5;
constexpr int maxAttitude = 4;
const render::Vec3 leaderTeamColour{0.75f, 0.12f, 0.1f};
const render::Vec3 defaultEye{0, -80, 25};

// Attitudes and idle ids run in opposite directions: attitude 4 is sequence 1, attitude 0 is
// sequence 5. The argument must already lie in 0 to 4.
int32_t idleOf(int attitude)
{
    return lastMoodAction - attitude;
}

std::string lowered(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Applies only the rotation, stored row by row, and leaves out the translation, so it suits
// directions and not points.
render::Vec3 rotate(const render::Transform& t, const render::Vec3& v)
{
    const auto& r = t.rotation;
    return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
            r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

// Without clips there is nothing to sample, so the pose comes from the scene alone.
mapview::Pose poseOf(const LeaderheadScene::Slot& slot)
{
    return slot.player.clips().empty() ? mapview::Pose(slot.scene) : slot.player.pose(slot.scene);
}

// Gives the file block a scene node was built from, or null when the node has no valid block
// index. The pointer is owned by the slot's file.
const nif::NiObject* blockOf(const LeaderheadScene::Slot& slot, const render::Scene::Node& node)
{
    if (!slot.file || node.block < 0 || size_t(node.block) >= slot.file->blocks.size())
        return nullptr;
    return slot.file->blocks[size_t(node.block)].get();
}

} // namespace

LeaderheadScene::LeaderheadScene(render::GpuDevice& device, const assets::AssetResolver& resolver,
                                 const std::string& nifPath, const std::string& kfmPath,
                                 const std::string& backgroundKfmPath)
    : device_(device), resolver_(resolver)
{
    if (!loadSlot(leader_, nifPath, kfmPath))
        return;
    // The result is not needed: a background that fails has no model, and later code tests for
    // that. The empty model path makes the animation set name the model.
    if (!backgroundKfmPath.empty())
        loadSlot(background_, "", backgroundKfmPath);
    // Both slots must be loaded by now, since the camera may come from either.
    findCamera();
    findLights();
    setIdle(idleOf(attitude_));
    const auto& clips = leader_.player.clips();
    // The greeting opens the scene; a leader without one starts in the idle of the current
    // attitude.
    auto first = findSequence(greetingId);
    if (!first)
        first = findSequence(idleOf(attitude_));
    if (first)
        leader_.player.play(*first, false);
    if (background_.model && !background_.player.clips().empty())
        background_.player.play(0, false);
    if (logs::playLogEnabled())
        std::printf("  leaderhead %s: %zu animations, %s background\n", nifPath.c_str(), clips.size(),
                    background_.model ? "its" : "no");
}

// Fills a slot with file, scene, model and clips. A model path that cannot be resolved returns
// before the slot is touched, and an exception resets it, so a failure leaves no half-built slot.
bool LeaderheadScene::loadSlot(Slot& slot, const std::string& nifPath, const std::string& kfmPath)
{
    try {
        std::optional<nif::Kfm> kfm;
        std::string base;
        if (!kfmPath.empty()) {
            if (const auto location = resolver_.resolve(kfmPath)) {
                const std::vector<uint8_t> bytes = resolver_.read(*location);
                kfm = nif::parseKfm(bytes.data(), bytes.size());
                base = folderOf(location->key);
            }
        }
        // An explicit model path wins; otherwise the animation set names the model relative to its
        // own folder.
        const std::string path = !nifPath.empty() ? nifPath : (kfm ? base + kfm->modelPath : std::string());
        const auto location = path.empty() ? std::nullopt : resolver_.resolve(path);
        if (!location)
            return false;
        const std::vector<uint8_t> bytes = resolver_.read(*location);
        slot.file = std::make_shared<nif::File>(nif::parseFile(bytes.data(), bytes.size()));
        slot.scene = mapview::buildScene(*slot.file);
        slot.model = device_.buildModel(slot.scene, resolver_, location->key);
        if (base.empty())
            base = folderOf(location->key);
        std::vector<mapview::AnimationPlayer::NamedClip> named;
        if (kfm) {
            for (const auto& sequence : kfm->sequences) {
                // A missing sequence file costs only that animation; the others still load.
                const auto kfLocation = resolver_.resolve(base + sequence.kfFile);
                if (!kfLocation)
                    continue;
                const std::vector<uint8_t> kfBytes = resolver_.read(*kfLocation);
                auto kf = std::make_shared<nif::File>(nif::parseFile(kfBytes.data(), kfBytes.size()));
                mapview::AnimationClip clip = mapview::bindSequence(kf, sequence.index, slot.scene);
                // A sequence that binds to nothing in this scene is dropped. Positions in the clip
                // list therefore need not follow the set's order, and clips are looked up by id.
                if (clip.channelCount() > 0)
                    named.push_back({sequence.kfFile, int32_t(sequence.id), std::move(clip)});
            }
        }
        // With no usable sequence, the animation inside the model file steps in. Its id 0 equals
        // the greeting's, so the constructor finds and plays it.
        if (named.empty()) {
            mapview::AnimationClip clip = mapview::embeddedClip(slot.file, slot.scene);
            if (clip.channelCount() > 0)
                named.push_back({"embedded", 0, std::move(clip)});
        }
        slot.player = mapview::AnimationPlayer(std::move(named), std::move(kfm));
        return true;
    } catch (const std::exception&) {
        slot = Slot{};
        return false;
    }
}

void LeaderheadScene::findCamera()
{
    for (Slot* slot : {&leader_, &background_}) {
        if (!slot->model)
            continue;
        // The leader is searched before the background, and the first camera found ends both
        // loops.
        for (size_t i = 0; i < slot->scene.nodes.size() && !cameraSlot_; ++i) {
            const auto* camera = dynamic_cast<const nif::NiCamera*>(blockOf(*slot, slot->scene.nodes[i]));
            if (!camera)
                continue;
            cameraSlot_ = slot;
            cameraNode_ = int32_t(i);
            // The test below adds isfinite because a NaN would pass the inequality checks.
            frustum_ = {camera->frustumLeft,   camera->frustumRight, camera->frustumTop,
                        camera->frustumBottom, camera->frustumNear,  camera->frustumFar};
            // A frustum without width or height cannot frame anything: the default one stands.
            if (!(frustum_.right != frustum_.left) || !(frustum_.top != frustum_.bottom) ||
                !std::isfinite(frustum_.right - frustum_.left) ||
                !std::isfinite(frustum_.top - frustum_.bottom))
                frustum_ = Frustum{};
        }
    }
}

void LeaderheadScene::findLights()
{
    // Light positions come from the rest pose, so the lighting does not follow the animation.
    const std::vector<render::Transform> worlds = leader_.scene.worldTransforms(leader_.scene.restPose());
    const render::Bounds& box = leader_.scene.bounds;
    render::Vec3 centre{0, 0, 0};
    // A box whose minimum exceeds its maximum is empty; the origin then serves as the centre.
    if (box.min[0] <= box.max[0])
        centre = {(box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2,
                  (box.min[2] + box.max[2]) / 2};
    for (size_t i = 0; i < leader_.scene.nodes.size(); ++i) {
        const auto* light = dynamic_cast<const nif::NiLight*>(blockOf(leader_, leader_.scene.nodes[i]));
        if (!light)
            continue;
        // The dimmer scales the colour: 0.5 with a diffuse red of 0.8 gives 0.4.
        const render::Vec3 colour{light->dimmer * light->diffuse.r, light->dimmer * light->diffuse.g,
                                  light->dimmer * light->diffuse.b};
        const std::string name = lowered(leader_.scene.nodes[i].name);
        if (name.find("key_diffuse") != std::string::npos) {
            const render::Vec3& at = worlds[i].translation;
            // Points from the lamp to the middle of the model: a lamp at (0, -100, 50) and a
            // centre at (0, 0, 50) give (0, 1, 0).
            light_.direction = render::normalize({centre[0] - at[0], centre[1] - at[1], centre[2] - at[2]});
            light_.key = colour;
        } else if (name.find("ambient") != std::string::npos) {
            light_.ambient = colour;
        }
    }
}

// 0 means the leader's file supplied the camera, 1 the background's, and -1 that none was found.
int LeaderheadScene::cameraSlot() const
{
    return cameraSlot_ == &leader_ ? 0 : (cameraSlot_ == &background_ ? 1 : -1);
}

// Returns the position in the clip list, not the id; the first match wins.
std::optional<size_t> LeaderheadScene::findSequence(int32_t id) const
{
    const auto& clips = leader_.player.clips();
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].sequenceId == id)
            return i;
    return std::nullopt;
}

// Without a clip of that id the return clip is switched off, and the 0 stored with it is just a
// filler.
void LeaderheadScene::setIdle(int32_t id)
{
    const auto idle = findSequence(id);
    leader_.player.hasReturnClip = idle.has_value();
    leader_.player.returnClip = idle.value_or(0);
}

void LeaderheadScene::setAttitude(int value)
{
    // Out-of-range values are pulled in: 7 becomes 4. An unchanged attitude returns early, so it
    // does not restart the running idle.
    const int a = std::clamp(value, 0, maxAttitude);
    if (a == attitude_ || !loaded())
        return;
    attitude_ = a;
    setIdle(idleOf(a));
    const auto idle = findSequence(idleOf(a));
    const auto& clips = leader_.player.clips();
    const size_t current = leader_.player.current();
    // Only a leader resting in an idle turns to the new one at once; a greeting or gesture plays out.
    if (idle && current < clips.size() && clips[current].sequenceId >= firstMoodAction &&
        clips[current].sequenceId <= lastMoodAction)
        leader_.player.play(*idle, true);
}

void LeaderheadScene::playAction(int action)
{
    if (!loaded())
        return;
    // An idle asked for as an action also sets the mood: action 2 makes the attitude 3, and later
    // gestures return to that idle.
    if (action >= firstMoodAction && action <= lastMoodAction) {
        attitude_ = lastMoodAction - action;
        setIdle(action);
    }
    // A negative action means the idle of the current attitude. When no clip has the id, the
    // running animation goes on.
    const auto clip = findSequence(action < 0 ? idleOf(attitude_) : action);
    if (clip)
        leader_.player.play(*clip, true);
    if (logs::playLogEnabled())
        std::printf("  leaderhead: action %d -> %s\n", action,
                    clip ? leader_.player.clips()[*clip].name.c_str() : "none");
}

void LeaderheadScene::advance(float dt)
{
    if (leader_.model)
        leader_.player.advance(dt);
    if (background_.model)
        background_.player.advance(dt);
}

// Draws one slot in its current pose. The slot must have a model, and the call belongs between
// `beginView` and `endView`. Materials, visibility and transforms are all taken from one pose, so
// they agree within the frame.
void LeaderheadScene::update(Slot& slot)
{
    const mapview::Pose pose = poseOf(slot);
    std::vector<render::Material> materials;
    materials.reserve(slot.scene.meshes.size());
    for (const render::Scene::Mesh& mesh : slot.scene.meshes)
        materials.push_back(animatedMaterial(mesh, pose));
    const std::vector<uint8_t> visible = slot.scene.visibility(pose.hidden);
    const std::vector<render::Transform> worlds = slot.scene.worldTransforms(pose.local);
    device_.drawModel(*slot.model, worlds, visible, materials, leaderTeamColour, 0);
}

render::GpuImage* LeaderheadScene::render(uint32_t width, uint32_t height)
{
    if (!loaded() || width == 0 || height == 0)
        return nullptr;
    // Without a camera node the view stands at (0, -80, 25), looking along +y with z up.
    render::Vec3 eye = defaultEye, forward{0, 1, 0}, up{0, 0, 1};
    if (cameraSlot_ && cameraNode_ >= 0) {
        // Uses the current pose and not the rest pose, so an animated camera moves the view.
        const std::vector<render::Transform> worlds =
            cameraSlot_->scene.worldTransforms(poseOf(*cameraSlot_).local);
        if (size_t(cameraNode_) < worlds.size()) {
            const render::Transform& cam = worlds[size_t(cameraNode_)];
            eye = cam.translation;
            // The camera node looks along its own x axis and has y as its up direction.
            forward = render::normalize(rotate(cam, {1, 0, 0}));
            up = render::normalize(rotate(cam, {0, 1, 0}));
        }
    }
    // Near is kept above zero and far at least 1 beyond it, so the divisions in the projection
    // have no zero divisor from these two.
    const float nearZ = std::max(0.01f, frustum_.nearPlane);
    const float farZ = std::max(nearZ + 1, frustum_.farPlane);
    // The frustum keeps its height and horizontal centre and takes its width from the picture.
    const float cx = (frustum_.left + frustum_.right) / 2, h = (frustum_.top - frustum_.bottom) / 2;
    // With a half height of 0.5, an 800 by 400 picture gets a half width of 1.
    const float w = h * float(width) / float(height);
    // The frustum's sides are given at distance 1, so they are scaled to the near plane.
    const float l = (cx - w) * nearZ, r = (cx + w) * nearZ, b = frustum_.bottom * nearZ,
                t = frustum_.top * nearZ;
    render::Matrix projection{};
    projection[0] = 2 * nearZ / (r - l);
    projection[5] = 2 * nearZ / (t - b);
    projection[8] = (l + r) / (r - l);
    projection[9] = (t + b) / (t - b);
    // Together with element 14 this maps the near plane to depth 0 and the far plane to depth 1.
    projection[10] = farZ / (nearZ - farZ);
    projection[11] = -1;
    projection[14] = nearZ * farZ / (nearZ - farZ);
    // The direction is negated because the projection looks down the negative z axis, as the -1 in
    // element 11 shows.
    const render::Matrix view = render::lookAt(eye, {-forward[0], -forward[1], -forward[2]}, up);
    lastViewProj_ = render::multiply(view, projection);
    // The flag keeps the log to one line per scene instead of one per frame.
    if (!cameraLogged_ && logs::playLogEnabled()) {
        cameraLogged_ = true;
        std::printf(
            "  leaderhead: camera at %.1f,%.1f,%.1f looking %.2f,%.2f,%.2f, frustum %.3f %.3f %.3f %.3f "
            "%.2f %.1f, light %.2f,%.2f,%.2f\n",
            eye[0], eye[1], eye[2], forward[0], forward[1], forward[2], frustum_.left, frustum_.right,
            frustum_.top, frustum_.bottom, frustum_.nearPlane, frustum_.farPlane, light_.key[0],
            light_.key[1], light_.key[2]);
    }
    device_.beginView(view_, width, height, lastViewProj_, eye, light_.direction, light_.key, light_.ambient,
                      {0, 0, 0}, 1);
    if (background_.model) {
        update(background_);
        // The leader always draws over the background, whatever their depths.
        device_.flush();
        device_.beginPass();
        device_.endPass();
        // Set after the flush, so the request falls between the background's draws and the
        // leader's.
        device_.clearDepthPending = true;
    }
    update(leader_);
    device_.endView();
    // The image remains owned by `view_`; the caller must not release it.
    return view_.colour.get();
}

} // namespace vrn::ui
