/*
 * Builds KF animation files from clips, and the KFM sequences and files that refer to them. kfFile
 * handles one clip at a time: it collects the names into a palette, writes an interpolator for
 * each channel, then fills in the sequence block that ties them together. A block whose body
 * depends on later work is reserved first and set once that is known. Keyed channels get a data
 * block each, while the spline channels of a clip append to one Splines, so its data block is set
 * after the last channel.
 */
#include "animations.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace vrn::sampledata {

namespace {

// Together with propertyType and controllerId this identifies what a channel drives. A new Kind
// needs a look at all three, since the other two fall back to an empty string without complaint.
const char* controllerType(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Transform:
        return "NiTransformController";
    case Channel::Alpha:
        return "NiAlphaController";
    case Channel::Emissive:
        return "NiMaterialColorController";
    case Channel::TextureRotate:
        return "NiTextureTransformController";
    case Channel::Visibility:
        return "NiVisController";
    }
    return "";
}

const char* propertyType(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Alpha:
    case Channel::Emissive:
        return "NiMaterialProperty";
    case Channel::TextureRotate:
        return "NiTexturingProperty";
    // An empty name means no property is involved; kfFile keeps it out of the palette and stores
    // 0xFFFFFFFF for it.
    default:
        return "";
    }
}

const char* controllerId(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Emissive:
        return "EMIS";
    case Channel::TextureRotate:
        return "0-0-TT_ROTATE";
    default:
        return "";
    }
}

// The control points of a clip's B-spline channels, all in one compact array.
struct Splines
{
    int32_t data = -1, basis = -1;
    uint32_t poses = 0;
    std::vector<int16_t> compact;
};

// Appends the points, each component mapped from offset +- half range onto +-32767; returns the handle
// (where they start in the compact array), the offset and the half range.
template <size_t N>
std::tuple<uint32_t, float, float> addPoints(Splines& splines,
                                             const std::vector<std::array<float, N>>& points)
{
    if (points.empty())
        return {0xFFFF, 0.0f, 0.0f};
    // poses is the largest point count in the clip, so a shorter list is caught here.
    if (points.size() != splines.poses)
        throw std::logic_error("the B-spline channels of a clip differ in their number of poses");
    // One range serves all components together. If they run from -2 to 6, the offset is 2 and the
    // half range 4, so 5 is stored as 0.75 * 32767, rounded to 24575.
    float low = points[0][0], high = low;
    for (const auto& p : points)
        for (float v : p) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const float offset = (low + high) / 2, halfRange = (high - low) / 2;
    // Counts single values and not points: if 10 translation points of three components come
    // first, the next handle is 30.
    const uint32_t handle = uint32_t(splines.compact.size());
    // Equal values give a half range of zero; each is then stored as 0 to avoid the division, and
    // the offset alone carries the value.
    for (const auto& p : points)
        for (float v : p)
            splines.compact.push_back(
                halfRange > 0 ? int16_t(std::lround((v - offset) / halfRange * 32767.0f)) : int16_t(0));
    return {handle, offset, halfRange};
}

int32_t addSplineChannel(SceneBuilder& s, Splines& splines, const Channel& c, float start, float stop)
{
    nw::BSplineCompTransform t;
    t.start = start;
    t.stop = stop;
    t.splineData = splines.data;
    t.basisData = splines.basis;
    if (!c.translations.empty())
        t.transform.translation = c.translations.front().value;
    if (!c.rotations.empty())
        t.transform.rotation = c.rotations.front().value;
    if (!c.scales.empty())
        t.transform.scale = c.scales.front().value;
    // Each call yields a handle and a pair of offset and half range: ranges 0 and 1 belong to the
    // translation, 2 and 3 to the rotation.
    std::tie(t.translationHandle, t.ranges[0], t.ranges[1]) = addPoints(splines, c.translationPoints);
    std::tie(t.rotationHandle, t.ranges[2], t.ranges[3]) = addPoints(splines, c.rotationPoints);
    return s.add("NiBSplineCompTransformInterpolator", nw::bsplineCompTransformInterpolator(s.w(), t));
}

// The interpolator of one channel and its key data; returns the interpolator.
int32_t addChannelBlocks(SceneBuilder& s, const Channel& c)
{
    const nw::NifWriter& w = s.w();
    switch (c.kind) {
    case Channel::Transform: {
        // Reserving takes the interpolator's place ahead of its data block; the body is set
        // afterwards because it holds that block's index.
        const int32_t interpolator = s.reserve("NiTransformInterpolator");
        nw::TransformData data;
        data.rotations = c.rotations;
        data.translations = {1, c.translations};
        data.scales = {1, c.scales};
        const int32_t block = s.add("NiTransformData", nw::transformData(w, data));
        // The interpolator's own pose is the first key of each part; a part without keys keeps the
        // default of QuatTransform.
        nw::QuatTransform rest;
        if (!c.translations.empty())
            rest.translation = c.translations.front().value;
        if (!c.rotations.empty())
            rest.rotation = c.rotations.front().value;
        if (!c.scales.empty())
            rest.scale = c.scales.front().value;
        s.set(interpolator, nw::transformInterpolator(w, rest, block));
        return interpolator;
    }
    case Channel::Alpha:
    case Channel::TextureRotate: {
        const int32_t interpolator = s.reserve("NiFloatInterpolator");
        const int32_t block = s.add("NiFloatData", nw::floatData(w, {1, c.floats}));
        s.set(interpolator, nw::floatInterpolator(w, c.floats.empty() ? 0 : c.floats.front().value, block));
        return interpolator;
    }
    case Channel::Emissive: {
        const int32_t interpolator = s.reserve("NiPoint3Interpolator");
        const int32_t block = s.add("NiPosData", nw::posData(w, {1, c.colours}));
        s.set(interpolator, nw::point3Interpolator(
                                w, c.colours.empty() ? nw::Vec3{0, 0, 0} : c.colours.front().value, block));
        return interpolator;
    }
    case Channel::Visibility: {
        const int32_t interpolator = s.reserve("NiBoolInterpolator");
        const int32_t block = s.add("NiBoolData", nw::boolData(w, {5, c.visibility}));
        s.set(interpolator,
              nw::boolInterpolator(w, !c.visibility.empty() && c.visibility.front().value, block));
        return interpolator;
    }
    }
    return -1;
}

} // namespace

