// The spaceship screen's launch pad: one scene holding every part of the ship, and one clip per state the
// screen asks for by number. A part's clips show it resting (hidden), pending (a pulsing outline), coming
// on (dropping into place) and on; the camera's clips circle the pad, close in on a part, and follow the
// ship up after its launch.
#include "animations.hpp"
#include "art.hpp"
#include "kfm_writer.hpp"
#include "scene_builder.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace vrn::sampledata {

namespace {

constexpr float pi = 3.14159265f;
constexpr const char* folder = "Art/Interface/Screens/Spaceship/";
constexpr const char* cameraName = "Spacecraft Camera";

// How a part's clips are numbered: by the instance built (count), by the kind chosen (kind), or by the
// casing's segment and kind (casing).
enum class Chosen
{
    count,
    kind,
    casing
};

struct Part
{
    const char* name;
    uint32_t base;
    Chosen chosen;
    uint32_t camera;
    nw::Vec3 place; // where its first instance sits on the ship
    nw::Vec3 size;
};

const Part parts[] = {
    {"Thrusters", 2000, Chosen::count, 1600, {-12, 0, 4}, {6, 6, 8}},
    {"Engine", 3000, Chosen::count, 1300, {0, -12, 4}, {8, 6, 10}},
    {"Cockpit", 4000, Chosen::kind, 1100, {0, 0, 60}, {8, 8, 8}},
    {"DockingBay", 5000, Chosen::kind, 1200, {0, 0, 48}, {10, 10, 6}},
    {"LifeSupport", 6000, Chosen::kind, 1400, {0, 0, 36}, {10, 10, 8}},
    {"StasisChamber", 7000, Chosen::kind, 1500, {0, 0, 24}, {10, 10, 8}},
    {"Casing", 8100, Chosen::casing, 100, {0, 0, 12}, {14, 14, 10}},
};

constexpr int instances = 3;      // counted instances, or kinds to choose from
constexpr int casingSegments = 5; // the casing's segments, bottom up

std::string shapeName(const Part& part, int first, int second)
{
    std::string name = std::string(part.name) + std::to_string(first);
    if (part.chosen == Chosen::casing)
        name += "_" + std::to_string(second);
    return name;
}

// Counted instances stand side by side and casing segments stack up; a kind changes the shape, not the place.
nw::Vec3 shapePlace(const Part& part, int first)
{
    nw::Vec3 at = part.place;
    if (part.chosen == Chosen::count)
        at[1] += 12.0f * float(first);
    else if (part.chosen == Chosen::casing)
        at[2] += part.size[2] * float(first);
    return at;
}

Surface plain(nw::Vec3 diffuse)
{
    Surface s;
    s.texture = "LaunchPad.dds";
    s.diffuse = diffuse;
    return s;
}

// Each kind of a part is shaped a little differently: narrower and taller as the kind goes up.
Mesh partMesh(const Part& part, int kind)
{
    const float shrink = 1.0f - 0.15f * float(kind);
    const nw::Vec3 half{part.size[0] * shrink / 2, part.size[1] * shrink / 2, part.size[2] / 2};
    const float lift = 0.2f * float(kind) * part.size[2];
    return box({-half[0], -half[1], 0}, {half[0], half[1], part.size[2] + lift});
}

Bytes launchPadModel(std::vector<std::string>& shapes)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t manager = s.reserve("NiControllerManager");
    const int32_t multi = s.reserve("NiMultiTargetTransformController");
    const int32_t palette = s.reserve("NiDefaultAVObjectPalette");
    const int32_t shipNode = s.reserve("NiNode");
    const int32_t cameraNode = s.reserve("NiNode");
    const int32_t camera = s.reserve("NiCamera");
    const int32_t target = s.reserve("NiNode");

