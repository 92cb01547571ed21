// A religion's founding scene: a small temple on a hill with a halo turning above it, seen through the
// scene's own camera. The halo turns by a controller of its own, so the scene plays without an
// animation set, as the religion screens show it.
#include "animations.hpp"
#include "art.hpp"
#include "scene_builder.hpp"

#include <string>
#include <vector>

namespace vrn::sampledata {

namespace {

constexpr float pi = 3.14159265f;

Surface stone(nw::Vec3 diffuse)
{
    Surface s;
    s.texture = "Founding.dds";
    s.diffuse = diffuse;
    return s;
}

} // namespace

void addFoundingScene(ArtFiles& out)
{
    const std::string folder = "Art/Movies/Religion/";
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t haloNode = s.reserve("NiNode");
    const int32_t turn = s.reserve("NiTransformController");
    const int32_t cameraNode = s.reserve("NiNode");
    const int32_t camera = s.reserve("NiCamera");

    const int32_t hill = addShape(s, {"Hill", {0, 0, 0}, -1, -1, {}}, box({-50, -50, -6}, {50, 50, 0}),
                                  stone({0.35f, 0.55f, 0.3f}));
    const int32_t floor = addShape(s, {"Floor", {0, 0, 0}, -1, -1, {}}, box({-18, -14, 0}, {18, 14, 3}),
                                   stone({0.8f, 0.78f, 0.7f}));
    std::vector<int32_t> temple = {hill, floor};
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? 13.0f : -13.0f, y = i / 2 ? 9.0f : -9.0f;
        temple.push_back(addShape(s, {"Column" + std::to_string(i), {x, y, 3}, -1, -1, {}},
                                  box({-2, -2, 0}, {2, 2, 20}), stone({0.9f, 0.88f, 0.8f})));
    }
    temple.push_back(addShape(s, {"Roof", {0, 0, 23}, -1, -1, {}}, box({-18, -14, 0}, {18, 14, 4}),
                              stone({0.7f, 0.35f, 0.25f})));

    // The halo: a glowing ring above the roof, turning once every four seconds.
    Surface glow = stone({1, 0.9f, 0.5f});
    glow.emissive = {0.9f, 0.75f, 0.3f};
    glow.doubleSided = true;
    const int32_t ring = addShape(s, {"HaloRing", {0, 0, 0}, -1, -1, {}}, annulus(8, 11, 24), glow);
    nw::TransformData keys;
    keys.rotations = {{0, turnZ(0)}, {2, turnZ(pi)}, {4, turnZ(2 * pi)}};
    keys.translations = {1, {{0, {0, 0, 36}}, {2, {0, 0, 39}}, {4, {0, 0, 36}}}};
    const int32_t data = s.add("NiTransformData", nw::transformData(w, keys));
    nw::QuatTransform rest;
    rest.translation = {0, 0, 36};
    const int32_t interpolator = s.add("NiTransformInterpolator", nw::transformInterpolator(w, rest, data));
    nw::InterpController c;
    c.flags = 0x48;
    c.stop = 4;
    c.target = haloNode;
    c.interpolator = interpolator;
    s.set(turn, nw::transformController(w, c));
    nw::Node halo = namedNode("Halo", {0, 0, 36});
    halo.controller = turn;
    halo.children = {ring};
    s.set(haloNode, nw::node(w, halo));

    // The camera stands south-west of the temple, a little above it; its node's x axis looks at it.
    nw::Node holder = namedNode("Founding Camera", {-70, -120, 30});
    holder.rotation = {0.866f, 0.5f, 0, -0.5f, 0.866f, 0, 0, 0, 1};
    holder.children = {camera};
    s.set(cameraNode, nw::node(w, holder));
    s.set(camera, nw::camera(w, lookingAlongY("Founding Camera", {0, 0, 0}, 0.5f, 0.32f, 600, root)));

    nw::Node scene = namedNode("Scene Root");
    scene.children = temple;
    scene.children.push_back(haloNode);
    scene.children.push_back(cameraNode);
    s.set(root, nw::node(w, scene));
    out.push_back({folder + "Founding.nif", s.file({root})});
    out.push_back({folder + "Founding.dds", ddsTexture("DXT1", 32, 32, 41)});
}

} // namespace vrn::sampledata
