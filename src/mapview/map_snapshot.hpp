#pragma once
// Everything the 3D map needs to know about the game at one moment, as plain values: the grid and its
// plots, the players, the unit stacks, the battles, the cities, and the art catalogues that turn the game
// core's type numbers into model and texture paths. It holds no pointer into the game core, so the map
// can be drawn from it while the game core works on its own thread; copies are deep.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vrn::mapview {

struct MapSnapshot
{
    struct Plot
    {
        int16_t terrain = -1;
        int16_t feature = -1;
        int16_t owner = -1;
        int16_t improvement = -1;
        int16_t bonus = -1; // as the active team sees it
        int16_t route = -1;
        std::array<uint8_t, 3> yields{0, 0, 0}; // filled for revealed plots only
        uint8_t variety = 0;
        bool water = false;
        bool hills = false;
        bool peak = false;
        bool revealed = true;
        bool visible = true;
        bool riverNorth = false; // a river runs along the south edge
        bool riverWest = false;  // a river runs along the east edge
    };

    struct Player
    {
        std::array<float, 3> primary{1, 1, 1};
        std::array<float, 3> secondary{1, 1, 1};
        bool alive = false;
        // Filled for living players only.
        std::string name;
        std::string civilization;
        int32_t score = 0;
        int32_t cityCount = 0;
        bool barbarian = false;
    };

    // The units shown on one plot, or a trace of units that have just left or died (unitId -1).
    struct UnitStack
    {
        int32_t unitId = -1;
        int32_t x = 0;
        int32_t y = 0;
        int32_t owner = -1;
        int32_t visualOwner = -1;
        int32_t facing = 4;
        std::vector<int32_t> models; // modelArt indices of the group members to draw
        int32_t count = 1;
        float health = 1.0f;
        std::string button;
        bool selected = false;
        int32_t state = -1; // 0 cannot move, 1 has moved, 2 has not moved; the active player's head only
        bool waiting = false;
        int32_t actionIndex = -1;
        bool attacker = false;
        int32_t buildAnimation = -1;
        float traceAge = -1.0f;
        int32_t effectKind = -1;
        float effectAge = 0;
        // The time the effect was recorded (steady clock, ns): the same effect seen in two snapshots has
        // the same stamp, however its age was rounded.
        int64_t effectStamp = 0;
        float effectDuration = 0;
        int32_t effectX = -1;
        int32_t effectY = -1;
        std::string effectType;
        bool air = false;
    };

    struct ActionRound
    {
        uint8_t ranged = 0;
        int32_t attackerKilled = 0;
        int32_t defenderKilled = 0;
        int32_t attackerAlive = 0;
        int32_t defenderAlive = 0;
    };

    // One battle under way.
    struct Action
    {
        uint64_t battle = 0;
        float age = 0;
        int32_t slices = 1;
        int32_t attackerX = 0;
        int32_t attackerY = 0;
        int32_t defenderX = 0;
        int32_t defenderY = 0;
        std::vector<ActionRound> rounds;
        int32_t otherUnitEvents = 0;
    };

    struct BuildingSlot
    {
        int32_t modelIndex = -1;
        int32_t width = 0; // layout cells; 0 for special buildings
        int32_t height = 0;
        uint8_t special = 0; // 1: laid out by the water or the coast
        float scale = 1.0f;
    };

    struct WallPieces
    {
        std::string post;
        std::string wall; // may hold "%1", which the city builder replaces
        std::string gate; // may be empty
    };

