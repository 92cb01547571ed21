/*
 * Brings the game core up inside a test process, starts and plays games on it, and moves a game to
 * bytes and back. coreSession comes first, since it builds the engine side and hands the core its
 * root interface, which the rest relies on. startNewGame then fills the core's setup and builds
 * the game from it, beginPlay gives out the first turn, and playTurn steps updates until the turn
 * number moves. saveGame and loadGame work on the core's global objects and share one fixed order
 * of reads and writes.
 */
#include "core_session.hpp"

#include "assets/asset_resolver.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_core_loader.hpp"
#include "host/loading_steps.hpp"
#include "host/utility_python_services.hpp"
#include "iface/utility.hpp"
#include "iface/xml_interface.hpp"
#include "python/game_python.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vrn::test {

namespace {

// The members stand in the order they are built: the Xml and the PythonHost take the resolver, the
// Utility takes all three, and the services take the Utility. Keep that order when adding one, as
// the later objects are constructed from the earlier ones.
struct Objects
{
    std::unique_ptr<assets::AssetResolver> resolver;
    std::unique_ptr<iface::Xml> xml;
    std::unique_ptr<python::PythonHost> python;
    std::unique_ptr<iface::Utility> utility;
    std::unique_ptr<UtilityPythonServices> services;
    CoreSession session;
};

// Null until the first coreSession call. coreUtility and corePython dereference it directly, so
// they may only be called after that.
Objects* objects = nullptr;

// Throws on an unknown name, so that a typing error in a test's settings stops the start of the
// game instead of putting -1 into the setup.
int typeOf(const std::string& name)
{
    const int type = GkGlobals::getInstance().getInfoTypeForString(name.c_str(), false);
    if (type < 0)
        throw std::runtime_error("unknown type " + name);
    return type;
}

} // namespace

CoreSession& coreSession(const std::filesystem::path& game, const std::optional<std::filesystem::path>& mod)
{
    // The session is made once per process: a later call returns the first one and ignores its own
    // game and mod arguments.
    if (objects != nullptr)
        return objects->session;
    objects = new Objects; // lives as long as the process: the core keeps its root
    host::loadGameCore(std::nullopt);
    std::optional<std::filesystem::path> modAssets;
    if (mod)
        modAssets = *mod / "Assets";
    objects->resolver = std::make_unique<assets::AssetResolver>(game, modAssets);
    objects->xml = std::make_unique<iface::Xml>(*objects->resolver);
    objects->python = std::make_unique<python::PythonHost>(*objects->resolver);
    objects->utility = std::make_unique<iface::Utility>(*objects->resolver, *objects->python, *objects->xml,
                                                        std::filesystem::temp_directory_path());
    objects->services = std::make_unique<UtilityPythonServices>(*objects->utility);
    if (mod)
        objects->python->publicMapsFolders.push_back(*mod / "PublicMaps");
    objects->python->publicMapsFolders.push_back(game / "PublicMaps");
    // The core reaches the engine through this pointer, so it is set before Python's game modules
    // and the core's own init run.
    GkGlobals::getInstance().setDLLIFace(objects->utility.get());
    python::initGamePython(*objects->python, *objects->services, "/usr", std::nullopt, false);

    GkGlobals::getInstance().init();
    GkArtFileMgr::GetInstance().Init();
    static GkXMLLoadUtility* loader = new GkXMLLoadUtility;
    // A stage that returns false is only recorded under its name; the callback passes nothing
    // back, so callers have to look through the session's steps to see a failure.
    runXmlStages(*loader, [](const char* name, const std::function<bool()>& stage) {
        objects->session.steps.emplace_back(name, stage());
    });
    return objects->session;
}

iface::Utility& coreUtility()
{
    return *objects->utility;
}

python::PythonHost& corePython()
{
    return *objects->python;
}

