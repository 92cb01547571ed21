#pragma once
// The core's info records: each SDK info class with the fields the game's XML gives it, and the infos
// only the core and its Python classes read. Every record keeps its type name, the text key of its
// description (the text itself is looked up once the texts are loaded) and its button.
#include "gamecore/sdk/GkGameCore.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gk {

class InfoReader;

inline constexpr int numYields = 3; // food, production, commerce

template <typename SdkInfo> struct Info : SdkInfo
{
    std::string descriptionKey;

    void readBase(InfoReader& reader);
    void setDescription(std::wstring text) { this->m_description = std::move(text); }
    // For records the core makes itself rather than reads.
    void setType(std::string type) { this->m_type = std::move(type); }
    void setButton(std::string button) { this->m_button = std::move(button); }
    const std::string& type() const { return this->m_type; }
};

using Yields = std::array<int, numYields>;

struct PlayerOptionInfo : Info<GkPlayerOptionInfo>
{
    bool defaultValue = false;
    void read(InfoReader& reader);
};

struct GraphicOptionInfo : Info<GkGraphicOptionInfo>
{
    bool defaultValue = false;
    void read(InfoReader& reader);
};

struct ColorInfo : Info<GkColorInfo>
{
    GkColor color;
    void read(InfoReader& reader);
};

struct PlayerColorInfo : Info<GkPlayerColorInfo>
{
    int primary = -1;
    int secondary = -1;
    void read(InfoReader& reader);
};

struct CursorInfo : Info<GkCursorInfo>
{
    std::string path;
    void read(InfoReader& reader);
};

// An audio script named in the data, and its number once the engine's audio tables can say it.
struct SoundScript
{
    std::string name;
    int id = -1;
};

struct EraInfo : Info<GkEraInfo>
{
    std::array<int, 3> citySoundscapes{-1, -1, -1};
    std::array<std::string, 3> citySoundscapeNames;
    std::vector<SoundScript> soundtracks; // the era's music, in playing order
    void read(InfoReader& reader);
};

struct EffectInfo : Info<GkEffectInfo>
{
    std::string path;
    float scale = 1.0f;
    void read(InfoReader& reader);
};

struct EntityEventInfo : Info<GkEntityEventInfo>
{
    std::vector<int> effects;
    std::vector<int> animationPaths;
    void read(InfoReader& reader);
};

struct MissionInfo : Info<GkMissionInfo>
{
    int entityEvent = -1;
    void read(InfoReader& reader);
};

struct InterfaceModeInfo : Info<GkInterfaceModeInfo>
{
    int cursor = -1;
    int mission = -1;
    void read(InfoReader& reader);
};

struct ActionInfo : Info<GkActionInfo>
{
    int hotKey = 0;
    int hotKeyAlt = 0;
    bool shift = false, ctrl = false, alt = false;
    bool shiftAlt = false, ctrlAlt = false, altAlt = false;
    int priority = 0;
    int priorityAlt = 0;
    int controlType = -1;
    int mission = -1;
    int orderPriority = 0;
    bool visible = true;
    // The build a worker's action orders, -1 for other actions.
    int build = -1;
    void read(InfoReader& reader);
};

// A random event: its chance each turn for each player, what it needs, and what it does to the player's
// treasury, to one of the player's cities or to the player's research.
struct EventInfo : Info<GkInfoBase>
{
    int chance = 0; // in thousandths
    int prereqTech = -1;
    int gold = 0;
    int food = 0;
    int production = 0;
    int culture = 0;
    int research = 0;
    // Whether it befalls a city: a player without one is spared.
    bool needsCity() const { return food != 0 || production != 0 || culture != 0; }
    void read(InfoReader& reader);
};

// Types with nothing but a name and a description: diplomacy comments, unit AIs, victories, options.
struct PlainInfo : Info<GkInfoBase>
{
    PlainInfo() = default;
    explicit PlainInfo(const char* name) { m_type = name; }
    void read(InfoReader& reader);
};

