/*
 * Fills the leading parts that block types have in common, moving one cursor forward through the
 * file. The routines nest: readLight calls readDynamicEffect, which calls readAVObject, which
 * calls readObjectNET, and a block's own fields start where the outermost call stops. Links are
 * kept as raw numbers and not followed here. Data that is not kept must still be skipped at its
 * exact size, or the next read starts in the wrong place. The four key readers share one template
 * that differs only in the value type.
 */
#include "nif/records.hpp"

#include <fmt/format.h>

namespace vrn::nif {

void readObjectNET(Reader& r, NiObjectNET& object)
{
    r.string(object.name);
    // Older files hold at most one extra data link, negative when there is none. It goes into the
    // same list as the newer counted form, so users of the block handle one shape.
    if (r.version < nifVersion(10, 0, 1, 0)) {
        const Link single = r.link();
        if (single >= 0)
            object.extraData.push_back(single);
    } else {
        r.linkList(object.extraData);
    }
    object.controller = r.link();
}

void readAVObject(Reader& r, NiAVObject& object)
{
    readObjectNET(r, object);
    object.flags = r.u16();
    object.translation = r.vector3();
    object.rotation = r.matrix3();
    object.scale = r.f32();
    const bool old = r.version <= nifVersion(4, 2, 2, 0);
    if (old)
        r.skip(12);
    r.linkList(object.properties);
    if (!old) {
        object.collisionObject = r.link();
        return;
    }
    if (r.nifBool()) {
        // The volume is passed over by the size of its type. This switch takes types 0 to 2 only,
        // a narrower set than skipBoundingVolume accepts.
        switch (r.u32()) {
        case 0:
            r.skip(16);
            break;
        case 1:
            r.skip(60);
            break;
        case 2:
            r.skip(32);
            break;
        default:
            r.fail("bounding volume type not supported");
        }
    }
}

void readGeometry(Reader& r, NiGeometry& object)
{
    readAVObject(r, object);
    object.data = r.link();
    object.skinInstance = r.link();
    if (r.version >= nifVersion(10, 0, 1, 0)) {
        object.hasShader = r.byteBool();
        if (object.hasShader) {
            r.string(object.shaderName);
            object.shaderExtra = r.u32();
        }
    }
}

void readGeometryData(Reader& r, NiGeometryData& object)
{
    const uint32_t v = r.version;
    if (v >= nifVersion(10, 1, 0, 114))
        object.groupId = r.u32();
    object.vertexCount = r.u16();
    const uint64_t n = object.vertexCount;
    if (v >= nifVersion(10, 1, 0, 0)) {
        object.keepFlags = r.u8();
        object.compressFlags = r.u8();
    }
    // Every per-vertex array has its own presence flag but no count of its own, so it ends up
    // either empty or exactly n long.
    if (r.nifBool())
        r.list(object.vertices, n);
    if (v >= nifVersion(10, 0, 1, 0))
        object.dataFlags = r.u16();
    if (r.nifBool()) {
        r.list(object.normals, n);
        if ((object.dataFlags & 0x1000) && v >= nifVersion(10, 1, 0, 0)) {
            r.list(object.tangents, n);
            r.list(object.bitangents, n);
        }
    }
    object.center = r.vector3();
    object.radius = r.f32();
    if (r.nifBool())
        r.list(object.colours, n);
    // Older files put these flags after the colours. They must be read before the next step, which
    // takes the number of UV sets from them.
    if (v < nifVersion(10, 0, 1, 0))
        object.dataFlags = r.u16();
    // Sets of no vertices hold nothing and take no bytes in the file, so they are not kept.
    const uint32_t sets = n == 0 ? 0 : object.dataFlags & 0x3F;
    // The low six bits are the set count, so flags of 0x1002 give 2 sets. Each set then takes n
    // texture coordinates.
    r.sizeList(object.uvSets, sets, n * sizeof(Vector2));
    for (auto& set : object.uvSets)
        r.list(set, n);
    if (v >= nifVersion(10, 0, 1, 0))
        object.consistencyFlags = r.u16();
    if (v >= nifVersion(20, 0, 0, 4))
        object.additionalData = r.link();
}

void readExtraData(Reader& r, NiExtraData& object)
{
    // Older extra data is chained by a link and has no name; newer extra data is named and listed
    // by its owner, see readObjectNET.
    if (r.version < nifVersion(10, 0, 1, 0))
        object.nextExtraData = r.link();
    else
        r.string(object.name);
}

void readTimeController(Reader& r, NiTimeController& object)
{
    object.nextController = r.link();
    object.flags = r.u16();
    object.frequency = r.f32();
    object.phase = r.f32();
    object.startTime = r.f32();
    object.stopTime = r.f32();
    object.target = r.link();
}

void readBSplineInterpolator(Reader& r, NiBSplineInterpolator& object)
{
    object.startTime = r.f32();
    object.stopTime = r.f32();
    object.splineData = r.link();
    object.basisData = r.link();
}

void readDynamicEffect(Reader& r, NiDynamicEffect& object)
{
    readAVObject(r, object);
    if (r.version >= nifVersion(10, 1, 0, 106))
        object.switchState = r.byteBool();
    if (r.version >= nifVersion(10, 1, 0, 0))
        object.affectedNodes = r.linkList();
}

void readLight(Reader& r, NiLight& object)
{
    readDynamicEffect(r, object);
    object.dimmer = r.f32();
    object.ambient = r.colour3();
    object.diffuse = r.colour3();
    object.specular = r.colour3();
}

QuatTransform readQuatTransform(Reader& r)
{
    QuatTransform t;
    t.translation = r.vector3();
    t.rotation = r.quaternion();
    t.scale = r.f32();
    if (r.version <= nifVersion(10, 1, 0, 109))
        r.skip(3);
    return t;
}

SkinTransform readSkinTransform(Reader& r)
{
    SkinTransform t;
    // Rotation comes before translation here, the reverse of readQuatTransform, and is a matrix
    // instead of a quaternion.
    t.rotation = r.matrix3();
    t.translation = r.vector3();
    t.scale = r.f32();
    return t;
}

uint32_t readKeyType(Reader& r)
{
    const uint32_t type = r.u32();
    if (type < 1 || type > 5)
        r.fail(fmt::format("invalid key type {}", type));
    return type;
}

void skipBoundingVolume(Reader& r, uint32_t depth)
{
    constexpr uint32_t maxDepth = 8;
    // Type 4 makes this function call itself, so file data decides the recursion depth. Depths 0
    // to 8 are accepted and 9 fails, which bounds the stack use.
    if (depth > maxDepth)
        r.fail("bounding volume nesting too deep");
    const uint32_t type = r.u32();
    switch (type) {
    case 0:
        r.skip(16);
        return;
    case 1:
        r.skip(60);
        return;
    case 2:
        r.skip(32);
        return;
    case 5:
        r.skip(28);
        return;
    case 4: {
        // Nothing is kept, and every nested volume reads at least its type: a count beyond the data ends
        // where the data does.
        const uint32_t count = r.u32();
        for (uint32_t i = 0; i < count; ++i)
            skipBoundingVolume(r, depth + 1);
        return;
    }
    // This type has no data after it.
    case 0xFFFFFFFF:
        return;
    default:
        r.fail(fmt::format("unknown bounding volume type {}", type));
    }
}

Strips readStrips(Reader& r, List<uint16_t> lengths)
{
    uint64_t total = 0;
    // The index count is not passed in but is the sum of the lengths: strips of 3, 4 and 5 give 12
    // indices. The lengths are moved only after this loop has used them.
    for (uint16_t length : lengths)
        total += length;
    Strips strips;
    strips.indices = r.u16Array(total);
    strips.lengths = std::move(lengths);
    return strips;
}

namespace {

template <class T> T readKeyValue(Reader& r)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return r.u8();
    else if constexpr (std::is_same_v<T, float>)
        return r.f32();
    else
        return r.value<T>();
}

template <class T> KeyGroup<T> readKeys(Reader& r)
{
    KeyGroup<T> group;
    const uint32_t count = r.u32();
    // An empty group ends after its count. Reading a key type here would consume the field that
    // follows the group.
    if (count == 0)
        return group;
    group.keyType = readKeyType(r);
    // Time and value are the least a key can take. A float key is 8 bytes at minimum, 16 when
    // quadratic and 20 with the three Tbc numbers.
    r.sizeList(group.keys, count, 4 + sizeof(T));
    for (auto& key : group.keys) {
        key.time = r.f32();
        key.value = readKeyValue<T>(r);
        // Tangents have the same type as the value, while the Tbc parameters are floats for any
        // type. Other key types add nothing.
        if (group.keyType == KeyGroup<T>::Quadratic) {
            key.forward = readKeyValue<T>(r);
            key.backward = readKeyValue<T>(r);
        } else if (group.keyType == KeyGroup<T>::Tbc) {
            key.tension = r.f32();
            key.bias = r.f32();
            key.continuity = r.f32();
        }
    }
    return group;
}

} // namespace

KeyGroup<float> readFloatKeys(Reader& r)
{
    return readKeys<float>(r);
}

KeyGroup<Vector3> readVector3Keys(Reader& r)
{
    return readKeys<Vector3>(r);
}

KeyGroup<uint8_t> readByteKeys(Reader& r)
{
    return readKeys<uint8_t>(r);
}

KeyGroup<Colour4> readColour4Keys(Reader& r)
{
    return readKeys<Colour4>(r);
}

} // namespace vrn::nif
