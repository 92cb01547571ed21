// The globals, the XML loader and the other singletons, answering as a game with no data loaded.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

namespace {

// The player and team limits and the barbarian numbers below are all worked out from this one, so
// they stay in step.
constexpr int maxPlayers = 19;

// Borrowed from the caller of setDLLIFace and not deleted here; null until that call.
GkDLLUtilityIFaceBase* theRoot = nullptr;

} // namespace

GkGlobals& GkGlobals::getInstance()
{
    // Made at the first call and kept until the program ends, so every caller shares one object.
    // The other singletons and blank records below work the same way.
    static GkGlobals value;
    return value;
}

void GkGlobals::setDLLIFace(GkDLLUtilityIFaceBase* root)
{
    theRoot = root;
}

GkDLLUtilityIFaceBase* GkGlobals::getDLLIFaceNonInl()
{
    return theRoot;
}

void GkGlobals::init()
{}

GkInitCore& GkGlobals::getInitCore()
{
    static GkInitCore value;
    return value;
}

GkInitCore& GkGlobals::getLoadedInitCore()
{
    // A separate object from the one getInitCore returns, so a change to one does not show in the
    // other.
    static GkInitCore value;
    return value;
}

GkGame& GkGlobals::getGame()
{
    static GkGame value;
    return value;
}

GkMap& GkGlobals::getMap()
{
    static GkMap value;
    return value;
}

bool& GkGlobals::getRandLogging()
{
    // A static bool without an initialiser starts as false. The caller gets a reference, so what
    // it sets here stays set.
    static bool value;
    return value;
}

bool& GkGlobals::getLogging()
{
    // A switch of its own, independent of getRandLogging.
    static bool value;
    return value;
}

// The pointer is dropped, here and in the finder setters that follow, so nothing is owned or
// called later.
void GkGlobals::setPathFinder(GkAStarState*)
{}

void GkGlobals::setInterfacePathFinder(GkAStarState*)
{}

void GkGlobals::setStepFinder(GkAStarState*)
{}

void GkGlobals::setRouteFinder(GkAStarState*)
{}

void GkGlobals::setBorderFinder(GkAStarState*)
{}

void GkGlobals::setAreaFinder(GkAStarState*)
{}

void GkGlobals::setPlotGroupFinder(GkAStarState*)
{}

GkAStarState* GkGlobals::getInterfacePathFinder()
{
    // Null whatever setInterfacePathFinder was given, so a caller has to test it before use.
    return {};
}

int GkGlobals::getInfoTypeForString(const char*, bool) const
{
    // Not 0, because 0 would be the valid index of a first entry.
    return -1;
}

int GkGlobals::getDefineINT(const char*) const
{
    // Every name answers 0, known or not, so a caller cannot tell a missing define from one that
    // is zero.
    return {};
}

float GkGlobals::getDefineFLOAT(const char*) const
{
    return {};
}

int GkGlobals::getMAX_TEAMS() const
{
    return maxPlayers;
}

int GkGlobals::getMAX_PLAYERS() const
{
    return maxPlayers;
}

int GkGlobals::getMAX_CIV_PLAYERS() const
{
    // One slot of the 19 is set aside for the barbarians, which leaves 18 players, numbered 0 to
    // 17.
    return maxPlayers - 1;
}

int GkGlobals::getBARBARIAN_PLAYER() const
{
    // The last slot, 18. It equals the count from getMAX_CIV_PLAYERS, so a loop that stays below
    // that count does not reach the barbarians.
    return maxPlayers - 1;
}

int GkGlobals::getBARBARIAN_TEAM() const
{
    // The same number as the barbarian player, and still below getMAX_TEAMS.
    return maxPlayers - 1;
}

float GkGlobals::getPLOT_SIZE() const
{
    // Unlike the defines this is not zero, so a caller can divide by it.
    return 1.0f;
}

int GkGlobals::getEVENT_MESSAGE_TIME() const
{
    return 10;
}

int GkGlobals::getMAX_PLOT_LIST_ROWS() const
{
    return 1;
}

