// The globals: the engine's root interface, the info tables and defines, the fixed limits and the game
// objects; the art manager and the event reporter.
#include "gamecore/core/data/enums.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/game/stream.hpp"

#include <array>

// Gives the engine a single object through which it reaches the info tables, the defines, the
// fixed limits and the running game. Nearly all calls pass straight on to the shared tables and
// state in gk, so what they return follows whatever is loaded there; only the root interface and a
// few flags are kept in this struct. init adds the fixed enumerations to the same type map that
// name lookups use. The art manager searches that map too, and the event reporter wraps the
// engine's stream to save and load the statistics.
struct GkGlobals::Impl
{
    GkDLLUtilityIFaceBase* root = nullptr;
    bool randLogging = false;
    bool logging = false;
    bool graphicsInitialized = false;
};

namespace {

// The path-finder states in the order the engine hands them over; the rules search on them.
enum FinderSlot : std::size_t
{
    // These values index the array of handed-over states directly, from 0 here to 6 for
    // plotGroupFinder, so that array needs at least seven places and a new finder needs one more.
    pathFinder,
    interfacePathFinder,
    stepFinder,
    routeFinder,
    borderFinder,
    areaFinder,
    plotGroupFinder,
};

// Only the pointer is kept, and a later call for the same slot replaces the earlier one. Nothing
// here copies or frees the state.
void handOver(FinderSlot slot, GkAStarState* state)
{
    gk::state().paths.handed[slot] = state;
}

// The fixed enumerations stand in the tables like loaded types, so the XML names them the same way.
template <std::size_t N>
void addFixedTypes(gk::InfoTable<gk::PlainInfo>& table, const std::array<const char*, N>& names)
{
    // A table that already has entries is left alone, so calling init again adds no duplicates and
    // the indices already given out stay right.
    if (table.size() != 0)
        return;
    for (const char* name : names) {
        gk::PlainInfo& info = table.add();
        info = gk::PlainInfo(name);
        // The entry was just added, so its index is size minus one: DOMAIN_SEA gets 0 and
        // DOMAIN_LAND gets 2, the same as domainSea and domainLand. The order of the name lists
        // must therefore follow the enums. try_emplace keeps an entry already registered under the
        // same name.
        gk::infos().types.try_emplace(name, gk::InfoTables::TypeEntry{&table, table.size() - 1});
    }
}

} // namespace

GkGlobals& GkGlobals::getInstance()
{
    // Made once, on first use: the engine asks before anything else of the core has run.
    static GkGlobals& value = []() -> GkGlobals& {
        // Impl is made before the globals and so is destroyed after them. The pointer is set only
        // once GkGlobals has been constructed, so its constructor cannot use m_impl. Should two
        // threads ask first at the same time, one waits until the other has finished.
        static Impl impl;
        static GkGlobals globals;
        globals.m_impl = &impl;
        return globals;
    }();
    return value;
}

void GkGlobals::setDLLIFace(GkDLLUtilityIFaceBase* root)
{
    // Until this call the root interface is null, and getDLLIFaceNonInl returns that null.
    m_impl->root = root;
}

GkDLLUtilityIFaceBase* GkGlobals::getDLLIFaceNonInl()
{
    return m_impl->root;
}

void GkGlobals::init()
{
    // Names such as UNITAI_SETTLE and DOMAIN_SEA enter the type map here, so this has to run
    // before anything looks them up.
    addFixedTypes(gk::infos().unitAIs, gk::unitAINames);
    addFixedTypes(gk::infos().domains, gk::domainNames);
}

GkInitCore& GkGlobals::getInitCore()
{
    return gk::initCore();
}

GkInitCore& GkGlobals::getLoadedInitCore()
{
    // This is a setup object apart from the one getInitCore returns, so the two can be filled and
    // compared independently.
    return gk::loadedInitCore();
}

GkGame& GkGlobals::getGame()
{
    return gk::game();
}

GkMap& GkGlobals::getMap()
{
    return gk::map();
}

bool& GkGlobals::getRandLogging()
{
    // The flag is handed out by reference, so the engine can switch it through the result as well
    // as read it.
    return m_impl->randLogging;
}

bool& GkGlobals::getLogging()
{
    return m_impl->logging;
}

void GkGlobals::setPathFinder(GkAStarState* state)
{
    handOver(pathFinder, state);
}

void GkGlobals::setInterfacePathFinder(GkAStarState* state)
{
    handOver(interfacePathFinder, state);
}

void GkGlobals::setStepFinder(GkAStarState* state)
{
    handOver(stepFinder, state);
}

void GkGlobals::setRouteFinder(GkAStarState* state)
{
    handOver(routeFinder, state);
}