    const int32_t pad = addShape(s, {"Pad", {0, 0, 0}, -1, -1, {}}, box({-60, -60, -4}, {60, 60, 0}),
                                 plain({0.55f, 0.55f, 0.6f}));
    // The service tower stands at the pad's far corner, clear of the camera's circle round the ship.
    const int32_t tower = addShape(s, {"Tower", {-48, 48, 0}, -1, -1, {}}, box({-3, -3, 0}, {3, 3, 70}),
                                   plain({0.7f, 0.3f, 0.2f}));
    std::vector<int32_t> pieces;
    std::vector<std::pair<std::string, int32_t>> named;
    for (const Part& part : parts) {
        const int firsts = part.chosen == Chosen::casing ? casingSegments : instances;
        const int seconds = part.chosen == Chosen::casing ? instances : 1;
        for (int first = 0; first < firsts; ++first)
            for (int second = 0; second < seconds; ++second) {
                const std::string name = shapeName(part, first, second);
                const int kind =
                    part.chosen == Chosen::count ? 0 : (part.chosen == Chosen::kind ? first : second);
                const int32_t shape = addShape(s, {name, shapePlace(part, first), -1, -1, {}},
                                               partMesh(part, kind), plain({0.85f, 0.85f, 0.9f}));
                pieces.push_back(shape);
                named.emplace_back(name, shape);
                shapes.push_back(name);
            }
    }
    nw::Node ship = namedNode("Ship");
    ship.children = pieces;
    s.set(shipNode, nw::node(w, ship));

    // The camera's node stands south of the pad and its clips move it; the camera it holds looks along the
    // node's x axis, and the node's ".Target" keeps it aimed at the middle of the ship.
    nw::Node holder = namedNode(cameraName, {0, -160, 50});
    holder.children = {camera};
    s.set(cameraNode, nw::node(w, holder));
    s.set(camera, nw::camera(w, lookingAlongY(cameraName, {0, 0, 0}, 0.4f, 0.3f, 1000, root)));
    s.set(target, nw::node(w, namedNode(std::string(cameraName) + ".Target", {0, 0, 35})));

    setAnimationManager(s, manager, multi, root, palette, {shipNode, cameraNode});
    named.insert(named.begin(), {{"Scene Root", root}, {"Ship", shipNode}, {cameraName, cameraNode}});
    s.set(palette, nw::defaultAVObjectPalette(w, root, named));

    nw::Node scene = namedNode("Scene Root");
    scene.controller = manager;
    scene.children = {pad, tower, shipNode, cameraNode, target};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

Channel alpha(const std::string& shape, std::vector<nw::Key<float>> keys)
{
    Channel c;
    c.node = shape;
    c.kind = Channel::Alpha;
    c.floats = std::move(keys);
    return c;
}

Clip clip(uint32_t id, float length, uint32_t cycle, std::vector<Channel> channels)
{
    return Clip{"Sequence" + std::to_string(id),
                0,
                length,
                cycle,
                {{0, "start"}, {length, "end"}},
                std::move(channels)};
}

Channel cameraMove(std::vector<nw::Key<nw::Vec3>> positions)
{
    Channel c;
    c.node = cameraName;
    c.rotations = {{0, {0.5f, 0.5f, 0.5f, 0.5f}}};
    c.translations = std::move(positions);
    return c;
}

} // namespace