int GkGlobals::getNumVictoryInfos() const
{
    // Empty braces give 0 for a number. A loop over any of the tables counted this way ends before
    // it asks for an entry.
    return {};
}

int GkGlobals::getNumGameOptionInfos() const
{
    return {};
}

int GkGlobals::getNumCivilizationInfos() const
{
    return {};
}

GkCivilizationInfo& GkGlobals::getCivilizationInfo(int)
{
    // The index is ignored, so even one out of range gets a valid object. All indices share it,
    // and a change made through the reference shows up under each of them; the other record
    // getters below do the same.
    static GkCivilizationInfo value;
    return value;
}

int GkGlobals::getNumLeaderHeadInfos() const
{
    return {};
}

GkLeaderHeadInfo& GkGlobals::getLeaderHeadInfo(int)
{
    static GkLeaderHeadInfo value;
    return value;
}

GkWorldInfo& GkGlobals::getWorldInfo(int)
{
    static GkWorldInfo value;
    return value;
}

int GkGlobals::getNumGraphicOptions() const
{
    return {};
}

GkGraphicOptionInfo& GkGlobals::getGraphicOptionInfo(int)
{
    static GkGraphicOptionInfo value;
    return value;
}

int GkGlobals::getNumPlayerOptionInfos() const
{
    return {};
}

GkPlayerOptionInfo& GkGlobals::getPlayerOptionInfo(int)
{
    static GkPlayerOptionInfo value;
    return value;
}

int GkGlobals::getNumActionInfos() const
{
    return {};
}

GkActionInfo& GkGlobals::getActionInfo(int)
{
    static GkActionInfo value;
    return value;
}

GkInterfaceModeInfo& GkGlobals::getInterfaceModeInfo(int)
{
    static GkInterfaceModeInfo value;
    return value;
}

int GkGlobals::getNumCursorInfos() const
{
    return {};
}

GkCursorInfo& GkGlobals::getCursorInfo(int)
{
    static GkCursorInfo value;
    return value;
}

int GkGlobals::getNumEraInfos() const
{
    return {};
}

GkEraInfo& GkGlobals::getEraInfo(int)
{
    static GkEraInfo value;
    return value;
}

GkMissionInfo& GkGlobals::getMissionInfo(int)
{
    static GkMissionInfo value;
    return value;
}

int GkGlobals::getNumEntityEventInfos() const
{
    return {};
}

GkEntityEventInfo& GkGlobals::getEntityEventInfo(int)
{
    static GkEntityEventInfo value;
    return value;
}

int GkGlobals::getNumEffectInfos() const
{
    return {};
}

GkEffectInfo& GkGlobals::getEffectInfo(int)
{
    static GkEffectInfo value;
    return value;
}

int GkGlobals::getNumColorInfos() const
{
    return {};
}

GkColorInfo& GkGlobals::getColorInfo(int)
{
    static GkColorInfo value;
    return value;
}

int GkGlobals::getNumPlayerColorInfos() const
{
    return {};
}

GkPlayerColorInfo& GkGlobals::getPlayerColorInfo(int)
{
    static GkPlayerColorInfo value;
    return value;
}

int GkGlobals::getActiveLandscapeID() const
{
    // No landscape is active, which agrees with getNumLandscapeInfos: with a count of 0 there is
    // no valid index to give.
    return -1;
}

int GkGlobals::getNumLandscapeInfos() const
{
    return {};
}

GkLandscapeInfo& GkGlobals::getLandscapeInfo(int)
{
    static GkLandscapeInfo value;
    return value;
}

GkBuildInfo& GkGlobals::getBuildInfo(int)
{
    static GkBuildInfo value;
    return value;
}

bool GkGlobals::IsGraphicsInitialized() const
{
    // False even after SetGraphicsInitialized(true), since that call keeps nothing.
    return {};
}

void GkGlobals::SetGraphicsInitialized(bool)
{}

int GkGlobals::getNumTerrainInfos() const
{
    return {};
}

