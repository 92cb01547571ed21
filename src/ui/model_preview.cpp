/*
 * Loads a NIF model with its optional KFM clips, poses it by the clock and draws it into an
 * off-screen view. The constructor runs the whole load, which fills the scene, the clips, the
 * camera and the particles and builds the GPU model last, so a non-null model means every earlier
 * step finished. After that, advance() moves the clock, the player and the particles, and render()
 * takes its pose from the same pose() that advance() uses for the emitters. A spec string replaces
 * the player's single clip with layers timed by the clock. The view comes from a camera found in
 * the file or, failing that, from the model's measured bounds and the item's rotation and scale.
 */
#include "ui/model_preview.hpp"

#include "mapview/build_scene.hpp"
#include "nif/effect.hpp"
#include "nif/kfm.hpp"
#include "nif/node.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace vrn::ui {

namespace {

constexpr float pi = 3.14159265358979f;
// Every preview starts its particles from this same seed.
constexpr uint32_t particleSeed = 7;
// Tangent of half the vertical view angle: 0.4 gives 2 * atan(0.4), about 43.6 degrees.
constexpr float defaultFovTangent = 0.4f;
// In radians, about 28.6 degrees; used when the view is fitted to the model's bounds instead of
// taken from a camera.
constexpr float framedFovY = 0.5f;
// Team colour of interface models: the models are nobody's.
const render::Vec3 previewTeamColour{0.75f, 0.12f, 0.1f};
// Key and ambient light hold the same values that LeaderheadScene::Light starts with.
const render::Vec3 keyColour{0.85f, 0.82f, 0.75f};
const render::Vec3 ambientColour{0.45f, 0.47f, 0.52f};

render::Vec3 add(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

render::Vec3 sub(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

render::Vec3 times(const render::Vec3& a, float s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

float dot(const render::Vec3& a, const render::Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

render::Vec3 cross(const render::Vec3& a, const render::Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const render::Vec3& v)
{
    return std::sqrt(dot(v, v));
}

// The rotation is a 3x3 matrix stored row by row; scale and translation are left out, so this
// suits directions.
render::Vec3 rotate(const render::Transform& t, const render::Vec3& v)
{
    const auto& r = t.rotation;
    return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
            r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

// Takes a point through the whole transform: scale first, then rotation, then translation.
render::Vec3 carry(const render::Transform& t, const render::Vec3& v)
{
    return add(rotate(t, times(v, t.scale)), t.translation);
}

void include(render::Bounds& box, const render::Vec3& p)
{
    for (size_t c = 0; c < 3; ++c) {
        box.min[c] = std::min(box.min[c], p[c]);
        box.max[c] = std::max(box.max[c], p[c]);
    }
}

// Looking at x is enough because include() widens all three axes together; an inverted box means
// no point has been added.
bool isEmpty(const render::Bounds& box)
{
    return box.min[0] > box.max[0];
}

// Only the text is lowered, and only for A to Z, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Reads leading decimal digits and ignores what follows, so "12x" gives 12. Text without leading
// digits, or a number too large for 32 bits, gives 0.
uint32_t readId(std::string_view text)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// An exact id wins. Otherwise the first sequence whose low 16 bits equal the id is taken, so 5
// also finds 0x10005.
const nif::Kfm::Sequence* sequenceFor(const nif::Kfm& kfm, uint32_t id)
{
    if (const nif::Kfm::Sequence* exact = kfm.findSequence(id))
        return exact;
    for (const auto& sequence : kfm.sequences)
        if ((sequence.id & 0xFFFFu) == id)
            return &sequence;
    return nullptr;
}

} // namespace

std::string folderOf(std::string_view key)
{
    // For "art/units/a.nif" this keeps "art/units/"; the slash stays so that a file name can be
    // appended directly.
    const size_t slash = key.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash + 1));
}

float previewScale(float scale)
{
    // render() divides the camera distance by this value, so zero, negative and non-finite scales
    // must not get through.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

// Entries are separated by ';'. "camera=Cam1;12:l;7" gives the camera name Cam1, id 12 with mode
// 'l', and id 7 with the default mode 'e'. An empty entry between two separators becomes id 0,
// while a trailing ';' adds nothing.
std::vector<ModelPreview::SpecEntry> ModelPreview::parseSpec(std::string_view spec)
{
    std::vector<SpecEntry> entries;
    size_t start = 0;
    while (start < spec.size()) {
        // Without a further ';', find returns npos and min() turns it into the end of the text;
        // start then passes the size and the loop ends.
        const size_t end = std::min(spec.find(';', start), spec.size());
        const std::string_view text = spec.substr(start, end - start);
        start = end + 1;
        SpecEntry entry;
        constexpr std::string_view cameraPrefix = "camera=";
        if (text.substr(0, cameraPrefix.size()) == cameraPrefix) {
            entry.camera = true;
            entry.cameraName = std::string(text.substr(cameraPrefix.size()));
        } else {
            const size_t colon = text.find(':');
            entry.id = readId(text.substr(0, colon));
            // A colon with nothing after it keeps the default mode. Only the first character after
            // the colon counts.
            if (colon != std::string_view::npos && colon + 1 < text.size())
                entry.mode = text[colon + 1];
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

ModelPreview::ModelPreview(render::GpuDevice& device, const assets::AssetResolver& resolver,
                           const std::string& nifPath, const std::string& kfmPath, float xRotation,
                           float zRotation, float scale, bool animate, std::string_view spec)
    : device_(device), xRotation_(xRotation), zRotation_(zRotation), scale_(previewScale(scale)),
      animate_(animate)
{
    try {
        load(resolver, nifPath, kfmPath, spec);
    } catch (const std::exception&) {
        // Without a model both advance() and render() return at once, so whatever a failed load
        // left half filled is not drawn.
        model_.reset();
    }
}

// Returns null when the key does not resolve. Exceptions from reading or parsing are not caught
// here; they reach the constructor and cost the preview its model.
std::shared_ptr<const nif::File> ModelPreview::readNif(const assets::AssetResolver& resolver,
                                                       const std::string& key) const
{
    const auto location = resolver.resolve(key);
    if (!location)
        return nullptr;
    const std::vector<uint8_t> bytes = resolver.read(*location);
    return std::make_shared<nif::File>(nif::parseFile(bytes.data(), bytes.size()));
}

void ModelPreview::load(const assets::AssetResolver& resolver, const std::string& nifPath,
                        const std::string& kfmPath, std::string_view spec)
{
    std::optional<nif::Kfm> kfm;
    std::string base;
    if (!kfmPath.empty()) {
        if (const auto location = resolver.resolve(kfmPath)) {
            const std::vector<uint8_t> bytes = resolver.read(*location);
            kfm = nif::parseKfm(bytes.data(), bytes.size());
            // The model and KF names inside a KFM are looked up relative to the folder of the
            // resolved KFM key.
            base = folderOf(location->key);
        }
    }
    // An explicit NIF path wins over the model named by the KFM, whose sequences are still used
    // for the clips.
    const std::string path = !nifPath.empty() ? nifPath : (kfm ? base + kfm->modelPath : std::string());
    const auto nifLocation = path.empty() ? std::nullopt : resolver.resolve(path);
    if (!nifLocation)
        return;
    {
        const std::vector<uint8_t> bytes = resolver.read(*nifLocation);
        file_ = std::make_shared<nif::File>(nif::parseFile(bytes.data(), bytes.size()));
    }
    scene_ = mapview::buildScene(*file_);
    // Nodes with these name prefixes, in any letter case, are hidden in the scene itself before
    // any pose is made from it.
    for (render::Scene::Node& node : scene_.nodes)
        if (startsWithNoCase(node.name, "treecut") || startsWithNoCase(node.name, "cuttree"))
            node.hidden = 1;
    if (base.empty())
        base = folderOf(nifLocation->key);

    // A KF sequence bound to the scene, or a clip without channels when its file is missing.
    auto bind = [&](const nif::Kfm::Sequence& sequence) {
        std::shared_ptr<const nif::File> kf = readNif(resolver, base + sequence.kfFile);
        return kf ? mapview::bindSequence(kf, sequence.index, scene_) : mapview::AnimationClip{};
    };

    std::string cameraName;
    for (const SpecEntry& entry : parseSpec(spec)) {
        // Any entry sets this, even a lone camera name or an id that matches no sequence. The
        // player then gets no clip, and with no layers the scene shows its unanimated pose.
        hasSpec_ = true;
        if (entry.camera) {
            // With several camera entries the last one counts.
            cameraName = entry.cameraName;
            continue;
        }
        const nif::Kfm::Sequence* sequence = kfm ? sequenceFor(*kfm, entry.id) : nullptr;
        if (sequence == nullptr)
            continue;
        mapview::AnimationClip clip = bind(*sequence);
        // Clips without channels, including those whose KF file is missing, are dropped, so
        // layers_ can be shorter than the spec.
        if (clip.channelCount() > 0)
            layers_.push_back({std::move(clip), entry.mode});
    }

    std::vector<mapview::AnimationPlayer::NamedClip> named;
    if (!hasSpec_) {
        bool idleTaken = false;
        if (kfm) {
            // Keeps at most one clip: the first that has channels, until a sequence with id 1000
            // that has channels replaces it. With ids 3, 1000 and 5 all usable, 3 is bound first,
            // 1000 takes its place and 5 is skipped without its file being read.
            for (const auto& sequence : kfm->sequences) {
                const bool isIdle = sequence.id == 1000;
                if (!(named.empty() || (isIdle && !idleTaken)))
                    continue;
                mapview::AnimationClip clip = bind(sequence);
                if (clip.channelCount() == 0)
                    continue;
                if (isIdle) {
                    named.clear();
                    idleTaken = true;
                }
                named.push_back({sequence.kfFile, int32_t(sequence.id), std::move(clip)});
            }
        }
        // When the KFM gives no usable clip, the animation stored in the NIF itself is tried.
        if (named.empty()) {
            mapview::AnimationClip clip = mapview::embeddedClip(file_, scene_);
            if (clip.channelCount() > 0)
                named.push_back({"embedded", 0, std::move(clip)});
        }
    }
    player_ = mapview::AnimationPlayer(std::move(named), kfm);
    // The list holds one clip at most, so index 0 is both the clip started now and the one to
    // return to.
    if (!player_.clips().empty()) {
        player_.returnClip = 0;
        player_.hasReturnClip = true;
        player_.play(0, false);
    }
    findCamera(cameraName);
    particles_ = mapview::ParticleRuntime(scene_, particleSeed);
    // The GPU model comes last because loaded(), advance() and render() take its presence as proof
    // that the rest is ready.
    model_ = device_.buildModel(scene_, resolver, nifLocation->key);
}

// Searches the file's blocks for a node with a camera as direct child. The name is compared with
// the parent node, not the camera, and an empty name accepts the first camera whose parent is also
// in the scene. If none fits, cameraNode_ stays -1 and render() frames the model by its bounds.
void ModelPreview::findCamera(const std::string& cameraName)
{
    for (size_t b = 0; b < file_->blocks.size() && cameraNode_ < 0; ++b) {
        const auto* node = dynamic_cast<const nif::NiNode*>(file_->blocks[b].get());
        if (node == nullptr)
            continue;
        for (const nif::Link child : node->children) {
            // Links can be negative or point past the block list, so they are checked before use
            // as an index.
            if (child < 0 || size_t(child) >= file_->blocks.size())
                continue;
            const auto* camera = dynamic_cast<const nif::NiCamera*>(file_->blocks[size_t(child)].get());
            const int32_t index = scene_.findNode(node->name);
            if (camera == nullptr || index < 0 || (!cameraName.empty() && node->name != cameraName))
                continue;
            // A scene node named like the parent plus ".Target" gives the point to look at; it is
            // -1 when absent.
            cameraTarget_ = scene_.findNode(node->name + ".Target");
            cameraNode_ = index;
            // The camera's placement is kept relative to its parent. render() composes it with the
            // parent's current world transform, so an animated parent carries the camera along.
            std::copy(std::begin(camera->rotation.m), std::end(camera->rotation.m),
                      cameraLocal_.rotation.begin());
            cameraLocal_.translation = {camera->translation.x, camera->translation.y, camera->translation.z};
            cameraLocal_.scale = camera->scale;
            // A frustum without height says nothing about the view: the default one stands.
            if (camera->frustumTop != camera->frustumBottom && camera->frustumLeft != camera->frustumRight)
                fovTangent_ = std::max(std::abs(camera->frustumTop), 0.05f);
            else
                fovTangent_ = defaultFovTangent;
            // Keeps the near plane positive and the far plane beyond it: near 0 and far 0 become 1
            // and 10000.
            nearPlane_ = camera->frustumNear > 0 ? camera->frustumNear : 1.0f;
            farPlane_ = camera->frustumFar > nearPlane_ ? camera->frustumFar : nearPlane_ * 10000;
            break;
        }
    }
}

mapview::Pose ModelPreview::pose() const
{
    if (hasSpec_) {
        // All layers are sampled into one pose, in the order of the spec.
        mapview::Pose pose(scene_);
        for (const Layer& layer : layers_) {
            // The minimum span keeps fmod from dividing by zero for a clip without duration. With
            // a span of 2 and the clock at 5, 'l' samples at 1, while 'o' and any other mode
            // sample at 2.
            const float span = std::max(layer.clip.stop - layer.clip.start, 0.001f);
            const float t = layer.mode == 'l' ? std::fmod(clock_, span)
                                              : (layer.mode == 'o' ? std::min(span, clock_) : span);
            layer.clip.sample(t, pose);
        }
        return pose;
    }
    return player_.clips().empty() ? mapview::Pose(scene_) : player_.pose(scene_);
}

void ModelPreview::advance(float dt)
{
    // Without animation the clock stays at 0, so 'l' and 'o' layers rest at time 0 while other
    // layers still show their end.
    if (!model_ || !animate_)
        return;
    clock_ += dt;
    player_.advance(dt);
    if (particles_.emitters.empty())
        return;
    // The pose is taken after the clock and the player have moved, so emitters use the node
    // positions and visibility that the next render() will show.
    const mapview::Pose p = pose();
    const std::vector<uint8_t> visible = scene_.visibility(p.hidden);
    const std::vector<render::Transform> worlds = scene_.worldTransforms(p.local);
    particles_.update(dt, worlds, visible);
}

// Grows bounds_ around the vertices as posed, leaving out meshes on hidden nodes and meshes that
// are practically transparent, so these do not push the camera back.
void ModelPreview::measureBounds(const mapview::Pose& pose, const std::vector<render::Transform>& worlds)
{
    const std::vector<uint8_t> visible = scene_.visibility(pose.hidden);
    for (const render::Scene::Mesh& mesh : scene_.meshes) {
        const bool nodeValid = mesh.node >= 0 && size_t(mesh.node) < worlds.size();
        if (nodeValid && !visible[size_t(mesh.node)])
            continue;
        if (animatedMaterial(mesh, pose).alpha <= 0.001f)
            continue;
        for (const render::ModelVertex& v : mesh.vertices) {
            // A rigid mesh follows its node; without a valid node it adds nothing to the box.
            if (!mesh.skinned) {
                if (nodeValid)
                    include(bounds_, carry(worlds[size_t(mesh.node)], v.position));
                continue;
            }
            // A skinned vertex is the weighted sum of its position as carried by up to four bones.
            // Weights are bytes with 255 as the whole, so 204 and 51 count as 0.8 and 0.2.
            render::Vec3 sum{0, 0, 0};
            for (size_t slot = 0; slot < 4; ++slot) {
                const uint8_t weight = v.boneWeights[slot];
                const size_t bone = v.boneIndices[slot];
                if (weight == 0 || bone >= mesh.bones.size() || bone >= mesh.skinTransforms.size())
                    continue;
                const int32_t node = mesh.bones[bone];
                if (node < 0 || size_t(node) >= worlds.size())
                    continue;
                const render::Vec3 p =
                    carry(compose(worlds[size_t(node)], mesh.skinTransforms[bone]), v.position);
                sum = add(sum, times(p, float(weight) / 255.0f));
            }
            include(bounds_, sum);
        }
    }
    // If no vertex counted, the bounds stored with the scene are used.
    if (isEmpty(bounds_))
        bounds_ = scene_.bounds;
}

render::GpuImage* ModelPreview::render(uint32_t width, uint32_t height)
{
    if (!model_ || width == 0 || height == 0)
        return nullptr;
    const mapview::Pose p = pose();
    const std::vector<render::Transform> worlds = scene_.worldTransforms(p.local);
    // Measured from the pose of the first render and then kept, so the framing does not shift
    // while the model moves.
    if (isEmpty(bounds_))
        measureBounds(p, worlds);
    const float aspect = float(width) / float(height);

    render::Matrix view{}, projection{};
    render::Vec3 eye{}, light{}, right{}, up{};
    if (cameraNode_ >= 0 && size_t(cameraNode_) < worlds.size()) {
        const render::Transform cam = compose(worlds[size_t(cameraNode_)], cameraLocal_);
        eye = cam.translation;
        // The camera looks along its local x axis, with local y as up.
        render::Vec3 forward = render::normalize(rotate(cam, {1, 0, 0}));
        up = render::normalize(rotate(cam, {0, 1, 0}));
        if (cameraTarget_ >= 0 && size_t(cameraTarget_) < worlds.size()) {
            const render::Vec3 to = sub(worlds[size_t(cameraTarget_)].translation, eye);
            // A target at almost the same place as the eye gives no direction, so the camera's own
            // axes stay.
            if (length(to) > 0.001f) {
                forward = render::normalize(to);
                // World z serves as up unless the view is nearly vertical. There it would be
                // almost parallel to forward and their cross product close to zero, so the
                // camera's own up is kept.
                if (std::abs(forward[2]) < 0.98f)
                    up = {0, 0, 1};
            }
        }
        // lookAt is given the direction from the target back to the eye, hence the negated
        // forward; the other branch passes eye minus centre for the same reason.
        view = render::lookAt(eye, times(forward, -1), up);
        projection = render::perspective(2 * std::atan(fovTangent_), aspect, nearPlane_, farPlane_);
        light = render::normalize(add(forward, {0.3f, 0.2f, -0.5f}));
        right = render::normalize(cross(forward, up));
    } else {
        // v points from the model to the eye. With both rotations 0 it is (0, -1, 0); an x
        // rotation of -30 gives a pitch of 30 degrees and lifts the eye to look down.
        const float yaw = zRotation_ * pi / 180, pitch = -xRotation_ * pi / 180;
        const render::Vec3 v{std::sin(yaw) * std::cos(pitch), -std::cos(yaw) * std::cos(pitch),
                             std::sin(pitch)};
        const render::Vec3 d = times(v, -1);
        const render::Vec3 sideways = render::normalize(cross(d, {0, 0, 1}));
        const render::Vec3 upward = cross(sideways, d);
        const float th = std::tan(framedFovY / 2), tw = th * aspect;
        render::Vec3 centre{0, 0, 0};
        // These distances stand only when there are no bounds to fit.
        float radius = 50, dist = 10;
        if (!isEmpty(bounds_)) {
            centre = times(add(bounds_.min, bounds_.max), 0.5f);
            radius = std::max(1.0f, length(sub(bounds_.max, bounds_.min)) / 2);
            dist = 0.2f * radius;
            // Moves the eye back until all eight corners of the box fit in both directions. A
            // corner at offset x and depth toward the eye fits when x / (dist - depth) is at most
            // the half-angle tangent, so dist must be at least x / tangent + depth. With th about
            // 0.255, a corner 10 up and 2 nearer needs about 39.2 + 2 = 41.2.
            for (int corner = 0; corner < 8; ++corner) {
                const render::Vec3 c{corner & 1 ? bounds_.max[0] : bounds_.min[0],
                                     corner & 2 ? bounds_.max[1] : bounds_.min[1],
                                     corner & 4 ? bounds_.max[2] : bounds_.min[2]};
                const render::Vec3 r = sub(c, centre);
                const float depth = dot(r, v);
                dist = std::max(
                    {dist, std::abs(dot(r, sideways)) / tw + depth, std::abs(dot(r, upward)) / th + depth});
            }
        }
        // Adds a margin of 8 percent, then applies the scale as distance: scale 2 halves it, which
        // makes the model appear larger.
        dist = dist * 1.08f / scale_;
        eye = add(centre, times(v, dist));
        view = render::lookAt(eye, sub(eye, centre), {0, 0, 1});
        // The planes lie two radii before and behind the centre. When the eye is closer than that,
        // the near plane stops at 1 percent of the distance and so stays positive.
        const float nearZ = std::max(0.01f * dist, dist - 2 * radius);
        projection = render::perspective(framedFovY, aspect, nearZ, dist + 2 * radius);
        light = render::normalize(add(d, {0.35f, 0.2f, -0.6f}));
        // right and up span the plane facing the viewer; emitQuads() needs them to turn particles
        // toward the camera.
        const render::Vec3 f = render::normalize(sub(centre, eye));
        right = render::normalize(cross(f, {0, 0, 1}));
        up = cross(right, f);
    }
    lastViewProj_ = render::multiply(view, projection);
    device_.beginView(view_, width, height, lastViewProj_, eye, light, keyColour, ambientColour, {0, 0, 0},
                      0);

    // One material per mesh, in mesh order, with the pose's animation applied.
    std::vector<render::Material> materials;
    materials.reserve(scene_.meshes.size());
    for (const render::Scene::Mesh& mesh : scene_.meshes)
        materials.push_back(animatedMaterial(mesh, p));
    const std::vector<uint8_t> visible = scene_.visibility(p.hidden);
    device_.drawModel(*model_, worlds, visible, materials, previewTeamColour, 0);
    for (size_t i = 0; i < scene_.particleSystems.size(); ++i) {
        std::vector<render::ModelVertex> quads;
        // Quads are rebuilt for each render because they depend on the camera axes and the current
        // node transforms; a system that emits none is not queued.
        particles_.emitQuads(i, worlds, right, up, quads);
        if (!quads.empty())
            device_.queueBatch(*model_, i, scene_.particleSystems[i].material, std::move(quads));
    }
    device_.endView();
    return view_.colour.get();
}

} // namespace vrn::ui
