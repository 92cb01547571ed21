/*
 * Binds the controllers of a parsed file to the node indices of a Scene and turns them, at a given
 * time, into a Pose. bindSequence matches a sequence's blocks to nodes by name, while embeddedClip
 * walks the controller chains on the model's own nodes and properties; both fill the same channel
 * lists. sample maps the time through fileTime and writes the channels into the pose, and
 * animatedMaterial lays the pose's material state over a mesh's material. An empty optional, a NaN
 * or a cleared flag stands for "no value" and leaves the earlier value in place.
 */
#include "mapview/animation_clip.hpp"

#include "mapview/key_groups.hpp"
#include "mapview/nif_links.hpp"
#include "nif/controller.hpp"
#include "nif/extra_data.hpp"
#include "nif/sequence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace vrn::mapview {

namespace {

using namespace vrn::nif;

// NaN compares unequal even to itself, so test for it with std::isnan and not with ==.
constexpr float notAnimated = std::numeric_limits<float>::quiet_NaN();
// Controller chains of real files hold a handful; a damaged one may run in a ring.
constexpr size_t maxControllers = 64;
// Static values at or below this mark "no value" in the files.
constexpr float staticFloor = -1e30f;

// The finite test rejects NaN and both infinities; the floor then rejects huge negative markers
// such as -3.4e38.
bool validStatic(float v)
{
    return std::isfinite(v) && v > staticFloor;
}

// One invalid component drops the whole point, so a marker value can't end up in a single
// coordinate.
std::optional<render::Vec3> staticPoint(const Vector3& v)
{
    if (validStatic(v.x) && validStatic(v.y) && validStatic(v.z))
        return render::Vec3{v.x, v.y, v.z};
    return std::nullopt;
}

std::optional<float> staticFloat(float v)
{
    return validStatic(v) ? std::optional<float>(v) : std::nullopt;
}

// The parts are separate optionals because a channel may drive, say, the rotation alone; sample
// leaves the node's other parts as they were.
struct TransformSample
{
    std::optional<render::Vec3> translation;
    std::optional<Quat> rotation;
    std::optional<float> scale;
};

// Fills in the interpolator's constant values first; keys or splines sampled afterwards replace
// them part by part.
void statics(const QuatTransform& t, TransformSample& s)
{
    s.translation = staticPoint(t.translation);
    const Quaternion& q = t.rotation;
    if (validStatic(q.w) && validStatic(q.x) && validStatic(q.y) && validStatic(q.z))
        s.rotation = Quat{q.w, q.x, q.y, q.z};
    s.scale = staticFloat(t.scale);
}

// Translation, scale and ordinary rotation keys replace a part only when they yield a value, so a
// static value survives an empty key list. The XYZ form is held in a member of its own, and its
// result is assigned without such a test.
void sampleData(const NiTransformData& data, float t, TransformSample& s)
{
    if (auto v = sampleKeys(data.translations, t))
        s.translation = v;
    if (data.rotationKeyType == KeyGroup<float>::XyzRotation)
        s.rotation = sampleXyzRotation(data.xyzRotations, t);
    else if (auto q = sampleRotation(data.rotationKeys, data.rotationKeyType, t))
        s.rotation = q;
    if (auto v = sampleKeys(data.scales, t))
        s.scale = v;
}

// The interpolator's offset and half range go in as bias and multiplier; the handle picks the
// component within the shared spline data.
SplineComponent splineComponent(const File& file, const NiBSplineInterpolator& i, uint32_t handle, float bias,
                                float multiplier)
{
    return {blockAs<NiBSplineData>(file, i.splineData), blockAs<NiBSplineBasisData>(file, i.basisData),
            handle, bias, multiplier};
}

// The interpolator's class decides the source, and the channel's bare key data is read only when
// neither class matches. Static values go in before keys or splines, so the order of the calls
// matters.
TransformSample sampleTransform(const File& file, const AnimationClip::TransformChannel& c, float t)
{
    TransformSample s;
    if (const auto* keyed = dynamic_cast<const NiTransformInterpolator*>(c.interpolator)) {
        statics(keyed->transform, s);
        if (const auto* data = blockAs<NiTransformData>(file, keyed->data))
            sampleData(*data, t, s);
    } else if (const auto* spline = dynamic_cast<const NiBSplineCompTransformInterpolator*>(c.interpolator)) {
        statics(spline->transform, s);
        // All three components share this buffer, so each result must be copied out before the
        // next call overwrites it. Four floats are enough for the widest one, the rotation.
        float v[4];
        const auto sampled = [&](uint32_t handle, float bias, float multiplier, size_t stride) {
            return sampleSpline(splineComponent(file, *spline, handle, bias, multiplier), stride,
                                spline->startTime, spline->stopTime, t, v);
        };
        if (sampled(spline->translationHandle, spline->translationOffset, spline->translationHalfRange, 3))
            s.translation = render::Vec3{v[0], v[1], v[2]};
        // The four components are interpolated independently, which does not keep a quaternion at
        // unit length, so it is normalised before sample makes a matrix of it.
        if (sampled(spline->rotationHandle, spline->rotationOffset, spline->rotationHalfRange, 4))
            s.rotation = normalizeQuat({v[0], v[1], v[2], v[3]});
        if (sampled(spline->scaleHandle, spline->scaleOffset, spline->scaleHalfRange, 1))
            s.scale = v[0];
    } else if (c.data) {
        sampleData(*c.data, t, s);
    }
    return s;
}

// Keys or splines come first, then the interpolator's static value. When neither gives a value the
// result is empty, and sample skips the channel.
std::optional<float> sampleFloat(const File& file, const NiInterpolator* interpolator, float t)
{
    if (const auto* keyed = dynamic_cast<const NiFloatInterpolator*>(interpolator)) {
        if (const auto* data = blockAs<NiFloatData>(file, keyed->data))
            if (auto v = sampleKeys(data->keys, t))
                return v;
        return staticFloat(keyed->value);
    }
    if (const auto* spline = dynamic_cast<const NiBSplineCompFloatInterpolator*>(interpolator)) {
        float v;
        if (sampleSpline(splineComponent(file, *spline, spline->handle, spline->offset, spline->halfRange), 1,
                         spline->startTime, spline->stopTime, t, &v))
            return v;
        return staticFloat(spline->value);
    }
    return std::nullopt;
}

// Follows the same order as sampleFloat, with three floats per spline value.
std::optional<render::Vec3> samplePoint(const File& file, const NiInterpolator* interpolator, float t)
{
    if (const auto* keyed = dynamic_cast<const NiPoint3Interpolator*>(interpolator)) {
        if (const auto* data = blockAs<NiPosData>(file, keyed->data))
            if (auto v = sampleKeys(data->keys, t))
                return v;
        return staticPoint(keyed->value);
    }
    if (const auto* spline = dynamic_cast<const NiBSplineCompPoint3Interpolator*>(interpolator)) {
        float v[3];
        if (sampleSpline(splineComponent(file, *spline, spline->handle, spline->offset, spline->halfRange), 3,
                         spline->startTime, spline->stopTime, t, v))
            return render::Vec3{v[0], v[1], v[2]};
        return staticPoint(spline->value);
    }
    return std::nullopt;
}

// Accepts exactly the two classes that sampleTransform can read; a new class has to be added in
// both places. A null pointer gives false, since dynamic_cast of null is null, so callers needn't
// test first. The float and point variants work alike.
bool isTransformInterpolator(const NiObject* o)
{
    return dynamic_cast<const NiTransformInterpolator*>(o) ||
           dynamic_cast<const NiBSplineCompTransformInterpolator*>(o);
}

bool isFloatInterpolator(const NiObject* o)
{
    return dynamic_cast<const NiFloatInterpolator*>(o) ||
           dynamic_cast<const NiBSplineCompFloatInterpolator*>(o);
}

bool isPointInterpolator(const NiObject* o)
{
    return dynamic_cast<const NiPoint3Interpolator*>(o) ||
           dynamic_cast<const NiBSplineCompPoint3Interpolator*>(o);
}

const NiObject* blockAt(const File& file, Link link)
{
    return blockAs<NiObject>(file, link);
}

// The palette string at an offset: up to the next NUL or the palette's end.
std::string paletteString(const File& file, Link palette, uint32_t offset)
{
    // An offset at or past the end gives an empty string, which callers treat as "not named". In
    // the palette "abc\0def\0", offset 4 finds the NUL at 7 and returns "def".
    const auto* p = blockAs<NiStringPalette>(file, palette);
    if (p == nullptr || offset >= p->palette.size())
        return {};
    const std::string_view text(p->palette);
    const size_t end = text.find('\0', offset);
    return std::string(
        text.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset));
}