void startNewGame(const NewGame& settings)
{
    GkGlobals& globals = GkGlobals::getInstance();
    GkInitCore& core = globals.getInitCore();
    core.init(GAMEMODE_NORMAL);
    core.setType(GAME_SP_NEW);
    globals.getLoadedInitCore().setType(GAME_SP_NEW);
    // Each char is widened to one wchar_t without decoding, so the script's name has to be plain
    // ASCII.
    core.setMapScriptName(std::wstring(settings.mapScript.begin(), settings.mapScript.end()));
    core.m_worldSize = typeOf(settings.worldSize);
    core.m_climate = typeOf("CLIMATE_TEMPERATE");
    core.m_seaLevel = typeOf("SEALEVEL_MEDIUM");
    core.m_era = typeOf("ERA_ANCIENT");
    core.m_gameSpeed = typeOf(settings.gameSpeed);
    core.m_turnTimer = globals.getDefineINT("STANDARD_TURNTIMER");
    core.m_calendar = globals.getDefineINT("STANDARD_CALENDAR");
    // A vector of char, because std::vector<bool> packs its elements and has no array to point the
    // core at. Every victory starts enabled; once the settings name some, only those stay on.
    std::vector<char> victories(static_cast<std::size_t>(globals.getNumVictoryInfos()), 1);
    if (!settings.victories.empty()) {
        std::fill(victories.begin(), victories.end(), 0);
        for (const std::string& victory : settings.victories)
            victories.at(static_cast<std::size_t>(typeOf(victory))) = 1;
    }
    core.setVictories(static_cast<int>(victories.size()), reinterpret_cast<const bool*>(victories.data()));
    for (const std::string& option : settings.options)
        core.setOption(typeOf(option), true);
    core.m_syncRandSeed = static_cast<std::int32_t>(settings.seed);
    // The map's seed is derived from the one setting, so a single number fixes both: seed 1 gives
    // 7919 + 13 = 7932 for the map and 1 for the synchronised generator.
    core.m_mapRandSeed = static_cast<std::int32_t>(settings.seed * 7919u + 13u);

    // The barbarians' civilization is left out here because it gets a slot of its own below. The
    // others are kept in index order and player i takes the i-th, so the line-up does not depend
    // on the seed.
    const int barbarianCiv = globals.getDefineINT("BARBARIAN_CIVILIZATION");
    std::vector<int> candidates;
    for (int c = 0; c < globals.getNumCivilizationInfos(); ++c)
        if (c != barbarianCiv && globals.getCivilizationInfo(c).isAIPlayable())
            candidates.push_back(c);
    int count =
        settings.players >= 1 ? settings.players : globals.getWorldInfo(core.m_worldSize).getDefaultPlayers();
    // The lower bound is applied first, so the upper one wins: 1 player asked for becomes 2, and
    // 40 asked for with 34 candidates and room for 18 becomes 18. A setting below 1 has already
    // been replaced by the world size's default.
    count = std::min(std::max(count, 2),
                     std::min(static_cast<int>(candidates.size()), globals.getMAX_CIV_PLAYERS()));
    const int handicap = typeOf("HANDICAP_NOBLE");
    for (int i = 0; i < count; ++i) {
        const int civ = candidates[static_cast<std::size_t>(i)];
        // The first leader the civilization lists is taken; with none listed, index 0 stays.
        int leader = 0;
        for (int l = 0; l < globals.getNumLeaderHeadInfos(); ++l)
            if (globals.getCivilizationInfo(civ).isLeaders(l)) {
                leader = l;
                break;
            }
        // Slot 0 is the human's and the active player, the others are the computer's, and each
        // player is alone in the team of the same number.
        core.setSlotStatus(i, i == 0 ? SS_TAKEN : SS_COMPUTER);
        core.setCiv(i, civ);
        core.setLeader(i, leader);
        core.setTeam(i, i);
        core.setHandicap(i, i == 0 ? handicap : globals.getDefineINT("AI_HANDICAP"));
        core.setColor(i, globals.getCivilizationInfo(civ).getDefaultPlayerColor());
        core.setPlayableCiv(i, globals.getCivilizationInfo(civ).isPlayable());
    }
    const int barbarian = globals.getBARBARIAN_PLAYER();
    core.setSlotStatus(barbarian, SS_COMPUTER);
    core.setCiv(barbarian, barbarianCiv);
    core.setLeader(barbarian, globals.getDefineINT("BARBARIAN_LEADER"));
    core.setTeam(barbarian, globals.getBARBARIAN_TEAM());
    core.setHandicap(barbarian, globals.getDefineINT("BARBARIAN_HANDICAP"));
    core.setColor(barbarian, globals.getCivilizationInfo(barbarianCiv).getDefaultPlayerColor());
    core.setActivePlayer(0);

    // From here the setup is complete and the game objects are built from it. All team and player
    // slots are initialised, not just those in use, before diplomacy starts and the map is
    // generated; the initial items and the score come after the map.
    GkGame& game = globals.getGame();
    game.init(core.getHandicap(core.m_activePlayer));
    globals.getMap().init(nullptr);
    for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).init(t);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).init(p);
    game.initDiplomacy();
    GkMapGenerator::GetInstance().generateRandomMap();
    GkMapGenerator::GetInstance().addGameElements();
    game.setInitialItems();
    game.initScoreCalculation();
    game.setFinalInitialized(true);
    game.initEvents();
}

