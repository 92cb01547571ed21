/*
 * Builds the byte bodies of NIF animation blocks: key data, interpolators, controllers, sequences,
 * morph and UV data. A block function takes a fresh Out from the writer, appends fields in file
 * order and returns the bytes, so the order of the calls is the layout itself. Version tests
 * decide which fields exist and where they sit. Most controllers start with a shared time
 * controller record, and those that also existed before interpolators end with an older data link.
 * Links are written as given, without checking that the target exists.
 */
#include "animation_blocks.hpp"

namespace vrn::nifwriter {

namespace {

bool interpolatorTransition(uint32_t version)
{
    return version >= ver(10, 1, 0, 104) && version <= ver(10, 1, 0, 108);
}

void interpolatorPart(Out& o, const InterpController& v)
{
    timeController(o, v);
    if (interpolatorTransition(o.version))
        o.skipped(1);
    if (o.version >= ver(10, 1, 0, 104))
        o.i32(v.interpolator);
}

void oldData(Out& o, const InterpController& v)
{
    if (o.version <= ver(10, 1, 0, 103))
        o.i32(v.data);
}

} // namespace

Bytes transformData(const NifWriter& w, const TransformData& v)
{
    Out o = w.out();
    // Type 4 keeps rotation as three float key groups, one per axis, in place of quaternion keys.
    const bool xyz = v.rotationType == 4;
    // With axis groups the stored count is 1, however many keys the axes hold; their real counts
    // are inside the groups.
    const uint32_t written = xyz ? 1 : uint32_t(v.rotations.size());
    // An override changes the stored count and whether the type is written, not the keys. With
    // rotationCount 0 and two rotations, the output has a zero, no type, and still both keys.
    const uint32_t count = v.rotationCount.value_or(written);
    o.u32(count);
    if (count != 0)
        o.u32(v.rotationType);
    if (xyz) {
        if (w.version <= ver(10, 1, 0, 0))
            o.skipped(4);
        for (const auto& axis : v.xyzRotations)
            floatKeys(o, axis.type, axis.keys);
    } else {
        for (const auto& k : v.rotations) {
            o.f32(k.time);
            o.floats(k.value.data(), 4);
            // Quaternion keys of type 2 carry no tangents, unlike the float and vector groups
            // written by keys() in blocks.cpp; just type 3 adds members.
            if (v.rotationType == 3)
                o.floats({k.tension, k.bias, k.continuity});
        }
    }
    vector3Keys(o, v.translations.type, v.translations.keys);
    floatKeys(o, v.scales.type, v.scales.keys);
    return o.bytes;
}

// An empty list gives a four-byte block holding a zero count, since the key type is left out with
// no keys. The same holds for the other blocks made of a single key group.
Bytes floatData(const NifWriter& w, const KeyList<float>& keys)
{
    Out o = w.out();
    floatKeys(o, keys.type, keys.keys);
    return o.bytes;
}

Bytes posData(const NifWriter& w, const KeyList<Vec3>& keys)
{
    Out o = w.out();
    vector3Keys(o, keys.type, keys.keys);
    return o.bytes;
}

Bytes boolData(const NifWriter& w, const KeyList<uint8_t>& keys)
{
    Out o = w.out();
    byteKeys(o, keys.type, keys.keys);
    return o.bytes;
}

// Unlike boolData there is no key type: a count, then five bytes per key. The count override
// leaves the pairs untouched, so the two can disagree.
Bytes visData(const NifWriter& w, const std::vector<std::pair<float, uint8_t>>& keys,
              std::optional<uint32_t> count)
{
    Out o = w.out();
    o.u32(count.value_or(uint32_t(keys.size())));
    for (const auto& [time, value] : keys) {
        o.f32(time);
        o.u8(value);
    }
    return o.bytes;
}

Bytes colorData(const NifWriter& w, const KeyList<Col4>& keys)
{
    Out o = w.out();
    colour4Keys(o, keys.type, keys.keys);
    return o.bytes;
}

// Both counts are written even for empty arrays, so the smallest block is eight zero bytes.
Bytes bsplineData(const NifWriter& w, const std::vector<float>& floats, const std::vector<int16_t>& compact)
{
    Out o = w.out();
    o.u32(uint32_t(floats.size()));
    o.floats(floats.data(), floats.size());
    o.u32(uint32_t(compact.size()));
    // The cast keeps the bit pattern, so -1 goes out as 0xFFFF.
    for (int16_t c : compact)
        o.u16(uint16_t(c));
    return o.bytes;
}

Bytes bsplineBasisData(const NifWriter& w, uint32_t controlPoints)
{
    Out o = w.out();
    o.u32(controlPoints);
    return o.bytes;
}

// Unpacks the struct for the overload in blocks.cpp, which also adds the three marker bytes needed
// up to 10.1.0.109.
void quatTransform(Out& o, const QuatTransform& v)
{
    quatTransform(o, v.translation, v.rotation, v.scale);
}

Bytes transformInterpolator(const NifWriter& w, const QuatTransform& t, int32_t data)
{
    Out o = w.out();
    quatTransform(o, t);
    if (interpolatorTransition(w.version))
        o.skipped(3);
    o.i32(data);
    return o.bytes;
}

Bytes floatInterpolator(const NifWriter& w, float value, int32_t data)
{
    Out o = w.out();
    o.f32(value);
    o.i32(data);
    return o.bytes;
}

Bytes point3Interpolator(const NifWriter& w, Vec3 value, int32_t data)
{
    Out o = w.out();
    o.floats(value.data(), 3);
    o.i32(data);
    return o.bytes;
}

Bytes boolInterpolator(const NifWriter& w, bool value, int32_t data)
{
    Out o = w.out();
    o.nifBool(value);
    o.i32(data);
    return o.bytes;
}

Bytes lookAtInterpolator(const NifWriter& w, const LookAtInterpolator& v)
{
    Out o = w.out();
    o.u16(v.flags);
    o.i32(v.lookAt);
    o.str(v.lookAtName);
    quatTransform(o, v.transform);
    // These three are links, not values; the scale here is separate from the scale inside the
    // transform above.
    o.i32(v.translation);
    o.i32(v.roll);
    o.i32(v.scale);
    return o.bytes;
}

Bytes pathInterpolator(const NifWriter& w, const PathInterpolator& v)
{
    Out o = w.out();
    o.u16(v.flags);
    o.i32(v.bankDirection);
    o.floats({v.maxBankAngle, v.smoothing});
    o.u16(uint16_t(v.followAxis));
    o.i32(v.pathData);
    o.i32(v.percentData);
    return o.bytes;
}

Bytes bsplineCompTransformInterpolator(const NifWriter& w, const BSplineCompTransform& v)
{
    Out o = w.out();
    bsplineInterpolator(o, v.start, v.stop, v.splineData, v.basisData);
    quatTransform(o, v.transform);
    o.u32(v.translationHandle);
    o.u32(v.rotationHandle);
    o.u32(v.scaleHandle);
    // Three pairs in the order of the handles: translation, rotation, scale.
    o.floats(v.ranges.data(), 6);
    return o.bytes;
}

// Same layout as the point version except for the width of the value: 32 bytes in total here
// against 40 there.
Bytes bsplineCompFloatInterpolator(const NifWriter& w, const BSplineCompValue& v)
{
    Out o = w.out();
    bsplineInterpolator(o, v.start, v.stop, v.splineData, v.basisData);
    o.f32(v.value[0]);
    o.u32(v.handle);
    o.floats({v.offset, v.halfRange});
    return o.bytes;
}

Bytes bsplineCompPoint3Interpolator(const NifWriter& w, const BSplineCompValue& v)
{
    Out o = w.out();
    bsplineInterpolator(o, v.start, v.stop, v.splineData, v.basisData);
    o.floats(v.value.data(), 3);
    o.u32(v.handle);
    o.floats({v.offset, v.halfRange});
    return o.bytes;
}

// valueSize counts bytes, not components: the block is 6 + valueSize bytes long, so a float value
// (4) gives 10.
Bytes blendInterpolator(const NifWriter& w, uint8_t flags, uint32_t valueSize)
{
    Out o = w.out();
    o.u8(flags);
    o.skipped(1);
    o.f32(0.0f);
    o.skipped(valueSize);
    return o.bytes;
}

Bytes transformController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    interpolatorPart(o, v);
    oldData(o, v);
    return o.bytes;
}