// "0-<slot>-<operation>": the slot 0..9 and the operation 0..4 of a texture-transform controller ID.
std::optional<std::pair<uint8_t, uint8_t>> textureTransformId(std::string_view id)
{
    // Exactly two hyphens are accepted. "0-3-TT_ROTATE" has them at 1 and 3, which leaves slot 3
    // and operation 2.
    const size_t first = id.find('-');
    const size_t second = first == std::string_view::npos ? first : id.find('-', first + 1);
    if (second == std::string_view::npos || id.find('-', second + 1) != std::string_view::npos)
        return std::nullopt;
    if (id.substr(0, first) != "0")
        return std::nullopt;
    const std::string_view slotField = id.substr(first + 1, second - first - 1);
    uint32_t slot = 0;
    size_t digits = 0;
    // The range test inside the loop stops a long number before it can overflow: "12" gives 1,
    // then 12, and is refused. Characters after the leading digits are ignored.
    for (; digits < slotField.size() && slotField[digits] >= '0' && slotField[digits] <= '9'; ++digits) {
        slot = slot * 10 + uint32_t(slotField[digits] - '0');
        if (slot >= Pose::textureSlots)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // The position in this list is the operation number, so its order must match the targets in
    // animatedMaterial.
    static constexpr std::string_view operations[] = {"TT_TRANSLATE_U", "TT_TRANSLATE_V", "TT_ROTATE",
                                                      "TT_SCALE_U", "TT_SCALE_V"};
    const std::string_view operation = id.substr(second + 1);
    for (size_t k = 0; k < std::size(operations); ++k)
        if (operation == operations[k])
            return std::pair{uint8_t(slot), uint8_t(k)};
    return std::nullopt;
}

// An unknown or empty ID falls through to the emissive colour, so a material colour block isn't
// dropped for its ID.
uint8_t materialColourKind(std::string_view id)
{
    if (id == "DIFF")
        return AnimationClip::DiffuseColour;
    if (id == "AMB")
        return AnimationClip::AmbientColour;
    if (id == "SPEC")
        return AnimationClip::SpecularColour;
    return AnimationClip::EmissiveColour;
}

// Resolves one block's target node and adds at most one channel for it. The tests run from the
// most specific evidence, the interpolator's class, to the controller's type name, and the first
// match wins; a block that matches none is ignored.
void bindBlock(const File& file, const NiControllerSequence& sequence, const ControlledBlock& block,
               const render::Scene& scene, AnimationClip& clip)
{
    // The block's own palette takes precedence, and the sequence's palette serves blocks that have
    // none. The offsets below are read from whichever was chosen.
    const Link palette = block.stringPalette == noLink ? sequence.stringPalette : block.stringPalette;
    const std::string target = block.targetName.empty() ? paletteString(file, palette, block.nodeNameOffset)
                                                        : std::string(block.targetName);
    const std::string controllerType = paletteString(file, palette, block.controllerTypeOffset);
    const std::string controllerId = paletteString(file, palette, block.controllerIdOffset);
    // A sequence may name nodes that this scene lacks; those blocks are skipped and the rest still
    // bind.
    const int32_t node = scene.findNode(target);
    if (node < 0)
        return;
    const NiObject* interp = blockAt(file, block.interpolator);
    const auto* ctrl = blockAs<NiSingleInterpController>(file, block.controller);
    // Looked up again as a plain object so that the type name is available for controllers of any
    // class.
    const NiObject* ctrlBlock = blockAt(file, block.controller);
    const std::string_view ctrlType = ctrlBlock ? ctrlBlock->typeName : std::string_view();

    // The cast below relies on this test having established the class.
    if (isTransformInterpolator(interp)) {
        clip.transforms.push_back({node, static_cast<const NiInterpolator*>(interp), nullptr});
    } else if (const auto* data = ctrl ? blockAs<NiTransformData>(file, ctrl->data) : nullptr) {
        clip.transforms.push_back({node, nullptr, data});
    } else if (const auto* b = dynamic_cast<const NiBoolInterpolator*>(interp);
               b && (controllerType.empty() || controllerType == "NiVisController")) {
        clip.visibility.push_back({node, b, nullptr});
    } else if (const auto* keys =
                   ctrl && ctrlType == "NiVisController" ? blockAs<NiBoolData>(file, ctrl->data) : nullptr) {
        clip.visibility.push_back({node, nullptr, keys});
    } else if (isFloatInterpolator(interp) && controllerType == "NiAlphaController") {
        clip.properties.push_back(
            {node, AnimationClip::Alpha, 0, 0, static_cast<const NiInterpolator*>(interp)});
    } else if (isFloatInterpolator(interp) && controllerType == "NiTextureTransformController") {
        // An ID that doesn't parse yields no channel, because the slot and operation would be
        // unknown.
        if (const auto id = textureTransformId(controllerId))
            clip.properties.push_back({node, AnimationClip::TextureTransform, id->first, id->second,
                                       static_cast<const NiInterpolator*>(interp)});
    } else if (isPointInterpolator(interp) && controllerType == "NiMaterialColorController") {
        clip.properties.push_back(
            {node, materialColourKind(controllerId), 0, 0, static_cast<const NiInterpolator*>(interp)});
    }
}

} // namespace

