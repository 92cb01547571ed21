// The pieces the map view lays on plots: road and river pieces, two improvements, a city's houses, walls,
// and the mouse cursors the interface modes name. Plots are 60 units across, centred on the origin; pieces
// lie just above it.
#include "animations.hpp"
#include "art.hpp"
#include "scene_builder.hpp"
#include "tools/cursor_writer/cursor_writer.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vrn::sampledata {

namespace {

constexpr float half = 30.0f;

Surface plain(const std::string& texture, nw::Vec3 diffuse)
{
    Surface s;
    s.texture = texture;
    s.diffuse = diffuse;
    return s;
}

// One model of flat boxes, all of one surface.
Bytes flatModel(const std::string& name, const std::vector<std::pair<nw::Vec3, nw::Vec3>>& boxes,
                const std::string& texture, nw::Vec3 diffuse)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    Mesh mesh;
    for (const auto& [low, high] : boxes)
        append(mesh, box(low, high));
    const int32_t shape = addShape(s, {name, {0, 0, 0}, -1, -1, {}}, mesh, plain(texture, diffuse));
    nw::Node scene;
    scene.name = "Scene Root";
    scene.children = {shape};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

struct Part
{
    std::string name;
    std::vector<std::pair<nw::Vec3, nw::Vec3>> boxes;
    std::string texture;
    nw::Vec3 diffuse;
};

// A node that a model's work clip moves, holding parts of its own placed about the node's origin.
struct MovingPart
{
    std::string name;
    nw::Vec3 at;
    std::vector<Part> parts;
};

int32_t partShape(SceneBuilder& s, const Part& part)
{
    Mesh mesh;
    for (const auto& [low, high] : part.boxes)
        append(mesh, box(low, high));
    return addShape(s, {part.name, {0, 0, 0}, -1, -1, {}}, mesh, plain(part.texture, part.diffuse));
}

// One model of several shapes of flat boxes, each with its own surface, all drawn as one piece; the
// clearings are empty nodes named as clearing markers, where the map takes the trees of a forest away
// (each clears about ten units around it); the moving parts are nodes for a work clip to turn and shift.
Bytes namedSurfaces(const std::vector<Part>& parts, const std::vector<nw::Vec3>& clearings,
                    const std::vector<MovingPart>& moving = {})
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t group = s.reserve("NiNode");
    nw::Node body = namedNode(parts.front().name + "Group");
    for (const Part& part : parts)
        body.children.push_back(partShape(s, part));
    for (const MovingPart& m : moving) {
        const int32_t node = s.reserve("NiNode");
        nw::Node holder = namedNode(m.name, m.at);
        for (const Part& part : m.parts)
            holder.children.push_back(partShape(s, part));
        s.set(node, nw::node(w, holder));
        body.children.push_back(node);
    }
    for (size_t i = 0; i < clearings.size(); ++i)
        body.children.push_back(
            s.add("NiNode", nw::node(w, namedNode("TreeCut" + std::to_string(i + 1), clearings[i]))));
    s.set(group, nw::node(w, body));
    nw::Node scene;
    scene.name = "Scene Root";
    scene.children = {group};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

nw::Col4 turnY(float angle)
{
    return {std::cos(angle / 2), 0, std::sin(angle / 2), 0};
}

// A node turning round its axis `turns` times over the clip, in quarter turns (keys a quarter apart
// interpolate the short way round).
Channel spin(const std::string& node, nw::Vec3 at, float length, int turns, nw::Col4 (*turn)(float))
{
    Channel c;
    c.node = node;
    for (int quarter = 0; quarter <= 4 * turns; ++quarter)
        c.rotations.push_back(
            {length * float(quarter) / float(4 * turns), turn(float(quarter) * 3.14159265f / 2)});
    c.translations = {{0, at}};
    return c;
}

// The improvement's work, played in a loop as the map's sequence 1000 in a KFM beside the model.
void addWorkClip(ArtFiles& out, const std::string& folder, const std::string& name,
                 std::vector<Channel> channels, float length)
{
    Clip work{"Work", 0, length, 0, {{0, "start"}, {length, "end"}}, std::move(channels)};
    out.push_back({folder + name + "_Work.kf", kfFile({work})});
    out.push_back(
        {folder + name + ".kfm", kfmFile(name + ".nif", {kfmSequence(1000, name + "_Work.kf", 0, {})})});
}

// A city's plain houses, picked by node name: single houses and blocks of several (a row of two, a
// quarter of four about a yard), so that every pick of a town adds houses to its streets. Each house is
// pale walls under a red roof that steps up to its ridge; a block's walls and roofs are one shape each.
// Fifty units to a layout cell, as towns scale their generic buildings; houses stand about as tall as
// they are wide, so that a town reads as one from afar.
Bytes houses()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    nw::Node scene;
    scene.name = "Scene Root";
    struct House
    {
        float x, y, halfX, halfY, wall;
    };
    struct Block
    {
        const char* name;
        std::vector<House> houses;
    };
    const std::vector<Block> blocks{
        {"House1", {{0, 0, 21, 21, 40}}},
        {"House2", {{0, 0, 44, 19, 34}}},
        {"Row1", {{-24, 1, 19, 20, 38}, {23, -1, 20, 18, 32}}},
        {"Quarter1",
         {{-25, -25, 18, 19, 36}, {24, -26, 19, 17, 30}, {-24, 25, 19, 18, 32}, {25, 24, 18, 19, 40}}},
    };
    for (const Block& block : blocks) {
        Mesh walls, roof;
        for (const House& h : block.houses) {
            append(walls, box({h.x - h.halfX, h.y - h.halfY, 0}, {h.x + h.halfX, h.y + h.halfY, h.wall}));
            for (int step = 0; step < 4; ++step) {
                const float inset = float(step) * h.halfY / 4.5f;
                append(roof, box({h.x - h.halfX - 2 + inset * 0.3f, h.y - h.halfY - 2 + inset,
                                  h.wall + float(step) * 6},
                                 {h.x + h.halfX + 2 - inset * 0.3f, h.y + h.halfY + 2 - inset,
                                  h.wall + float(step + 1) * 6}));
            }
        }
        const int32_t node = s.reserve("NiNode");
        const int32_t wallShape = addShape(s, {std::string(block.name) + "Walls", {0, 0, 0}, -1, -1, {}},
                                           walls, plain("SampleHouses.dds", {1, 1, 1}));
        const int32_t roofShape = addShape(s, {std::string(block.name) + "Roof", {0, 0, 0}, -1, -1, {}}, roof,
                                           plain("HouseRoof.dds", {1, 1, 1}));
        nw::Node holder = namedNode(block.name);
        holder.children = {wallShape, roofShape};
        s.set(node, nw::node(w, holder));
        scene.children.push_back(node);
    }
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// Strips from the plot's centre towards the named edges, each cut into `segments` pieces along its length:
// the map drapes a piece over the ground at its corners, so a strip of one piece would sink into the
// middle of a hill and stand out of a valley.
std::vector<std::pair<nw::Vec3, nw::Vec3>> strips(const std::string& edges, float width, float top,
                                                  int segments = 1)
{
    std::vector<std::pair<nw::Vec3, nw::Vec3>> boxes{{{-width, -width, 0}, {width, width, top}}};
    for (const char edge : edges) {
        for (int i = 0; i < segments; ++i) {
            const float from = half * float(i) / float(segments), to = half * float(i + 1) / float(segments);
            if (edge == 'N')
                boxes.push_back({{-width, from, 0}, {width, to, top}});
            else if (edge == 'S')
                boxes.push_back({{-width, -to, 0}, {width, -from, top}});
            else if (edge == 'E')
                boxes.push_back({{from, -width, 0}, {to, width, top}});
            else if (edge == 'W')
                boxes.push_back({{-to, -width, 0}, {-from, width, top}});
        }
    }
    return boxes;
}

using Boxes = std::vector<std::pair<nw::Vec3, nw::Vec3>>;

// A four-legged beast standing at (x, y) facing +x: body, legs, neck and head, its marks (a cow's patches
// and horns, a horse's tail and mane) apart; horses stand taller and slimmer than cattle and carry their
// heads high.
void addBeast(Boxes& body, Boxes& marks, float x, float y, bool horse)
{
    const float half = horse ? 4.2f : 4.4f, width = horse ? 1.3f : 2.0f, legs = horse ? 4.4f : 2.8f;
    const float depth = horse ? 2.8f : 3.6f;
    body.push_back({{x - half, y - width, legs}, {x + half, y + width, legs + depth}});
    for (const float lx : {x - half + 0.9f, x + half - 0.9f})
        for (const float ly : {y - width + 0.6f, y + width - 0.6f})
            body.push_back({{lx - 0.5f, ly - 0.5f, 0}, {lx + 0.5f, ly + 0.5f, legs}});
    const float top = legs + depth;
    if (horse) {
        body.push_back({{x + half - 0.6f, y - 0.7f, top - 1}, {x + half + 1.2f, y + 0.7f, top + 2.8f}});
        body.push_back({{x + half + 0.3f, y - 0.8f, top + 1.8f}, {x + half + 3.4f, y + 0.8f, top + 3.4f}});
        marks.push_back({{x - half - 1.4f, y - 0.4f, legs + 0.2f}, {x - half, y + 0.4f, top - 0.4f}});
        marks.push_back({{x + half - 0.4f, y - 0.3f, top}, {x + half + 0.9f, y + 0.3f, top + 3.2f}});
    } else {
        body.push_back({{x + half - 0.3f, y - 1.2f, top - 2}, {x + half + 2.4f, y + 1.2f, top + 0.3f}});
        marks.push_back(
            {{x - 2.4f, y - width - 0.1f, legs + 0.8f}, {x + 0.4f, y + width + 0.1f, top + 0.1f}});
        marks.push_back({{x + 1.8f, y - width - 0.1f, legs + 1.6f}, {x + 3.2f, y + 0.4f, top + 0.1f}});
        marks.push_back({{x + half + 0.9f, y - 2.0f, top + 0.2f}, {x + half + 1.4f, y + 2.0f, top + 0.8f}});
    }
}

// A resource on a plot, in a corner away from the improvements' buildings (the farm's barn and mill, the
// mine's headframe stand in the north and east): sheaves, beasts, ore and nuggets, or a shoal of fish at
// the water's face. Each resource has its own shapes and colours, read at the usual zoom.
void addBonuses(ArtFiles& out)
{
    const std::string folder = "Art/Terrain/Bonuses/";
    const nw::Vec3 corner{-14, -14, 0};
    // A box about (dx, dy) from the corner, its half sizes w and d, from z0 to z1, all half as large again.
    auto at = [&corner](float dx, float dy, float z0, float w, float d, float z1) {
        constexpr float k = 1.5f;
        return std::pair<nw::Vec3, nw::Vec3>{{corner[0] + k * (dx - w), corner[1] + k * (dy - d), k * z0},
                                             {corner[0] + k * (dx + w), corner[1] + k * (dy + d), k * z1}};
    };
    struct Bonus
    {
        const char* name;
        std::vector<Part> parts;
    };
    std::vector<Bonus> bonuses;

    Boxes sheaves, ears;
    for (const auto& [dx, dy] :
         {std::pair{-4.0f, -3.0f}, {0.0f, -4.0f}, {4.0f, -2.5f}, {-2.0f, 2.0f}, {2.5f, 2.5f}}) {
        sheaves.push_back(at(dx, dy, 0, 0.9f, 0.9f, 4.5f));
        sheaves.push_back(at(dx, dy, 1.6f, 1.2f, 1.2f, 2.2f)); // the band
        ears.push_back(at(dx, dy, 4.5f, 1.5f, 1.5f, 6.2f));
    }
    bonuses.push_back(
        {"Wheat", {{"Sheaves", sheaves, "Straw.dds", {1, 1, 1}}, {"Ears", ears, "Ears.dds", {1, 1, 1}}}});

    Boxes cows, patches;
    for (const auto& [dx, dy] : {std::pair{-5.0f, -5.0f}, {5.0f, -2.0f}, {-2.0f, 5.0f}})
        addBeast(cows, patches, corner[0] + dx, corner[1] + dy, false);
    bonuses.push_back(
        {"Cattle", {{"Hide", cows, "Hide.dds", {1, 1, 1}}, {"Patch", patches, "Patch.dds", {1, 1, 1}}}});

    Boxes horses, manes;
    for (const auto& [dx, dy] : {std::pair{-4.0f, -4.0f}, {3.5f, 3.5f}})
        addBeast(horses, manes, corner[0] + dx, corner[1] + dy, true);
    bonuses.push_back(
        {"Horse", {{"Coat", horses, "Coat.dds", {1, 1, 1}}, {"Mane", manes, "Mane.dds", {1, 1, 1}}}});

    Boxes rocks, ore;
    for (const auto& [dx, dy, r, h] :
         {std::tuple{-2.5f, -2.0f, 3.2f, 3.5f}, std::tuple{3.0f, -1.0f, 2.4f, 2.6f},
          std::tuple{0.0f, 3.0f, 2.0f, 2.0f}}) {
        rocks.push_back(at(dx, dy, 0, r, r * 0.8f, h));
        rocks.push_back(at(dx - 0.4f, dy + 0.3f, h, r * 0.6f, r * 0.5f, h + 1.4f));
        ore.push_back(at(dx + r * 0.5f, dy - r * 0.5f, h * 0.3f, 0.9f, r * 0.85f, h * 0.8f));
    }
    bonuses.push_back({"Iron", {{"Rock", rocks, "Rock.dds", {1, 1, 1}}, {"Ore", ore, "Ore.dds", {1, 1, 1}}}});

    Boxes outcrop, nuggets;
    outcrop.push_back(at(0, 0, 0, 4.5f, 3.5f, 2.5f));
    outcrop.push_back(at(-1, 0.5f, 2.5f, 2.8f, 2.2f, 4.5f));
    for (const auto& [dx, dy, z] :
         {std::tuple{-3.0f, -3.6f, 1.0f}, std::tuple{1.5f, -3.6f, 0.6f}, std::tuple{3.5f, -1.0f, 1.4f},
          std::tuple{-1.0f, -1.5f, 4.5f}, std::tuple{1.2f, 1.0f, 4.3f}})
        nuggets.push_back(at(dx, dy, z, 0.9f, 0.9f, z + 1.2f));
    bonuses.push_back(
        {"Gold",
         {{"Outcrop", outcrop, "Rock.dds", {1, 1, 1}}, {"Nugget", nuggets, "Nugget.dds", {1, 1, 1}}}});

    // Fish leap at the water's face: bodies with a tail fin, a little above the flat water.
    Boxes bodies, fins;
    for (const auto& [dx, dy, z] : {std::tuple{-3.0f, -2.0f, 0.4f}, std::tuple{2.5f, -3.0f, 1.2f},
                                    std::tuple{0.0f, 2.5f, 0.7f}, std::tuple{4.0f, 2.0f, 0.3f}}) {
        bodies.push_back(at(dx, dy, z, 2.0f, 0.6f, z + 1.1f));
        fins.push_back(at(dx - 2.5f, dy, z - 0.2f, 0.6f, 0.9f, z + 1.3f));
    }
    bonuses.push_back(
        {"Fish", {{"Scales", bodies, "Scales.dds", {1, 1, 1}}, {"Fin", fins, "Fin.dds", {1, 1, 1}}}});

    for (const Bonus& bonus : bonuses) {
        const std::string path = folder + bonus.name + "/";
        out.push_back({path + bonus.name + ".nif", namedSurfaces(bonus.parts, {})});
    }
    struct Look
    {
        const char* file;
        std::array<float, 3> colour;
    };
    uint32_t seed = 60;
    for (const auto& [bonus, looks] : std::vector<std::pair<const char*, std::vector<Look>>>{
             {"Wheat", {{"Straw", {0.85f, 0.7f, 0.3f}}, {"Ears", {0.95f, 0.82f, 0.35f}}}},
             {"Cattle", {{"Hide", {0.95f, 0.93f, 0.88f}}, {"Patch", {0.1f, 0.09f, 0.08f}}}},
             {"Horse", {{"Coat", {0.55f, 0.34f, 0.2f}}, {"Mane", {0.12f, 0.1f, 0.09f}}}},
             {"Iron", {{"Rock", {0.42f, 0.42f, 0.45f}}, {"Ore", {0.6f, 0.3f, 0.2f}}}},
             {"Gold", {{"Rock", {0.5f, 0.48f, 0.45f}}, {"Nugget", {1.0f, 0.82f, 0.2f}}}},
             {"Fish", {{"Scales", {0.75f, 0.8f, 0.88f}}, {"Fin", {0.35f, 0.42f, 0.55f}}}}})
        for (const Look& look : looks)
            out.push_back({folder + bonus + "/" + look.file + ".dds",
                           tintedTexture("DXT1", 32, 32, seed++, look.colour, 0.85f)});
}

Bytes arrowCursor(uint32_t colour)
{
    tools::CursorImageSource image;
    image.width = image.height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.pixels.push_back(x <= y && x + y < 40 ? colour : 0u);
    return tools::buildCursorFile(image);
}

} // namespace

