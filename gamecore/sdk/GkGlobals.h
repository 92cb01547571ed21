/*
 * Gives the engine access to the core's long-lived objects. Most are reached through a static
 * accessor that returns a reference, while the XML loader is an ordinary object with its own
 * constructor. The globals and the loader keep their state behind a private pointer, so their
 * layout here says nothing about what they hold. Once loaded, the info tables are read by index,
 * with names turned into indices by getInfoTypeForString.
 */
#pragma once
// The game core's singletons the engine starts from: the globals (info tables, defines, limits, the
// game objects), the XML loader, the art manager, the map generator and the event reporter.
#include "GkForward.h"
#include "GkTypes.h"

class GkGlobals
{
public:
    // Usable before init.
    static GkGlobals& getInstance();

    // The root is where the engine's other interfaces hang, such as the path finder at slot 9 and
    // the XML interface at slot 10.
    void setDLLIFace(GkDLLUtilityIFaceBase* root);
    GkDLLUtilityIFaceBase* getDLLIFaceNonInl();
    void init();

    GkInitCore& getInitCore();
    GkInitCore& getLoadedInitCore();
    GkGame& getGame();
    GkMap& getMap();
    // Returns a reference to the flag itself, so assigning to the result switches it; no separate
    // setter is declared.
    bool& getRandLogging();
    bool& getLogging();

    // The seven path-finder states the engine makes at engine start.
    void setPathFinder(GkAStarState* state);
    void setInterfacePathFinder(GkAStarState* state);
    void setStepFinder(GkAStarState* state);
    void setRouteFinder(GkAStarState* state);
    void setBorderFinder(GkAStarState* state);
    void setAreaFinder(GkAStarState* state);
    void setPlotGroupFinder(GkAStarState* state);
    // The only one of the seven states that can be read back here.
    GkAStarState* getInterfacePathFinder();

    // -1 when the name is unknown; `report` asks the core to say so.
    int getInfoTypeForString(const char* name, bool report) const;
    // Unlike getInfoTypeForString, neither define getter declares a value that means "unknown
    // name".
    int getDefineINT(const char* name) const;
    float getDefineFLOAT(const char* name) const;

    int getMAX_TEAMS() const;
    int getMAX_PLAYERS() const;
    int getMAX_CIV_PLAYERS() const;
    int getBARBARIAN_PLAYER() const;
    int getBARBARIAN_TEAM() const;
    float getPLOT_SIZE() const;
    int getEVENT_MESSAGE_TIME() const;
    int getMAX_PLOT_LIST_ROWS() const;

