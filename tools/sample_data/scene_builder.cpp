/*
 * Collects typed blocks under fixed indices and turns simple generated meshes into the blocks of a
 * NIF scene. A SceneBuilder hands out indices first and takes bodies later, so blocks can link to
 * each other in both directions; file() then needs a body for each index. The mesh functions fill
 * plain vertex and triangle arrays, which append() can join, and addShape() turns a finished mesh
 * and its surface into a shape block with its properties and data.
 */
#include "scene_builder.hpp"

#include <cmath>
#include <stdexcept>

namespace vrn::sampledata {

// The two arrays grow together, so a block's index is its place in both: the first call returns 0,
// the next 1. The body stays an empty optional until set() fills it.
int32_t SceneBuilder::reserve(const std::string& type)
{
    types.push_back(type);
    bodies.emplace_back();
    return int32_t(types.size() - 1);
}

void SceneBuilder::set(int32_t block, nw::Bytes body)
{
    // at() throws std::out_of_range for an index that was not reserved, including -1, which turns
    // into a huge size_t. A second call for the same block replaces its body.
    bodies.at(size_t(block)) = std::move(body);
}

int32_t SceneBuilder::add(const std::string& type, nw::Bytes body)
{
    const int32_t block = reserve(type);
    set(block, std::move(body));
    return block;
}

Bytes SceneBuilder::file(const std::vector<int32_t>& roots)
{
    // Blocks go into a copy, so the member gains none and file() can be called again after more
    // have been added.
    nw::NifWriter out = writer;
    for (size_t i = 0; i < types.size(); ++i) {
        // A body of zero bytes counts as written; only a missing one throws.
        if (!bodies[i])
            throw std::logic_error("block " + std::to_string(i) + " (" + types[i] +
                                   ") was reserved but never written");
        out.add(types[i], *bodies[i]);
    }
    return out.file(roots);
}

namespace {

constexpr float pi = 3.14159265358979f;

// The corners go round the face so that a, b, c turn counter-clockwise seen from the side the
// normal points to; the normal is taken as given, so the caller has to keep the two in step. The
// uvs put d at the texture's top left and b at its bottom right.
void quad(Mesh& m, nw::Vec3 a, nw::Vec3 b, nw::Vec3 c, nw::Vec3 d, nw::Vec3 normal)
{
    // Taken before the corners are added, so it is the index of a. Indices are 16 bits wide, which
    // limits a mesh to 65536 vertices.
    const uint16_t first = uint16_t(m.vertices.size());
    for (const nw::Vec3& p : {a, b, c, d}) {
        m.vertices.push_back(p);
        m.normals.push_back(normal);
    }
    m.uvs.insert(m.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m.triangles.push_back({first, uint16_t(first + 1), uint16_t(first + 2)});
    m.triangles.push_back({first, uint16_t(first + 2), uint16_t(first + 3)});
}

} // namespace

// Four sides and a top, with no face at the bottom: 20 vertices and 10 triangles. Corners are not
// shared between faces, since each face needs its own normal. l must lie below h on each axis, or
// the winding no longer agrees with the normals.
Mesh box(nw::Vec3 l, nw::Vec3 h)
{
    Mesh m;
    quad(m, {l[0], l[1], l[2]}, {h[0], l[1], l[2]}, {h[0], l[1], h[2]}, {l[0], l[1], h[2]}, {0, -1, 0});
    quad(m, {h[0], l[1], l[2]}, {h[0], h[1], l[2]}, {h[0], h[1], h[2]}, {h[0], l[1], h[2]}, {1, 0, 0});
    quad(m, {h[0], h[1], l[2]}, {l[0], h[1], l[2]}, {l[0], h[1], h[2]}, {h[0], h[1], h[2]}, {0, 1, 0});
    quad(m, {l[0], h[1], l[2]}, {l[0], l[1], l[2]}, {l[0], l[1], h[2]}, {l[0], h[1], h[2]}, {-1, 0, 0});
    quad(m, {l[0], l[1], h[2]}, {h[0], l[1], h[2]}, {h[0], h[1], h[2]}, {l[0], h[1], h[2]}, {0, 0, 1});
    return m;
}

Mesh annulus(float inner, float outer, uint32_t segments)
{
    Mesh m;
    // Runs one step past the last segment: the final pair lies where the first does but has u = 1
    // instead of 0, so the texture does not run backwards across the seam. Four segments give 10
    // vertices. At least one segment is needed, as the angle divides by the count.
    for (uint32_t i = 0; i <= segments; ++i) {
        const float a = 2 * pi * float(i) / float(segments);
        for (float r : {inner, outer}) {
            m.vertices.push_back({r * std::cos(a), r * std::sin(a), 0});
            m.normals.push_back({0, 0, 1});
            m.uvs.push_back({float(i) / float(segments), r == inner ? 0.0f : 1.0f});
        }
    }
    for (uint32_t i = 0; i < segments; ++i) {
        // a and b are the inner and outer vertex of this step, c and d those of the next.
        const uint16_t a = uint16_t(2 * i), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        m.triangles.push_back({a, b, d});
        m.triangles.push_back({a, d, c});
    }
    return m;
}

Mesh sphere(nw::Vec3 centre, float radius, uint32_t rings, uint32_t segments)
{
    Mesh m;
    // Row 0 is the pole at +z and the last row the one at -z. Each row repeats its first position
    // at the end for the texture seam, so it holds segments + 1 vertices.
    for (uint32_t r = 0; r <= rings; ++r) {
        const float polar = pi * float(r) / float(rings);
        for (uint32_t s = 0; s <= segments; ++s) {
            const float azimuth = 2 * pi * float(s) / float(segments);
            const nw::Vec3 n{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                             std::cos(polar)};
            m.vertices.push_back(
                {centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]});
            m.normals.push_back(n);
            m.uvs.push_back({float(s) / float(segments), float(r) / float(rings)});
        }
    }
    const uint32_t row = segments + 1;
    for (uint32_t r = 0; r < rings; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            // With 4 segments a row is 5 long, so r = 1, s = 2 gives a = 7, b = 8, c = 12, d = 13.
            // At the poles one triangle of each pair has no area, because two of its corners meet
            // there.
            const uint16_t a = uint16_t(r * row + s), b = uint16_t(a + 1), c = uint16_t(a + row),
                           d = uint16_t(c + 1);
            m.triangles.push_back({a, c, b});
            m.triangles.push_back({b, c, d});
        }
    }
    return m;
}

