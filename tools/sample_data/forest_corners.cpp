// The forest's corner pieces: one model per shape of the four plots around a plot corner, with trees only
// in the quarters whose plot is forest, so that a forest ends at its plots' edges instead of spilling into
// the fields beside it. Each tree is a child of the root, so it stands on the ground at its own place and
// a town or a farm can clear it alone.
#include "art.hpp"
#include "scene_builder.hpp"

#include <string>

namespace vrn::sampledata {

namespace {

// Model units: the feature is drawn 1.8 times larger, so a quarter of a 60-unit plot is 16.7 units
// across. Trees stand 3 to 13 units in from the corner and their crowns reach 3.5 units out.
constexpr float crownRadius = 3.5f;

Surface treeSurface(nw::Vec3 diffuse, bool leaves)
{
    Surface s;
    s.texture = leaves ? "ForestLeaves.dds" : "SampleForest.dds";
    s.diffuse = diffuse;
    if (leaves) {
        s.alphaFlags = 0x12ED; // tested, not blended: leaves cut out of their texture
        s.alphaThreshold = 96;
        s.doubleSided = true;
    }
    return s;
}

// A conifer: a trunk and two crossed crowns, the upper one narrower.
int32_t addTree(SceneBuilder& s, const std::string& name, nw::Vec3 at, float height, nw::Vec3 green)
{
    const nw::NifWriter& w = s.w();
    const int32_t node = s.reserve("NiNode");
    const int32_t trunk = addShape(s, {name + "Trunk", {0, 0, 0}, -1, -1, {}},
                                   box({-0.45f, -0.45f, 0}, {0.45f, 0.45f, height * 0.5f}),
                                   treeSurface({0.45f, 0.3f, 0.18f}, false));
    Mesh crown = crossedQuads(2 * crownRadius, height * 0.6f);
    for (auto& v : crown.vertices)
        v[2] += height * 0.25f;
    Mesh top = crossedQuads(crownRadius * 1.2f, height * 0.45f);
    for (auto& v : top.vertices)
        v[2] += height * 0.6f;
    append(crown, top);
    const int32_t leaves =
        addShape(s, {name + "Crown", {0, 0, 0}, -1, -1, {}}, crown, treeSurface(green, true));
    nw::Node tree = namedNode(name, at);
    tree.children = {trunk, leaves};
    s.set(node, nw::node(w, tree));
    return node;
}

// The trees of one quarter, x and y pointing away from the corner.
struct Spot
{
    float x, y, height;
};
constexpr Spot quarterTrees[] = {{4.5f, 4, 11}, {11.5f, 5.5f, 13}, {6, 11.5f, 12}, {12, 12.5f, 10}};

} // namespace

void addForestCorners(ArtFiles& out)
{
    // The compass bits of the plots around a corner and the quarter each covers: NE 2, SE 8, SW 32, NW 128.
    struct Quarter
    {
        int32_t bit;
        float sx, sy;
    };
    const Quarter quarters[] = {{2, 1, 1}, {8, 1, -1}, {32, -1, -1}, {128, -1, 1}};
    // Shades of the leaves' own green, so that neighbouring trees stand apart.
    const nw::Vec3 greens[] = {{1, 1, 1}, {0.85f, 0.95f, 0.8f}, {1.1f, 1.05f, 0.9f}};
    for (int32_t mask = 1; mask < 256; ++mask) {
        if (mask & ~(2 | 8 | 32 | 128))
            continue;
        SceneBuilder s;
        const int32_t root = s.reserve("NiNode");
        nw::Node scene = namedNode("Scene Root");
        int n = 0;
        for (const Quarter& q : quarters) {
            if (!(mask & q.bit))
                continue;
            for (const Spot& spot : quarterTrees) {
                const nw::Vec3 at{q.sx * spot.x, q.sy * spot.y, 0};
                ++n;
                scene.children.push_back(addTree(s, "Tree" + std::to_string(n), at, spot.height,
                                                 greens[size_t(n) % std::size(greens)]));
            }
        }
        s.set(root, nw::node(s.w(), scene));
        out.push_back({"Art/Terrain/Features/SampleForest/ForestCorner" + std::to_string(mask) + ".nif",
                       s.file({root})});
    }
    out.push_back({"Art/Terrain/Features/SampleForest/ForestLeaves.dds",
                   tintedTexture("DXT5", 64, 64, 53, {0.3f, 0.62f, 0.22f}, 0.8f)});
}

} // namespace vrn::sampledata
