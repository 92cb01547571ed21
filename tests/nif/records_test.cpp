/*
 * Checks the record readers that blocks are built from, one record at a time and without a
 * surrounding file. A test encodes a record into an nw::Out for one version, wraps it in
 * RecordBytes, runs the reader on it and compares the fields. consumed() then proves that the
 * reader took exactly the bytes written, which catches a skipped or doubled field even where no
 * value is compared. Where sizes are also asserted, they pin the writer itself, so that the same
 * mistake in writer and reader cannot cancel out. Damaged input must fail with a message that
 * names the cause, in most cases with the offset reached.
 */
#include "nif/records.hpp"
#include "nif_fixture.hpp"

#include <cstring>

using namespace vrn::nif;

namespace {

// The oldest version these tests use, and so the one lacking the most fields.
constexpr uint32_t v4002 = nw::ver(4, 0, 0, 2);

} // namespace

TEST(NifRecords, ObjectRecordsReadExtraDataAsTheirVersionLaysItOut)
{
    {
        nw::Out o(nw::ver(5, 0, 0, 1));
        nw::objectNet(o, {"a", {}, 3});
        RecordBytes rb(o);
        NiObjectNET net;
        readObjectNET(rb.reader, net);
        EXPECT_TRUE(net.extraData.empty()); // the stored -1 adds nothing
        EXPECT_EQ(net.controller, 3);
        // Name length, the one character of "a", the extra data link and the controller link, 13
        // bytes in all.
        EXPECT_EQ(rb.bytes.size(), 4u + 1 + 4 + 4);
        EXPECT_TRUE(rb.consumed());
    }
    {
        nw::Out o(nw::ver(5, 0, 0, 1));
        nw::objectNet(o, {"a", {7}, -1});
        RecordBytes rb(o);
        NiObjectNET net;
        readObjectNET(rb.reader, net);
        // A single link other than -1 becomes a list of one, so callers see the same shape as with
        // the counted lists of later versions.
        EXPECT_EQ(net.extraData, (std::vector<Link>{7}));
    }
    {
        // From this version on the links are a counted list. Two of them show that the count is
        // honoured and that the controller is read from behind the list.
        nw::Out o(nw::ver(10, 0, 1, 0));
        nw::objectNet(o, {"name", {4, 5}, 6});
        RecordBytes rb(o);
        NiObjectNET net;
        readObjectNET(rb.reader, net);
        EXPECT_EQ(net.name, "name");
        EXPECT_EQ(net.extraData, (std::vector<Link>{4, 5}));
        EXPECT_EQ(net.controller, 6);
        EXPECT_TRUE(rb.consumed());
    }
    {
        // Strings stop at 1 MiB; link counts are checked against the data before the list exists.
        nw::Out o(nw::usualVersion);
        // One more than the limit, with no characters behind it: the error must come from the
        // length check and not from running out of data. Offset 0x4 is just past the length.
        o.u32((1u << 20) + 1);
        RecordBytes big(o);
        NiObjectNET net;
        expectFailure([&] { readObjectNET(big.reader, net); },
                      "string length 1048577 too large at offset 0x4");
        nw::Out lie(nw::usualVersion);
        lie.str("x");
        // 1000 links would need 4000 bytes, but only the 4 of the next link remain. The offset is
        // 9: five bytes of name and four of count.
        lie.u32(1000);
        lie.i32(1);
        RecordBytes lying(lie);
        expectFailure([&] { readObjectNET(lying.reader, net); },
                      "array length exceeds remaining data at offset 0x9");
    }
}