struct WorldInfo : Info<GkWorldInfo>
{
    int defaultPlayers = 2;
    int gridWidth = 16;
    int gridHeight = 10;
    int targetCities = 4;
    void read(InfoReader& reader);
};

struct ClimateInfo : Info<GkInfoBase>
{
    int desertPercent = 0;
    int junglePercent = 0;
    int forestPercent = 0;
    void read(InfoReader& reader);
};

struct SeaLevelInfo : Info<GkInfoBase>
{
    int seaLevelChange = 0;
    void read(InfoReader& reader);
};

struct GameSpeedInfo : Info<GkInfoBase>
{
    int growthPercent = 100;
    int researchPercent = 100;
    int yearsPerTurn = 40;
    int gameTurns = 0; // the turn limit, 0 for the global define's
    void read(InfoReader& reader);
};

struct HandicapInfo : Info<GkInfoBase>
{
    int startingGold = 0;
    int researchPercent = 100;
    void read(InfoReader& reader);
};

struct LandscapeInfo : Info<GkLandscapeInfo>
{
    float hillScale = 1.0f;
    float peakScale = 1.0f;
    void read(InfoReader& reader);
};

// The model and animation set of an asset's art; every asset art info has one.
struct AssetPaths
{
    virtual ~AssetPaths() = default;
    std::string nif, kfm;
};

// Art infos: model paths and the few values the map view reads.
struct UnitArtInfo : Info<GkArtInfoUnit>, AssetPaths
{
    std::string shadowNif, shadowAttachNode;
    float shadowScale = 1.0f;
    bool actAsRanged = false;
    std::string actionSound, selectionSound;
    int actionSoundId = -1, selectionSoundId = -1;
    void read(InfoReader& reader);
};

struct BuildingArtInfo : Info<GkArtInfoBuilding>, AssetPaths
{
    std::string lSystem;
    void read(InfoReader& reader);
};

struct LeaderheadArtInfo : Info<GkArtInfoLeaderhead>, AssetPaths
{
    std::string backgroundKfm;
    void read(InfoReader& reader);
};

struct ImprovementArtInfo : Info<GkArtInfoImprovement>, AssetPaths
{
    void read(InfoReader& reader);
};

struct BonusArtInfo : Info<GkArtInfoBonus>, AssetPaths
{
    void read(InfoReader& reader);
};

struct TerrainArtInfo : Info<GkArtInfoTerrain>
{
    std::string baseTexture, gridTexture, detailTexture;
    int layerOrder = 0;
    // Blend lists by corner mask (0..15).
    std::array<GkBlendList, 16> blends;
    void read(InfoReader& reader);
};

struct FeatureArtInfo : Info<GkArtInfoFeature>
{
    int tileArtType = 0;
    std::vector<GkFeatureArtVariety> varieties;
    void read(InfoReader& reader);
};

// An interface picture or another path the screens look up by name.
struct PathArtInfo : Info<GkInfoBase>
{
    std::string path;
    void read(InfoReader& reader);
};

struct CivilizationArtInfo : Info<GkInfoBase>
{
    std::string flagTexture;
    bool whiteFlag = false;
    void read(InfoReader& reader);
};

struct TerrainInfo : Info<GkTerrainInfo>
{
    std::string artTag;
    Yields yields{};
    bool water = false;
    bool impassable = false;
    bool found = true;
    int movementCost = 1;
    void read(InfoReader& reader);
};

struct FeatureInfo : Info<GkFeatureInfo>
{
    int art = -1;
    Yields yields{};
    std::vector<int> terrains;
    int movementCost = 1;
    int numVarieties = 1;
    void read(InfoReader& reader);
};

struct BonusInfo : Info<GkBonusInfo>
{
    int art = -1;
    Yields yields{};
    std::vector<int> terrains;
    int techReveal = -1;
    bool hills = false;
    int placementOrder = 0;
    // What having the resource in reach of one's cities adds to each of them.
    int health = 0;
    int happiness = 0;
    void read(InfoReader& reader);
};

