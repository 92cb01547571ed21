// A new game from a world-builder save: the game's world-builder scripts read the file and hand over the
// scenario's settings, players and map description as plain Python values; the host fills the setup from
// them, and the scripts then lay out the map and the first items.
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"

#include <fmt/format.h>
#include <pybind11/pybind11.h>
#include <stdexcept>

namespace py = pybind11;

namespace vrn::host {

namespace {

constexpr const char* scenarioModule = "GkWBInterface";
constexpr int itemsPerPlayer = 9;
constexpr int textsPerPlayer = 5;
constexpr int slotClosed = 2;
constexpr int slotAI = 1;
constexpr int slotHuman = 3;

GkGlobals& globals()
{
    return GkGlobals::getInstance();
}

// The scenario comes from a file: an index that would reach past its table is refused by name.
int checkedIndex(int index, int count, const char* what)
{
    if (index >= count)
        throw std::runtime_error(fmt::format("the scenario's {} {} is past the end of its table ({} entries)",
                                             what, index, count));
    return index;
}

// A scenario text: Python text as it is, bytes widened one by one, anything else by its text form.
std::wstring scenarioText(const py::handle item)
{
    if (PyBytes_Check(item.ptr())) {
        std::wstring wide;
        for (const char c : item.cast<std::string>())
            wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return wide;
    }
    return vrn::wideFromUtf8(py::str(item).cast<std::string>());
}

// Reads a sequence of integers front to back; a missing item or one that is not an integer raises.
class IntItems
{
public:
    explicit IntItems(py::tuple items) : items_(std::move(items)) {}
    int next() { return items_[index_++].cast<int>(); }

private:
    py::tuple items_;
    std::size_t index_ = 0;
};

} // namespace

void GameSession::readScenario(const NewGameSettings& settings)
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    const std::string& path = settings.mapScript;
    core.init(0);
    core.setType(1);
    g.getLoadedInitCore().setType(1);

    const py::module_ module = py::module_::import(scenarioModule);
    if (module.attr("readDesc")(path).cast<int>() < 0)
        throw std::runtime_error("cannot read the scenario " + path);

    IntItems game(py::tuple(module.attr("getGameData")()));
    for (std::int32_t* field : {&core.m_worldSize, &core.m_climate, &core.m_seaLevel, &core.m_era,
                                &core.m_gameSpeed, &core.m_calendar})
        *field = game.next();
    const int optionCount = g.getNumGameOptionInfos();
    for (int i = 0; i < optionCount; ++i)
        core.setOption(i, false);
    for (int n = game.next(); n > 0; --n)
        if (const int option = game.next(); option >= 0)
            core.setOption(checkedIndex(option, optionCount, "game option"), true);
    for (int n = game.next(); n > 0; --n)
        if (const int option = game.next(); option >= 0)
            core.setMPOption(option, true);
    for (int n = game.next(); n > 0; --n)
        if (const int control = game.next(); control >= 0)
            core.setForceControl(control, true);
    const int victoryCount = std::max(g.getNumVictoryInfos(), 0);
    std::vector<char> victories(static_cast<std::size_t>(victoryCount), 0);
    for (int n = game.next(); n > 0; --n)
        if (const int victory = game.next(); victory >= 0 && victory < victoryCount)
            victories[static_cast<std::size_t>(victory)] = 1;
    core.setVictories(victoryCount, reinterpret_cast<const bool*>(victories.data()));
    for (std::int32_t* field : {&core.m_scenarioValue240, &core.m_scenarioValue244, &core.m_scenarioValue256,
                                &core.m_scenarioValue260, &core.m_scenarioValue252})
        *field = game.next();

    core.m_turnTimer = g.getDefineINT("STANDARD_TURNTIMER");
    core.m_syncRandSeed = static_cast<std::int32_t>(settings.seed);
    core.m_mapRandSeed = static_cast<std::int32_t>(settings.seed * 7919u + 13u);
    std::wstring wideName;
    for (const char c : path)
        wideName += static_cast<wchar_t>(static_cast<unsigned char>(c));
    core.setMapScriptName(wideName);

    const py::tuple players(module.attr("getPlayerData")());
    const py::tuple texts(module.attr("getPlayerDesc")());
    const int maxCivPlayers = g.getMAX_CIV_PLAYERS();
    const auto hasItems = [&players](int player) {
        return static_cast<std::size_t>(itemsPerPlayer) * static_cast<std::size_t>(player + 1) <=
               players.size();
    };
    const auto item = [&players](int player, int k) {
        return players[static_cast<std::size_t>(itemsPerPlayer * player + k)];
    };