    // Victories and game options expose only their count here, with no getter for an info.
    int getNumVictoryInfos() const;
    int getNumGameOptionInfos() const;
    int getNumCivilizationInfos() const;
    // Valid indices run from 0 to the count minus 1. The info getters return references and so
    // cannot answer "none": check a result of getInfoTypeForString for -1 before using it as an
    // index.
    GkCivilizationInfo& getCivilizationInfo(int civilization);
    int getNumLeaderHeadInfos() const;
    GkLeaderHeadInfo& getLeaderHeadInfo(int leader);
    // No count is declared for world infos, nor for interface modes, missions and builds, so a
    // loop over them needs its bound from elsewhere.
    GkWorldInfo& getWorldInfo(int worldSize);
    int getNumGraphicOptions() const;
    GkGraphicOptionInfo& getGraphicOptionInfo(int option);
    int getNumPlayerOptionInfos() const;
    GkPlayerOptionInfo& getPlayerOptionInfo(int option);
    int getNumActionInfos() const;
    GkActionInfo& getActionInfo(int action);
    GkInterfaceModeInfo& getInterfaceModeInfo(int mode);
    int getNumCursorInfos() const;
    GkCursorInfo& getCursorInfo(int cursor);
    int getNumEraInfos() const;
    GkEraInfo& getEraInfo(int era);
    GkMissionInfo& getMissionInfo(int mission);
    int getNumEntityEventInfos() const;
    GkEntityEventInfo& getEntityEventInfo(int event);
    int getNumEffectInfos() const;
    GkEffectInfo& getEffectInfo(int effect);
    int getNumColorInfos() const;
    GkColorInfo& getColorInfo(int color);
    int getNumPlayerColorInfos() const;
    GkPlayerColorInfo& getPlayerColorInfo(int playerColor);
    int getActiveLandscapeID() const;
    int getNumLandscapeInfos() const;
    GkLandscapeInfo& getLandscapeInfo(int landscape);
    GkBuildInfo& getBuildInfo(int build);
    bool IsGraphicsInitialized() const;
    void SetGraphicsInitialized(bool initialized);
    int getNumTerrainInfos() const;
    GkTerrainInfo& getTerrainInfo(int terrain);
    int getNumFeatureInfos() const;
    GkFeatureInfo& getFeatureInfo(int feature);
    int getNumImprovementInfos() const;
    GkImprovementInfo& getImprovementInfo(int improvement);
    int getNumBonusInfos() const;
    GkBonusInfo& getBonusInfo(int bonus);
    int getNumRouteModelInfos() const;
    GkRouteModelInfo& getRouteModelInfo(int routeModel);
    int getNumRiverModelInfos() const;
    GkRiverModelInfo& getRiverModelInfo(int riverModel);
    int getNumArtStyleTypes() const;
    const char* getArtStyleTypes(int style) const;

private:
    GkGlobals() = default;
    struct Impl;
    // Only a pointer to an incomplete type, so fields can be added to Impl without changing the
    // size of this class for the engine.
    Impl* m_impl = nullptr;
};

// The globals, as both sides reach them.
inline GkGlobals& globals()
{
    // Inline in both modules, yet it forwards to the one exported function, so each side reaches
    // the same object.
    return GkGlobals::getInstance();
}

// The XML loading steps, run in this order at start-up; each answers whether it succeeded. The engine
// keeps one loader; its state is the core's.
class GkXMLLoadUtility
{
public:
    GkXMLLoadUtility();
    ~GkXMLLoadUtility();
    // A memberwise copy would leave two loaders holding the same Impl pointer.
    GkXMLLoadUtility(const GkXMLLoadUtility&) = delete;
    GkXMLLoadUtility& operator=(const GkXMLLoadUtility&) = delete;

    // Reordering these declarations changes no behaviour by itself, but they document the run
    // order, so keep them in step with the caller.
    bool LoadPlayerOptions();
    bool LoadGraphicOptions();
    bool SetGlobalDefines();
    bool SetGlobalTypes();
    bool LoadBasicInfos();
    bool LoadGlobalText();
    bool SetGlobalArtDefines();
    bool LoadPreMenuGlobals();
    bool SetPostGlobalsGlobalDefines();
    bool SetupGlobalLandscapeInfo();
    bool LoadPostMenuGlobals();

private:
    struct Impl;
    Impl* m_impl = nullptr;
};

class GkArtFileMgr
{
public:
    static GkArtFileMgr& GetInstance();
    void Init();
    void buildArtFileInfoMaps();
    // Terrain art is looked up by a string tag, whereas feature, improvement, bonus and leader
    // head infos return their art info directly.
    GkArtInfoTerrain* getTerrainArtInfo(const char* tag);

private:
    GkArtFileMgr() = default;
};

class GkMapGenerator
{
public:
    static GkMapGenerator& GetInstance();
    void generateRandomMap();
    void addGameElements();

private:
    GkMapGenerator() = default;
};

class GkEventReporter
{
public:
    static GkEventReporter& getInstance();
    void init();
    void gameStart();
    void preSave();
    void writeStatistics(ZDataStreamBase* stream);
    // Must take values from the stream in the order writeStatistics put them there.
    void readStatistics(ZDataStreamBase* stream);

private:
    GkEventReporter() = default;
};
