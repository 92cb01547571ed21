// A game core in miniature for the interface tests. The engine calls the game core's functions through
// import slots; `fake::Core` binds those slots to small functions that answer from the plain records below
// and note what they were asked. Every object the engine receives from the core is one of these records,
// so each exported member function reads its own record.
#pragma once

#include "gamecore/sdk/GkGameCore.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

struct Group;
struct Unit;

// The map.

struct Plot : GkPlot
{
    int x = 0;
    int y = 0;
    int terrain = 0;
    bool water = false;
    bool hills = false;
    bool peak = false;
    bool visible = true;
    std::vector<Unit*> units;
};

// Units, cities and selection groups.

struct ArtInfo : GkArtInfoUnit
{
    int actionSound = -1;
    int selectionSound = -1;
    int member = 0; // the group member it was asked for
    int era = 0;
};

struct Unit : GkUnit
{
    int id = 0;
    int owner = 0;
    Plot* at = nullptr;
    int x = 0;
    int y = 0;
    Group* group = nullptr;
    int domain = 0;
    bool invisible = false;
    int facing = 0;
    int groupSize = 1;
    int groupDefinitions = 1;
    std::vector<int> groupRequired;
    // One art info per member index; a null entry answers null.
    std::vector<std::unique_ptr<ArtInfo>> arts;
};

struct City : GkCity
{
    int id = 0;
    int owner = 0;
    int x = 0;
    int y = 0;
    int updates = 0;
};

struct Group : GkSelectionGroup
{
    CLinkList<IDInfo> members;
    bool canDoMode = true;
    bool canStart = true;
    std::vector<int> modesAsked;
};

// Battles.

struct Round : GkBattleRound
{
    bool ranged = false;
    int killed[2] = {};
    int alive[2] = {};
};

struct Battle : GkBattleDefinition
{
    int type = 37;
    const GkUnit* units[2] = {};
    float time = 0.0f;
    const GkPlot* plot = nullptr;
    std::vector<Round> rounds;
};

// Infos.

struct MissionInfo : GkMissionInfo
{
    int entityEvent = -1;
};

struct EntityEventInfo : GkEntityEventInfo
{
    int effect = -1;
};

struct EffectInfo : GkEffectInfo
{
    explicit EffectInfo(const std::string& name) : type(name) {}
    std::string type;
};

struct ColorInfo : GkColorInfo
{
    explicit ColorInfo(GkColor value) : color(value) {}
    GkColor color;
};

struct CivilizationInfo : GkCivilizationInfo
{
    int actionSound = -1;
    int selectionSound = -1;
};

// Messages, deals and diplomacy.

// The layout of the core's talking-head message, which the core's constructor builds in place.
struct TalkingHead
{
    std::wstring description;
    std::string sound;
    std::string icon;
    int turn = 0;
    int length = 0;
    int messageType = 0;
    int color = -1;
    int x = -1;
    int y = -1;
    bool offArrows = false;
    bool onArrows = false;
};

struct Deal : GkDeal
{
    int id = 0;
    int first = -1;
    int second = -1;
    CLinkList<TradeData> firstTrades;
    CLinkList<TradeData> secondTrades;
    bool cancelable = true;
    std::wstring refusal;
    bool killed = false;
};

// Diplomacy parameters that count their deletion.
struct DiploParameters : GkDiploParameters
{
    DiploParameters(int who, int* deletions) : GkDiploParameters(who), deletions(deletions) {}
    ~DiploParameters() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    int* deletions;
};

// A network message that notes its execution and deletion in `log`.
struct Message : GkMessageData
{
    Message(int type, std::vector<std::string>* log) : log(log) { m_type = type; }
    ~Message() override;
    int typeValue() const { return m_type; }
    void execute() override;
    void write(ZDataStreamBase* stream) override;
    void read(ZDataStreamBase* stream) override;
    std::vector<std::string>* log;
    int payload = 0;
};

// Players.

struct Player : GkPlayerAI
{
    int index = 0;
    std::map<int, Unit*> units;
    std::map<int, City*> cities;
    int era = 0;
    int civilization = -1;
    std::list<GkPopupInfo*> popups;
    // The AI's manner and its answer to an offer, with its counter-proposal (empty: none).
    bool willingToTalk = true;
    int greeting = -1;
    bool accepts = false;
    std::vector<TradeData> counterForUs;
    std::vector<TradeData> counterForThem;
    // What the player could trade, toward anyone, and how the trade screen shows it.
    std::vector<TradeData> tradeable;
    std::vector<int> excludedTypes;
    std::map<int, std::wstring> headings;
    std::vector<int> deniedTypes;
    std::vector<bool> options;
    std::vector<TalkingHead> messages;
    std::list<GkDiploParameters*> diplomacy;
    std::vector<std::string>* log = nullptr;