struct ImprovementInfo : Info<GkImprovementInfo>
{
    int art = -1;
    Yields yields{};
    std::vector<int> terrains;
    void read(InfoReader& reader);
};

struct RouteInfo : Info<GkInfoBase>
{
    int movementPercent = 50;
    void read(InfoReader& reader);
};

struct RouteModelInfo : Info<GkRouteModelInfo>
{
    int route = -1;
    std::string modelFile, connections, rotations;
    void read(InfoReader& reader);
};

struct RiverModelInfo : Info<GkRiverModelInfo>
{
    std::string modelFile, connections, deltas, rotations;
    void read(InfoReader& reader);
};

struct BuildInfo : Info<GkBuildInfo>
{
    int entityEvent = -1;
    int improvement = -1;
    int route = -1;
    int techPrereq = -1;
    int time = 500;
    void read(InfoReader& reader);
};

struct TechInfo : Info<GkInfoBase>
{
    int researchCost = 0;
    int era = -1;
    std::vector<int> prereqs;
    void read(InfoReader& reader);
};

// One era's art of a unit, for one art style or for every style (-1).
struct UnitEraArt
{
    int era = -1;
    int artStyle = -1;
    int art = -1;
};

struct UnitInfo : Info<GkInfoBase>
{
    int domain = -1; // sea 0, air 1, land 2
    int defaultAI = 0;
    int combat = 0;
    int cost = 0;
    int moves = 1;
    int techPrereq = -1;
    int bonusPrereq = -1;  // a resource the owner must hold in reach of a city, -1 for none
    int obsoleteTech = -1; // no longer trained once the owner's team knows it, -1 for never
    bool found = false;
    bool worker = false;
    int cargo = 0;    // land units it carries over the sea
    int airRange = 0; // plots an aircraft strikes to from its city
    int upgrade = -1; // the unit type it is upgraded to, -1 for the rules' own choice
    int groupSize = 1;
    int groupDefinitions = 1;
    std::vector<int> groupRequired;
    int art = -1;
    std::vector<UnitEraArt> eraArts;
    void read(InfoReader& reader);
};

struct BuildingInfo : Info<GkInfoBase>
{
    int cost = 0;
    int techPrereq = -1;
    bool areaBorderObstacle = false;
    bool capital = false;
    Yields yieldChanges{};
    int culture = 0;
    int health = 0;
    int happiness = 0;
    bool worldWonder = false; // one in the whole world
    bool coastal = false;     // only in a city beside the water
    int art = -1;
    std::string movie;
    void read(InfoReader& reader);
};

struct ProjectInfo : Info<GkInfoBase>
{
    int cost = 0;
    bool spaceship = false;
    int victoryPrereq = -1;
    int techPrereq = -1;
    int maxTeamInstances = 1;
    void read(InfoReader& reader);
};

struct PromotionInfo : Info<GkInfoBase>
{
    int combatPercent = 0;
    int moves = 0;
    void read(InfoReader& reader);
};

struct LeaderHeadInfo : Info<GkLeaderHeadInfo>
{
    // The music of a talk with the leader, one script per era (the last one serves later eras).
    enum TalkMusic
    {
        peaceIntro,
        peaceMusic,
        warIntro,
        warMusic,
        talkMusicKinds
    };
    int art = -1;
    std::array<std::vector<SoundScript>, talkMusicKinds> talkMusic;
    int talkMusicId(int kind, int era) const;
    void read(InfoReader& reader);
};

struct CivilizationInfo : Info<GkCivilizationInfo>
{
    std::string shortDescriptionKey, adjectiveKey;
    std::wstring shortDescription, adjective;
    bool playable = true;
    bool aiPlayable = true;
    int defaultColor = -1;
    int artStyle = -1;
    std::vector<int> leaders;
    std::vector<std::string> cityNames;
    int art = -1;
    std::string selectionSound, actionSound;
    int selectionSoundId = -1, actionSoundId = -1;
    void read(InfoReader& reader);
};

} // namespace gk