GkTerrainInfo& GkGlobals::getTerrainInfo(int)
{
    static GkTerrainInfo value;
    return value;
}

int GkGlobals::getNumFeatureInfos() const
{
    return {};
}

GkFeatureInfo& GkGlobals::getFeatureInfo(int)
{
    static GkFeatureInfo value;
    return value;
}

int GkGlobals::getNumImprovementInfos() const
{
    return {};
}

GkImprovementInfo& GkGlobals::getImprovementInfo(int)
{
    static GkImprovementInfo value;
    return value;
}

int GkGlobals::getNumBonusInfos() const
{
    return {};
}

GkBonusInfo& GkGlobals::getBonusInfo(int)
{
    static GkBonusInfo value;
    return value;
}

int GkGlobals::getNumRouteModelInfos() const
{
    return {};
}

GkRouteModelInfo& GkGlobals::getRouteModelInfo(int)
{
    static GkRouteModelInfo value;
    return value;
}

int GkGlobals::getNumRiverModelInfos() const
{
    return {};
}

GkRiverModelInfo& GkGlobals::getRiverModelInfo(int)
{
    static GkRiverModelInfo value;
    return value;
}

int GkGlobals::getNumArtStyleTypes() const
{
    return {};
}

const char* GkGlobals::getArtStyleTypes(int) const
{
    // A null pointer, not an empty string. The count above is 0, so a loop over the styles never
    // gets here, but a direct caller has to test for null.
    return {};
}

GkXMLLoadUtility::GkXMLLoadUtility()
{}

GkXMLLoadUtility::~GkXMLLoadUtility() = default;

bool GkXMLLoadUtility::LoadPlayerOptions()
{
    // Reports success without reading anything, as do the loading steps below, so a caller that
    // stops at a failed step carries on. The tables stay empty and their counts stay 0.
    return true;
}

bool GkXMLLoadUtility::LoadGraphicOptions()
{
    return true;
}

bool GkXMLLoadUtility::SetGlobalDefines()
{
    return true;
}

bool GkXMLLoadUtility::SetGlobalTypes()
{
    return true;
}

bool GkXMLLoadUtility::LoadBasicInfos()
{
    return true;
}

bool GkXMLLoadUtility::LoadGlobalText()
{
    return true;
}

bool GkXMLLoadUtility::SetGlobalArtDefines()
{
    return true;
}

bool GkXMLLoadUtility::LoadPreMenuGlobals()
{
    return true;
}

bool GkXMLLoadUtility::SetPostGlobalsGlobalDefines()
{
    return true;
}

bool GkXMLLoadUtility::SetupGlobalLandscapeInfo()
{
    return true;
}

bool GkXMLLoadUtility::LoadPostMenuGlobals()
{
    return true;
}

GkArtFileMgr& GkArtFileMgr::GetInstance()
{
    static GkArtFileMgr value;
    return value;
}

void GkArtFileMgr::Init()
{}

void GkArtFileMgr::buildArtFileInfoMaps()
{}

GkArtInfoTerrain* GkArtFileMgr::getTerrainArtInfo(const char*)
{
    // Null for every name, as buildArtFileInfoMaps builds nothing to look in.
    return {};
}

GkMapGenerator& GkMapGenerator::GetInstance()
{
    static GkMapGenerator value;
    return value;
}

// Leaves the map as it was; a caller must not count on new plots after this.
void GkMapGenerator::generateRandomMap()
{}

void GkMapGenerator::addGameElements()
{}

GkEventReporter& GkEventReporter::getInstance()
{
    static GkEventReporter value;
    return value;
}

void GkEventReporter::init()
{}

void GkEventReporter::gameStart()
{}

void GkEventReporter::preSave()
{}

// Puts no bytes into the stream, and readStatistics takes none out. The two have to change
// together, or whatever follows them in the stream would be read from the wrong place.
void GkEventReporter::writeStatistics(ZDataStreamBase*)
{}

void GkEventReporter::readStatistics(ZDataStreamBase*)
{}
