// A game core in miniature for the root-interface, diplomacy and message tests. The engine calls the
// game core's functions through import slots; `sim::Core` binds those slots to small functions that
// answer from the plain records below and note what they were asked. Every object the engine receives
// from the simulated core is one of these records.
#pragma once

#include "gamecore/sdk/GkGameCore.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct Plot
{
    int x = 0;
    int y = 0;
    int terrain = 0;
    bool water = false;
    bool hills = false;
    bool peak = false;
    bool visible = true;
};

// The layout of the core's talking-head message, which the simulated constructor builds in place.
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

struct Deal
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

struct Player : GkPlayerAI
{
    int index = 0;
    bool willingToTalk = true;
    int greeting = -1;
    // The AI's answer to an offer, and its counter-proposal (empty: none).
    bool accepts = false;
    std::vector<TradeData> counterForUs;
    std::vector<TradeData> counterForThem;
    // What the player could trade, toward anyone.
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

// Everything the simulated core knows. Making one binds the engine's import slots to it; it must outlive
// every engine call into the core.
struct Core
{
    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    std::map<std::string, int> infoTypes;
    std::map<std::string, int> defines;
    float plotSize = 10.0f;
    int eventMessageTime = 4;
    int plotListRows = 4;
    std::vector<bool> graphicDefaults;
    std::vector<bool> playerOptionDefaults;
    int activePlayer = 0;
    int activeTeam = 0;
    int gameTurn = 7;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<Deal>> deals;
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<Plot>> plots;
    std::vector<int> goldTypes;
    std::vector<int> dataLessTypes;
    GkDLLUtilityIFaceBase* root = nullptr;
    // What the core was told, one line per call ("implementDeal 0 1 2 1", "diploEvent ...").
    std::vector<std::string> log;

    Player& player(int index) { return *players.at(static_cast<std::size_t>(index)); }
    Deal& addDeal(int id, int first, int second, std::vector<TradeData> firstTrades,
                  std::vector<TradeData> secondTrades);
    // A map of w x h plots, all land of terrain 0, in row-major plot-index order.
    void makeMap(int w, int h);
    Plot* plot(int x, int y);
};

// The simulated core of the running test.
Core& core();

CLinkList<TradeData> tradeList(const std::vector<TradeData>& items);
std::vector<TradeData> items(const CLinkList<TradeData>& list);
std::string describe(const CLinkList<TradeData>& list);

} // namespace sim
