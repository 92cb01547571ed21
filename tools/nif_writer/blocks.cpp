/*
 * Builds the bodies of NIF scene, geometry, skin and property blocks, and holds the shared records
 * the animation blocks also start with. Functions taking an Out append a record in place and nest
 * like the format's types: objectNet inside avObject, which in turn starts geometry, nodes and
 * lights. Functions returning Bytes open a new Out, call those records and add the fields of one
 * block. The version in the Out or the writer selects the layout. Stored counts and presence flags
 * are not checked against the arrays.
 */
#include "blocks.hpp"

namespace vrn::nifwriter {

namespace {

void vec3(Out& o, const Vec3& v)
{
    o.floats(v.data(), 3);
}

void vec3s(Out& o, const std::vector<Vec3>& vs)
{
    for (const Vec3& v : vs)
        vec3(o, v);
}

// Writes no count; callers store one first where the format has it.
void u16s(Out& o, const std::vector<uint16_t>& vs)
{
    for (uint16_t v : vs)
        o.u16(v);
}

void tris(Out& o, const std::vector<Tri>& ts)
{
    for (const Tri& t : ts)
        u16s(o, {t[0], t[1], t[2]});
}

// Payload size for the volume types that have a fixed one. Any other type gives 0, including type
// 4, whose content is a list of children instead.
uint32_t volumeBytes(uint32_t type)
{
    switch (type) {
    case 0:
        return 16;
    case 1:
        return 60;
    case 2:
        return 32;
    case 5:
        return 28;
    default:
        return 0;
    }
}

// Core of the four key group writers; value writes one T. The type decides the key size: a float
// key takes 8 bytes for type 1, 16 for type 2 with both tangents, and 20 for type 3. Two float
// keys of type 2 therefore give 8 + 32 = 40 bytes.
template <class T, class Write> void keys(Out& o, uint32_t type, const std::vector<Key<T>>& ks, Write value)
{
    o.u32(uint32_t(ks.size()));
    // The type is absent when there are no keys; writing it would shift everything after the group
    // by four bytes.
    if (ks.empty())
        return;
    o.u32(type);
    for (const Key<T>& k : ks) {
        o.f32(k.time);
        value(k.value);
        if (type == 2) {
            value(k.forward);
            value(k.backward);
        } else if (type == 3) {
            o.floats({k.tension, k.bias, k.continuity});
        }
    }
}

} // namespace

void objectNet(Out& o, const ObjectNet& v)
{
    o.str(v.name);
    // Older files hold one link, the head of a chain continued by the next link in extraData;
    // newer ones hold a counted list.
    if (o.version < ver(10, 0, 1, 0))
        o.i32(v.extraData.empty() ? -1 : v.extraData.front());
    else
        o.linkList(v.extraData);
    o.i32(v.controller);
}

void boundingVolume(Out& o, const BoundingVolume& v)
{
    o.u32(v.type);
    if (v.type == 4) {
        // The override changes this number alone; the loop still writes each child held, and
        // children may nest further.
        o.u32(v.childCount.value_or(uint32_t(v.children.size())));
        for (const BoundingVolume& child : v.children)
            boundingVolume(o, child);
        return;
    }
    o.skipped(volumeBytes(v.type));
}

void avObject(Out& o, const AVObject& v)
{
    objectNet(o, v);
    o.u16(v.flags);
    vec3(o, v.translation);
    o.floats(v.rotation.data(), 9);
    o.f32(v.scale);
    const bool old = o.version <= ver(4, 2, 2, 0);
    if (old)
        o.skipped(12); // velocity
    o.linkList(v.properties);
    if (!old) {
        o.i32(v.collisionObject);
        return;
    }
    o.nifBool(v.boundingVolumeType.has_value());
    if (v.boundingVolumeType) {
        o.u32(*v.boundingVolumeType);
        // Writes no child list, so type 4 here stores just its type number.
        o.skipped(volumeBytes(*v.boundingVolumeType));
    }
}

void geometry(Out& o, const Geometry& v)
{
    avObject(o, v);
    o.i32(v.data);
    o.i32(v.skinInstance);
    if (o.version >= ver(10, 0, 1, 0)) {
        // The flag byte is written even without a shader; the name and number follow only when it
        // is 1.
        o.u8(v.shader ? 1 : 0);
        if (v.shader) {
            o.str(v.shader->first);
            o.u32(v.shader->second);
        }
    }
}

void geometryData(Out& o, const GeometryData& v)
{
    const uint32_t version = o.version;
    // By default the low bits hold the number of UV sets and 0x1000 marks tangents: two sets with
    // tangents give 0x1002.
    const uint16_t flags =
        v.dataFlags.value_or(uint16_t(v.uvSets.size() | (v.tangents.empty() ? 0 : 0x1000)));
    if (version >= ver(10, 1, 0, 114))
        o.u32(v.groupId);
    o.u16(v.vertexCount);
    if (version >= ver(10, 1, 0, 0)) {
        o.u8(v.keepFlags);
        o.u8(v.compressFlags);
    }
    // Presence follows from the array, not from vertexCount, so a block can state a count and hold
    // no vertices.
    o.nifBool(!v.vertices.empty());
    vec3s(o, v.vertices);
    if (version >= ver(10, 0, 1, 0))
        o.u16(flags);
    o.nifBool(!v.normals.empty());
    vec3s(o, v.normals);
    if (!v.normals.empty() && (flags & 0x1000) && version >= ver(10, 1, 0, 0)) {
        vec3s(o, v.tangents);
        vec3s(o, v.bitangents);
    }
    vec3(o, v.center);
    o.f32(v.radius);
    o.nifBool(!v.colours.empty());
    for (const Col4& c : v.colours)
        o.floats(c.data(), 4);
    if (version < ver(10, 0, 1, 0))
        o.u16(flags);
    // The sets have no count of their own here; readers take it from the flags word, so an
    // override must still match to keep the block readable.
    for (const auto& set : v.uvSets)
        for (const Vec2& uv : set)
            o.floats(uv.data(), 2);
    if (version >= ver(10, 0, 1, 0))
        o.u16(v.consistencyFlags);
    if (version >= ver(20, 0, 0, 4))
        o.i32(v.additionalData);
}

// Rotation comes first here, while quatTransform starts with the translation.
void skinTransform(Out& o, const SkinTransform& v)
{
    o.floats(v.rotation.data(), 9);
    vec3(o, v.translation);
    o.f32(v.scale);
}

void extraData(Out& o, const ExtraData& v)
{
    if (o.version < ver(10, 0, 1, 0))
        o.i32(v.next);
    else
        o.str(v.name);
}

// 26 bytes at every version; controllers put their own fields after it.
void timeController(Out& o, const TimeController& v)
{
    o.i32(v.next);
    o.u16(v.flags);
    o.floats({v.frequency, v.phase, v.start, v.stop});
    o.i32(v.target);
}

void bsplineInterpolator(Out& o, float start, float stop, int32_t spline, int32_t basis)
{
    o.floats({start, stop});
    o.i32(spline);
    o.i32(basis);
}

// Takes a Light because that struct holds the effect fields, but leaves the dimmer and colours to
// light().
void dynamicEffect(Out& o, const Light& v)
{
    avObject(o, v);
    if (o.version >= ver(10, 1, 0, 106))
        o.u8(v.switchState ? 1 : 0);
    if (o.version >= ver(10, 1, 0, 0))
        o.linkList(v.affectedNodes);
}

void light(Out& o, const Light& v)
{
    dynamicEffect(o, v);
    o.f32(v.dimmer);
    vec3(o, v.ambient);
    vec3(o, v.diffuse);
    vec3(o, v.specular);
}

void quatTransform(Out& o, Vec3 translation, Col4 rotation, float scale)
{
    vec3(o, translation);
    o.floats(rotation.data(), 4);
    o.f32(scale);
    if (o.version <= ver(10, 1, 0, 109))
        o.skipped(3);
}

void floatKeys(Out& o, uint32_t type, const std::vector<Key<float>>& ks)
{
    keys(o, type, ks, [&](float v) { o.f32(v); });
}

void vector3Keys(Out& o, uint32_t type, const std::vector<Key<Vec3>>& ks)
{
    keys(o, type, ks, [&](const Vec3& v) { vec3(o, v); });
}

void byteKeys(Out& o, uint32_t type, const std::vector<Key<uint8_t>>& ks)
{
    keys(o, type, ks, [&](uint8_t v) { o.u8(v); });
}

void colour4Keys(Out& o, uint32_t type, const std::vector<Key<Col4>>& ks)
{
    keys(o, type, ks, [&](const Col4& v) { o.floats(v.data(), 4); });
}

Bytes node(const NifWriter& w, const Node& v)
{
    Out o = w.out();
    avObject(o, v);
    o.linkList(v.children);
    o.linkList(v.effects);
    return o.bytes;
}

Bytes billboardNode(const NifWriter& w, const Node& v, uint16_t mode)
{
    Out o = w.out();
    // Reuses the finished node body as a prefix, so a change to node() carries over here and to
    // switchNode.
    o.raw(node(w, v));
    if (w.version >= ver(10, 1, 0, 0))
        o.u16(mode);
    return o.bytes;
}

Bytes switchNode(const NifWriter& w, const Node& v, bool levelOfDetail, uint32_t rangeCount,
                 int32_t rangeData)
{
    Out o = w.out();
    o.raw(node(w, v));
    const bool newer = w.version >= ver(10, 1, 0, 0);
    if (newer)
        o.skipped(2); // switch flags
    o.skipped(4);     // active index
    // Each layout ignores one argument. With three ranges an old LOD node adds 4 + 12 + 4 + 24 =
    // 44 bytes after the node body; a newer one adds 2 + 4 + 4 = 10, whatever rangeCount is.
    if (levelOfDetail) {
        if (newer) {
            o.i32(rangeData);
        } else {
            o.skipped(12);
            o.u32(rangeCount);
            o.skipped(size_t(rangeCount) * 8);
        }
    }
    return o.bytes;
}

// Same bytes as the ranges inside an old LOD node, as a block of its own that the rangeData link
// can point to.
Bytes rangeLodData(const NifWriter& w, uint32_t rangeCount)
{
    Out o = w.out();
    o.skipped(12);
    o.u32(rangeCount);
    // Widened before multiplying, so where size_t is 64 bits a large count does not wrap at 32
    // bits.
    o.skipped(size_t(rangeCount) * 8);
    return o.bytes;
}

Bytes triShape(const NifWriter& w, const Geometry& v)
{
    Out o = w.out();
    geometry(o, v);
    return o.bytes;
}

Bytes triShapeData(const NifWriter& w, const TriShapeData& v)
{
    Out o = w.out();
    geometryData(o, v);
    o.u16(v.triangleCount);
    o.skipped(4); // triangle points
    // Older files have no presence byte, so hasTriangles is ignored and the listed triangles are
    // written.
    if (w.version < ver(10, 1, 0, 0)) {
        tris(o, v.triangles);
    } else {
        o.u8(v.hasTriangles ? 1 : 0);
        if (v.hasTriangles)
            tris(o, v.triangles);
    }
    o.u16(uint16_t(v.matchGroups.size()));
    for (const auto& group : v.matchGroups) {
        o.u16(uint16_t(group.size()));
        u16s(o, group);
    }
    return o.bytes;
}

Bytes triStripsData(const NifWriter& w, const TriStripsData& v)
{
    Out o = w.out();
    geometryData(o, v);
    o.u16(v.triangleCount);
    o.u16(uint16_t(v.strips.size()));
    // All strip lengths come first, then all points; the lengths stay even when hasPoints is
    // false.
    for (const auto& strip : v.strips)
        o.u16(uint16_t(strip.size()));
    if (w.version >= ver(10, 0, 1, 3))
        o.u8(v.hasPoints ? 1 : 0);
    // Without a stored flag the points are unconditional.
    if (w.version < ver(10, 0, 1, 3) || v.hasPoints)
        for (const auto& strip : v.strips)
            u16s(o, strip);
    return o.bytes;
}

Bytes skinInstance(const NifWriter& w, const SkinInstance& v)
{
    Out o = w.out();
    o.i32(v.data);
    if (w.version >= ver(10, 1, 0, 101))
        o.i32(v.partition);
    o.i32(v.root);
    o.linkList(v.bones);
    return o.bytes;
}

Bytes skinData(const NifWriter& w, const SkinData& v)
{
    Out o = w.out();
    skinTransform(o, v.transform);
    o.u32(v.boneCount.value_or(uint32_t(v.bones.size())));
    if (w.version >= ver(4, 0, 0, 2) && w.version <= ver(10, 1, 0, 0))
        o.skipped(4); // partition link
    const bool weights = w.version < ver(4, 2, 1, 0) || v.hasWeights;
    if (w.version >= ver(4, 2, 1, 0))
        o.u8(v.hasWeights ? 1 : 0);
    for (const auto& bone : v.bones) {
        skinTransform(o, bone.transform);
        vec3(o, bone.center);
        o.f32(bone.radius);
        // Stays in place when the weights are left out.
        o.u16(bone.vertexCount);
        if (!weights)
            continue;
        for (const auto& [vertex, weight] : bone.weights) {
            o.u16(vertex);
            o.f32(weight);
        }
    }
    return o.bytes;
}

Bytes skinPartition(const NifWriter& w, const SkinPartition& v)
{
    Out o = w.out();
    const bool newer = w.version >= ver(10, 1, 0, 0);
    o.u32(v.partitionCount.value_or(uint32_t(v.parts.size())));
    for (const auto& p : v.parts) {
        o.u16(p.vertexCount);
        o.u16(p.triangleCount);
        o.u16(uint16_t(p.bones.size()));
        o.u16(uint16_t(p.strips.size()));
        o.u16(p.weightsPerVertex);
        u16s(o, p.bones);
        if (newer)
            o.u8(p.hasVertexMap ? 1 : 0);
        if (!newer || p.hasVertexMap)
            u16s(o, p.vertexMap);
        if (newer)
            o.nifBool(p.hasWeights);
        if (!newer || p.hasWeights)
            for (float f : p.weights)
                o.f32(f);
        // Strip lengths do not depend on hasFaces; just the indices below do.
        for (const auto& strip : p.strips)
            o.u16(uint16_t(strip.size()));
        if (newer)
            o.nifBool(p.hasFaces);
        if (!newer || p.hasFaces) {
            // Strips take precedence: if a part lists both, its triangles are not written.
            if (!p.strips.empty())
                for (const auto& strip : p.strips)
                    u16s(o, strip);
            else
                tris(o, p.triangles);
        }
        // This flag is stored at every version, unlike the three above.
        o.nifBool(p.boneIndices.has_value());
        if (p.boneIndices)
            for (uint8_t b : *p.boneIndices)
                o.u8(b);
    }
    return o.bytes;
}

Bytes materialProperty(const NifWriter& w, const Material& v)
{
    Out o = w.out();
    objectNet(o, v);
    if (w.version <= ver(10, 0, 1, 2))
        o.u16(v.flags);
    vec3(o, v.ambient);
    vec3(o, v.diffuse);
    vec3(o, v.specular);
    vec3(o, v.emissive);
    o.floats({v.glossiness, v.alpha});
    return o.bytes;
}

Bytes alphaProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint8_t threshold)
{
    Out o = w.out();
    objectNet(o, net);
    o.u16(flags);
    o.u8(threshold);
    return o.bytes;
}