// Zero would be a real value here: an alpha of 0 is invisible and a scale of 0 collapses the
// texture. The floats therefore need an explicit marker.
Pose::MaterialState::MaterialState() : alpha(notAnimated)
{
    for (auto& slot : textureTransforms)
        slot.fill(notAnimated);
}

namespace {

// Every node of a fresh pose starts from this, copied whole: cheaper than filling each state's slots, and
// the map poses every figure it draws each frame.
const Pose::MaterialState& restMaterial()
{
    // Built on the first call and shared from then on; it is const, so poses can only copy it.
    static const Pose::MaterialState state;
    return state;
}

} // namespace

// Copies the scene's rest state, so channels that yield no value leave the node at rest.
Pose::Pose(const render::Scene& scene)
    : local(scene.restPose()), hidden(scene.hiddenFlags()), materials(scene.nodes.size(), restMaterial())
{}

// Negative time counts as 0. Reverse folds a period of twice the length: with start 1, stop 3 and
// frequency 1, time 3 gives e = 3, past the length of 2, and reads 1 + 4 - 3 = 2. Loop wraps to
// the start when the time reaches the length exactly, while Clamp stays at the stop.
float AnimationClip::fileTime(float time) const
{
    const float x = time * frequency;
    const float length = stop - start;
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (length <= 0)
        return start;
    switch (cycle) {
    case Reverse: {
        const float e = std::fmod(std::max(x, 0.0f), 2 * length);
        return e <= length ? start + e : start + 2 * length - e;
    }
    case Clamp:
        return start + (x > length ? length : std::max(x, 0.0f));
    default:
        return start + std::fmod(std::max(x, 0.0f), length);
    }
}