    ~Player() override;
    bool AI_isWillingToTalk(int ourPlayer) const override;
    bool AI_considerOffer(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                          const CLinkList<TradeData>* theirOffer, bool change) const override;
    bool AI_counterPropose(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                           const CLinkList<TradeData>* theirOffer, CLinkList<TradeData>* ourTable,
                           CLinkList<TradeData>* theirTable, CLinkList<TradeData>* counterA,
                           CLinkList<TradeData>* counterB) const override;
};

// Everything the core knows. Making one binds the engine's import slots to it, and its end unbinds them:
// it must outlive every engine call into the core.
struct Core
{
    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    GkDLLUtilityIFaceBase* root = nullptr;
    // Globals.
    int maxPlayers = 19;
    float plotSize = 10.0f;
    int eventMessageTime = 4;
    int plotListRows = 4;
    int numActionInfos = 0;
    std::map<std::string, int> infoTypes;
    std::map<std::string, int> defines;
    std::vector<bool> graphicDefaults;
    std::vector<bool> playerOptionDefaults;
    std::vector<std::unique_ptr<MissionInfo>> missionInfos;
    std::vector<std::unique_ptr<EntityEventInfo>> entityEventInfos;
    std::vector<std::unique_ptr<EffectInfo>> effectInfos;
    std::vector<std::unique_ptr<CivilizationInfo>> civilizations;
    std::vector<std::unique_ptr<ColorInfo>> colorInfos;
    // The translator's names by player: "[OUR_NAME" and "[CT_NAME" give the name of the root's diplomacy
    // player during the call, followed by ":form" when the form is not 0; anything else, nothing.
    std::map<int, std::wstring> playerNames;
    // The game.
    int activePlayer = 0;
    int activeTeam = 0;
    int gameTurn = 7;
    int turnSlice = 0;
    std::vector<int> globeLayerTypes;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<Deal>> deals;
    std::vector<int> goldTypes;
    std::vector<int> dataLessTypes;
    // The map and what stands on it.
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<Plot>> plots;
    std::vector<std::unique_ptr<Unit>> units;
    std::vector<std::unique_ptr<City>> cities;
    std::vector<std::unique_ptr<Group>> groups;
    // The button-popup and widget code's answers.
    std::function<bool(GkPopup*, GkPopupInfo&)> launch;
    std::function<void(GkPopup*, GkPopupInfo&)> onFocus;
    std::function<void(GkPopup*, const GkPopupReturn&, GkPopupInfo&)> onOk;
    std::vector<GkWidgetDataStruct> widgetActions;
    // What the core was told or asked, one line per call ("implementDeal 0 1 [2:1] [] false", "launch 6").
    std::vector<std::string> log;

    Player& player(int index) { return *players.at(static_cast<std::size_t>(index)); }
    // A map of w x h plots, all land of terrain 0, in row-major plot-index order.
    void makeMap(int w, int h);
    Plot* plot(int x, int y);
    Unit& addUnit(int owner, int id, int x, int y);
    City& addCity(int owner, int id, int x, int y);
    Group& addGroup(std::initializer_list<Unit*> members);
    Deal& addDeal(int id, int first, int second, std::vector<TradeData> firstTrades,
                  std::vector<TradeData> secondTrades);
};

// The core of the running test.
Core& core();

// Popup infos are made as the engine makes them (the core's constructor); these count their deletions
// and read the flags they were given.
extern int popupInfoDeletions;
int popupFlags(const GkPopupInfo* info);

CLinkList<TradeData> tradeList(const std::vector<TradeData>& items);
std::vector<TradeData> items(const CLinkList<TradeData>& list);
std::string describe(const CLinkList<TradeData>& list);

template <typename Record, typename Base> const Record& as(const Base* object)
{
    return *static_cast<const Record*>(object);
}

template <typename Record, typename Base> Record& as(Base* object)
{
    return *static_cast<Record*>(object);
}

} // namespace fake
