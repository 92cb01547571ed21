// The pieces the map view lays on plots: road and river pieces, two improvements, a city's houses, walls,
// and the mouse cursors the interface modes name. Plots are 60 units across, centred on the origin; pieces
// lie just above it.
#include "art.hpp"
#include "scene_builder.hpp"
#include "tools/cursor_writer/cursor_writer.hpp"

#include <string>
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

// One model of several named shapes, each of flat boxes: pieces a layout picks by name.
Bytes namedPieces(
    const std::vector<std::pair<std::string, std::vector<std::pair<nw::Vec3, nw::Vec3>>>>& pieces,
    const std::string& texture, nw::Vec3 diffuse)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    nw::Node scene;
    scene.name = "Scene Root";
    for (const auto& [name, boxes] : pieces) {
        Mesh mesh;
        for (const auto& [low, high] : boxes)
            append(mesh, box(low, high));
        scene.children.push_back(addShape(s, {name, {0, 0, 0}, -1, -1, {}}, mesh, plain(texture, diffuse)));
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
    const std::string roads = "Art/Terrain/Routes/Roads/";
    for (const auto& [name, edges] : {std::pair<const char*, const char*>{"End", "N"},
                                      {"Straight", "NS"},
                                      {"Corner", "NE"},
                                      {"Cross", "NESW"}})
        out.push_back(
            {roads + "Road" + name + ".nif",
             flatModel(std::string("Road") + name, strips(edges, 4, 0.4f), "Road.dds", {0.6f, 0.5f, 0.35f})});
    out.push_back({roads + "Road.dds", ddsTexture("DXT1", 64, 64, 41)});

    const std::string rivers = "Art/Terrain/Routes/Rivers/";
    for (const auto& [name, edges] :
         {std::pair<const char*, const char*>{"Straight", "NS"}, {"Bend", "NE"}, {"Mouth", "N"}})
        out.push_back(
            {rivers + "River" + name + ".nif", flatModel(std::string("River") + name, strips(edges, 6, 0.2f),
                                                         "River.dds", {0.2f, 0.4f, 0.8f})});
    out.push_back({rivers + "River.dds", ddsTexture("DXT1", 64, 64, 42)});

    // A farm's furrows and a mine's spoil heaps.
    std::vector<std::pair<nw::Vec3, nw::Vec3>> furrows;
    for (int i = -3; i <= 3; ++i)
        furrows.push_back({{-24, float(i * 7) - 2, 0}, {24, float(i * 7) + 2, 0.8f}});
    out.push_back({"Art/Structures/Improvements/Farm/Farm.nif",
                   flatModel("Farm", furrows, "Farm.dds", {0.7f, 0.6f, 0.3f})});
    out.push_back({"Art/Structures/Improvements/Farm/Farm.dds", ddsTexture("DXT1", 64, 64, 43)});
    out.push_back(
        {"Art/Structures/Improvements/Mine/Mine.nif",
         flatModel("Mine", {{{-12, -12, 0}, {-2, -2, 5}}, {{2, 2, 0}, {12, 12, 7}}, {{-3, 6, 0}, {3, 14, 3}}},
                   "Mine.dds", {0.45f, 0.4f, 0.35f})});
    out.push_back({"Art/Structures/Improvements/Mine/Mine.dds", ddsTexture("DXT1", 64, 64, 44)});

    // A city's plain houses, picked by node name, and the walls' and great wall's pieces.
    out.push_back({"Art/Structures/Cities/SampleHouses.nif",
                   // Fifty units to a layout cell, as towns scale their generic buildings.
                   namedPieces({{"House1", {{{-22, -22, 0}, {22, 22, 30}}, {{-24, -24, 30}, {24, 24, 36}}}},
                                {"House2", {{{-45, -20, 0}, {45, 20, 26}}, {{-47, -22, 26}, {47, 22, 32}}}}},
                               "SampleHouses.dds", {0.85f, 0.75f, 0.6f})});
    out.push_back({"Art/Structures/Cities/SampleHouses.dds", ddsTexture("DXT1", 64, 64, 45)});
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