Bytes vertexColorProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint32_t vertexMode,
                          uint32_t lightingMode)
{
    Out o = w.out();
    objectNet(o, net);
    o.u16(flags);
    // Later versions end after the flags, and both mode arguments are ignored.
    if (w.version <= ver(20, 0, 0, 5)) {
        o.u32(vertexMode);
        o.u32(lightingMode);
    }
    return o.bytes;
}

Bytes zBufferProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint32_t function)
{
    Out o = w.out();
    objectNet(o, net);
    o.u16(flags);
    // Stored only inside this window; on either side of it the block ends with the flags.
    if (w.version >= ver(4, 1, 0, 12) && w.version <= ver(20, 0, 0, 5))
        o.u32(function);
    return o.bytes;
}

Bytes stencilProperty(const NifWriter& w, const Stencil& v)
{
    Out o = w.out();
    objectNet(o, v);
    if (w.version <= ver(10, 0, 1, 2))
        o.skipped(2); // flags
    o.nifBool(v.enabled);
    // The order in this list is the file order, seven 32-bit values.
    for (uint32_t x :
         {v.function, v.reference, v.mask, v.failAction, v.depthFailAction, v.passAction, v.drawMode})
        o.u32(x);
    return o.bytes;
}

// For properties whose body is nothing more than the name record and a flags word; the layout is
// the same at each version apart from the record itself.
Bytes flagProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags)
{
    Out o = w.out();
    objectNet(o, net);
    o.u16(flags);
    return o.bytes;
}

} // namespace vrn::nifwriter