    int requested = -1;
    if (!settings.civilization.empty())
        requested = g.getInfoTypeForString(settings.civilization.c_str(), false);
    int seat = -1;
    for (int pass = 0; pass < 2 && seat < 0; ++pass)
        for (int p = 0; p < maxCivPlayers && hasItems(p) && seat < 0; ++p) {
            const int civ = item(p, 0).cast<int>();
            const int leader = item(p, 2).cast<int>();
            if (civ < 0 || leader < 0)
                continue;
            if (pass == 0 ? civ == requested : py::bool_(item(p, 1)).cast<bool>())
                seat = p;
        }

    const int civCount = g.getNumCivilizationInfos();
    for (int p = 0; p < maxCivPlayers && hasItems(p); ++p) {
        const int civ = item(p, 0).cast<int>();
        const int leader = item(p, 2).cast<int>();
        if (civ < 0 || leader < 0) {
            core.setSlotStatus(p, slotClosed);
            continue;
        }
        core.setSlotStatus(p, p == seat ? slotHuman : slotAI);
        core.setCiv(p, checkedIndex(civ, civCount, "civilization"));
        core.setPlayableCiv(p, py::bool_(item(p, 1)).cast<bool>());
        core.setLeader(p, checkedIndex(leader, g.getNumLeaderHeadInfos(), "leader"));
        const int handicap = item(p, 3).cast<int>();
        core.setHandicap(p, handicap < 0 ? g.getDefineINT("AI_HANDICAP") : handicap);
        core.setTeam(p, checkedIndex(item(p, 4).cast<int>(), g.getMAX_TEAMS(), "team"));
        const int color = item(p, 5).cast<int>();
        core.setColor(p, color < 0 ? g.getCivilizationInfo(civ).getDefaultPlayerColor()
                                   : checkedIndex(color, g.getNumPlayerColorInfos(), "player colour"));
        if (const int style = item(p, 6).cast<int>(); style >= 0)
            core.setArtStyle(p, checkedIndex(style, g.getNumArtStyleTypes(), "art style"));
        core.setMinorNationCiv(p, py::bool_(item(p, 7)).cast<bool>());
        core.setWhiteFlag(p, py::bool_(item(p, 8)).cast<bool>());

        if (static_cast<std::size_t>(textsPerPlayer) * static_cast<std::size_t>(p + 1) > texts.size())
            continue;
        using Setter = void (*)(GkInitCore&, int, const std::wstring&);
        const Setter setters[] = {
            [](GkInitCore& c, int player, const std::wstring& text) { c.setCivDescription(player, text); },
            [](GkInitCore& c, int player, const std::wstring& text) { c.setCivShortDesc(player, text); },
            [](GkInitCore& c, int player, const std::wstring& text) { c.setLeaderName(player, text); },
            [](GkInitCore& c, int player, const std::wstring& text) { c.setCivAdjective(player, text); },
            [](GkInitCore& c, int player, const std::wstring& text) { c.setFlagDecal(player, text); },
        };
        for (int k = 0; k < textsPerPlayer; ++k) {
            const std::wstring text = scenarioText(texts[static_cast<std::size_t>(textsPerPlayer * p + k)]);
            if (!text.empty())
                setters[k](core, p, text);
        }
    }
    setBarbarianSlot();
    core.setActivePlayer(seat >= 0 ? seat : 0);
}

void GameSession::startScenario(const NewGameSettings& settings)
{
    utility_.gameInitializing = true;
    utility_.snapshotPlayerOptions(-1);
    seedPythonRandom(settings.seed);
    readScenario(settings);

    const py::module_ module = py::module_::import(scenarioModule);
    const py::object mapDesc = module.attr("WBDesc").attr("mapDesc");
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    GkGame& game = g.getGame();
    game.init(core.getHandicap(core.m_activePlayer));

    const auto integer = [&mapDesc](const char* name) { return py::int_(mapDesc.attr(name)).cast<int>(); };
    GkMapInitData data;
    data.gridWidth = integer("iGridW");
    data.gridHeight = integer("iGridH");
    data.topLatitude = integer("iTopLatitude");
    data.bottomLatitude = integer("iBottomLatitude");
    data.wrapX = integer("bWrapX") != 0;
    data.wrapY = integer("bWrapY") != 0;
    g.getMap().init(&data);
    for (int t = 0; t < g.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).init(t);
    for (int p = 0; p < g.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).init(p);
    game.initDiplomacy();

    if (py::int_(module.attr("applyMapDesc")()).cast<int>() < 0)
        throw std::runtime_error("cannot apply the scenario's map");
    module.attr("getAssignedStartingPlots")();
    game.setInitialItems();
    module.attr("applyInitialItems")();
    finishGameStart();
}

} // namespace vrn::host
