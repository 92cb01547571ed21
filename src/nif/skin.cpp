/*
 * Reads the three blocks of a skinned mesh: the links to its data and bones, the per-bone
 * transforms and weights, and the partitions. Counts come from the file, so they are checked
 * against the smallest size an element can have before lists are sized by them. Many arrays are
 * optional, and the version decides whether a flag announces them or they are simply there.
 */
#include "nif/skin.hpp"

#include "nif/records.hpp"

#include <cstring>

namespace vrn::nif {

Block readNiSkinInstance(Reader& r)
{
    auto skin = makeBlock<NiSkinInstance>();
    skin->data = r.link();
    if (r.version >= nifVersion(10, 1, 0, 101))
        skin->skinPartition = r.link();
    skin->skeletonRoot = r.link();
    skin->bones = r.linkList();
    return skin;
}

Block readNiSkinData(Reader& r)
{
    // A bone without weights: transform (52 bytes), centre, radius and the vertex count.
    constexpr uint64_t smallestBone = 36 + 12 + 4 + 12 + 4 + 2;
    // A u16 vertex and a float lie packed in the file, while the struct in memory is padded, so
    // weights are copied member by member.
    constexpr uint64_t weightBytes = 6;

    auto skin = makeBlock<NiSkinData>();
    skin->transform = readSkinTransform(r);
    const uint32_t boneCount = r.u32();
    if (r.version >= nifVersion(4, 0, 0, 2) && r.version <= nifVersion(10, 1, 0, 0))
        r.skip(4); // partition link
    const bool hasWeights = r.version < nifVersion(4, 2, 1, 0) || r.u8() != 0;
    r.sizeList(skin->bones, boneCount, smallestBone);
    for (auto& bone : skin->bones) {
        bone.transform = readSkinTransform(r);
        bone.center = r.vector3();
        bone.radius = r.f32();
        const uint16_t vertexCount = r.u16();
        // The vertex count is in the file even when the weights are not, so it is read first and
        // then dropped.
        if (!hasWeights)
            continue;
        r.requireArray(vertexCount, weightBytes);
        const uint8_t* p = r.bytes(uint64_t(vertexCount) * weightBytes).data();
        bone.weights.resize(vertexCount);
        for (auto& w : bone.weights) {
            std::memcpy(&w.vertex, p, 2);
            std::memcpy(&w.weight, p + 2, 4);
            p += weightBytes;
        }
    }
    return skin;
}

Block readNiSkinPartition(Reader& r)
{
    // Five u16 counts open every partition, and its flags follow even when every count is 0: four bytes
    // from 10.1.0.0, before that only the flag of the bone indices.
    const bool newer = r.version >= nifVersion(10, 1, 0, 0);
    const uint64_t flagBytes = newer ? 4 : r.version < nifVersion(4, 1, 0, 1) ? 4 : 1;
    const uint64_t smallestPartition = 10 + flagBytes;

    auto skin = makeBlock<NiSkinPartition>();
    r.sizeList(skin->partitions, r.u32(), smallestPartition);
    for (auto& part : skin->partitions) {
        part.vertexCount = r.u16();
        const uint16_t triangleCount = r.u16();
        const uint16_t boneCount = r.u16();
        const uint16_t stripCount = r.u16();
        part.weightsPerVertex = r.u16();
        // Widened before multiplying, since 65535 times 65535 does not fit a signed 32-bit int.
        const uint64_t weightCount = uint64_t(part.vertexCount) * part.weightsPerVertex;

        part.bones = r.u16Array(boneCount);
        // Older files have no flag here and always store the array. The next two tests work the
        // same way.
        if (!newer || r.byteBool())
            part.vertexMap = r.u16Array(part.vertexCount);
        if (!newer || r.nifBool())
            part.vertexWeights = r.array<float>(weightCount);
        // The lengths precede the face flag and are consumed even if no faces follow.
        List<uint16_t> stripLengths = r.u16Array(stripCount);
        if (!newer || r.nifBool()) {
            // Strips and triangles exclude each other: with any strips, triangleCount is not used.
            if (stripCount != 0) {
                part.strips = readStrips(r, std::move(stripLengths));
            } else {
                part.triangles = r.array<Triangle>(triangleCount);
            }
        }
        // Unlike the flags above, this one is read in every version.
        if (r.nifBool())
            part.boneIndices = r.array<uint8_t>(weightCount);
    }
    return skin;
}

} // namespace vrn::nif