Mesh tube(nw::Vec3 top, float length, float radius, uint32_t rows, uint32_t segments)
{
    Mesh m;
    for (uint32_t r = 0; r <= rows; ++r) {
        // Row 0 lies at top and z falls from there, so v runs downwards and the winding used for
        // the sphere faces outwards here too.
        const float z = top[2] - length * float(r) / float(rows);
        for (uint32_t s = 0; s <= segments; ++s) {
            const float azimuth = 2 * pi * float(s) / float(segments);
            const nw::Vec3 n{std::cos(azimuth), std::sin(azimuth), 0};
            m.vertices.push_back({top[0] + radius * n[0], top[1] + radius * n[1], z});
            m.normals.push_back(n);
            m.uvs.push_back({float(s) / float(segments), float(r) / float(rows)});
        }
    }
    const uint32_t row = segments + 1;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(r * row + s), b = uint16_t(a + 1), c = uint16_t(a + row),
                           d = uint16_t(c + 1);
            m.triangles.push_back({a, c, b});
            m.triangles.push_back({b, c, d});
        }
    }
    return m;
}

std::vector<std::vector<uint16_t>> gridStrips(uint16_t first, uint32_t rows, uint32_t columns)
{
    // Down and across, row by row: a strip's even triangles are (a, c, b) and its odd ones (c, d, b).
    std::vector<std::vector<uint16_t>> strips(rows);
    // With first = 0, one row and two columns, the strip is 0 3 1 4 2 5, which holds the triangles
    // (0, 3, 1), (1, 3, 4), (1, 4, 2) and (2, 4, 5).
    const uint32_t row = columns + 1;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t s = 0; s <= columns; ++s)
            strips[r].insert(strips[r].end(),
                             {uint16_t(first + r * row + s), uint16_t(first + (r + 1) * row + s)});
    return strips;
}

// Both quads stand on z = 0 and cross at the z axis. Each has triangles facing one way only, so
// the far sides rely on Surface::doubleSided.
Mesh crossedQuads(float width, float height)
{
    Mesh m;
    const float w = width / 2;
    quad(m, {-w, 0, 0}, {w, 0, 0}, {w, 0, height}, {-w, 0, height}, {0, -1, 0});
    quad(m, {0, -w, 0}, {0, w, 0}, {0, w, height}, {0, -w, height}, {1, 0, 0});
    return m;
}

