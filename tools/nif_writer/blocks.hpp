#pragma once
// Block bodies and shared records as the format lays them out at each version. Counts that the format
// stores apart from their arrays are plain fields, so a test can make them disagree.
#include "nif_writer.hpp"

#include <array>
#include <optional>

namespace vrn::nifwriter {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Col4 = std::array<float, 4>;
using Mat3 = std::array<float, 9>;
using Tri = std::array<uint16_t, 3>;

constexpr Mat3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct ObjectNet
{
    std::string name;
    std::vector<int32_t> extraData; // before 10.0.1.0 only the first is stored (-1 when empty)
    int32_t controller = -1;
};

struct BoundingVolume
{
    uint32_t type = 0;
    std::vector<BoundingVolume> children; // type 4
    std::optional<uint32_t> childCount;   // type 4, stored count when it should lie
};

struct AVObject : ObjectNet
{
    uint16_t flags = 0;
    Vec3 translation{0, 0, 0};
    Mat3 rotation = identity;
    float scale = 1;
    std::vector<int32_t> properties;
    int32_t collisionObject = -1;
    // Up to 4.2.2.0 only; the payload is the volume type's fixed size in marker bytes.
    std::optional<uint32_t> boundingVolumeType;
};

struct Node : AVObject
{
    std::vector<int32_t> children;
    std::vector<int32_t> effects;
};

struct Geometry : AVObject
{
    int32_t data = -1;
    int32_t skinInstance = -1;
    std::optional<std::pair<std::string, uint32_t>> shader;
};

struct GeometryData
{
    uint32_t groupId = 0;
    uint16_t vertexCount = 0;
    uint8_t keepFlags = 0;
    uint8_t compressFlags = 0;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec3> tangents; // written only with flag 0x1000 from 10.1.0.0
    std::vector<Vec3> bitangents;
    Vec3 center{0, 0, 0};
    float radius = 0;
    std::vector<Col4> colours;
    std::vector<std::vector<Vec2>> uvSets;
    std::optional<uint16_t> dataFlags; // default: the UV set count, plus 0x1000 when tangents are given
    uint16_t consistencyFlags = 0;
    int32_t additionalData = -1;
};

struct TriShapeData : GeometryData
{
    uint16_t triangleCount = 0;
    bool hasTriangles = true; // stored from 10.1.0.0
    std::vector<Tri> triangles;
    std::vector<std::vector<uint16_t>> matchGroups;
};

struct TriStripsData : GeometryData
{
    uint16_t triangleCount = 0;
    bool hasPoints = true; // stored from 10.0.1.3
    std::vector<std::vector<uint16_t>> strips;
};

struct SkinTransform
{
    Mat3 rotation = identity;
    Vec3 translation{0, 0, 0};
    float scale = 1;
};

struct SkinInstance
{
    int32_t data = -1;
    int32_t partition = -1;
    int32_t root = -1;
    std::vector<int32_t> bones;
};

struct SkinData
{
    struct Bone
    {
        SkinTransform transform;
        Vec3 center{0, 0, 0};
        float radius = 0;
        uint16_t vertexCount = 0; // stored count; the weights written are those listed
        std::vector<std::pair<uint16_t, float>> weights;
    };
    SkinTransform transform;
    std::optional<uint32_t> boneCount;
    bool hasWeights = true; // stored from 4.2.1.0
    std::vector<Bone> bones;
};

struct SkinPartition
{
    struct Part
    {
        uint16_t vertexCount = 0;
        uint16_t weightsPerVertex = 0;
        std::vector<uint16_t> bones;
        bool hasVertexMap = true, hasWeights = true, hasFaces = true; // stored from 10.1.0.0
        std::vector<uint16_t> vertexMap;
        std::vector<float> weights;
        std::vector<std::vector<uint16_t>> strips;
        uint16_t triangleCount = 0;
        std::vector<Tri> triangles;
        std::optional<std::vector<uint8_t>> boneIndices;
    };
    std::optional<uint32_t> partitionCount;
    std::vector<Part> parts;
};

struct Material : ObjectNet
{
    uint16_t flags = 0; // up to 10.0.1.2
    Vec3 ambient{1, 1, 1}, diffuse{1, 1, 1}, specular{0, 0, 0}, emissive{0, 0, 0};
    float glossiness = 10, alpha = 1;
};

struct Stencil : ObjectNet
{
    bool enabled = false;
    uint32_t function = 0, reference = 0, mask = 0xFFFFFFFF, failAction = 0, depthFailAction = 0,
             passAction = 0, drawMode = 0;
};

// Shared records that later block families start with.
struct ExtraData
{
    int32_t next = -1; // before 10.0.1.0
    std::string name;  // from 10.0.1.0
};

struct TimeController
{
    int32_t next = -1;
    uint16_t flags = 0;
    float frequency = 1, phase = 0, start = 0, stop = 0;
    int32_t target = -1;
};

struct Light : AVObject
{
    bool switchState = true;            // from 10.1.0.106
    std::vector<int32_t> affectedNodes; // from 10.1.0.0
    float dimmer = 1;
    Vec3 ambient{0, 0, 0}, diffuse{0, 0, 0}, specular{0, 0, 0};
};

template <class T> struct Key
{
    float time = 0;
    T value{}, forward{}, backward{};
    float tension = 0, bias = 0, continuity = 0;
};

void objectNet(Out& o, const ObjectNet& v);
void avObject(Out& o, const AVObject& v);
void boundingVolume(Out& o, const BoundingVolume& v);
void geometry(Out& o, const Geometry& v);
void geometryData(Out& o, const GeometryData& v);
void skinTransform(Out& o, const SkinTransform& v);
void extraData(Out& o, const ExtraData& v);
void timeController(Out& o, const TimeController& v);
void bsplineInterpolator(Out& o, float start, float stop, int32_t spline, int32_t basis);
void dynamicEffect(Out& o, const Light& v);
void light(Out& o, const Light& v);
void quatTransform(Out& o, Vec3 translation, Col4 rotation, float scale);

// A key group: count, key type (when keys exist), then the keys with the members the type carries.
void floatKeys(Out& o, uint32_t type, const std::vector<Key<float>>& keys);
void vector3Keys(Out& o, uint32_t type, const std::vector<Key<Vec3>>& keys);
void byteKeys(Out& o, uint32_t type, const std::vector<Key<uint8_t>>& keys);
void colour4Keys(Out& o, uint32_t type, const std::vector<Key<Col4>>& keys);

Bytes node(const NifWriter& w, const Node& v);
Bytes billboardNode(const NifWriter& w, const Node& v, uint16_t mode);
// Switch and level-of-detail nodes: LOD ranges are written before 10.1.0.0, a range-data link after.
Bytes switchNode(const NifWriter& w, const Node& v, bool levelOfDetail, uint32_t rangeCount = 0,
                 int32_t rangeData = -1);
Bytes rangeLodData(const NifWriter& w, uint32_t rangeCount);

Bytes triShape(const NifWriter& w, const Geometry& v);
Bytes triShapeData(const NifWriter& w, const TriShapeData& v);
Bytes triStripsData(const NifWriter& w, const TriStripsData& v);

Bytes skinInstance(const NifWriter& w, const SkinInstance& v);
Bytes skinData(const NifWriter& w, const SkinData& v);
Bytes skinPartition(const NifWriter& w, const SkinPartition& v);

Bytes materialProperty(const NifWriter& w, const Material& v);
Bytes alphaProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint8_t threshold);
Bytes vertexColorProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint32_t vertexMode,
                          uint32_t lightingMode);
Bytes zBufferProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags, uint32_t function);
Bytes stencilProperty(const NifWriter& w, const Stencil& v);
Bytes flagProperty(const NifWriter& w, const ObjectNet& net, uint16_t flags);

} // namespace vrn::nifwriter