void addMapPieces(ArtFiles& out)
{
    // Roads and rivers are read from afar: wide enough to show at the usual zoom, in colours that stand
    // apart from every terrain (pale earth for roads, deep blue for water).
    const std::string roads = "Art/Terrain/Routes/Roads/";
    for (const auto& [name, edges] : {std::pair<const char*, const char*>{"End", "N"},
                                      {"Straight", "NS"},
                                      {"Corner", "NE"},
                                      {"Cross", "NESW"}})
        out.push_back(
            {roads + "Road" + name + ".nif",
             flatModel(std::string("Road") + name, strips(edges, 5.5f, 1.2f, 8), "Road.dds", {1, 1, 1})});
    out.push_back({roads + "Road.dds", tintedTexture("DXT1", 64, 64, 41, {0.82f, 0.68f, 0.45f}, 0.85f)});

    // Rivers: a narrow run of water between grassy-earth banks, each piece reaching from a plot corner to
    // the middle of the edges it runs along, so that the pieces of one river meet. A spring rises in a
    // small pool, a mouth widens toward the sea; forks and crossings join rivers. Clearing markers along
    // the water keep trees out of the river.
    const std::string rivers = "Art/Terrain/Routes/Rivers/";
    constexpr float water = 3.2f, bank = 6.5f;
    for (const auto& [name, edges, pool] : {std::tuple<const char*, const char*, float>{"Straight", "NS", 0},
                                            {"Bend", "NE", 0},
                                            {"Mouth", "N", 6.5f},
                                            {"Source", "N", 4.5f},
                                            {"Fork", "NES", 0},
                                            {"Cross", "NESW", 0}}) {
        std::vector<std::pair<nw::Vec3, nw::Vec3>> waterBoxes = strips(edges, water, 1.2f);
        std::vector<std::pair<nw::Vec3, nw::Vec3>> bankBoxes = strips(edges, bank, 0.2f);
        if (pool > 0) {
            waterBoxes.push_back({{-pool, -pool, 0}, {pool, pool, 1.2f}});
            bankBoxes.push_back({{-pool - 3, -pool - 3, 0}, {pool + 3, pool + 3, 0.2f}});
        }
        std::vector<nw::Vec3> clearings{{0, 0, 0}};
        for (const char edge : std::string_view(edges)) {
            const float dx = edge == 'E' ? 1.0f : edge == 'W' ? -1.0f : 0.0f;
            const float dy = edge == 'N' ? 1.0f : edge == 'S' ? -1.0f : 0.0f;
            for (const float along : {10.0f, 20.0f, 30.0f})
                clearings.push_back({dx * along, dy * along, 0});
        }
        out.push_back(
            {rivers + "River" + name + ".nif",
             namedSurfaces({{std::string("River") + name, waterBoxes, "River.dds", {1, 1, 1}},
                            {std::string("River") + name + "Bank", bankBoxes, "RiverBank.dds", {1, 1, 1}}},
                           clearings)});
    }
    out.push_back({rivers + "River.dds", tintedTexture("DXT1", 64, 64, 42, {0.22f, 0.48f, 0.85f}, 0.9f)});
    out.push_back(
        {rivers + "RiverBank.dds", tintedTexture("DXT1", 64, 64, 47, {0.45f, 0.42f, 0.25f}, 0.85f)});

    // Markers over the whole plot: no tree stands in a field or on a spoil heap.
    std::vector<nw::Vec3> wholePlot;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            wholePlot.push_back({float(x) * 11, float(y) * 11, 0});
    // A farm: fields of ripe grain between green ones, in rows, a small barn, and a windmill whose sails
    // turn while the farm works, facing the usual view from the south.
    const std::string farm = "Art/Structures/Improvements/Farm/";
    std::vector<std::pair<nw::Vec3, nw::Vec3>> grain, green;
    for (int i = -3; i <= 3; ++i)
        (i % 2 ? green : grain).push_back({{-24, float(i * 7) - 3, 0}, {24, float(i * 7) + 3, 0.9f}});
    const nw::Vec3 hub{-18, 14.6f, 14};
    std::vector<std::pair<nw::Vec3, nw::Vec3>> sails{{{-1, -0.6f, -1}, {1, 0.6f, 1}}};
    for (const auto& [dx, dz] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const float x0 = dx ? float(dx) * 1 : -1.3f, x1 = dx ? float(dx) * 10.5f : 1.3f;
        const float z0 = dz ? float(dz) * 1 : -1.3f, z1 = dz ? float(dz) * 10.5f : 1.3f;
        sails.push_back(
            {{std::min(x0, x1), -0.25f, std::min(z0, z1)}, {std::max(x0, x1), 0.25f, std::max(z0, z1)}});
    }
    out.push_back(
        {farm + "Farm.nif",
         namedSurfaces(
             {{"Grain", grain, "Farm.dds", {1, 1, 1}},
              {"Green", green, "FarmGreen.dds", {1, 1, 1}},
              {"Barn", {{{16, 16, 0}, {24, 24, 6}}, {{15, 15, 6}, {25, 25, 8}}}, "Barn.dds", {1, 1, 1}},
              {"Mill",
               {{{-20.5f, 15.5f, 0}, {-15.5f, 20.5f, 15}},
                {{-21, 15, 15}, {-15, 21, 17}},
                {{-19.5f, 16.5f, 17}, {-16.5f, 19.5f, 19}}},
               "SampleHouses.dds",
               {1, 1, 1}}},
             wholePlot, {{"Sails", hub, {{"Sail", sails, "Sail.dds", {1, 1, 1}}}}})});
    addWorkClip(out, farm, "Farm", {spin("Sails", hub, 4, 1, turnY)}, 4);
    out.push_back({farm + "Farm.dds", tintedTexture("DXT1", 64, 64, 43, {0.9f, 0.78f, 0.3f}, 0.85f)});
    out.push_back({farm + "FarmGreen.dds", tintedTexture("DXT1", 64, 64, 48, {0.45f, 0.7f, 0.25f}, 0.85f)});
    out.push_back({farm + "Barn.dds", tintedTexture("DXT1", 64, 64, 49, {0.7f, 0.25f, 0.18f}, 0.8f)});
    out.push_back({farm + "SampleHouses.dds", tintedTexture("DXT1", 64, 64, 45, {0.9f, 0.84f, 0.7f}, 0.75f)});
    out.push_back({farm + "Sail.dds", tintedTexture("DXT1", 64, 64, 53, {0.95f, 0.93f, 0.88f}, 0.9f)});
    // A mine: pale spoil heaps stepped like mounds, a timber headframe over the shaft and its dark mouth;
    // while it works the sheave wheel on top turns and the cage rides up and down the shaft.
    const std::string mine = "Art/Structures/Improvements/Mine/";
    std::vector<std::pair<nw::Vec3, nw::Vec3>> heaps;
    for (const auto& [cx, cy, r, h] :
         {std::tuple{-11.0f, -9.0f, 8.0f, 6.0f}, std::tuple{10.0f, -11.0f, 6.0f, 4.5f},
          std::tuple{-12.0f, 10.0f, 5.0f, 3.5f}})
        for (int step = 0; step < 3; ++step) {
            const float k = 1 - 0.3f * float(step);
            heaps.push_back({{cx - r * k, cy - r * k, h * float(step) / 3},
                             {cx + r * k, cy + r * k, h * float(step + 1) / 3}});
        }
    std::vector<std::pair<nw::Vec3, nw::Vec3>> frame;
    for (const auto& [x, y] :
         {std::pair{4.0f, 4.0f}, std::pair{12.0f, 4.0f}, std::pair{4.0f, 12.0f}, std::pair{12.0f, 12.0f}})
        frame.push_back({{x - 0.7f, y - 0.7f, 0}, {x + 0.7f, y + 0.7f, 14}});
    frame.push_back({{3, 3, 13}, {13, 13, 15}});
    const nw::Vec3 sheave{8, 2.4f, 17}, cage{8, 8, 0.4f};
    // The wheel: a square rim on two crossed spokes, in the plane facing the view.
    const std::vector<std::pair<nw::Vec3, nw::Vec3>> wheel{
        {{-3.2f, -0.3f, -0.3f}, {3.2f, 0.3f, 0.3f}}, {{-0.3f, -0.3f, -3.2f}, {0.3f, 0.3f, 3.2f}},
        {{-3, -0.35f, 2.4f}, {3, 0.35f, 3}},         {{-3, -0.35f, -3}, {3, 0.35f, -2.4f}},
        {{2.4f, -0.35f, -3}, {3, 0.35f, 3}},         {{-3, -0.35f, -3}, {-2.4f, 0.35f, 3}}};
    out.push_back(
        {mine + "Mine.nif",
         namedSurfaces(
             {{"Spoil", heaps, "Mine.dds", {1, 1, 1}},
              {"Headframe", frame, "Timber.dds", {1, 1, 1}},
              {"Shaft", {{{5.5f, 5.5f, 0}, {10.5f, 10.5f, 0.6f}}}, "Shaft.dds", {0.25f, 0.22f, 0.2f}}},
             wholePlot,
             {{"Sheave", sheave, {{"Wheel", wheel, "Timber.dds", {0.8f, 0.8f, 0.8f}}}},
              {"Cage", cage, {{"Bucket", {{{-1.8f, -1.8f, 0}, {1.8f, 1.8f, 3}}}, "Iron.dds", {1, 1, 1}}}}})});
    Channel ride;
    ride.node = "Cage";
    ride.translations = {
        {0, cage}, {1.5f, {cage[0], cage[1], 10}}, {2.5f, {cage[0], cage[1], 10}}, {4, cage}};
    addWorkClip(out, mine, "Mine", {spin("Sheave", sheave, 4, 1, turnY), ride}, 4);
    out.push_back({mine + "Mine.dds", tintedTexture("DXT1", 64, 64, 44, {0.72f, 0.66f, 0.58f}, 0.8f)});
    out.push_back({mine + "Timber.dds", tintedTexture("DXT1", 64, 64, 50, {0.6f, 0.42f, 0.24f}, 0.8f)});
    out.push_back({mine + "Shaft.dds", ddsTexture("DXT1", 16, 16, 51)});
    out.push_back({mine + "Iron.dds", tintedTexture("DXT1", 32, 32, 54, {0.35f, 0.36f, 0.4f}, 0.8f)});

    // A city's plain houses, picked by node name, and the walls' and great wall's pieces.
    out.push_back({"Art/Structures/Cities/SampleHouses.nif", houses()});
    out.push_back({"Art/Structures/Cities/SampleHouses.dds",
                   tintedTexture("DXT1", 64, 64, 45, {0.9f, 0.84f, 0.7f}, 0.75f)});
    out.push_back({"Art/Structures/Cities/HouseRoof.dds",
                   tintedTexture("DXT1", 64, 64, 52, {0.72f, 0.28f, 0.2f}, 0.85f)});
    const std::string walls = "Art/Structures/Walls/";
    out.push_back({walls + "WallPost.nif",
                   flatModel("WallPost", {{{-2, -2, 0}, {2, 2, 10}}}, "Wall.dds", {0.6f, 0.6f, 0.55f})});
    // The great wall's piece runs along its x axis, as pieces are turned along the edge they follow.
    out.push_back({walls + "WallSegment.nif", flatModel("WallSegment", {{{-half, -1, 0}, {half, 1, 7}}},
                                                        "Wall.dds", {0.6f, 0.6f, 0.55f})});
    // City walls where towns look for them by era: pieces in three lengths ("%1" of the wall file), the
    // towers between them, and a gatehouse.
    const std::string cityWalls = "Art/Structures/Buildings/Walls/";
    for (const char* era : {"an", "med"}) {
        const std::string tail = std::string("_eu_") + era + ".nif";
        for (const auto& [suffix, length] : {std::pair<const char*, float>{"04", 16}, {"02", 8}, {"01", 4}})
            out.push_back({cityWalls + "wall" + suffix + tail,
                           flatModel("CityWall", {{{-length / 2, -0.8f, 0}, {length / 2, 0.8f, 5}}},
                                     "CityWall.dds", {0.7f, 0.68f, 0.6f})});
        out.push_back(
            {cityWalls + "post01" + tail, flatModel("CityTower", {{{-1.5f, -1.5f, 0}, {1.5f, 1.5f, 7}}},
                                                    "CityWall.dds", {0.7f, 0.68f, 0.6f})});
        out.push_back({cityWalls + "gate01" + tail, flatModel("CityGate",
                                                              {{{-4, -1.5f, 0}, {-2, 1.5f, 8}},
                                                               {{2, -1.5f, 0}, {4, 1.5f, 8}},
                                                               {{-4, -1.5f, 6}, {4, 1.5f, 8}}},
                                                              "CityWall.dds", {0.65f, 0.6f, 0.5f})});
    }
    // Pale stone, so that a town's wall stands out against every terrain around it.
    out.push_back(
        {cityWalls + "CityWall.dds", tintedTexture("DXT1", 64, 64, 47, {0.86f, 0.82f, 0.72f}, 0.75f)});
    out.push_back({walls + "Wall.dds", ddsTexture("DXT1", 64, 64, 46)});

    addBonuses(out);

    const std::string cursors = "Art/Interface/Cursors/";
    out.push_back({cursors + "Default.cur", arrowCursor(0xFFFFFFFFu)});
    out.push_back({cursors + "GoTo.cur", arrowCursor(0xFF40C040u)});
    out.push_back({cursors + "Attack.cur", arrowCursor(0xFFE03030u)});
    out.push_back({cursors + "NoMove.cur", arrowCursor(0xFF808080u)});
}

} // namespace vrn::sampledata