void GkGlobals::setBorderFinder(GkAStarState* state)
{
    handOver(borderFinder, state);
}

void GkGlobals::setAreaFinder(GkAStarState* state)
{
    handOver(areaFinder, state);
}

void GkGlobals::setPlotGroupFinder(GkAStarState* state)
{
    handOver(plotGroupFinder, state);
}

GkAStarState* GkGlobals::getInterfacePathFinder()
{
    // Reads back the slot that setInterfacePathFinder fills.
    return gk::state().paths.handed[interfacePathFinder];
}

// A null name gives the same negative answer as an unknown one, without touching the type map.
int GkGlobals::getInfoTypeForString(const char* name, bool) const
{
    // The engine reads this every frame from its own thread and only tests for a negative answer, so an
    // unknown name is answered quietly.
    return name != nullptr ? gk::infos().typeIndex(name) : -1;
}

int GkGlobals::getDefineINT(const char* name) const
{
    // A null name reads as 0, which the caller cannot tell from a define whose value is 0.
    return name != nullptr ? gk::infos().defineInt(name) : 0;
}

float GkGlobals::getDefineFLOAT(const char* name) const
{
    return name != nullptr ? gk::infos().defineFloat(name) : 0.0f;
}

// clang-format off
int GkGlobals::getMAX_TEAMS() const { return gk::maxTeams; }
int GkGlobals::getMAX_PLAYERS() const { return gk::maxPlayers; }
int GkGlobals::getMAX_CIV_PLAYERS() const { return gk::maxCivPlayers; }
int GkGlobals::getBARBARIAN_PLAYER() const { return gk::barbarianPlayer; }
int GkGlobals::getBARBARIAN_TEAM() const { return gk::barbarianTeam; }
int GkGlobals::getNumVictoryInfos() const { return gk::infos().victories.size(); }
int GkGlobals::getNumGameOptionInfos() const { return gk::infos().gameOptions.size(); }
int GkGlobals::getNumCivilizationInfos() const { return gk::infos().civilizations.size(); }
// Like the other info getters below, this passes the index on without a check of its own. Callers
// keep it from 0 to one less than the matching count, and the result refers to the table's own
// entry, not a copy.
GkCivilizationInfo& GkGlobals::getCivilizationInfo(int i) { return gk::infos().civilizations.at(i); }
int GkGlobals::getNumLeaderHeadInfos() const { return gk::infos().leaders.size(); }
GkLeaderHeadInfo& GkGlobals::getLeaderHeadInfo(int i) { return gk::infos().leaders.at(i); }
GkWorldInfo& GkGlobals::getWorldInfo(int i) { return gk::infos().worlds.at(i); }
int GkGlobals::getNumGraphicOptions() const { return gk::infos().graphicOptions.size(); }
GkGraphicOptionInfo& GkGlobals::getGraphicOptionInfo(int i) { return gk::infos().graphicOptions.at(i); }
int GkGlobals::getNumPlayerOptionInfos() const { return gk::infos().playerOptions.size(); }
GkPlayerOptionInfo& GkGlobals::getPlayerOptionInfo(int i) { return gk::infos().playerOptions.at(i); }
int GkGlobals::getNumActionInfos() const { return gk::infos().actions.size(); }
GkActionInfo& GkGlobals::getActionInfo(int i) { return gk::infos().actions.at(i); }
GkInterfaceModeInfo& GkGlobals::getInterfaceModeInfo(int i) { return gk::infos().interfaceModes.at(i); }
int GkGlobals::getNumCursorInfos() const { return gk::infos().cursors.size(); }
GkCursorInfo& GkGlobals::getCursorInfo(int i) { return gk::infos().cursors.at(i); }
int GkGlobals::getNumEraInfos() const { return gk::infos().eras.size(); }
GkEraInfo& GkGlobals::getEraInfo(int i) { return gk::infos().eras.at(i); }
GkMissionInfo& GkGlobals::getMissionInfo(int i) { return gk::infos().missions.at(i); }
int GkGlobals::getNumEntityEventInfos() const { return gk::infos().entityEvents.size(); }
GkEntityEventInfo& GkGlobals::getEntityEventInfo(int i) { return gk::infos().entityEvents.at(i); }
int GkGlobals::getNumEffectInfos() const { return gk::infos().effects.size(); }
GkEffectInfo& GkGlobals::getEffectInfo(int i) { return gk::infos().effects.at(i); }
int GkGlobals::getNumColorInfos() const { return gk::infos().colors.size(); }
GkColorInfo& GkGlobals::getColorInfo(int i) { return gk::infos().colors.at(i); }
int GkGlobals::getNumPlayerColorInfos() const { return gk::infos().playerColors.size(); }
GkPlayerColorInfo& GkGlobals::getPlayerColorInfo(int i) { return gk::infos().playerColors.at(i); }
int GkGlobals::getActiveLandscapeID() const { return gk::infos().activeLandscape; }
int GkGlobals::getNumLandscapeInfos() const { return gk::infos().landscapes.size(); }
GkLandscapeInfo& GkGlobals::getLandscapeInfo(int i) { return gk::infos().landscapes.at(i); }
GkBuildInfo& GkGlobals::getBuildInfo(int i) { return gk::infos().builds.at(i); }
bool GkGlobals::IsGraphicsInitialized() const { return m_impl->graphicsInitialized; }
void GkGlobals::SetGraphicsInitialized(bool on) { m_impl->graphicsInitialized = on; }
int GkGlobals::getNumTerrainInfos() const { return gk::infos().terrains.size(); }
GkTerrainInfo& GkGlobals::getTerrainInfo(int i) { return gk::infos().terrains.at(i); }
int GkGlobals::getNumFeatureInfos() const { return gk::infos().features.size(); }
GkFeatureInfo& GkGlobals::getFeatureInfo(int i) { return gk::infos().features.at(i); }
int GkGlobals::getNumImprovementInfos() const { return gk::infos().improvements.size(); }
GkImprovementInfo& GkGlobals::getImprovementInfo(int i) { return gk::infos().improvements.at(i); }
int GkGlobals::getNumBonusInfos() const { return gk::infos().bonuses.size(); }
GkBonusInfo& GkGlobals::getBonusInfo(int i) { return gk::infos().bonuses.at(i); }
int GkGlobals::getNumRouteModelInfos() const { return gk::infos().routeModels.size(); }
GkRouteModelInfo& GkGlobals::getRouteModelInfo(int i) { return gk::infos().routeModels.at(i); }
int GkGlobals::getNumRiverModelInfos() const { return gk::infos().riverModels.size(); }
GkRiverModelInfo& GkGlobals::getRiverModelInfo(int i) { return gk::infos().riverModels.at(i); }
int GkGlobals::getNumArtStyleTypes() const { return gk::infos().artStyles.size(); }
// clang-format on