TEST(NifRecords, AVObjectTransformAndBoundingVolume)
{
    nw::AVObject av;
    av.name = "n";
    av.flags = 0x0E;
    av.translation = {1, 2, 3};
    // The matrix is not symmetric, so a transposed read would swap the 1 at index 1 with the -1 at
    // index 3 and fail below.
    av.rotation = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    av.scale = 2.5f;
    av.properties = {9, 10};
    av.collisionObject = 11;
    for (uint32_t version : {v4002, nw::ver(4, 2, 2, 0), nw::ver(4, 2, 2, 1), nw::usualVersion}) {
        // The marker given to the writer must have no effect on the values read.
        for (uint8_t marker : {uint8_t(0x00), uint8_t(0xCD), uint8_t(0xFF)}) {
            nw::Out o(version, marker);
            nw::avObject(o, av);
            RecordBytes rb(o);
            NiAVObject out;
            readAVObject(rb.reader, out);
            EXPECT_TRUE(rb.consumed());
            EXPECT_EQ(out.flags, 0x0E);
            EXPECT_EQ(out.translation.y, 2);
            EXPECT_EQ(out.rotation.m[1], 1);
            EXPECT_EQ(out.rotation.m[3], -1);
            EXPECT_EQ(out.scale, 2.5f);
            EXPECT_EQ(out.properties, (std::vector<Link>{9, 10}));
            EXPECT_EQ(out.collisionObject, version > nw::ver(4, 2, 2, 0) ? 11 : -1);
        }
    }
    // Defaults before anything is read.
    const NiAVObject fresh;
    EXPECT_EQ(fresh.scale, 1);
    EXPECT_EQ(fresh.rotation.m[0], 1);
    EXPECT_EQ(fresh.rotation.m[4], 1);
    EXPECT_EQ(fresh.rotation.m[1], 0);
    EXPECT_EQ(fresh.controller, -1);
    EXPECT_EQ(fresh.collisionObject, -1);

    // Up to 4.2.2.0 a bounding volume may follow; its size depends on its type.
    const struct
    {
        // skipped leaves out the four-byte type in front of the volume, which the size check below
        // adds back. The sizes in the later bounding volume test include it, hence 16 here and 20
        // there for type 0.
        uint32_t type;
        uint64_t skipped;
    } volumes[] = {{0, 16}, {1, 60}, {2, 32}};
    nw::AVObject bare;
    nw::Out plain(v4002);
    // The same object without a volume is the baseline, so the size difference is just the type
    // and the volume's own bytes.
    nw::avObject(plain, bare);
    for (const auto& volume : volumes) {
        nw::AVObject withVolume = bare;
        withVolume.boundingVolumeType = volume.type;
        nw::Out o(v4002);
        nw::avObject(o, withVolume);
        EXPECT_EQ(o.bytes.size(), plain.bytes.size() + 4 + volume.skipped);
        RecordBytes rb(o);
        NiAVObject out;
        readAVObject(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
    }
    nw::AVObject odd = bare;
    // The reader cannot tell how many bytes an unknown type takes, so it has to fail instead of
    // guessing where the next field starts.
    odd.boundingVolumeType = 3;
    nw::Out o(v4002);
    nw::avObject(o, odd);
    RecordBytes rb(o);
    NiAVObject out;
    expectFailure([&] { readAVObject(rb.reader, out); }, "bounding volume type not supported");
}

TEST(NifRecords, BoolsTakeFourBytesUntilVersion4_1)
{
    // Reading with the wrong width would leave three bytes over or take three too many, and
    // consumed() would notice the former.
    for (const auto& [version, width] : {std::pair{v4002, 4u}, std::pair{nw::ver(4, 1, 0, 1), 1u}}) {
        nw::Out o(version);
        o.nifBool(true);
        EXPECT_EQ(o.bytes.size(), width);
        RecordBytes rb(o);
        EXPECT_TRUE(rb.reader.nifBool());
        EXPECT_TRUE(rb.consumed());
    }
}

TEST(NifRecords, GeometryDataReadsTheFieldsOfItsVersion)
{
    nw::GeometryData g;
    g.groupId = 77;
    g.vertexCount = 2;
    // The keep and compress flags differ from each other and from the default 0, so both a swap
    // and a missed read are visible.
    g.keepFlags = 1;
    g.compressFlags = 2;
    g.vertices = {{1, 2, 3}, {4, 5, 6}};
    g.normals = {{0, 0, 1}, {0, 1, 0}};
    g.tangents = {{1, 0, 0}, {1, 0, 0}};
    g.bitangents = {{0, 1, 0}, {0, 0, 1}};
    g.center = {7, 8, 9};
    g.radius = 10;
    g.colours = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}};
    g.uvSets = {{{0, 0}, {1, 1}}, {{0.5f, 0.5f}, {0.25f, 0.75f}}};
    // The low bits hold 2, in step with the two entries in uvSets.
    g.dataFlags = 0x1002;
    g.consistencyFlags = 0x4000;
    g.additionalData = 12;

    struct Case
    {
        uint32_t version;
        // Each flag tells whether the version stores that field or group of fields; keep covers
        // the keep and compress flags, and tangents covers the bitangents too.
        bool group, keep, tangents, consistency, additional;
    };
    const Case cases[] = {
        {v4002, false, false, false, false, false},
        {nw::ver(10, 0, 1, 0), false, false, false, true, false},
        {nw::ver(10, 1, 0, 0), false, true, true, true, false},
        {nw::ver(10, 1, 0, 113), false, true, true, true, false},
        {nw::ver(10, 1, 0, 114), true, true, true, true, false},
        {nw::usualVersion, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Adds the version number to the message of any check that fails in this round.
        SCOPED_TRACE(c.version);
        nw::Out o(c.version);
        nw::geometryData(o, g);
        RecordBytes rb(o);
        NiGeometryData out;
        readGeometryData(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(out.groupId, c.group ? 77u : 0u);
        // A field the version lacks keeps its default: 0 for the numbers, -1 for the additional
        // data link and an empty list for the tangents.
        EXPECT_EQ(out.keepFlags, c.keep ? 1 : 0);
        EXPECT_EQ(out.compressFlags, c.keep ? 2 : 0);
        ASSERT_EQ(out.vertices.size(), 2u);
        EXPECT_EQ(out.vertices[1].z, 6);
        EXPECT_EQ(out.normals[1].y, 1);
        EXPECT_EQ(out.tangents.size(), c.tangents ? 2u : 0u);
        EXPECT_EQ(out.bitangents.size(), c.tangents ? 2u : 0u);
        if (c.tangents) {
            EXPECT_EQ(out.bitangents[1].z, 1);
        }
        EXPECT_EQ(out.center.z, 9);
        EXPECT_EQ(out.radius, 10);
        ASSERT_EQ(out.colours.size(), 2u);
        EXPECT_EQ(out.colours[1].a, 0.5f);
        EXPECT_EQ(out.dataFlags, 0x1002);
        ASSERT_EQ(out.uvSets.size(), 2u);
        EXPECT_EQ(out.uvSets[1][1].v, 0.75f);
        EXPECT_EQ(out.consistencyFlags, c.consistency ? 0x4000 : 0);
        EXPECT_EQ(out.additionalData, c.additional ? 12 : -1);
    }

    // A vertex count that the data cannot hold fails before the arrays are made.
    nw::GeometryData lying;
    // 60000 vertices of 12 bytes would need 720000 bytes, while one vertex is present. Offset 0x9
    // is past the group id (4), the vertex count (2), the keep and compress flags (1 each) and the
    // one-byte bool announcing vertices.
    lying.vertexCount = 60000;
    lying.vertices = {{1, 2, 3}};
    nw::Out o(nw::usualVersion);
    nw::geometryData(o, lying);
    RecordBytes rb(o);
    NiGeometryData out;
    expectFailure([&] { readGeometryData(rb.reader, out); },
                  "array length exceeds remaining data at offset 0x9");

    // Texture coordinate sets of no vertices take no bytes and are not kept, whatever the flags claim.
    nw::GeometryData empty;
    // The flags claim sets although the vertex count is 0. The reader keeps the flags as stored
    // but must not fill uvSets with empty entries.
    empty.dataFlags = 0x3F;
    nw::Out e(nw::usualVersion);
    nw::geometryData(e, empty);
    RecordBytes rbEmpty(e);
    NiGeometryData none;
    readGeometryData(rbEmpty.reader, none);
    EXPECT_TRUE(rbEmpty.consumed());
    EXPECT_EQ(none.dataFlags, 0x3F);
    EXPECT_TRUE(none.uvSets.empty());
}

TEST(NifRecords, ExtraDataControllersAndEffectsReadTheFieldsOfTheirVersion)
{
    for (uint32_t version : {v4002, nw::ver(10, 0, 1, 0)}) {
        nw::Out o(version);
        nw::extraData(o, {5, "note"});
        RecordBytes rb(o);
        NiExtraData out;
        readExtraData(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(out.nextExtraData, version < nw::ver(10, 0, 1, 0) ? 5 : -1);
        EXPECT_EQ(out.name, version < nw::ver(10, 0, 1, 0) ? "" : "note");
    }
    {
        nw::Out o(nw::usualVersion);
        nw::timeController(o, {3, 0x48, 2, 0.5f, 1, 4, 9});
        RecordBytes rb(o);
        NiTimeController out;
        readTimeController(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
        // Next link 4, flags 2, four floats 16 and target 4 make 26.
        EXPECT_EQ(rb.bytes.size(), 26u);
        EXPECT_EQ(out.nextController, 3);
        EXPECT_EQ(out.flags, 0x48);
        EXPECT_EQ(out.frequency, 2);
        EXPECT_EQ(out.phase, 0.5f);
        EXPECT_EQ(out.startTime, 1);
        EXPECT_EQ(out.stopTime, 4);
        EXPECT_EQ(out.target, 9);
        EXPECT_EQ(NiTimeController().frequency, 1);
    }
    {
        nw::Out o(nw::usualVersion);
        nw::bsplineInterpolator(o, 0.5f, 2, 3, 4);
        RecordBytes rb(o);
        NiBSplineInterpolator out;
        readBSplineInterpolator(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(out.stopTime, 2);
        EXPECT_EQ(out.splineData, 3);
        EXPECT_EQ(out.basisData, 4);
    }
    nw::Light light;
    light.name = "sun";
    // false is the opposite of the default, so the checks can tell a stored switch state from one
    // the version lacks.
    light.switchState = false;
    light.affectedNodes = {1, 2};
    light.dimmer = 0.5f;
    light.ambient = {0.1f, 0.2f, 0.3f};
    light.specular = {1, 1, 1};
    // Three steps of the layout: neither the switch state nor the affected nodes, then the nodes
    // alone, then both.
    for (uint32_t version : {v4002, nw::ver(10, 1, 0, 0), nw::ver(10, 1, 0, 106)}) {
        nw::Out o(version);
        nw::light(o, light);
        RecordBytes rb(o);
        NiLight out;
        readLight(rb.reader, out);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(out.name, "sun");
        EXPECT_EQ(out.switchState, version < nw::ver(10, 1, 0, 106));
        EXPECT_EQ(out.affectedNodes.size(), version < nw::ver(10, 1, 0, 0) ? 0u : 2u);
        EXPECT_EQ(out.dimmer, 0.5f);
        EXPECT_EQ(out.ambient.g, 0.2f);
        EXPECT_EQ(out.specular.b, 1);
    }
    EXPECT_EQ(NiLight().dimmer, 1);
    EXPECT_TRUE(NiLight().switchState);
}

TEST(NifRecords, TransformsReadTheirTranslationRotationAndScale)
{
    for (uint32_t version : {nw::ver(10, 1, 0, 109), nw::ver(10, 1, 0, 110)}) {
        nw::Out o(version);
        nw::quatTransform(o, {1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}, 2);
        EXPECT_EQ(o.bytes.size(), version <= nw::ver(10, 1, 0, 109) ? 35u : 32u);
        RecordBytes rb(o);
        const QuatTransform t = readQuatTransform(rb.reader);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(t.translation.z, 3);
        EXPECT_EQ(t.rotation.w, 0.5f);
        EXPECT_EQ(t.scale, 2);
    }
    const QuatTransform q;
    EXPECT_EQ(q.rotation.w, 1);
    EXPECT_EQ(q.scale, 1);

    nw::Out o(nw::usualVersion);
    nw::skinTransform(o, {{2, 0, 0, 0, 2, 0, 0, 0, 2}, {4, 5, 6}, 3});
    // Nine floats of rotation, three of translation and one of scale: 13 times 4 bytes.
    EXPECT_EQ(o.bytes.size(), 52u);
    RecordBytes rb(o);
    const SkinTransform s = readSkinTransform(rb.reader);
    EXPECT_EQ(s.rotation.m[8], 2);
    EXPECT_EQ(s.translation.y, 5);
    EXPECT_EQ(s.scale, 3);
}

TEST(NifRecords, BoundingVolumesAreSkippedByTypeAndNestedUnions)
{
    // Sizes include the four-byte type. Type 0xFFFFFFFF has no body at all, so the type is the
    // whole record.
    const struct
    {
        uint32_t type;
        uint64_t bytes;
    } sizes[] = {{0, 20}, {1, 64}, {2, 36}, {5, 32}, {0xFFFFFFFF, 4}};
    for (const auto& s : sizes) {
        nw::Out o(nw::usualVersion);
        nw::boundingVolume(o, {s.type, {}, {}});
        EXPECT_EQ(o.bytes.size(), s.bytes);
        RecordBytes rb(o);
        // The second argument is the nesting depth to start from, 0 for an outermost volume.
        skipBoundingVolume(rb.reader, 0);
        EXPECT_TRUE(rb.consumed()) << s.type;
    }
    // A union of a sphere and a box.
    nw::Out both(nw::usualVersion);
    // Type 4 is followed by a child count and then by whole volumes, each with its own type, so
    // the reader calls for the same skipping one level deeper.
    nw::boundingVolume(both, {4, {{0, {}, {}}, {1, {}, {}}}, {}});
    RecordBytes rbBoth(both);
    skipBoundingVolume(rbBoth.reader, 0);
    EXPECT_TRUE(rbBoth.consumed());

    // A chain of unions: depth 8 is still read, depth 9 is refused.
    auto chain = [](int depth) {
        nw::BoundingVolume v{0, {}, {}};
        // Each pass wraps the volume so far in a union with one child, so chain(n) is n unions
        // around a volume of type 0 that sits at depth n.
        for (int i = 0; i < depth; ++i)
            v = nw::BoundingVolume{4, {v}, {}};
        return v;
    };
    nw::Out deep(nw::usualVersion);
    nw::boundingVolume(deep, chain(8));
    RecordBytes rbDeep(deep);
    skipBoundingVolume(rbDeep.reader, 0);
    EXPECT_TRUE(rbDeep.consumed());
    nw::Out tooDeep(nw::usualVersion);
    // Each union puts 8 bytes, type and count, before its child. Nine of them end at 72, or 0x48,
    // so the innermost volume is refused before its type is read.
    nw::boundingVolume(tooDeep, chain(9));
    RecordBytes rbTooDeep(tooDeep);
    expectFailure([&] { skipBoundingVolume(rbTooDeep.reader, 0); },
                  "bounding volume nesting too deep at offset 0x48");

    nw::Out odd(nw::usualVersion);
    // Offset 0x4 is just behind the type, the only thing read before the failure.
    nw::boundingVolume(odd, {3, {}, {}});
    RecordBytes rbOdd(odd);
    expectFailure([&] { skipBoundingVolume(rbOdd.reader, 0); },
                  "unknown bounding volume type 3 at offset 0x4");

    nw::Out lying(nw::usualVersion);
    // The third member replaces the child count, here a huge one with no children behind it. Type
    // and count take 8 bytes, so the first missing child ends the read at 0x8.
    nw::boundingVolume(lying, {4, {}, 0x7FFFFFFF});
    RecordBytes rbLying(lying);
    expectFailure([&] { skipBoundingVolume(rbLying.reader, 0); }, "unexpected end of data at offset 0x8");
}

TEST(NifRecords, KeyGroupsTakeTheBytesOfTheirKeyType)
{
    {
        nw::Out o(nw::usualVersion);
        // A group without keys is only its count. The type 1 asked for is not stored, so the
        // reader reports 0.
        nw::floatKeys(o, 1, {});
        EXPECT_EQ(o.bytes.size(), 4u);
        RecordBytes rb(o);
        const auto group = readFloatKeys(rb.reader);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(group.keyType, 0u);
        EXPECT_TRUE(group.keys.empty());
    }
    // Bytes per float key by key type.
    for (const auto& [type, perKey] : {std::pair{1u, 8u}, {2u, 16u}, {3u, 20u}, {4u, 8u}, {5u, 8u}}) {
        nw::Out o(nw::usualVersion);
        // Each key is given every possible member, and the writer stores those its type has. With
        // type 2 that makes 8 + 2 * 16 = 40 bytes.
        nw::floatKeys(o, type, {{0.5f, 1, 2, 3, 4, 5, 6}, {1.5f, 7, 8, 9, 10, 11, 12}});
        EXPECT_EQ(o.bytes.size(), 8u + 2 * perKey);
        RecordBytes rb(o);
        const auto group = readFloatKeys(rb.reader);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(group.keyType, type);
        ASSERT_EQ(group.keys.size(), 2u);
        EXPECT_EQ(group.keys[1].time, 1.5f);
        EXPECT_EQ(group.keys[1].value, 7);
        // Members that do not belong to the key type must stay 0 although the source key had
        // values for them.
        EXPECT_EQ(group.keys[1].forward, type == 2 ? 8 : 0);
        EXPECT_EQ(group.keys[1].backward, type == 2 ? 9 : 0);
        EXPECT_EQ(group.keys[1].tension, type == 3 ? 10 : 0);
        EXPECT_EQ(group.keys[1].continuity, type == 3 ? 12 : 0);
    }
    {
        nw::Out o(nw::usualVersion);
        nw::byteKeys(o, 2, {{1, 200, 201, 202}});
        // Count and type take 8 bytes, the time 4, and value, forward and backward one byte each:
        // tangents have the width of the value, not of a float.
        EXPECT_EQ(o.bytes.size(), 8u + 4 + 3);
        RecordBytes rb(o);
        const auto group = readByteKeys(rb.reader);
        EXPECT_TRUE(rb.consumed());
        EXPECT_EQ(group.keys[0].backward, 202);
    }
    {
        nw::Out o(nw::usualVersion);
        // Two groups stand back to back in one buffer, so the second reads correctly only if the
        // first stopped exactly at its own end.
        nw::vector3Keys(o, 3, {{1, {1, 2, 3}}});
        nw::colour4Keys(o, 1, {{2, {1, 0, 0, 1}}});
        RecordBytes rb(o);
        EXPECT_EQ(readVector3Keys(rb.reader).keys[0].value.y, 2);
        EXPECT_EQ(readColour4Keys(rb.reader).keys[0].value.a, 1);
        EXPECT_TRUE(rb.consumed());
    }
    {
        nw::Out o(nw::usualVersion);
        nw::floatKeys(o, 6, {{0, 0}, {1, 1}});
        RecordBytes rb(o);
        // The type is checked once it has been read, behind the four-byte count, hence offset 0x8.
        expectFailure([&] { readFloatKeys(rb.reader); }, "invalid key type 6 at offset 0x8");
    }
    {
        // A key count the data cannot hold (at the smallest key of its type) fails before allocating.
        nw::Out o(nw::usualVersion);
        // A colour key of type 1 takes at least 20 bytes, time and four floats, and 16 are left.
        // The product 20 * 0x40000000 is 0x500000000, whose low 32 bits are zero, so a check done
        // in 32 bits would let this count through.
        o.u32(0x40000000);
        o.u32(1);
        o.floats({0, 0, 0, 0});
        RecordBytes rb(o);
        expectFailure([&] { readColour4Keys(rb.reader); },
                      "array length exceeds remaining data at offset 0x8");
    }
}
