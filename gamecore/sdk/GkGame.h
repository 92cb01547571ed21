#pragma once
// The game object, deals and diplomacy parameters, game messages, and the core's free functions.
#include "CLinkList.h"
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class GkGame
{
public:
    virtual void reset();                        // table entry 0
    virtual void read(ZDataStreamBase* stream);  // table entry 1
    virtual void write(ZDataStreamBase* stream); // table entry 2

    void init(int handicap);
    void initDiplomacy();
    void setInitialItems();
    void initScoreCalculation();
    void setFinalInitialized(bool initialized);
    void initEvents();
    bool isMPOption(int option) const;
    // One game update: AI moves, turn ends, the next turn starts.
    void update();
    int getGameTurn() const;
    int getTurnSlice() const;
    // 1 once the game is over.
    int getGameState() const;
    int getActivePlayer() const;
    void setActivePlayer(int player, bool forceHotSeat);
    int getActiveTeam() const;
    std::uint32_t calculateSyncChecksum();
    int getPlayerScore(int player) const;
    int getCalendar() const;
    int getGameSpeedType() const;
    void getGlobeLayers(std::vector<GkGlobeLayerData>& layers) const;
    bool canHandleAction(int action, GkPlot* plot, bool testVisible, bool useCache) const;
    void handleAction(int action);
    void selectionListGameNetMessage(int message, int data2, int data3, int data4, int flags, bool alt,
                                     bool shift);
    void selectionListMove(GkPlot* plot, bool alt, bool shift, bool ctrl);
    void updateSelectionList();
    void updateTestEndTurn();
    void updateColoredPlots();
    void selectUnit(GkUnit* unit, bool clear, bool toggle, bool sound);
    void selectGroup(GkUnit* unit, bool shift, bool ctrl, bool alt);
    bool shouldDisplayFlag() const;
    bool shouldDisplayUnitModel() const;
    GkDeal* firstDeal(int* iterator, bool reverse);
    GkDeal* nextDeal(int* iterator, bool reverse);
    GkDeal* getDeal(int id);
    void implementDeal(int firstPlayer, int secondPlayer, CLinkList<TradeData>* firstList,
                       CLinkList<TradeData>* secondList, bool force);
    void handleDiplomacySetAIComment(int comment) const;
};

class GkDeal
{
public:
    static bool isGold(int itemType);
    static bool hasData(int itemType);
    static bool isDual(int itemType, bool excludeWar);
    static bool isAnnual(int itemType);
    static bool isVassalTributeDeal(const CLinkList<TradeData>* list);

    int getID() const;
    int getFirstPlayer() const;
    int getSecondPlayer() const;
    const CLinkList<TradeData>* getFirstTrades() const;
    const CLinkList<TradeData>* getSecondTrades() const;
    bool isCancelable(int player, std::wstring* reason);
    void kill(bool killTrades);
};

// One argument of a diplomacy comment.
struct GkDiploCommentArg
{
    const void* name = nullptr;
    union
    {
        std::uint32_t u32;
        float f32;
        double f64;
        const char* utf8;
        const wchar_t* wide;
        std::int32_t i32;
    } value{};
    // 6 u32, 7 float, 8 double, 9 UTF-8 text, 10 wide text, else i32.
    std::int32_t type = 0;
};
static_assert(sizeof(GkDiploCommentArg) == 24);
GK_ASSERT_OFFSET(GkDiploCommentArg, value, 8)
GK_ASSERT_OFFSET(GkDiploCommentArg, type, 16)

// A diplomacy contact. The engine owns the parameters it takes from a player and deletes them.
class GkDiploParameters
{
public:
    explicit GkDiploParameters(int whoTalkingTo);
    virtual ~GkDiploParameters();

    int getWhoTalkingTo() const;
    const CLinkList<TradeData>& getOurOfferList() const;
    const CLinkList<TradeData>& getTheirOfferList() const;
    // -1 when there is none.
    int getDiploComment() const;
    int getData() const;
    // The comment's arguments. Inline, so the engine reads them through the type rather than at a byte
    // offset of the core's object.
    const std::vector<GkDiploCommentArg>& getCommentArgs() const { return m_commentArgs; }

    std::int32_t m_whoTalkingTo = -1;
    std::int32_t m_diploComment = -1;
    CLinkList<TradeData> m_ourOffer;
    CLinkList<TradeData> m_theirOffer;
    std::int32_t m_data = -1;
    bool m_renegotiate = false;
    bool m_aiContact = false;
    bool m_humanDiplo = false;
    bool m_ourOfferEmpty = false;
    std::wstring m_chatText;
    std::int32_t m_coreValues[2] = {};
    std::vector<GkDiploCommentArg> m_commentArgs;
};
GK_ASSERT_OFFSET(GkDiploParameters, m_commentArgs, 128)

// A game action as data. Its table is the contract: [0] and [1] the destructor, [2] execute, [3] write
// into a stream, [4] read from one.
class GkMessageData
{
public:
    virtual ~GkMessageData();
    virtual void execute();
    virtual void write(ZDataStreamBase* stream);
    virtual void read(ZDataStreamBase* stream);

    // A new message of that type, or null.
    static GkMessageData* createMessage(int type);
    int getType() const;

protected:
    std::int32_t m_type = -1;
};

// This core's game messages. Each writes its type, the acting player, the count of its values and the
// values, all 32-bit; the type fixes the count and what each value names. The host reads the same layout
// to check what a peer's message acts on before the core sees it.
enum GameMessageTypes : int
{
    GAMEMESSAGE_END_TURN = 0,
    GAMEMESSAGE_MISSION = 1,    // unit (the player's own id), mission, data1, data2
    GAMEMESSAGE_PUSH_ORDER = 2, // city (the player's own id), order type, data, append
    GAMEMESSAGE_RESEARCH = 3,   // tech
    GAMEMESSAGE_CHANGE_WAR = 4, // team, war
    GAMEMESSAGE_LAUNCH = 5,     // victory the spaceship is launched for
    GAMEMESSAGE_NAME_CITY = 6,  // city (the player's own id), its new name: a character a value, zeros after
    NUM_GAMEMESSAGE_TYPES = 7,
};

// The longest name a city may be given, in characters.
inline constexpr std::int32_t maxCityNameLength = 24;
// How many values each message type carries.
inline constexpr std::int32_t gameMessageValues[NUM_GAMEMESSAGE_TYPES] = {
    0, 4, 4, 1, 2, 1, 1 + maxCityNameLength};
// The mission whose data1 and data2 are the x and y of the plot to move to.
inline constexpr const char* gameMessageMoveMission = "MISSION_MOVE_TO";

class GkMessageControl
{
public:
    static GkMessageControl& getInstance();
    void sendChangeWar(int team, bool war);
    void sendLaunch(int player, int victory);

private:
    GkMessageControl() = default;
};

// Publishes the core's classes into the GkPythonExtensions module; may throw std::exception.
void DLLPublishToPython();
bool atWar(int firstTeam, int secondTeam);
TradeData setTradeItem(int itemType, int data);

// Looked up by name when present: false around applying a frame of commands, true after.
extern "C" void vrn_setInterfaceTime(bool on);