// Works on top of whatever the pose holds, so several clips can be sampled into one pose in turn;
// where two drive the same part, the later one wins.
void AnimationClip::sample(float time, Pose& pose) const
{
    if (!file)
        return;
    const float t = fileTime(time);
    const size_t nodes = pose.local.size();
    for (const TransformChannel& c : transforms) {
        // The cast turns a negative index such as -1 into a huge one, so this single test covers
        // both ends of the range. The two loops below use it too.
        if (size_t(c.node) >= nodes)
            continue;
        const TransformSample s = sampleTransform(*file, c, t);
        render::Transform& local = pose.local[size_t(c.node)];
        if (s.translation)
            local.translation = *s.translation;
        if (s.rotation)
            local.rotation = quatToMatrix(*s.rotation);
        if (s.scale)
            local.scale = *s.scale;
    }
    for (const VisibilityChannel& c : visibility) {
        if (size_t(c.node) >= pose.hidden.size())
            continue;
        // Each source overrides the one before: visible by default, then the interpolator's
        // constant, then its keys or the channel's own. The pose stores the opposite sense, hence
        // the negation at the end.
        bool visible = true;
        const NiBoolData* data = c.data;
        if (c.interpolator) {
            visible = c.interpolator->value;
            data = blockAs<NiBoolData>(*file, c.interpolator->data);
        }
        if (data)
            visible = sampleStep(data->keys, t).value_or(visible);
        pose.hidden[size_t(c.node)] = !visible;
    }
    for (const PropertyChannel& c : properties) {
        if (size_t(c.node) >= pose.materials.size())
            continue;
        Pose::MaterialState& state = pose.materials[size_t(c.node)];
        if (c.kind == Alpha || c.kind == TextureTransform) {
            const auto v = sampleFloat(*file, c.interpolator, t);
            if (!v)
                continue;
            // Key or spline values may lie outside 0 to 1, so alpha is limited here, before
            // anything blends or draws with it.
            if (c.kind == Alpha)
                state.alpha = std::clamp(*v, 0.0f, 1.0f);
            else
                state.textureTransforms[c.textureSlot % Pose::textureSlots]
                                       [c.operation % Pose::textureOperations] = *v;
        } else {
            const auto v = samplePoint(*file, c.interpolator, t);
            if (!v)
                continue;
            // Maps the kinds 1 to 4 to the colour slots 0 to 3, for example DiffuseColour 2 to
            // Diffuse 1. The two enums must keep the same order.
            Pose::Colour& colour = state.colours[size_t(c.kind - EmissiveColour) % Pose::ColourSlots];
            colour.value = *v;
            colour.set = 1;
        }
        // Reached only when a value was written; animatedMaterial skips nodes without this flag.
        state.animated = 1;
    }
}

