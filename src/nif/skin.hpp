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
    std::vector<Link> bones;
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
    std::vector<Bone> bones;
};

class NiSkinPartition : public NiObject
{
public:
    struct Partition
    {
        uint16_t vertexCount = 0;
        uint16_t weightsPerVertex = 0;
        std::vector<uint16_t> bones;
        std::vector<uint16_t> vertexMap;
        std::vector<float> vertexWeights;
        Strips strips;
        Array<Triangle> triangles;
        std::vector<uint8_t> boneIndices;
    };

    std::vector<Partition> partitions;
};

std::unique_ptr<NiObject> readNiSkinInstance(Reader& r);
std::unique_ptr<NiObject> readNiSkinData(Reader& r);
std::unique_ptr<NiObject> readNiSkinPartition(Reader& r);

} // namespace vrn::nif
