#pragma once
// Builds a NIF file whose blocks may link forwards: a block's index is reserved before its body exists.
#include "animation_blocks.hpp"
#include "art.hpp"
#include "blocks.hpp"
#include "effect_blocks.hpp"
#include "texturing_blocks.hpp"

#include <optional>

namespace vrn::sampledata {

namespace nw = vrn::nifwriter;

class SceneBuilder
{
public:
    SceneBuilder() : writer(nw::usualVersion) {}

    const nw::NifWriter& w() const { return writer; }

    int32_t reserve(const std::string& type);
    void set(int32_t block, nw::Bytes body);
    int32_t add(const std::string& type, nw::Bytes body);
    Bytes file(const std::vector<int32_t>& roots);

private:
    nw::NifWriter writer;
    std::vector<std::string> types;
    std::vector<std::optional<nw::Bytes>> bodies;
};

struct Mesh
{
    std::vector<nw::Vec3> vertices;
    std::vector<nw::Vec3> normals;
    std::vector<nw::Vec2> uvs;
    std::vector<nw::Col4> colours;
    std::vector<nw::Tri> triangles;
    // When set, the shape is stored as strips (the triangles are kept for whoever walks the mesh).
    std::vector<std::vector<uint16_t>> strips;
};

Mesh box(nw::Vec3 low, nw::Vec3 high);
// A flat ring in the z = 0 plane, its texture's u running around it.
Mesh annulus(float inner, float outer, uint32_t segments);
// A rough sphere: rings x segments quads.
Mesh sphere(nw::Vec3 centre, float radius, uint32_t rings, uint32_t segments);
// An open vertical cylinder hanging down from top: rows x segments quads, laid out as the sphere is.
Mesh tube(nw::Vec3 top, float length, float radius, uint32_t rows, uint32_t segments);
// One strip per row of a grid of (rows + 1) x (columns + 1) vertices numbered from first, giving the
// triangles of sphere() and tube() with the same winding.
std::vector<std::vector<uint16_t>> gridStrips(uint16_t first, uint32_t rows, uint32_t columns);
// A vertical two-sided quad, for leaves and flames.
Mesh crossedQuads(float width, float height);
void append(Mesh& to, const Mesh& from);

struct Surface
{
    std::string texture; // a file name, looked up beside the model
    nw::Vec3 diffuse{1, 1, 1};
    nw::Vec3 emissive{0, 0, 0};
    float alpha = 1;
    std::optional<uint16_t> alphaFlags; // an alpha property when set
    uint8_t alphaThreshold = 128;
    bool vertexColours = false;
    bool doubleSided = false;
    int32_t textureController = -1; // on the texturing property
    int32_t materialController = -1;
};

struct Shape
{
    std::string name;
    nw::Vec3 translation{0, 0, 0};
    int32_t skin = -1;
    int32_t controller = -1;
    std::vector<int32_t> extraData;
};

// The shape, its render states and its data; returns the shape's block.
int32_t addShape(SceneBuilder& s, const Shape& shape, const Mesh& mesh, const Surface& surface);

nw::Node namedNode(const std::string& name, nw::Vec3 translation = {0, 0, 0});

// The root's controller manager (no sequences of its own: they come from KF files) and the multi-target
// controller that names the objects its sequences animate.
void setAnimationManager(SceneBuilder& s, int32_t manager, int32_t multi, int32_t root, int32_t palette,
                         const std::vector<int32_t>& animated);

// A camera at `position` looking along +y (its node's x axis is the view direction, z up), whose frustum
// reaches halfWidth and halfHeight to each side at unit distance, drawing the scene below `scene`.
nw::Camera lookingAlongY(const std::string& name, nw::Vec3 position, float halfWidth, float halfHeight,
                         float farPlane, int32_t scene);

} // namespace vrn::sampledata