// A null file or a sequence number past the last one gives a clip without channels, so callers can
// sample the result without a test.
AnimationClip bindSequence(std::shared_ptr<const File> file, size_t sequence, const render::Scene& scene)
{
    AnimationClip clip;
    clip.file = std::move(file);
    if (!clip.file)
        return clip;
    const File& f = *clip.file;
    const NiControllerSequence* found = nullptr;
    size_t count = 0;
    for (Link root : f.roots) {
        // The counter advances only on roots that are sequences, so other roots don't shift the
        // numbering: 1 means the second sequence, wherever it stands.
        if (const auto* s = blockAs<NiControllerSequence>(f, root); s && count++ == sequence) {
            found = s;
            break;
        }
    }
    if (found == nullptr)
        return clip;
    clip.name = found->name;
    clip.start = found->startTime;
    clip.stop = found->stopTime;
    // A frequency of zero or less would hold fileTime at the start, so it becomes 1. An unknown
    // cycle type is treated as Clamp.
    clip.frequency = found->frequency > 0 ? found->frequency : 1;
    clip.cycle = found->cycleType < 3 ? found->cycleType : uint32_t(AnimationClip::Clamp);
    if (const auto* keys = blockAs<NiTextKeyExtraData>(f, found->textKeys))
        for (const auto& key : keys->keys)
            clip.textKeys.push_back({key.time, std::string(key.text)});
    for (const ControlledBlock& block : found->controlledBlocks)
        bindBlock(f, *found, block, scene, clip);
    return clip;
}

namespace {

// The model's own controllers, found along one object's controller chain.
class EmbeddedBinder
{
public:
    EmbeddedBinder(const File& file, AnimationClip& clip) : file_(file), clip_(clip) {}

    // Follows the chain from its first link and binds what it can. The flag tells whether the
    // chain hangs on a property or on the node itself, which decides the controller types
    // considered.
    void walk(Link first, int32_t node, bool property)
    {
        // The set serves two ends: a link met twice stops a ring, and its size limits the length
        // of the walk.
        std::unordered_set<Link> seen;
        for (Link link = first; seen.size() < maxControllers && seen.insert(link).second;) {
            const auto* c = blockAs<NiSingleInterpController>(file_, link);
            if (c == nullptr)
                break;
            const auto* interp = blockAs<NiInterpolator>(file_, c->interpolator);
            // Only controllers that became channels count towards the clip's time range.
            if (interp && (property ? bindProperty(*c, interp, node) : bindNode(*c, interp, node)))
                widen(*c);
            link = c->nextController;
        }
    }

private:
    const File& file_;
    AnimationClip& clip_;
    // True until a controller has been bound. Without it the clip's initial 0 would enter the
    // minimum, and a single controller running from 2 to 5 would start at 0.
    bool first_ = true;

    // The kind comes from the controller's own type name here, as there is no palette to consult,
    // and the interpolator must be of the matching class.
    bool bindNode(const NiSingleInterpController& c, const NiInterpolator* interp, int32_t node)
    {
        if (c.typeName == "NiTransformController" && isTransformInterpolator(interp)) {
            clip_.transforms.push_back({node, interp, nullptr});
            return true;
        }
        if (const auto* b = dynamic_cast<const NiBoolInterpolator*>(interp);
            b && c.typeName == "NiVisController") {
            clip_.visibility.push_back({node, b, nullptr});
            return true;
        }
        return false;
    }