Bytes lightDimmerController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    interpolatorPart(o, v);
    return o.bytes;
}

Bytes materialColorController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    interpolatorPart(o, v);
    // The colour selector must stay between the interpolator link and the data link.
    if (w.version >= ver(10, 1, 0, 0))
        o.u16(v.targetColour);
    oldData(o, v);
    return o.bytes;
}

Bytes textureTransformController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    interpolatorPart(o, v);
    o.nifBool(v.shaderMap);
    o.u32(v.textureSlot);
    o.u32(v.operation);
    oldData(o, v);
    return o.bytes;
}

Bytes floatExtraDataController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    interpolatorPart(o, v);
    if (w.version >= ver(10, 2, 0, 0))
        o.str(v.extraDataName);
    if (w.version <= ver(10, 1, 0, 0)) {
        o.u8(v.oldExtraCount);
        // Seven fixed bytes plus one per counted entry: a count of 3 is followed by 10 marker
        // bytes.
        o.skipped(7 + size_t(v.oldExtraCount));
    }
    oldData(o, v);
    return o.bytes;
}

Bytes lookAtController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    timeController(o, v);
    if (w.version >= ver(10, 1, 0, 0))
        o.skipped(2);
    o.i32(v.data);
    return o.bytes;
}

Bytes uvController(const NifWriter& w, const InterpController& v)
{
    Out o = w.out();
    timeController(o, v);
    // The shared field is 32 bits wide; this block stores its low 16.
    o.u16(uint16_t(v.textureSlot));
    o.i32(v.data);
    return o.bytes;
}