float GkGlobals::getPLOT_SIZE() const
{
    const float size = gk::infos().defineFloat("PLOT_SIZE");
    // The comparison also rejects a size that is not a number. Callers therefore get a positive
    // size: a define of 80 gives 80, while 0 or -5 gives 60.
    return size > 0.0f ? size : 60.0f;
}

int GkGlobals::getEVENT_MESSAGE_TIME() const
{
    // Zero and negative times are replaced by 10, so a message time of 0 cannot be set through the
    // define.
    const int seconds = gk::infos().defineInt("EVENT_MESSAGE_TIME");
    return seconds > 0 ? seconds : 10;
}

int GkGlobals::getMAX_PLOT_LIST_ROWS() const
{
    const int rows = gk::infos().defineInt("MAX_PLOT_LIST_ROWS");
    // At least one row is promised, so a define of 0 or -3 still gives 1.
    return rows > 0 ? rows : 1;
}

const char* GkGlobals::getArtStyleTypes(int style) const
{
    // A style outside the table gives an empty string and not null, so the result can be read as
    // text without a test.
    return gk::infos().artStyles.has(style) ? gk::infos().artStyles.at(style).getType() : "";
}

GkArtFileMgr& GkArtFileMgr::GetInstance()
{
    static GkArtFileMgr value;
    return value;
}

void GkArtFileMgr::Init()
{}

void GkArtFileMgr::buildArtFileInfoMaps()
{
    // The art infos are found through the one type map, which loading has already filled.
}

GkArtInfoTerrain* GkArtFileMgr::getTerrainArtInfo(const char* tag)
{
    // This test must come first, since building a string_view from a null pointer is undefined.
    if (tag == nullptr)
        return nullptr;
    gk::InfoTables& tables = gk::infos();
    const auto found = tables.types.find(std::string_view(tag));
    // The map holds the names of all kinds of info, so a tag can be found and still belong
    // elsewhere. DOMAIN_SEA, for example, points to the domains table; without comparing the
    // table's address its index 0 would pick the first terrain art.
    if (found == tables.types.end() || found->second.table != &tables.terrainArt)
        return nullptr;
    // The pointer leads into the table, which keeps ownership, so the caller must not delete it.
    return &tables.terrainArt.at(found->second.index);
}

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

void GkEventReporter::writeStatistics(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    // What is written here is read back by readStatistics from the same place in the save, so the
    // two sides must change together.
    gk::Writer out(*stream);
    gk::writeStatistics(out);
}

void GkEventReporter::readStatistics(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    gk::readStatistics(in);
}
