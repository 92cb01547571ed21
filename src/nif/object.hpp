#pragma once
// The classes NIF blocks become. Plain data: public fields whose defaults are what a field absent from the
// file's version means. Every field has its default here: blocks are made without being zeroed first.
// Consumers tell the classes apart by dynamic_cast from NiObject.
#include "nif/values.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::nif {

using Link = int32_t;
constexpr Link noLink = -1;

class NiObject
{
public:
    virtual ~NiObject() = default;

    // The name the block was read as: a view of the owning File's type-name string.
    std::string_view typeName;
};

// A block as its reader returns it and the file keeps it.
using Block = BlockOf<NiObject>;

class NiObjectNET : public NiObject
{
public:
    Text name;
    List<Link> extraData;
    Link controller = noLink;
};

class NiAVObject : public NiObjectNET
{
public:
    uint16_t flags = 0;
    Vector3 translation{};
    Matrix3 rotation;
    float scale = 1;
    List<Link> properties;
    Link collisionObject = noLink;
};

class NiProperty : public NiObjectNET
{};

class NiGeometry : public NiAVObject
{
public:
    Link data = noLink;
    Link skinInstance = noLink;
    bool hasShader = false;
    Text shaderName;
    uint32_t shaderExtra = 0;
};

class NiGeometryData : public NiObject
{
public:
    uint32_t groupId = 0;
    uint16_t vertexCount = 0;
    uint8_t keepFlags = 0;
    uint8_t compressFlags = 0;
    Array<Vector3> vertices;
    uint16_t dataFlags = 0;
    Array<Vector3> normals;
    Array<Vector3> tangents;
    Array<Vector3> bitangents;
    Vector3 center{};
    float radius = 0;
    Array<Colour4> colours;
    List<Array<Vector2>> uvSets;
    uint16_t consistencyFlags = 0;
    Link additionalData = noLink;
};

class NiTriBasedGeomData : public NiGeometryData
{
public:
    uint16_t triangleCount = 0;

    // The mesh as a plain triangle list, whichever form the file stored.
    virtual std::vector<Triangle> triangles() const = 0;
};

class NiExtraData : public NiObject
{
public:
    Link nextExtraData = noLink;
    Text name;
};

class NiTimeController : public NiObject
{
public:
    Link nextController = noLink;
    uint16_t flags = 0;
    float frequency = 1;
    float phase = 0;
    float startTime = 0;
    float stopTime = 0;
    Link target = noLink;
};

class NiInterpolator : public NiObject
{};

class NiBSplineInterpolator : public NiInterpolator
{
public:
    float startTime = 0;
    float stopTime = 0;
    Link splineData = noLink;
    Link basisData = noLink;
};

class NiDynamicEffect : public NiAVObject
{
public:
    bool switchState = true;
    List<Link> affectedNodes;
};

class NiLight : public NiDynamicEffect
{
public:
    float dimmer = 1;
    Colour3 ambient{};
    Colour3 diffuse{};
    Colour3 specular{};
    // Point and spot lights only.
    float constantAttenuation = 1;
    float linearAttenuation = 0;
    float quadraticAttenuation = 0;
    // Spot lights only.
    float cutoffAngle = 0;
    float exponent = 0;
};

// Blocks whose content is skipped: they keep their place so that block indices stay aligned.
class NiLODData : public NiObject
{};

class NiOpaque : public NiObject
{};

struct QuatTransform
{
    Vector3 translation{};
    Quaternion rotation;
    float scale = 1;
};

struct SkinTransform
{
    Matrix3 rotation;
    Vector3 translation{};
    float scale = 1;
};

// Triangle strips, kept flat: a vector per strip would take tens of bytes for a strip of a few bytes in the
// file.
struct Strips
{
    List<uint16_t> lengths;
    List<uint16_t> indices; // every strip's indices, one strip after another

    size_t size() const { return lengths.size(); }
    bool empty() const { return lengths.empty(); }
};

// Animation keys of one value type. Members a key type does not carry stay zero.
template <class T> struct KeyGroup
{
    enum KeyType : uint32_t
    {
        Linear = 1,
        Quadratic = 2,
        Tbc = 3,
        XyzRotation = 4,
        Constant = 5,
    };

    struct Key
    {
        float time = 0;
        T value{};
        T forward{};
        T backward{};
        float tension = 0;
        float bias = 0;
        float continuity = 0;
    };

    KeyGroup() = default;

    uint32_t keyType = 0;
    List<Key> keys;
};

} // namespace vrn::nif