Bytes multiTargetTransformController(const NifWriter& w, const TimeController& t,
                                     const std::vector<int32_t>& targets)
{
    Out o = w.out();
    timeController(o, t);
    if (interpolatorTransition(w.version))
        o.skipped(1);
    // The count is 16 bits, so more than 65535 targets would make it wrap and disagree with the
    // links that follow.
    o.u16(uint16_t(targets.size()));
    for (int32_t target : targets)
        o.i32(target);
    return o.bytes;
}

Bytes controllerSequence(const NifWriter& w, const ControllerSequence& v)
{
    Out o = w.out();
    const uint32_t version = w.version;
    o.str(v.name);
    if (version <= ver(10, 1, 0, 103)) {
        o.str(v.accumRootName);
        o.i32(v.textKeys);
    }
    o.u32(v.blockCount.value_or(uint32_t(v.blocks.size())));
    if (version >= ver(10, 1, 0, 106))
        o.u32(1); // array grow by
    for (const auto& b : v.blocks) {
        if (version <= ver(10, 1, 0, 103)) {
            o.str(b.targetName);
            o.i32(b.controller);
        }
        if (version >= ver(10, 1, 0, 106)) {
            o.i32(b.interpolator);
            o.i32(b.controller);
        }
        if (version >= ver(10, 1, 0, 104) && version <= ver(10, 1, 0, 110))
            o.skipped(4 + 2);
        if (version >= ver(10, 1, 0, 106) && w.userVersion != 0)
            o.u8(b.priority);
        if (version >= ver(10, 2, 0, 0)) {
            o.i32(b.stringPalette);
            // The order in this list is the file order.
            for (uint32_t offset :
                 {b.nodeName, b.propertyType, b.controllerType, b.controllerId, b.interpolatorId})
                o.u32(offset);
        }
    }
    if (version >= ver(10, 1, 0, 106)) {
        o.f32(v.weight);
        o.i32(v.textKeys);
        o.u32(v.cycleType);
        // Just this one version has the extra four bytes here and the single byte after the stop
        // time.
        if (version == ver(10, 1, 0, 106))
            o.skipped(4);
        o.f32(v.frequency);
        if (version <= ver(10, 4, 0, 1))
            o.skipped(4); // phase
        o.floats({v.start, v.stop});
        if (version == ver(10, 1, 0, 106))
            o.skipped(1);
        o.i32(v.manager);
        o.str(v.accumRootName);
        if (version >= ver(10, 1, 0, 113))
            o.i32(v.stringPalette);
    }
    return o.bytes;
}

