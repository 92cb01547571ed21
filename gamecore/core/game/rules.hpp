#pragma once
// The rules of play: turns, movement, combat, cities, research, war and peace, and the AI that plays every
// player. Everything here draws only from the game's synchronised generator and visits players, units and
// cities in id order, so the same game on every peer takes the same course.
#include "gamecore/core/game/state.hpp"

#include <string>
#include <utility>
#include <vector>

namespace gk {

// Path-finder states in the engine's order: path, interface path, step, route, border, area, plot group.
GkAStarState* finderState(int index);

int plotDistance(int x1, int y1, int x2, int y2);
bool atWarTeams(int firstTeam, int secondTeam);
// The cost in sixtieths of a move from one plot to its neighbour.
int moveCost(const Plot& from, const Plot& to);
// Whether the unit may stand on the plot (terrain and domain only).
bool canStandOn(const Unit& unit, const Plot& plot);
// The plots of a path from the unit to (x, y), first step first; empty when there is none.
std::vector<std::pair<int, int>> findPath(const Unit& unit, int x, int y, bool attack);
// While on, a search asked again for the same way answers the last path (one AI player's turn).
void rememberPaths(bool on);
// Sets up the engine's path-finder states for this map (the go-to preview's among them).
void preparePathFinders();

// One step to a neighbouring plot: a move, or an attack when enemies stand there. False when it cannot.
bool stepUnit(Unit& unit, int x, int y);
// Moves along a path to (x, y) while moves last; true once there.
bool moveUnitToward(Unit& unit, int x, int y, bool attack);
bool canFound(const Unit& unit);
City* foundCity(Unit& unit);
bool canBuildAt(const Unit& unit, int build, const Plot& plot);
// Starts or continues a build; true when the unit took the order.
bool startBuild(Unit& unit, int build);
void killUnit(Unit& unit);
// An entity event of the unit's (by its type name) to the engine's entity.
void showEntityEvent(Unit& unit, const char* type);
// A timed action of the unit (by its mission's type name) at the plot, or where the unit stands, shown by
// the engine for the slices (0.15 s each).
void showTimedAction(const Unit& unit, const char* mission, const Plot* plot, float slices);
inline constexpr float disbandSlices = 6.0f;
void declareWar(int team, int otherTeam, bool war);
void meet(int team, int otherTeam);

int cityYield(const City& city, int kind);
bool canTrain(const Player& player, int unitType);
bool canConstruct(const City& city, int building);
bool canResearch(const Team& team, int tech);

// The space race: projects, the launch and the arrival.
bool canCreate(const City& city, int project);
void completeProject(City& city, Player& owner, int project);
// Why the team's spaceship may not leave for the victory now; empty when it may.
std::string whyNoLaunch(const Team& ship, int victory);
void launchSpaceship(Player& who, int victory);
// The turn the team's spaceship arrives, -1 when none flies.
int spaceshipArrival(const Team& ship);
int techCost(const Player& player, int tech);
void setResearch(Player& player, int tech);

// A player's turn ends: the next one (sequential turns) or the next game turn follows.
void endPlayerTurn(Player& player);
void playAITurn(Player& player);
void updateGame();
int turnLimit();
// Who plays the player's turn: the AI for computer players and for the active human in autoplay.
bool playedByAI(const Player& player);

// A game message to the engine, which runs it before the next update on every peer.
void sendMessage(int type, int player, std::vector<std::int32_t> values);
// Has the engine select the next unit that needs orders shortly (its selection countdown).
void askForNextUnit();
// The local player's action for the selection, or for its head unit alone.
void handleAction(int action, bool headOnly);
// The orders a human player gave that last over turns: moves to a far plot, exploring.
void continueOrders(Player& player);

// The deals that run over turns: kept in the game's part of a save, paid out each turn.
void resetDeals();
void writeDeals(Writer& out);
void readDeals(Reader& in);
void commitDeals();
void doDeals();
bool atPeaceByTreaty(int team, int otherTeam);
// Whether units of the team may enter land the other team owns: their own, at war, with open borders;
// barbarians go anywhere and own nothing that closes.
bool mayEnterLand(int team, int ownerTeam);
// Moves every unit standing on land it may not enter to the nearest plot it may stand on.
void evictTrespassers();
// Teams met for the first time: the computer's leaders greet the people they met.
void greetOnContact(int team, int otherTeam);
// The AI's trades of a turn with those it knows: with other AIs at once, to people as a proposal.
void proposeTrades(Player& player);
// Keeps the AI's proposal to a person (a trade, or peace for peace) open in the game, so that the person's
// acceptance is known for the AI's own on every peer until the proposal can no longer be kept.
void openProposal(const Player& ai, const Player& person, const TradeData& gives, const TradeData& asks);
// Reads an AI's proposal popup for the person: false when the trade can no longer be made.
bool readProposal(const GkPopupInfo& info, int person, int& ai, TradeData& gives, TradeData& asks);
std::wstring tradeItemText(const TradeData& item);
// Hands a talk to a person: the engine's screens for the local player, the player's list otherwise.
void talkTo(Player& person, GkDiploParameters* talk);
// Whether the AI refused the person in their talk this turn (the local screens' state only).
bool refusedInTalk(int ai, int person);
// Forgets the talk: a new or loaded game starts with no refusal held from another.
void forgetTalk();
// Peace between an AI and another AI's team, as a treaty that holds for a while.
void makePeaceTreaty(Player& player, int otherTeam);

// The game's popups (button-popup types) and the order type that razes a city.
enum PopupType : int
{
    popupText = 0,
    popupMainMenu = 1,
    popupConfirm = 2,
    popupWarWarning = 3,
    popupChooseProduction = 5,
    popupChooseResearch = 6,
    popupCityCaptured = 7,
    popupDealCanceled = 12,
    popupPython = 13,
    popupDiplomacy = 18,
};
inline constexpr int orderRaze = 100;
// Queues a popup for a person: at the front of the engine's queue when `immediate` and the person is the
// local player, otherwise in the player's own list.
void queuePopup(Player& player, GkPopupInfo* info, bool immediate = false);
// A human conqueror decides whether to keep or raze the city.
void askKeepOrRaze(Player& player, City& city);
// Razes a city of the player's: its people leave and ruins stay.
void razeCity(Player& player, City& city);
// A move of the local player's selection into land closed to it asks first whether to declare war; true
// when it asked (the move waits for the answer).
bool warnBeforeEntering(int x, int y);
// The mission for the local player's selection, sent to every peer.
void orderSelection(int missionType, int x, int y);

// Asks a human player what an idle city should build (a popup).
void askProduction(Player& player, City& city);

// A message into the player's log and onto the engine's screen when the player is the local one.
void tell(int player, const std::wstring& text, int x = -1, int y = -1);
// Into the player's log only (the engine's type-5 combat and type-6 diplomacy messages), on every peer.
void logCombat(int player, const std::wstring& text);
void logDiplomacy(int player, const std::wstring& text);
// On the local player's screen for a while, kept in no log.
void showNotice(const std::wstring& text);

} // namespace gk