void addLaunchPad(ArtFiles& out)
{
    std::vector<std::string> shapes;
    out.push_back({std::string(folder) + "LaunchPad.nif", launchPadModel(shapes)});
    out.push_back({std::string(folder) + "LaunchPad.dds", ddsTexture("DXT1", 64, 64, 51)});

    std::vector<Clip> clips;
    // A part's four states: resting hides the shapes, pending pulses, coming on drops in, on shows.
    const auto states = [&](uint32_t first, const std::vector<std::string>& names) {
        std::vector<Channel> pending, appear, on;
        for (const std::string& name : names) {
            pending.push_back(alpha(name, {{0, 0.2f}, {0.5f, 0.6f}, {1, 0.2f}}));
            appear.push_back(alpha(name, {{0, 0}, {1.5f, 1}}));
            on.push_back(alpha(name, {{0, 1}}));
        }
        clips.push_back(clip(first + 5, 1, 0, pending));
        clips.push_back(clip(first + 10, 1.5f, 2, appear));
        clips.push_back(clip(first + 11, 0.1f, 2, on));
    };
    for (const Part& part : parts) {
        if (part.chosen == Chosen::casing) {
            for (int n = 0; n < casingSegments; ++n) {
                std::vector<Channel> resting;
                for (int kind = 0; kind < instances; ++kind)
                    resting.push_back(alpha(shapeName(part, n, kind), {{0, 0}}));
                clips.push_back(clip(part.base + 100 * n, 0.1f, 2, resting));
                for (int kind = 0; kind < instances; ++kind)
                    states(part.base + 100 * n + 10 * kind, {shapeName(part, n, kind)});
            }
            continue;
        }
        std::vector<Channel> resting;
        for (int i = 0; i < instances; ++i)
            resting.push_back(alpha(shapeName(part, i, 0), {{0, 0}}));
        clips.push_back(clip(part.base, 0.1f, 2, resting));
        for (int i = 0; i < instances; ++i)
            states(part.base + 10 * i, {shapeName(part, i, 0)});
    }

    // The camera: circling the pad, pulling back for the launch, closing in on each part.
    std::vector<nw::Key<nw::Vec3>> circle;
    for (int k = 0; k <= 8; ++k) {
        const float a = float(k) * pi / 4;
        circle.push_back({float(k), {120 * std::sin(a), -160 * std::cos(a), 50}});
    }
    clips.push_back(clip(1000, 8, 0, {cameraMove(circle)}));
    clips.push_back(clip(1001, 3, 2, {cameraMove({{0, {0, -160, 50}}, {3, {0, -260, 120}}})}));
    for (const Part& part : parts) {
        const uint32_t closeUps = part.chosen == Chosen::casing ? casingSegments : 1;
        for (uint32_t n = 0; n < closeUps; ++n) {
            nw::Vec3 at = shapePlace(part, int(n));
            clips.push_back(
                clip(part.camera + 100 * n, 1.5f, 2,
                     {cameraMove({{0, {0, -160, 50}}, {1.5f, {at[0], at[1] - 60, at[2] + 10}}})}));
        }
    }
    // After the launch the ship climbs and its engines glow.
    Channel climb;
    climb.node = "Ship";
    climb.rotations = {{0, turnZ(0)}};
    climb.translations = {{0, {0, 0, 0}}, {6, {0, 0, 400}}};
    clips.push_back(clip(3031, 6, 0, {climb}));
    std::vector<Channel> glow;
    for (int i = 0; i < instances; ++i) {
        Channel c;
        c.node = shapeName(parts[1], i, 0);
        c.kind = Channel::Emissive;
        c.colours = {{0, {0.2f, 0.1f, 0}}, {0.25f, {1, 0.6f, 0.1f}}, {0.5f, {0.2f, 0.1f, 0}}};
        glow.push_back(c);
    }
    clips.push_back(clip(3041, 0.5f, 0, glow));

    const std::string kf = "LaunchPad.kf";
    out.push_back({std::string(folder) + kf, kfFile(clips)});
    std::vector<nw::KfmSequence> sequences;
    for (uint32_t index = 0; index < clips.size(); ++index) {
        nw::KfmSequence sequence;
        sequence.id = uint32_t(std::stoul(clips[index].name.substr(std::string("Sequence").size())));
        sequence.kfFile = kf;
        sequence.index = index;
        sequences.push_back(sequence);
    }
    nw::KfmFile kfm;
    kfm.modelPath = "LaunchPad.nif";
    kfm.modelRoot = "Scene Root";
    kfm.sequences = sequences;
    out.push_back({std::string(folder) + "LaunchPad.kfm", kfm.bytes()});
}

} // namespace vrn::sampledata
