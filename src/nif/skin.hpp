#pragma once
// Skinned meshes: the bones a mesh is bound to, their bind pose and weights, and the mesh split into
// partitions that each use a few bones.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiSkinInstance : public NiObject
{
public:
    Link data = noLink;
    Link skinPartition = noLink;
    Link skeletonRoot = noLink;
    List<Link> bones;
};

class NiSkinData : public NiObject
{
public:
    // Trivial, like the other value types, so that a bone's weights are sized without being written twice.
    struct Weight
    {
        uint16_t vertex;
        float weight;
    };

    struct Bone
    {
        SkinTransform transform;
        Vector3 center{};
        float radius = 0;
        Array<Weight> weights;
    };

    SkinTransform transform;
    List<Bone> bones;
};

class NiSkinPartition : public NiObject
{
public:
    struct Partition
    {
        uint16_t vertexCount = 0;
        uint16_t weightsPerVertex = 0;
        List<uint16_t> bones;
        List<uint16_t> vertexMap;
        List<float> vertexWeights;
        Strips strips;
        Array<Triangle> triangles;
        List<uint8_t> boneIndices;
    };

    List<Partition> partitions;
};

Block readNiSkinInstance(Reader& r);
Block readNiSkinData(Reader& r);
Block readNiSkinPartition(Reader& r);

} // namespace vrn::nif