    bool bindProperty(const NiSingleInterpController& c, const NiInterpolator* interp, int32_t node)
    {
        // The limits are tested on the full values before the casts to uint8_t; otherwise 256
        // would wrap to slot 0.
        if (c.typeName == "NiTextureTransformController" && isFloatInterpolator(interp) &&
            c.operation < Pose::textureOperations && c.textureSlot < Pose::textureSlots) {
            clip_.properties.push_back({node, AnimationClip::TextureTransform, uint8_t(c.textureSlot),
                                        uint8_t(c.operation), interp});
            return true;
        }
        if (c.typeName == "NiAlphaController" && isFloatInterpolator(interp)) {
            clip_.properties.push_back({node, AnimationClip::Alpha, 0, 0, interp});
            return true;
        }
        if (c.typeName == "NiMaterialColorController" && isPointInterpolator(interp)) {
            // Indexed by the controller's target colour, whose order differs from PropertyKind: 0
            // is ambient and 1 is diffuse. Any value past the table means emissive.
            static constexpr uint8_t kinds[] = {AnimationClip::AmbientColour, AnimationClip::DiffuseColour,
                                                AnimationClip::SpecularColour};
            const uint8_t kind = c.targetColour < std::size(kinds) ? kinds[c.targetColour]
                                                                   : uint8_t(AnimationClip::EmissiveColour);
            clip_.properties.push_back({node, kind, 0, 0, interp});
            return true;
        }
        return false;
    }

    // The clip covers the union of its controllers' ranges, so 0 to 2 and 1 to 4 give 0 to 4. The
    // frequency comes from the first one bound and applies to all.
    void widen(const NiSingleInterpController& c)
    {
        if (first_) {
            first_ = false;
            clip_.start = c.startTime;
            clip_.stop = c.stopTime;
            clip_.frequency = c.frequency > 0 ? c.frequency : 1;
            clip_.cycle = AnimationClip::Loop;
        }
        clip_.start = std::min(clip_.start, c.startTime);
        clip_.stop = std::max(clip_.stop, c.stopTime);
    }
};

} // namespace

// The scene's block links are looked up in this file, so both must belong to the same model.
AnimationClip embeddedClip(std::shared_ptr<const File> file, const render::Scene& scene)
{
    AnimationClip clip;
    clip.file = std::move(file);
    clip.name = "(embedded)";
    if (!clip.file)
        return clip;
    const File& f = *clip.file;
    // One binder serves all nodes, so its time range grows over the whole model.
    EmbeddedBinder binder(f, clip);
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const auto* object = blockAs<NiAVObject>(f, scene.nodes[i].block);
        if (object == nullptr)
            continue;
        binder.walk(object->controller, int32_t(i), false);
        for (Link link : object->properties)
            if (const auto* property = blockAs<NiProperty>(f, link))
                binder.walk(property->controller, int32_t(i), true);
    }
    return clip;
}

// Works on a copy, so the mesh keeps its material for the next frame. The colour state and the
// texture state may come from different nodes, and each is checked by itself; a negative node
// index means there is none.
render::Material animatedMaterial(const render::Scene::Mesh& mesh, const Pose& pose)
{
    render::Material m = mesh.material;
    const size_t nodes = pose.materials.size();
    if (mesh.materialNode >= 0 && size_t(mesh.materialNode) < nodes) {
        const Pose::MaterialState& s = pose.materials[size_t(mesh.materialNode)];
        if (s.animated) {
            if (!std::isnan(s.alpha)) {
                m.alpha = s.alpha;
                m.fade = 1;
            }
            if (s.colours[Pose::Emissive].set)
                m.emissive = s.colours[Pose::Emissive].value;
            if (s.colours[Pose::Diffuse].set)
                m.diffuse = s.colours[Pose::Diffuse].value;
            if (s.colours[Pose::Ambient].set)
                m.ambient = s.colours[Pose::Ambient].value;
        }
    }
    if (mesh.texturingNode >= 0 && size_t(mesh.texturingNode) < nodes) {
        const Pose::MaterialState& s = pose.materials[size_t(mesh.texturingNode)];
        if (s.animated) {
            constexpr size_t decalSlot = 6;
            const auto apply = [](const std::array<float, Pose::textureOperations>& values,
                                  render::TextureTransform& t) {
                // Listed in the order of the operation numbers, so index k of the values writes
                // target k.
                float* targets[] = {&t.translation[0], &t.translation[1], &t.rotation, &t.tiling[0],
                                    &t.tiling[1]};
                for (size_t k = 0; k < values.size(); ++k) {
                    // A NaN leaves the material's own value, so animating one operation keeps the
                    // others. The transform is enabled only once a value has been written.
                    if (!std::isnan(values[k])) {
                        *targets[k] = values[k];
                        t.enabled = 1;
                    }
                }
            };
            if (m.baseSlot < Pose::textureSlots)
                apply(s.textureTransforms[m.baseSlot], m.baseTransform);
            apply(s.textureTransforms[decalSlot], m.decalTransform);
        }
    }
    return m;
}

} // namespace vrn::mapview