Bytes controllerManager(const NifWriter& w, const TimeController& t, bool cumulative,
                        const std::vector<int32_t>& sequences, int32_t objectPalette)
{
    Out o = w.out();
    timeController(o, t);
    o.nifBool(cumulative);
    o.linkList(sequences);
    o.i32(objectPalette);
    return o.bytes;
}

Bytes defaultAVObjectPalette(const NifWriter& w, int32_t scene,
                             const std::vector<std::pair<std::string, int32_t>>& objects,
                             std::optional<uint32_t> count)
{
    Out o = w.out();
    o.i32(scene);
    o.u32(count.value_or(uint32_t(objects.size())));
    for (const auto& [name, object] : objects) {
        o.str(name);
        o.i32(object);
    }
    return o.bytes;
}

Bytes geomMorpherController(const NifWriter& w, const GeomMorpherController& v)
{
    Out o = w.out();
    timeController(o, v);
    if (interpolatorTransition(w.version))
        o.skipped(1);
    if (w.version >= ver(10, 0, 1, 2))
        o.u16(v.morpherFlags);
    o.i32(v.data);
    o.u8(v.alwaysUpdate);
    if (w.version >= ver(10, 1, 0, 106))
        o.linkList(v.interpolators);
    return o.bytes;
}

Bytes morphData(const NifWriter& w, const MorphData& v)
{
    Out o = w.out();
    o.u32(v.morphCount.value_or(uint32_t(v.morphs.size())));
    o.u32(v.vertexCount);
    o.u8(v.relativeTargets);
    for (const auto& m : v.morphs) {
        if (w.version >= ver(10, 1, 0, 106))
            o.str(m.frameName);
        if (w.version <= ver(10, 1, 0, 0))
            floatKeys(o, m.keys.type, m.keys.keys);
        if (w.version >= ver(10, 1, 0, 104))
            o.f32(m.legacyWeight);
        // No count precedes the vectors. Readers depend on the block's vertexCount, so each morph
        // must list that many for the block to be consistent.
        for (const Vec3& vec : m.vectors)
            o.floats(vec.data(), 3);
    }
    return o.bytes;
}

// All four groups are written even when empty, which gives at least 16 bytes.
Bytes uvData(const NifWriter& w, const std::array<KeyList<float>, 4>& groups)
{
    Out o = w.out();
    for (const auto& g : groups)
        floatKeys(o, g.type, g.keys);
    return o.bytes;
}

Bytes boneLodController(const NifWriter& w, const TimeController& t, const BoneLod& v)
{
    Out o = w.out();
    timeController(o, t);
    o.u32(0); // LOD
    o.u32(uint32_t(v.nodeGroups.size()));
    // The format stores two counts in a row; both come from nodeGroups, so they agree.
    o.u32(uint32_t(v.nodeGroups.size()));
    for (const auto& group : v.nodeGroups) {
        o.u32(uint32_t(group.size()));
        for (uint32_t node : group)
            o.u32(node);
    }
    o.u32(uint32_t(v.shapeGroups.size()));
    for (const auto& group : v.shapeGroups) {
        o.u32(uint32_t(group.size()));
        for (const auto& [a, b] : group) {
            o.u32(a);
            o.u32(b);
        }
    }
    // A flat list with one count, unlike the two nested lists above, whose groups carry their own.
    o.u32(uint32_t(v.shapeGroups2.size()));
    for (uint32_t s : v.shapeGroups2)
        o.u32(s);
    return o.bytes;
}

} // namespace vrn::nifwriter
