// What the local player does: selection, actions and interface modes, the end of the turn, research
// choices and their popup. Every change to the game goes out as a game message through the engine, which
// sends it to the peers and runs it before the next update, so that every peer applies it at the same
// moment; a message from a peer is checked before it touches the game.
#include "gamecore/core/interface/commands.hpp"

#include "gamecore/core/cities/conquest.hpp"
#include "gamecore/core/cities/founding.hpp"
#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/interface/popups.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/turns/turns.hpp"
#include "gamecore/core/units/cargo.hpp"
#include "gamecore/core/units/combat.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/paths.hpp"
#include "gamecore/core/units/upgrades.hpp"
#include "gamecore/core/units/workers.hpp"

#include <algorithm>
#include <memory>

namespace gk {

namespace {

constexpr int messageEndTurn = GAMEMESSAGE_END_TURN;
constexpr int messageMission = GAMEMESSAGE_MISSION;
constexpr int messagePushOrder = GAMEMESSAGE_PUSH_ORDER;
constexpr int messageResearch = GAMEMESSAGE_RESEARCH;
constexpr int messageChangeWar = GAMEMESSAGE_CHANGE_WAR;
constexpr int messageLaunch = GAMEMESSAGE_LAUNCH;
constexpr int messageNameCity = GAMEMESSAGE_NAME_CITY;
constexpr int numMessageTypes = NUM_GAMEMESSAGE_TYPES;

// Control types of the actions that act on the session rather than on units. The requests reach the
// engine directly: saving, loading, leaving and what the map shows are this machine's business, not the
// game's.
enum ControlType : int
{
    controlEndTurn = 0,
    controlSave = 1,
    controlLoad = 2,
    controlQuickSave = 3,
    controlQuickLoad = 4,
    controlDone = 5,
    controlYields = 6,
    controlResourceIcons = 7,
    controlUnitIcons = 8,
    lastControl = controlUnitIcons,
    // One step of the selection towards north, north-east, east, ... north-west (the number pad's keys).
    controlStepFirst = 9,
    controlStepLast = 16,
};

// The plot offsets of the eight steps, clockwise from north (the map's y grows northwards).
constexpr int stepOffsets[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

bool isStep(int controlType)
{
    return controlType >= controlStepFirst && controlType <= controlStepLast;
}

int mission(const char* name)
{
    return infos().typeIndex(name);
}

class GameMessage : public GkMessageData
{
public:
    explicit GameMessage(int type) { m_type = type; }

    void write(ZDataStreamBase* stream) override
    {
        if (stream == nullptr)
            return;
        Writer out(*stream);
        out.i32(m_type);
        out.i32(player);
        out.i32(static_cast<std::int32_t>(values.size()));
        for (const std::int32_t value : values)
            out.i32(value);
    }

    // A message from a peer: one that does not read cleanly is dropped here with one line and never runs.
    void read(ZDataStreamBase* stream) override
    {
        refused = true;
        if (stream == nullptr)
            return;
        try {
            Reader in(*stream);
            const int type = in.i32();
            if (type != m_type)
                throw DamagedData("a message of type " + std::to_string(type) + " read as type " +
                                  std::to_string(m_type));
            const int who = in.index("a player", maxPlayers);
            const int count = in.i32();
            if (count != gameMessageValues[static_cast<std::size_t>(m_type)])
                throw DamagedData("type " + std::to_string(m_type) + " carries " +
                                  std::to_string(gameMessageValues[static_cast<std::size_t>(m_type)]) +
                                  " values, not " + std::to_string(count));
            std::vector<std::int32_t> read(static_cast<std::size_t>(count));
            for (std::int32_t& value : read)
                value = in.i32();
            player = who;
            values = std::move(read);
            refused = false;
        } catch (const std::exception& error) {
            report("GkMessageData", std::string("a game message was dropped: ") + error.what());
        }
    }

    void execute() override;

    std::int32_t player = -1;
    std::vector<std::int32_t> values;
    bool refused = false;
};

// Why the message may not run, or empty when it may.
std::string whyRefused(const GameMessage& message)
{
    Player* who = playerOrNull(message.player);
    if (who == nullptr || !who->alive || who->isBarbarian())
        return "player " + std::to_string(message.player) + " is not in the game";
    // Peers command only the seats people play; the computer's are the AI's alone.
    if (playedByAI(*who))
        return "player " + std::to_string(message.player) + " is played by the computer";
    if (static_cast<int>(message.values.size()) !=
        gameMessageValues[static_cast<std::size_t>(message.getType())])
        return "the message carries the wrong number of values";
    const auto& v = message.values;
    switch (message.getType()) {
    case messageEndTurn:
        return {};
    case messageMission: {
        const Unit* unit = who->unit(v[0]);
        if (unit == nullptr)
            return "unit " + std::to_string(v[0]) + " is not player " + std::to_string(message.player) + "'s";
        if (!infos().missions.has(v[1]))
            return "no mission " + std::to_string(v[1]);
        if (v[1] == mission(gameMessageMoveMission) && map().at(v[2], v[3]) == nullptr)
            return "plot " + std::to_string(v[2]) + ", " + std::to_string(v[3]) + " is off the map";
        if (v[1] == mission("MISSION_BUILD") && !infos().builds.has(v[2]))
            return "no build " + std::to_string(v[2]);
        if (v[1] == mission("MISSION_UPGRADE"))
            return whyNoUpgrade(*unit);
        if (v[1] == mission(airStrikeMission)) {
            const Plot* target = map().at(v[2], v[3]);
            if (target == nullptr)
                return "plot " + std::to_string(v[2]) + ", " + std::to_string(v[3]) + " is off the map";
            return whyNoAirStrike(*unit, *target);
        }
        if (v[1] == mission("MISSION_LOAD") &&
            (unit->transport >= 0 || map().at(unit->x, unit->y) == nullptr ||
             shipWithRoom(*unit, *map().at(unit->x, unit->y)) == nullptr))
            return "no ship with room stands by unit " + std::to_string(v[0]);
        if (v[1] == mission("MISSION_UNLOAD") && (unit->transport < 0 || map().at(unit->x, unit->y)->water()))
            return "unit " + std::to_string(v[0]) + " is not aboard a ship in port";
        return {};
    }
    case messagePushOrder: {
        const City* city = who->city(v[0]);
        if (city == nullptr)
            return "city " + std::to_string(v[0]) + " is not player " + std::to_string(message.player) + "'s";
        if (v[1] == orderRaze)
            return city->id == who->capital ? "the capital cannot be razed" : std::string();
        const bool can = v[1] == orderTrain       ? canTrain(*who, v[2])
                         : v[1] == orderConstruct ? canConstruct(*city, v[2])
                         : v[1] == orderCreate    ? canCreate(*city, v[2])
                                                  : false;
        if (!can)
            return "the city cannot build that";
        // The queue holds what a save holds; an order that replaces the queue always fits.
        if (v[3] != 0 && static_cast<int>(city->orders.size()) >= maxOrders)
            return "the queue of city " + std::to_string(v[0]) + " is full";
        return {};
    }
    case messageResearch:
        return canResearch(team(who->team), v[0]) ? std::string()
                                                  : "tech " + std::to_string(v[0]) + " cannot be researched";
    case messageChangeWar:
        // Peace takes both sides: it comes as a deal the other side accepted, never by one side's word.
        if (v[1] == 0)
            return "peace with team " + std::to_string(v[0]) + " is made by a deal both sides accept";
        return whyNoWar(who->team, v[0]);
    case messageLaunch:
        return whyNoLaunch(team(who->team), v[0]);
    case messageNameCity: {
        const City* city = who->city(v[0]);
        if (city == nullptr)
            return "city " + std::to_string(v[0]) + " is not player " + std::to_string(message.player) + "'s";
        const std::wstring name = cityNameOf(v, 1);
        if (name.empty())
            return "the values hold no name a city may bear";
        if (name != city->name && cityNameTaken(name))
            return "another city bears the name already";
        return {};
    }
    default:
        return "no message type " + std::to_string(message.getType());
    }
}

void runMission(Player& who, Unit& unit, int type, int data1, int data2)
{
    if (type == mission(gameMessageMoveMission)) {
        unit.targetX = data1;
        unit.targetY = data2;
        unit.activity = 0;
        if (moveUnitToward(unit, data1, data2, true) && who.unit(unit.id) != nullptr)
            unit.targetX = unit.targetY = -1;
    } else if (type == mission("MISSION_FORTIFY")) {
        unit.activity = 2;
        unit.fortifyTurns = 0;
        showEntityEvent(unit, "ENTITY_EVENT_FORTIFY");
    } else if (type == mission("MISSION_SLEEP") || type == mission("MISSION_HEAL")) {
        // Healing rests as sleeping does, but shows the event of its own mission.
        unit.activity = 1;
        showEntityEvent(unit, type == mission("MISSION_HEAL") ? "ENTITY_EVENT_HEAL" : "ENTITY_EVENT_SLEEP");
    } else if (type == mission("MISSION_SKIP")) {
        unit.moves = unit.maxMoves();
    } else if (type == mission("MISSION_FOUND")) {
        if (City* city = foundCity(unit))
            askAboutNewCity(who, *city);
    } else if (type == mission("MISSION_BUILD")) {
        startBuild(unit, data1);
    } else if (type == mission("MISSION_EXPLORE")) {
        // Exploring is the AI's business: it keeps going on each of the player's turns.
        unit.activity = 3;
    } else if (type == mission("MISSION_WAIT") || type == mission("MISSION_HOLD")) {
        const bool wait = type == mission("MISSION_WAIT");
        unit.activity = wait ? activityWaiting : activityHolding;
        showEntityEvent(unit, wait ? "ENTITY_EVENT_WAIT" : "ENTITY_EVENT_HOLD");
    } else if (type == mission("MISSION_DISBAND")) {
        showTimedAction(unit, "MISSION_DISBAND", nullptr, disbandSlices);
        killUnit(unit);
    } else if (type == mission("MISSION_UPGRADE")) {
        upgradeUnit(unit);
    } else if (type == mission(airStrikeMission)) {
        if (Plot* target = map().at(data1, data2))
            airStrike(unit, *target);
    } else if (type == mission("MISSION_LOAD")) {
        if (Unit* ship = shipWithRoom(unit, *plotOf(unit)))
            board(unit, *ship);
    } else if (type == mission("MISSION_UNLOAD")) {
        unit.transport = -1;
        unit.activity = 0;
    }
}

void GameMessage::execute()
{
    if (refused)
        return;
    const std::string why = whyRefused(*this);
    if (!why.empty()) {
        report("GkMessageData", "a game message was refused: " + why);
        return;
    }
    Player& who = gk::player(player);
    const auto& v = values;
    switch (m_type) {
    case messageEndTurn:
        endPlayerTurn(who);
        break;
    case messageMission:
        runMission(who, *who.unit(v[0]), v[1], v[2], v[3]);
        break;
    case messagePushOrder: {
        City& city = *who.city(v[0]);
        if (v[1] == orderRaze) {
            razeCity(who, city);
            break;
        }
        if (v[3] == 0)
            city.orders.clear();
        city.orders.push_back(OrderData{v[1], v[2], 0, false});
        city.infoDirty = true;
        break;
    }
    case messageResearch:
        setResearch(who, v[0]);
        break;
    case messageChangeWar:
        declareWar(who.team, v[0], true);
        break;
    case messageLaunch:
        launchSpaceship(who, v[0]);
        break;
    case messageNameCity: {
        City& city = *who.city(v[0]);
        city.name = cityNameOf(v, 1);
        city.infoDirty = true;
        break;
    }
    default:
        break;
    }
}

} // namespace

// Hands a message to the engine, which owns it from then on; without an engine it runs at once.
void sendMessage(int type, int who, std::vector<std::int32_t> values)
{
    auto message = std::make_unique<GameMessage>(type);
    message->player = who;
    message->values = std::move(values);
    if (GkDLLUtilityIFaceBase* utility = root()) {
        utility->sendMessageData(message.release());
        return;
    }
    message->execute();
}

} // namespace gk

using gk::game;

GkMessageData* GkMessageData::createMessage(int type)
{
    if (type < 0 || type >= gk::numMessageTypes)
        return nullptr;
    return new gk::GameMessage(type);
}

void GkMessageData::execute()
{}

void GkMessageData::write(ZDataStreamBase*)
{}

void GkMessageData::read(ZDataStreamBase*)
{}

void GkMessageControl::sendChangeWar(int team, bool war)
{
    const int who = gk::game().activePlayer;
    if (gk::playerOrNull(who) != nullptr)
        gk::sendMessage(gk::messageChangeWar, who, {team, war ? 1 : 0});
}

void GkMessageControl::sendLaunch(int who, int victory)
{
    if (gk::playerOrNull(who) != nullptr)
        gk::sendMessage(gk::messageLaunch, who, {victory});
}

// ---- Selection ----

namespace {

gk::Unit* unitOf(GkUnit* unit)
{
    return static_cast<gk::Unit*>(unit);
}

gk::Unit* headSelected()
{
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    return iface != nullptr ? unitOf(iface->getHeadSelectedUnit()) : nullptr;
}

// The active player's units in the selection, in selection order.
std::vector<gk::Unit*> selectedUnits()
{
    std::vector<gk::Unit*> units;
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    gk::Player* who = gk::playerOrNull(gk::game().activePlayer);
    if (iface == nullptr || who == nullptr)
        return units;
    for (CLLNode<IDInfo>* node = iface->headSelectionNode(); node != nullptr;
         node = iface->nextSelectionNode(node))
        if (node->m_data.owner == who->id)
            if (gk::Unit* unit = who->unit(node->m_data.id))
                units.push_back(unit);
    return units;
}

bool needsOrders(const gk::Unit& unit)
{
    return unit.moves < unit.maxMoves() && unit.activity == 0 && unit.build < 0 && unit.targetX < 0;
}

void sendMission(int missionType, int data1, int data2)
{
    const int who = gk::game().activePlayer;
    for (gk::Unit* unit : selectedUnits())
        gk::sendMessage(gk::messageMission, who, {unit->id, missionType, data1, data2});
    gk::askForNextUnit();
}

bool canStart(const gk::Unit& unit, int missionType, const GkPlot* plot)
{
    if (missionType == gk::mission("MISSION_FOUND"))
        return gk::canFound(unit);
    if (missionType == gk::mission("MISSION_BUILD")) {
        const gk::Plot* here = gk::map().at(unit.x, unit.y);
        for (int b = 0; here != nullptr && b < gk::infos().builds.size(); ++b)
            if (gk::canBuildAt(unit, b, *here))
                return true;
        return false;
    }
    if (missionType == gk::mission("MISSION_MOVE_TO"))
        return unit.moves < unit.maxMoves() &&
               (plot == nullptr || gk::canStandOn(unit, *static_cast<const gk::Plot*>(plot)));
    if (missionType == gk::mission("MISSION_FORTIFY"))
        return unit.info().combat > 0 && unit.activity != 2;
    if (missionType == gk::mission(gk::airStrikeMission))
        return plot != nullptr ? gk::whyNoAirStrike(unit, *static_cast<const gk::Plot*>(plot)).empty()
                               : unit.info().domain == gk::domainAir && unit.moves < unit.maxMoves();
    if (missionType == gk::mission("MISSION_HEAL"))
        return unit.damage > 0;
    if (missionType == gk::mission("MISSION_EXPLORE"))
        return unit.info().combat <= 1 && !unit.info().found && !unit.info().worker;
    if (missionType == gk::mission("MISSION_WAIT"))
        return unit.activity != gk::activityWaiting && unit.moves < unit.maxMoves();
    if (missionType == gk::mission("MISSION_HOLD"))
        return unit.activity != gk::activityHolding;
    return missionType == gk::mission("MISSION_SLEEP") || missionType == gk::mission("MISSION_SKIP") ||
           missionType == gk::mission("MISSION_DISBAND");
}

// The build an action orders of the unit where it stands: the action's own, or for an action that names
// none the first the unit can do there; -1 when it can do none.
int buildOrdered(const gk::Unit& unit, const gk::ActionInfo& action)
{
    const gk::Plot* here = gk::map().at(unit.x, unit.y);
    if (here == nullptr)
        return -1;
    if (action.build >= 0)
        return gk::canBuildAt(unit, action.build, *here) ? action.build : -1;
    for (int b = 0; b < gk::infos().builds.size(); ++b)
        if (gk::canBuildAt(unit, b, *here))
            return b;
    return -1;
}

bool canStartAction(const gk::Unit& unit, const gk::ActionInfo& action, const GkPlot* plot)
{
    if (action.mission == gk::mission("MISSION_BUILD"))
        return buildOrdered(unit, action) >= 0;
    return canStart(unit, action.mission, plot);
}

} // namespace

bool gk::unitsWaitForOrders(int player)
{
    const gk::Player* who = gk::playerOrNull(player);
    if (who == nullptr)
        return false;
    for (const auto& [id, unit] : who->units)
        if (needsOrders(*unit))
            return true;
    return false;
}

void GkGame::selectUnit(GkUnit* unit, bool clear, bool toggle, bool sound)
{
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    if (iface == nullptr || unit == nullptr)
        return;
    iface->insertIntoSelection(unit, clear, toggle, false, sound);
}

void GkGame::selectGroup(GkUnit* unit, bool shift, bool ctrl, bool)
{
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    if (iface == nullptr || unit == nullptr)
        return;
    // Shift adds the group to the selection; Ctrl takes every unit of the same type on the plot.
    iface->insertIntoSelection(unit, !shift, false, true, true);
    if (ctrl)
        if (const gk::Plot* plot = gk::map().at(unit->getX(), unit->getY()))
            for (const IDInfo& id : plot->units)
                if (gk::Unit* other = gk::player(id.owner).unit(id.id); other != nullptr &&
                                                                        other->owner == unit->getOwner() &&
                                                                        other->type == unit->getUnitType())
                    iface->insertIntoSelection(other, false, false, false, false);
}

void GkGame::updateSelectionList()
{
    gk::preparePathFinders();
    // The next unit of the active player that still needs orders, in id order.
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    if (iface == nullptr || who == nullptr || !who->turnActive)
        return;
    if (const gk::Unit* head = headSelected(); head != nullptr && needsOrders(*head))
        return;
    for (auto& [id, unit] : who->units)
        if (needsOrders(*unit)) {
            selectGroup(unit.get(), false, false, false);
            return;
        }
    iface->clearSelectionList();
}

void GkGame::updateTestEndTurn()
{
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    if (who == nullptr || !who->turnActive || gk::playedByAI(*who))
        return;
    for (const auto& [id, unit] : who->units)
        if (needsOrders(*unit))
            return;
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    const int wait = gk::infos().typeIndex("PLAYEROPTION_WAIT_END_TURN");
    if (wait >= 0 && who->isOption(wait)) {
        // The player asked to end each turn themselves: the interface prompts.
        if (iface != nullptr)
            iface->setEndTurnPrompt(true);
        return;
    }
    if (iface != nullptr)
        iface->setEndTurnPrompt(false);
    gk::sendMessage(gk::messageEndTurn, who->id, {});
}

void GkGame::updateColoredPlots()
{
    // Layers 2 and 5 hold the engine's own marks.
    constexpr int reachLayer = 1;
    GkDLLUtilityIFaceBase* utility = gk::root();
    GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
    if (engine == nullptr)
        return;
    engine->clearColoredPlots(reachLayer);
    engine->clearAreaBorderPlots(reachLayer);
    // Where the head unit can go this turn: outlined, so the ground, the units and the borders under it
    // stay as they are.
    const gk::Unit* head = headSelected();
    if (head == nullptr || head->owner != game().activePlayer)
        return;
    const GkColor reach{0.55f, 0.95f, 0.6f, 0.6f};
    const int left = (head->maxMoves() - head->moves) / 60;
    for (int dy = -left; dy <= left; ++dy)
        for (int dx = -left; dx <= left; ++dx)
            if (GkPlot* plot = gk::map().at(head->x + dx, head->y + dy);
                plot != nullptr && (dx != 0 || dy != 0) &&
                gk::canStandOn(*head, *static_cast<gk::Plot*>(plot)))
                engine->fillAreaBorderPlot(plot->getX(), plot->getY(), reach, reachLayer);
}

bool GkGame::canHandleAction(int action, GkPlot* plot, bool testVisible, bool) const
{
    // Reads only: the interface asks on every peer at its own moments.
    const gk::InfoTables& tables = gk::infos();
    if (!tables.actions.has(action))
        return false;
    const gk::ActionInfo& info = tables.actions.at(action);
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    if (who == nullptr || !who->turnActive)
        return false;
    if (info.controlType >= gk::controlEndTurn && info.controlType <= gk::lastControl)
        return true;
    const auto units = selectedUnits();
    if (units.empty())
        return false;
    if (gk::isStep(info.controlType))
        return !testVisible;
    if (testVisible) {
        // A worker's orders stand on the bar only for a selection with a worker in it.
        if (info.mission == gk::mission("MISSION_BUILD"))
            return info.visible && std::any_of(units.begin(), units.end(),
                                               [](const gk::Unit* unit) { return unit->info().worker; });
        // Founding likewise only for a selection with a settler in it: the host outlines the new city's
        // plots around the head unit while this action is on the bar.
        if (info.mission == gk::mission("MISSION_FOUND"))
            return info.visible && std::any_of(units.begin(), units.end(),
                                               [](const gk::Unit* unit) { return unit->info().found; });
        return info.visible;
    }
    for (const gk::Unit* unit : units)
        if (canStartAction(*unit, info, plot))
            return true;
    return false;
}

void GkGame::handleAction(int action)
{
    gk::handleAction(action, false);
}

void gk::handleAction(int action, bool headOnly)
{
    const gk::InfoTables& tables = gk::infos();
    if (!game().canHandleAction(action, nullptr, false, false))
        return;
    const gk::ActionInfo& info = tables.actions.at(action);
    GkDLLUtilityIFaceBase* utility = gk::root();
    if (info.controlType > gk::controlEndTurn && info.controlType <= gk::lastControl && utility == nullptr)
        return;
    switch (info.controlType) {
    case gk::controlEndTurn:
        // Enter ends the turn once every unit has its orders; with units still waiting it shows the next
        // of them instead, and Shift+Enter ends the turn all the same.
        if (utility != nullptr && !utility->shiftKey() && gk::unitsWaitForOrders(game().activePlayer)) {
            game().updateSelectionList();
            gk::showNotice(L"Units are waiting for orders (Shift+Enter ends the turn all the same).");
            return;
        }
        gk::sendMessage(gk::messageEndTurn, game().activePlayer, {});
        return;
    case gk::controlSave:
        utility->SaveGame(SAVEGAME_NORMAL);
        return;
    case gk::controlLoad:
        gk::askToConfirm(gk::confirmLoad);
        return;
    case gk::controlQuickSave:
        utility->QuickSave();
        return;
    case gk::controlQuickLoad:
        gk::askToConfirm(gk::confirmQuickLoad);
        return;
    case gk::controlDone:
        utility->SetDone(true);
        return;
    case gk::controlYields:
        if (GkDLLInterfaceIFaceBase* iface = utility->getInterfaceIFace())
            iface->toggleYieldView();
        return;
    case gk::controlResourceIcons:
        if (GkDLLEngineIFaceBase* engine = utility->getEngineIFace())
            engine->toggleResourceIcons();
        return;
    case gk::controlUnitIcons:
        if (GkDLLEngineIFaceBase* engine = utility->getEngineIFace())
            engine->toggleUnitIcons();
        return;
    default:
        break;
    }
    if (gk::isStep(info.controlType)) {
        // A step moves the selection to the next plot that way, as a right click there would.
        const gk::Unit* head = headSelected();
        const auto& [dx, dy] = gk::stepOffsets[info.controlType - gk::controlStepFirst];
        if (const GkPlot* plot = head != nullptr ? gk::map().at(head->x + dx, head->y + dy) : nullptr)
            game().selectionListMove(const_cast<GkPlot*>(plot), false, false, false);
        return;
    }
    const int missionType = info.mission;
    const bool build = missionType == gk::mission("MISSION_BUILD");
    auto units = selectedUnits();
    if (headOnly)
        units.erase(
            std::remove_if(units.begin(), units.end(), [](const gk::Unit* u) { return u != headSelected(); }),
            units.end());
    for (gk::Unit* unit : units)
        if (canStartAction(*unit, info, nullptr))
            gk::sendMessage(gk::messageMission, game().activePlayer,
                            {unit->id, missionType, build ? buildOrdered(*unit, info) : -1, -1});
    gk::askForNextUnit();
}

void gk::orderSelection(int missionType, int x, int y)
{
    sendMission(missionType, x, y);
}

void GkGame::selectionListGameNetMessage(int message, int missionType, int x, int y, int, bool, bool)
{
    // Interface modes end here with the mission at the clicked plot.
    if (message != 38 || !gk::infos().missions.has(missionType))
        return;
    if (missionType == gk::mission("MISSION_MOVE_TO") && gk::warnBeforeEntering(x, y))
        return;
    sendMission(missionType, x, y);
}

void GkGame::selectionListMove(GkPlot* plot, bool, bool, bool)
{
    if (plot == nullptr || gk::warnBeforeEntering(plot->getX(), plot->getY()))
        return;
    // A move that no known way leads to is refused here, with the reason, and the selection stays: an order
    // sent anyway would only hand the selection on to the next unit without a word.
    if (const gk::Unit* head = headSelected();
        head != nullptr && (head->x != plot->getX() || head->y != plot->getY()) &&
        gk::findPath(*head, plot->getX(), plot->getY(), false).empty() &&
        gk::findPath(*head, plot->getX(), plot->getY(), true).empty()) {
        const gk::Player* who = gk::playerOrNull(game().activePlayer);
        const bool known = who != nullptr && static_cast<const gk::Plot*>(plot)->revealedTo(who->team);
        gk::showNotice(known ? L"No way there is known."
                             : L"That plot is unexplored: no known way leads there.");
        return;
    }
    sendMission(gk::mission("MISSION_MOVE_TO"), plot->getX(), plot->getY());
}

bool GkSelectionGroup::canDoInterfaceMode(int mode)
{
    const gk::InfoTables& tables = gk::infos();
    if (!tables.interfaceModes.has(mode))
        return false;
    const int missionType = tables.interfaceModes.at(mode).mission;
    gk::Player* owner = gk::playerOrNull(static_cast<gk::SelectionGroup*>(this)->owner);
    if (owner == nullptr)
        return false;
    for (CLLNode<IDInfo>* node = headUnitNode(); node != nullptr; node = nextUnitNode(node))
        if (const gk::Unit* unit = owner->unit(node->m_data.id))
            if (missionType < 0 || canStart(*unit, missionType, nullptr))
                return true;
    return false;
}

bool GkSelectionGroup::canDoInterfaceModeAt(int mode, GkPlot* plot)
{
    if (plot == nullptr || !canDoInterfaceMode(mode))
        return false;
    const int missionType = gk::infos().interfaceModes.at(mode).mission;
    gk::Player* owner = gk::playerOrNull(static_cast<gk::SelectionGroup*>(this)->owner);
    for (CLLNode<IDInfo>* node = headUnitNode(); node != nullptr; node = nextUnitNode(node))
        if (const gk::Unit* unit = owner->unit(node->m_data.id))
            if (missionType < 0 || canStart(*unit, missionType, plot))
                return true;
    return false;
}

bool GkSelectionGroup::canStartMission(int missionType, int, int, GkPlot* plot, bool, bool)
{
    gk::Player* owner = gk::playerOrNull(static_cast<gk::SelectionGroup*>(this)->owner);
    if (owner == nullptr)
        return false;
    for (CLLNode<IDInfo>* node = headUnitNode(); node != nullptr; node = nextUnitNode(node))
        if (const gk::Unit* unit = owner->unit(node->m_data.id))
            if (canStart(*unit, missionType, plot))
                return true;
    return false;
}