void beginPlay()
{
    GkGlobals& globals = GkGlobals::getInstance();
    // The path finders' states serve every game of the process; the session keeps them, as the engine does.
    static std::vector<GkAStarState*>* finders = nullptr;
    // Only the first call creates the seven states and hands one to each finder; later games in
    // the process go on using them.
    if (!finders) {
        GkDLLZAStarIFaceBase* pathFinder = globals.getDLLIFaceNonInl()->getZAStarIFace();
        finders = new std::vector<GkAStarState*>;
        for (int k = 0; k < 7; ++k)
            finders->push_back(pathFinder->createState());
        globals.setPathFinder((*finders)[0]);
        globals.setInterfacePathFinder((*finders)[1]);
        globals.setStepFinder((*finders)[2]);
        globals.setRouteFinder((*finders)[3]);
        globals.setBorderFinder((*finders)[4]);
        globals.setAreaFinder((*finders)[5]);
        globals.setPlotGroupFinder((*finders)[6]);
    }
    // With simultaneous turns every living player becomes active. Otherwise the loop stops after
    // the first living one, so if player 0 were dead and player 1 alive, only player 1 would get
    // the turn.
    const bool simultaneous = globals.getGame().isMPOption(MPOPTION_SIMULTANEOUS_TURNS);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p) {
        GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(p);
        if (!player.isAlive())
            continue;
        player.setTurnActive(true, true);
        if (!simultaneous)
            break;
    }
}

void startAutoPlay(int turns)
{
    const std::string text = "import GkPythonExtensions\n_game = GkPythonExtensions.GyGame()\n"
                             "_game.setAIAutoPlay(" +
                             std::to_string(turns) + ")\ndel _game\n";
    if (!python::runPython(text))
        throw std::runtime_error("GyGame.setAIAutoPlay failed");
}

// Returns how many updates the turn took, so a turn number that moves during the third update
// gives 3. The end of the game counts as the end of the turn too, and -1 means that 100000 updates
// brought neither. Queued messages run before each update, so that the update sees their effects.
int playTurn()
{
    GkGame& game = GkGlobals::getInstance().getGame();
    auto* utility = static_cast<iface::Utility*>(GkGlobals::getInstance().getDLLIFaceNonInl());
    const int turn = game.getGameTurn();
    for (int updates = 1; updates <= 100000; ++updates) {
        utility->runQueuedMessages();
        game.update();
        if (game.getGameTurn() != turn || game.getGameState() == GAMESTATE_OVER)
            return updates;
    }
    return -1;
}

// The setup gets its own byte block because loadGame reads it before any other state. The data
// block is one run of game, map, teams, players and statistics with no marks written between them
// here, so a change of order or content must be made in loadGame as well.
SavedGame saveGame()
{
    GkGlobals& globals = GkGlobals::getInstance();
    SavedGame saved;
    streams::MemoryStream setup;
    globals.getInitCore().write(&setup);
    saved.setup = setup.releaseBytes();
    streams::MemoryStream data;
    GkEventReporter::getInstance().preSave();
    globals.getGame().write(&data);
    globals.getMap().write(&data);
    for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).write(&data);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).write(&data);
    GkEventReporter::getInstance().writeStatistics(&data);
    saved.data = data.releaseBytes();
    return saved;
}

// The running game is replaced even when the result is false. True needs both streams to be read
// without failure and exactly to their ends: bytes left over would mean that the readers and
// writers disagree about the layout.
bool loadGame(const SavedGame& saved)
{
    GkGlobals& globals = GkGlobals::getInstance();
    // Fresh objects: a setup with every slot closed, and every game object reset from it.
    globals.getInitCore().init(GAMEMODE_NONE);
    globals.getGame().reset();
    globals.getMap().reset();
    for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).init(t);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).init(p);

    streams::MemoryStream setup(saved.setup);
    globals.getInitCore().read(&setup);
    streams::MemoryStream data(saved.data);
    globals.getGame().read(&data);
    globals.getMap().read(&data);
    for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).read(&data);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).read(&data);
    GkEventReporter::getInstance().readStatistics(&data);
    return !setup.failed() && setup.atEnd() && !data.failed() && data.atEnd();
}

} // namespace vrn::test
