// The pieces the map view lays on plots: road and river pieces, two improvements, a city's houses, walls,
// and the mouse cursors the interface modes name. Plots are 60 units across, centred on the origin; pieces
// lie just above it.
#include "art.hpp"
#include "scene_builder.hpp"
#include "tools/cursor_writer/cursor_writer.hpp"

#include <string>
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

// One model of several shapes of flat boxes, each with its own surface, all drawn as one piece; the
// clearings are empty nodes named as clearing markers, where the map takes the trees of a forest away
// (each clears about ten units around it).
Bytes namedSurfaces(const std::vector<Part>& parts, const std::vector<nw::Vec3>& clearings)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t group = s.reserve("NiNode");
    nw::Node body = namedNode(parts.front().name + "Group");
    for (const Part& part : parts) {
        Mesh mesh;
        for (const auto& [low, high] : part.boxes)
            append(mesh, box(low, high));
        body.children.push_back(
            addShape(s, {part.name, {0, 0, 0}, -1, -1, {}}, mesh, plain(part.texture, part.diffuse)));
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

// A city's plain houses, each a node of pale walls under a red roof that steps up to its ridge, picked
// by name. Fifty units to a layout cell, as towns scale their generic buildings; they stand as tall as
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
        const char* name;
        float halfX, halfY, wall;
    };
    for (const House& h : {House{"House1", 21, 21, 40}, House{"House2", 44, 19, 34}}) {
        const int32_t node = s.reserve("NiNode");
        const int32_t walls = addShape(s, {std::string(h.name) + "Walls", {0, 0, 0}, -1, -1, {}},
                                       box({-h.halfX, -h.halfY, 0}, {h.halfX, h.halfY, h.wall}),
                                       plain("SampleHouses.dds", {1, 1, 1}));
        Mesh roof;
        for (int step = 0; step < 4; ++step) {
            const float inset = float(step) * h.halfY / 4.5f;
            append(roof,
                   box({-h.halfX - 2 + inset * 0.3f, -h.halfY - 2 + inset, h.wall + float(step) * 6},
                       {h.halfX + 2 - inset * 0.3f, h.halfY + 2 - inset, h.wall + float(step + 1) * 6}));
        }
        const int32_t top = addShape(s, {std::string(h.name) + "Roof", {0, 0, 0}, -1, -1, {}}, roof,
                                     plain("HouseRoof.dds", {1, 1, 1}));
        nw::Node house = namedNode(h.name);
        house.children = {walls, top};
        s.set(node, nw::node(w, house));
        scene.children.push_back(node);
    }
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// Strips from the plot's centre towards the named edges.
std::vector<std::pair<nw::Vec3, nw::Vec3>> strips(const std::string& edges, float width, float top)
{
    std::vector<std::pair<nw::Vec3, nw::Vec3>> boxes{{{-width, -width, 0}, {width, width, top}}};
    for (const char edge : edges) {
        if (edge == 'N')
            boxes.push_back({{-width, 0, 0}, {width, half, top}});
        else if (edge == 'S')
            boxes.push_back({{-width, -half, 0}, {width, 0, top}});
        else if (edge == 'E')
            boxes.push_back({{0, -width, 0}, {half, width, top}});
        else if (edge == 'W')
            boxes.push_back({{-half, -width, 0}, {0, width, top}});
    }
    return boxes;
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
             flatModel(std::string("Road") + name, strips(edges, 5.5f, 0.5f), "Road.dds", {1, 1, 1})});
    out.push_back({roads + "Road.dds", tintedTexture("DXT1", 64, 64, 41, {0.82f, 0.68f, 0.45f}, 0.85f)});

    const std::string rivers = "Art/Terrain/Routes/Rivers/";
    for (const auto& [name, edges] :
         {std::pair<const char*, const char*>{"Straight", "NS"}, {"Bend", "NE"}, {"Mouth", "N"}})
        out.push_back(
            {rivers + "River" + name + ".nif",
             flatModel(std::string("River") + name, strips(edges, 7.5f, 0.3f), "River.dds", {1, 1, 1})});
    out.push_back({rivers + "River.dds", tintedTexture("DXT1", 64, 64, 42, {0.12f, 0.32f, 0.78f}, 0.9f)});

    // Markers over the whole plot: no tree stands in a field or on a spoil heap.
    std::vector<nw::Vec3> wholePlot;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            wholePlot.push_back({float(x) * 11, float(y) * 11, 0});
    // A farm: fields of ripe grain between green ones, in rows, and a small barn.
    std::vector<std::pair<nw::Vec3, nw::Vec3>> grain, green;
    for (int i = -3; i <= 3; ++i)
        (i % 2 ? green : grain).push_back({{-24, float(i * 7) - 3, 0}, {24, float(i * 7) + 3, 0.9f}});
    out.push_back(
        {"Art/Structures/Improvements/Farm/Farm.nif",
         namedSurfaces(
             {{"Grain", grain, "Farm.dds", {1, 1, 1}},
              {"Green", green, "FarmGreen.dds", {1, 1, 1}},
              {"Barn", {{{16, 16, 0}, {24, 24, 6}}, {{15, 15, 6}, {25, 25, 8}}}, "Barn.dds", {1, 1, 1}}},
             wholePlot)});
    out.push_back({"Art/Structures/Improvements/Farm/Farm.dds",
                   tintedTexture("DXT1", 64, 64, 43, {0.9f, 0.78f, 0.3f}, 0.85f)});
    out.push_back({"Art/Structures/Improvements/Farm/FarmGreen.dds",
                   tintedTexture("DXT1", 64, 64, 48, {0.45f, 0.7f, 0.25f}, 0.85f)});
    out.push_back({"Art/Structures/Improvements/Farm/Barn.dds",
                   tintedTexture("DXT1", 64, 64, 49, {0.7f, 0.25f, 0.18f}, 0.8f)});
    // A mine: pale spoil heaps stepped like mounds, a timber headframe over the shaft and its dark mouth.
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
    frame.push_back({{7, 7, 15}, {9, 9, 18}});
    out.push_back(
        {"Art/Structures/Improvements/Mine/Mine.nif",
         namedSurfaces(
             {{"Spoil", heaps, "Mine.dds", {1, 1, 1}},
              {"Headframe", frame, "Timber.dds", {1, 1, 1}},
              {"Shaft", {{{5.5f, 5.5f, 0}, {10.5f, 10.5f, 0.6f}}}, "Shaft.dds", {0.25f, 0.22f, 0.2f}}},
             wholePlot)});
    out.push_back({"Art/Structures/Improvements/Mine/Mine.dds",
                   tintedTexture("DXT1", 64, 64, 44, {0.72f, 0.66f, 0.58f}, 0.8f)});
    out.push_back({"Art/Structures/Improvements/Mine/Timber.dds",
                   tintedTexture("DXT1", 64, 64, 50, {0.6f, 0.42f, 0.24f}, 0.8f)});
    out.push_back({"Art/Structures/Improvements/Mine/Shaft.dds", ddsTexture("DXT1", 16, 16, 51)});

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
    out.push_back({cityWalls + "CityWall.dds", ddsTexture("DXT1", 64, 64, 47)});
    out.push_back({walls + "Wall.dds", ddsTexture("DXT1", 64, 64, 46)});

    const std::string cursors = "Art/Interface/Cursors/";
    out.push_back({cursors + "Default.cur", arrowCursor(0xFFFFFFFFu)});
    out.push_back({cursors + "GoTo.cur", arrowCursor(0xFF40C040u)});
    out.push_back({cursors + "Attack.cur", arrowCursor(0xFFE03030u)});
    out.push_back({cursors + "NoMove.cur", arrowCursor(0xFF808080u)});
}

} // namespace vrn::sampledata