    struct City
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t owner = -1;
        int32_t size = 0;
        bool capital = false;
        std::string name;
        std::string production; // in the engine's markup
        std::array<float, 2> foodBar{-1, 0};
        std::array<float, 2> productionBar{-1, 0};
        std::array<float, 3> sizeColour{1, 1, 1};
        std::array<float, 3> sizeTextColour{1, 1, 1};
        std::array<float, 3> foodBarColour{0.35f, 0.85f, 0.25f};
        std::array<float, 3> productionBarColour{0.35f, 0.55f, 0.95f};
        std::vector<BuildingSlot> buildings;
        std::vector<WallPieces> walls;
        int32_t genericCount = 0;
        int32_t genericList = -1;
    };

    // A great-wall piece on a land plot, facing the neighbour in `direction` (0 north, 1 east, 2 south,
    // 3 west), which belongs to another owner.
    struct WallSegment
    {
        int32_t x = 0;
        int32_t y = 0;
        uint8_t direction = 0;
    };

    struct ModelArt
    {
        std::string nif;
        std::string kfm;
        float scale = 1.0f;
        std::string shadowNif;
        std::string shadowAttachNode;
        float shadowScale = 1.0f;
        bool actAsRanged = false;
    };

    struct TerrainArt
    {
        std::string baseTexture;
        std::string gridTexture;
        std::string detailTexture;
        int32_t layerOrder = 0;
        // By corner mask; each pair is (tile number counted from 1, rotation in degrees). List 0 stays empty.
        std::array<std::vector<std::pair<int32_t, int32_t>>, 16> blendLists;
    };

    struct FeatureArt
    {
        struct Piece
        {
            int32_t key = 0;
            std::vector<std::pair<std::string, int32_t>> models; // NIF path, quarter turns
        };
        uint8_t tileArt = 0; // 1, 2, 3 for the game core's tile art types 0, 1, 2
        float scale = 1.0f;
        std::vector<std::vector<Piece>> varieties;
    };

    struct RouteModel
    {
        int32_t routeType = -1;
        std::string modelFile;
        int32_t connections = 0; // N 1, NE 2, E 4, SE 8, S 16, SW 32, W 64, NW 128
        std::vector<int32_t> rotations;
    };

    struct RiverModel
    {
        std::string modelFile;
        int32_t connections = 0;
        int32_t delta = 0; // 1 straight, 2 clockwise, 3 counter-clockwise
        std::vector<int32_t> rotations;
    };

    struct ArtInfo
    {
        std::string type;
        std::string path;
        float scale = 1.0f;
    };

    struct GenericBuilding
    {
        std::string nif;
        std::string node;
        int32_t width = 1;
        int32_t height = 1;
    };

    // The plot at (x, y), brought into the map on a wrapping axis; null off the map.
    const Plot* plot(int x, int y) const;

    // Art catalogues.
    uint64_t artGeneration = 0;
    std::vector<TerrainArt> terrainArt;
    int32_t hillTerrain = -1;
    int32_t peakTerrain = -1;
    std::vector<FeatureArt> featureArt;
    std::vector<int32_t> improvementModels;
    std::vector<int32_t> bonusModels;
    std::vector<std::string> bonusButtons;
    std::vector<RouteModel> routeModels;
    std::vector<RiverModel> riverModels;
    std::vector<ModelArt> modelArt;
    std::vector<ArtInfo> attachables;
    std::vector<WallSegment> greatWall;
    ArtInfo greatWallSegment;
    ArtInfo greatWallPost;
    std::vector<ArtInfo> effects;
    std::vector<GenericBuilding> genericBuildings;
    std::vector<std::vector<int32_t>> genericBuildingLists;
    float cityFootprint = 0.72f;
    float cityAngle = -0.7853982f;

    // The map and what stands on it.
    int32_t width = 0;
    int32_t height = 0;
    bool wrapX = false;
    bool wrapY = false;
    float plotSize = 120.0f;
    float hillScale = 0.13f;
    float peakScale = 0.44f;
    std::vector<Plot> plots; // row-major from y = 0
    std::vector<Player> players;
    std::vector<UnitStack> unitStacks;
    std::vector<Action> actions;
    std::vector<City> cities;
    int32_t turn = 0;
    std::string date;
};

} // namespace vrn::mapview