Bytes kfFile(const std::vector<Clip>& clips)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    std::vector<int32_t> roots;
    for (const Clip& clip : clips) {
        const int32_t sequence = s.reserve("NiControllerSequence");
        roots.push_back(sequence);

        nw::ExtraData keysRecord;
        const int32_t textKeys =
            s.add("NiTextKeyExtraData", nw::textKeyExtraData(w, keysRecord, clip.textKeys));

        std::vector<std::string> names;
        auto remember = [&](const std::string& name) {
            // Skipping duplicates lets channels on the same node share one offset, and skipping
            // empty names makes offset report them as absent.
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        };
        for (const Channel& c : clip.channels) {
            // Each string that offset looks up below must be remembered here, before the palette
            // is built; a forgotten one would become 0xFFFFFFFF with no error.
            remember(c.node);
            remember(controllerType(c.kind));
            remember(propertyType(c.kind));
            remember(controllerId(c.kind));
        }
        const nw::Palette palette = nw::makePalette(names);
        auto offset = [&](const std::string& name) {
            const auto found = std::find(names.begin(), names.end(), name);
            return found == names.end() ? 0xFFFFFFFFu : palette.offsets[size_t(found - names.begin())];
        };
        const int32_t paletteBlock = s.add("NiStringPalette", nw::stringPalette(w, palette.text));

        Splines splines;
        // The count has to be known before the first channel is written, as addPoints checks
        // against it and the basis block is built from it.
        for (const Channel& c : clip.channels)
            splines.poses = std::max(
                {splines.poses, uint32_t(c.translationPoints.size()), uint32_t(c.rotationPoints.size())});
        if (splines.poses != 0) {
            splines.data = s.reserve("NiBSplineData");
            splines.basis = s.add("NiBSplineBasisData", nw::bsplineBasisData(w, splines.poses));
        }

        nw::ControllerSequence q;
        q.name = clip.name;
        for (const Channel& c : clip.channels) {
            nw::ControlledBlock b;
            // Points take precedence over keys: a channel with either list becomes a spline, and
            // its keys then supply no more than their first values.
            const bool spline = !c.translationPoints.empty() || !c.rotationPoints.empty();
            b.interpolator =
                spline ? addSplineChannel(s, splines, c, clip.start, clip.stop) : addChannelBlocks(s, c);
            b.nodeName = offset(c.node);
            b.propertyType = offset(propertyType(c.kind));
            b.controllerType = offset(controllerType(c.kind));
            b.controllerId = offset(controllerId(c.kind));
            q.blocks.push_back(b);
        }
        if (splines.data >= 0)
            s.set(splines.data, nw::bsplineData(w, {}, splines.compact));
        q.textKeys = textKeys;
        q.cycleType = clip.cycle;
        q.start = clip.start;
        q.stop = clip.stop;
        // Taken from the first channel, so reordering a clip's channels can change it.
        q.accumRootName = clip.channels.empty() ? "" : clip.channels.front().node;
        q.stringPalette = paletteBlock;
        s.set(sequence, nw::controllerSequence(w, q));
    }
    return s.file(roots);
}

nw::Col4 turnZ(float angle)
{
    // A rotation quaternion holds half the angle: a quarter turn gives about (0.707, 0, 0, 0.707).
    return {std::cos(angle / 2), 0, 0, std::sin(angle / 2)};
}

nw::Col4 turnX(float angle)
{
    return {std::cos(angle / 2), std::sin(angle / 2), 0, 0};
}

namespace {

nw::KfmTransition defaultTransition(uint32_t destination)
{
    nw::KfmTransition t;
    t.destination = destination;
    t.type = 5;
    return t;
}

} // namespace

nw::KfmSequence kfmSequence(uint32_t id, const std::string& kf, uint32_t index,
                            const std::vector<uint32_t>& others)
{
    nw::KfmSequence s;
    s.id = id;
    s.kfFile = kf;
    s.index = index;
    // The sequence's own id is skipped, so a caller can pass the same full list for each one: the
    // list 1, 2, 3 with id 2 gives transitions to 1 and 3.
    for (uint32_t other : others)
        if (other != id)
            s.transitions.push_back(defaultTransition(other));
    return s;
}

Bytes kfmFile(const std::string& model, const std::vector<nw::KfmSequence>& sequences)
{
    nw::KfmFile f;
    f.modelPath = model;
    f.modelRoot = "Scene Root";
    f.defaultSync = 0.2f;
    f.defaultNonSync = 0.25f;
    f.sequences = sequences;
    return f.bytes();
}

} // namespace vrn::sampledata
