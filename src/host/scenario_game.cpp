// A new game from a world-builder save: the game's world-builder scripts read the file and hand over the
// scenario's settings, players and map description as plain Python values; the host fills the setup from
// them, and the scripts then lay out the map and the first items.
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <iterator>
#include <pybind11/pybind11.h>
#include <stdexcept>
#include <vector>

namespace py = pybind11;

namespace vrn::host {

namespace {

constexpr const char* scenarioModule = "GkWBInterface";
constexpr int textsPerPlayer = 5;

// The scenario comes from a file: an index that would reach past its table is refused by name.
int checkedIndex(int index, int count, const char* what)
{
    if (index >= count)
        throw std::runtime_error(fmt::format("the scenario's {} {} is past the end of its table ({} entries)",
                                             what, index, count));
    return index;
}

// Bytes as wide text, one character each.
std::wstring widenBytes(const std::string& bytes)
{
    std::wstring wide;
    for (const char c : bytes)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// A scenario text: Python text as it is, bytes widened one by one, anything else by its text form.
std::wstring scenarioText(const py::handle item)
{
    if (PyBytes_Check(item.ptr()))
        return widenBytes(item.cast<std::string>());
    return vrn::platform::wideFromUtf8(py::str(item).cast<std::string>());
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

// The settings of the game: world parameters, options, victories and the scenario's own values, in the
// order the scripts give them.
void readGameSettings(GkInitCore& core, IntItems game)
{
    for (std::int32_t* field : {&core.m_worldSize, &core.m_climate, &core.m_seaLevel, &core.m_era,
                                &core.m_gameSpeed, &core.m_calendar})
        *field = game.next();
    const int optionCount = globals().getNumGameOptionInfos();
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
    const int victoryCount = std::max(globals().getNumVictoryInfos(), 0);
    std::vector<char> victories(static_cast<std::size_t>(victoryCount), 0);
    for (int n = game.next(); n > 0; --n)
        if (const int victory = game.next(); victory >= 0 && victory < victoryCount)
            victories[static_cast<std::size_t>(victory)] = 1;
    core.setVictories(victoryCount, reinterpret_cast<const bool*>(victories.data()));
    for (std::int32_t* field : {&core.m_scenarioValue240, &core.m_scenarioValue244, &core.m_scenarioValue256,
                                &core.m_scenarioValue260, &core.m_scenarioValue252})
        *field = game.next();
}

// The players' items as the scripts give them: nine for each player, one player after another. A player
// whose items are cut short is not in the scenario, nor is any after it.
class ScenarioPlayers
{
public:
    enum Item
    {
        civilization,
        playable,
        leader,
        handicap,
        team,
        color,
        artStyle,
        minorNation,
        whiteFlag,
        itemsPerPlayer
    };

    explicit ScenarioPlayers(py::tuple items) : items_(std::move(items)) {}

    bool has(int player) const
    {
        return std::size_t{itemsPerPlayer} * static_cast<std::size_t>(player + 1) <= items_.size();
    }
    int number(int player, Item item) const { return at(player, item).cast<int>(); }
    bool flag(int player, Item item) const { return py::bool_(at(player, item)).cast<bool>(); }
    // A player without a civilization or a leader keeps a closed slot.
    bool takesPart(int player) const
    {
        return number(player, civilization) >= 0 && number(player, leader) >= 0;
    }

private:
    py::object at(int player, Item item) const
    {
        return items_[static_cast<std::size_t>(itemsPerPlayer * player + item)];
    }

    py::tuple items_;
};

// The human's seat: the player of the civilization asked for, else the first playable one; -1 if none.
int chooseSeat(const ScenarioPlayers& players, int requested, int maxCivPlayers)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int p = 0; p < maxCivPlayers && players.has(p); ++p) {
            if (!players.takesPart(p))
                continue;
            if (pass == 0 ? players.number(p, ScenarioPlayers::civilization) == requested
                          : players.flag(p, ScenarioPlayers::playable))
                return p;
        }
    return -1;
}

// The slot of a player who takes part, from its items; an index past its table is refused.
void fillPlayerSlot(GkInitCore& core, const ScenarioPlayers& players, int p, bool human)
{
    using Item = ScenarioPlayers::Item;
    GkGlobals& g = globals();
    const int civ = players.number(p, Item::civilization);
    core.setSlotStatus(p, human ? SS_TAKEN : SS_COMPUTER);
    core.setCiv(p, checkedIndex(civ, g.getNumCivilizationInfos(), "civilization"));
    core.setPlayableCiv(p, players.flag(p, Item::playable));
    core.setLeader(p, checkedIndex(players.number(p, Item::leader), g.getNumLeaderHeadInfos(), "leader"));
    const int handicap = players.number(p, Item::handicap);
    core.setHandicap(p, handicap < 0 ? g.getDefineINT("AI_HANDICAP") : handicap);
    core.setTeam(p, checkedIndex(players.number(p, Item::team), g.getMAX_TEAMS(), "team"));
    const int color = players.number(p, Item::color);
    core.setColor(p, color < 0 ? g.getCivilizationInfo(civ).getDefaultPlayerColor()
                               : checkedIndex(color, g.getNumPlayerColorInfos(), "player colour"));
    if (const int style = players.number(p, Item::artStyle); style >= 0)
        core.setArtStyle(p, checkedIndex(style, g.getNumArtStyleTypes(), "art style"));
    core.setMinorNationCiv(p, players.flag(p, Item::minorNation));
    core.setWhiteFlag(p, players.flag(p, Item::whiteFlag));
}

// A player's five texts (description, short description, leader name, adjective, flag decal), when the
// scripts give them; an empty one leaves the setup's.
void setPlayerTexts(GkInitCore& core, const py::tuple& texts, int p)
{
    if (static_cast<std::size_t>(textsPerPlayer) * static_cast<std::size_t>(p + 1) > texts.size())
        return;
    using Setter = void (*)(GkInitCore&, int, const std::wstring&);
    const Setter setters[] = {
        [](GkInitCore& c, int player, const std::wstring& text) { c.setCivDescription(player, text); },
        [](GkInitCore& c, int player, const std::wstring& text) { c.setCivShortDesc(player, text); },
        [](GkInitCore& c, int player, const std::wstring& text) { c.setLeaderName(player, text); },
        [](GkInitCore& c, int player, const std::wstring& text) { c.setCivAdjective(player, text); },
        [](GkInitCore& c, int player, const std::wstring& text) { c.setFlagDecal(player, text); },
    };
    static_assert(std::size(setters) == textsPerPlayer);
    for (int k = 0; k < textsPerPlayer; ++k) {
        const std::wstring text = scenarioText(texts[static_cast<std::size_t>(textsPerPlayer * p + k)]);
        if (!text.empty())
            setters[k](core, p, text);
    }
}

} // namespace

void GameSession::readScenario(const ui::NewGameSettings& settings)
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    const std::string& path = settings.mapScript;
    core.init(GAMEMODE_NORMAL);
    core.setType(GAME_SP_SCENARIO);
    g.getLoadedInitCore().setType(GAME_SP_SCENARIO);