// The arrays are joined one by one without padding, so both meshes must fill the same per-vertex
// arrays, and either both or neither should have strips: addShape() ignores the triangle list once
// there is a strip.
void append(Mesh& to, const Mesh& from)
{
    // Read before the vertices are added: onto a mesh of 20 vertices, triangle (0, 1, 2) arrives
    // as (20, 21, 22).
    const uint16_t base = uint16_t(to.vertices.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
    to.uvs.insert(to.uvs.end(), from.uvs.begin(), from.uvs.end());
    to.colours.insert(to.colours.end(), from.colours.begin(), from.colours.end());
    for (const nw::Tri& t : from.triangles)
        to.triangles.push_back({uint16_t(t[0] + base), uint16_t(t[1] + base), uint16_t(t[2] + base)});
    for (const auto& strip : from.strips) {
        to.strips.emplace_back();
        for (uint16_t i : strip)
            to.strips.back().push_back(uint16_t(i + base));
    }
}

int32_t addShape(SceneBuilder& s, const Shape& shape, const Mesh& mesh, const Surface& surface)
{
    const nw::NifWriter& w = s.w();
    const bool stripped = !mesh.strips.empty();
    // Reserved first so that the shape precedes its properties and data; its body is set last,
    // when their indices are known.
    const int32_t block = s.reserve(stripped ? "NiTriStrips" : "NiTriShape");
    std::vector<int32_t> properties;

    nw::Material material;
    material.diffuse = surface.diffuse;
    material.ambient = surface.diffuse;
    material.emissive = surface.emissive;
    material.alpha = surface.alpha;
    material.controller = surface.materialController;
    properties.push_back(s.add("NiMaterialProperty", nw::materialProperty(w, material)));

    if (!surface.texture.empty()) {
        const int32_t texturing = s.reserve("NiTexturingProperty");
        nw::SourceTexture source;
        source.fileName = surface.texture;
        const int32_t sourceBlock = s.add("NiSourceTexture", nw::sourceTexture(w, source));
        nw::TexturingProperty t;
        t.controller = surface.textureController;
        t.slots[0] = nw::TexDesc{};
        t.slots[0]->source = sourceBlock;
        t.slots[0]->transform = nw::TexDesc::Transform{};
        s.set(texturing, nw::texturingProperty(w, t));
        properties.push_back(texturing);
    }
    // Presence decides, not value: flags of 0 still give a property.
    if (surface.alphaFlags)
        properties.push_back(
            s.add("NiAlphaProperty", nw::alphaProperty(w, {}, *surface.alphaFlags, surface.alphaThreshold)));
    if (surface.vertexColours)
        properties.push_back(s.add("NiVertexColorProperty", nw::vertexColorProperty(w, {}, 0, 2, 1)));
    if (surface.doubleSided)
        properties.push_back(s.add("NiStencilProperty", nw::stencilProperty(w, {})));
    properties.push_back(s.add("NiZBufferProperty", nw::zBufferProperty(w, {}, 3, 3)));

    nw::GeometryData data;
    data.vertexCount = uint16_t(mesh.vertices.size());
    data.vertices = mesh.vertices;
    data.normals = mesh.normals;
    data.colours = mesh.colours;
    if (!mesh.uvs.empty())
        data.uvSets = {mesh.uvs};
    // Starting from the first vertex keeps the origin out of the bounds; an empty mesh gets centre
    // and radius 0.
    nw::Vec3 low = mesh.vertices.empty() ? nw::Vec3{0, 0, 0} : mesh.vertices[0], high = low;
    for (const nw::Vec3& v : mesh.vertices)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], v[i]);
            high[i] = std::max(high[i], v[i]);
        }
    for (int i = 0; i < 3; ++i)
        data.center[i] = (low[i] + high[i]) / 2;
    // Half the box's diagonal, which reaches every vertex from the centre: a 2 x 2 x 1 box gives 3
    // / 2 = 1.5.
    data.radius = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2;
    int32_t dataBlock;
    if (stripped) {
        nw::TriStripsData strips;
        static_cast<nw::GeometryData&>(strips) = data;
        // Counted from the triangle list, not the strips, so a stripped mesh must keep both in
        // agreement.
        strips.triangleCount = uint16_t(mesh.triangles.size());
        strips.strips = mesh.strips;
        dataBlock = s.add("NiTriStripsData", nw::triStripsData(w, strips));
    } else {
        nw::TriShapeData shape;
        static_cast<nw::GeometryData&>(shape) = data;
        shape.triangleCount = uint16_t(mesh.triangles.size());
        shape.triangles = mesh.triangles;
        dataBlock = s.add("NiTriShapeData", nw::triShapeData(w, shape));
    }

    nw::Geometry g;
    g.name = shape.name;
    g.translation = shape.translation;
    g.properties = properties;
    g.data = dataBlock;
    g.skinInstance = shape.skin;
    g.controller = shape.controller;
    g.extraData = shape.extraData;
    // One body layout serves both shape types; only the type name and the data block differ.
    s.set(block, nw::triShape(w, g));
    return block;
}

nw::Node namedNode(const std::string& name, nw::Vec3 translation)
{
    nw::Node n;
    n.name = name;
    n.translation = translation;
    return n;
}

// manager and multi must be reserved already, as their bodies are set here. The root's own link to
// the manager is left to the caller.
void setAnimationManager(SceneBuilder& s, int32_t manager, int32_t multi, int32_t root, int32_t palette,
                         const std::vector<int32_t>& animated)
{
    nw::TimeController t;
    t.next = multi;
    t.flags = 0x48;
    t.target = root;
    s.set(manager, nw::controllerManager(s.w(), t, false, {}, palette));
    nw::TimeController mt;
    mt.flags = 0x48;
    mt.target = root;
    s.set(multi, nw::multiTargetTransformController(s.w(), mt, animated));
}

nw::Camera lookingAlongY(const std::string& name, nw::Vec3 position, float halfWidth, float halfHeight,
                         float farPlane, int32_t scene)
{
    nw::Camera cam;
    cam.name = name;
    cam.translation = position;
    // Read by rows, this sends the node's x axis to +y, its y axis to +z and its z axis to +x.
    cam.rotation = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    cam.left = -halfWidth;
    cam.right = halfWidth;
    cam.top = halfHeight;
    cam.bottom = -halfHeight;
    cam.nearPlane = 1;
    cam.farPlane = farPlane;
    cam.scene = scene;
    return cam;
}

} // namespace vrn::sampledata