    const py::module_ module = py::module_::import(scenarioModule);
    if (module.attr("readDesc")(path).cast<int>() < 0)
        throw std::runtime_error("cannot read the scenario " + path);
    readGameSettings(core, IntItems(py::tuple(module.attr("getGameData")())));
    core.m_turnTimer = g.getDefineINT("STANDARD_TURNTIMER");
    core.m_syncRandSeed = static_cast<std::int32_t>(settings.seed);
    core.m_mapRandSeed = static_cast<std::int32_t>(settings.seed * 7919u + 13u);
    core.setMapScriptName(widenBytes(path));

    const ScenarioPlayers players(py::tuple(module.attr("getPlayerData")()));
    const py::tuple texts(module.attr("getPlayerDesc")());
    const int maxCivPlayers = g.getMAX_CIV_PLAYERS();
    const int requested =
        settings.civilization.empty() ? -1 : g.getInfoTypeForString(settings.civilization.c_str(), false);
    const int seat = chooseSeat(players, requested, maxCivPlayers);
    for (int p = 0; p < maxCivPlayers && players.has(p); ++p) {
        if (!players.takesPart(p)) {
            core.setSlotStatus(p, SS_CLOSED);
            continue;
        }
        fillPlayerSlot(core, players, p, p == seat);
        setPlayerTexts(core, texts, p);
    }
    setBarbarianSlot();
    core.setActivePlayer(seat >= 0 ? seat : 0);
}

void GameSession::startScenario(const ui::NewGameSettings& settings)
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
