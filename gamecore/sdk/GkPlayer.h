/*
 * Offers players and teams to the engine by two routes. Virtual functions are reached by position,
 * so the numbered fillers matter as much as the functions between them; ordinary methods are
 * reached by name, on the objects that getPlayerNonInl and getTeamNonInl return. A player also
 * keeps lists of popups, messages and diplomacy, with one call to add to a list and others to read
 * it or take from it. For a trade, buildTradeTable and updateTradeList work on a table of items,
 * and the AI functions judge the offers made from such items.
 */
#pragma once
// Players and teams as the engine reads and drives them. The engine calls a few of their virtual
// functions by table position (the AI's diplomacy answers, serialisation): the tableEntryNN functions
// hold those positions and do nothing unless the core gives them a meaning.
#include "CLinkList.h"
#include "GkForward.h"
#include "GkTypes.h"

#include <list>
#include <string>
#include <vector>

class GkPlayer
{
public:
    // Under g++ a virtual destructor takes two entries, one that destroys the object and one that
    // also frees its memory, which is why the first filler is number 02. Without virtual here,
    // everything below would move up by two and read would go from 64 to 62.
    virtual ~GkPlayer(); // table entries 0 and 1
    // Fillers 02 to 20 are 19 functions that bring the next one to entry 21. Removing one would
    // put AI_isWillingToTalk at 20, and a caller that uses position 21 would land in the function
    // after it. Giving a position a meaning therefore means replacing its filler in place, not
    // adding a function beside it.
    virtual void tableEntry02() {}
    virtual void tableEntry03() {}
    virtual void tableEntry04() {}
    virtual void tableEntry05() {}
    virtual void tableEntry06() {}
    virtual void tableEntry07() {}
    virtual void tableEntry08() {}
    virtual void tableEntry09() {}
    virtual void tableEntry10() {}
    virtual void tableEntry11() {}
    virtual void tableEntry12() {}
    virtual void tableEntry13() {}
    virtual void tableEntry14() {}
    virtual void tableEntry15() {}
    virtual void tableEntry16() {}
    virtual void tableEntry17() {}
    virtual void tableEntry18() {}
    virtual void tableEntry19() {}
    virtual void tableEntry20() {}
    // The AI is willing to talk to ourPlayer.
    virtual bool AI_isWillingToTalk(int ourPlayer) const; // 21
    // Five fillers, 22 to 26, keep AI_considerOffer at 27.
    virtual void tableEntry22() {}
    virtual void tableEntry23() {}
    virtual void tableEntry24() {}
    virtual void tableEntry25() {}
    virtual void tableEntry26() {}
    // The AI accepts the trade.
    virtual bool AI_considerOffer(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                                  const CLinkList<TradeData>* theirOffer, bool change) const; // 27
    // Fills counterA and counterB with a counter-proposal; false when there is none.
    virtual bool AI_counterPropose(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                                   const CLinkList<TradeData>* theirOffer, CLinkList<TradeData>* ourTable,
                                   CLinkList<TradeData>* theirTable, CLinkList<TradeData>* counterA,
                                   CLinkList<TradeData>* counterB) const; // 28
    // The longest gap: 35 fillers, 29 to 63, stand between AI_counterPropose at 28 and read at 64.
    virtual void tableEntry29() {}
    virtual void tableEntry30() {}
    virtual void tableEntry31() {}
    virtual void tableEntry32() {}
    virtual void tableEntry33() {}
    virtual void tableEntry34() {}
    virtual void tableEntry35() {}
    virtual void tableEntry36() {}
    virtual void tableEntry37() {}
    virtual void tableEntry38() {}
    virtual void tableEntry39() {}
    virtual void tableEntry40() {}
    virtual void tableEntry41() {}
    virtual void tableEntry42() {}
    virtual void tableEntry43() {}
    virtual void tableEntry44() {}
    virtual void tableEntry45() {}
    virtual void tableEntry46() {}
    virtual void tableEntry47() {}
    virtual void tableEntry48() {}
    virtual void tableEntry49() {}
    virtual void tableEntry50() {}
    virtual void tableEntry51() {}
    virtual void tableEntry52() {}
    virtual void tableEntry53() {}
    virtual void tableEntry54() {}
    virtual void tableEntry55() {}
    virtual void tableEntry56() {}
    virtual void tableEntry57() {}
    virtual void tableEntry58() {}
    virtual void tableEntry59() {}
    virtual void tableEntry60() {}
    virtual void tableEntry61() {}
    virtual void tableEntry62() {}
    virtual void tableEntry63() {}
    // The last two fixed positions. A new virtual function belongs below write, where it takes
    // entry 66 and moves nothing.
    virtual void read(ZDataStreamBase* stream);  // 64
    virtual void write(ZDataStreamBase* stream); // 65

    // The methods from here on are not virtual and take no table entry, so their order is free.
    void init(int player);
    bool isAlive() const;
    bool isHuman() const;
    bool isBarbarian() const;
    bool isTurnActive() const;
    void setTurnActive(bool active, bool doTurn);
    int getID() const;
    std::wstring getName(unsigned form) const;
    std::wstring getCivilizationShortDescription(unsigned form) const;
    int getCivilizationType() const;
    int getTeam() const;
    int getCurrentEra() const;
    int getCurrentResearch() const;
    void chooseTech(int discover, const std::wstring& text, bool front);
    int getNumCities() const;
    int getNumUnits() const;
    int getTotalPopulation() const;
    // The place in the walk is kept in the caller's int, not in the player, so both calls can be
    // const and two walks can run side by side with an int each. Pass the same int to nextUnit
    // that firstUnit was given.
    GkUnit* firstUnit(int* iterator, bool reverse) const;
    GkUnit* nextUnit(int* iterator, bool reverse) const;
    GkCity* getCapitalCity() const;
    // Takes the id half of an IDInfo; the owner half has already chosen the player. The pair does
    // not say whether it names a unit or a city, so the caller must know which of getUnit and
    // getCity to ask.
    GkUnit* getUnit(int id) const;
    GkCity* getCity(int id) const;
    int getPlayerColor() const;
    // One colour per plot layer entry, in plot-index order; the indicators are the core's.
    void getGlobeLayerColors(int kind, int option, std::vector<GkColor>& colors,
                             std::vector<int>& indicators) const;
    void updateHuman();
    bool isOption(int option) const;
    void setOption(int option, bool on);
    // Takes ownership of the info.
    void addPopup(GkPopupInfo* info, bool front);
    // Gives a view of the list only: the infos in it still belong to the player and must not be
    // deleted through it. Use popFrontPopup to take one over.
    const std::list<GkPopupInfo*>& getPopups() const;
    // The caller owns the returned info.
    GkPopupInfo* popFrontPopup();
    // Messages are held by value, unlike popups and diplomacy, which are held as pointers. No
    // ownership passes here, and the caller's message may go away after the call.
    void addMessage(const GkTalkingHeadMessage& message);
    const std::list<GkTalkingHeadMessage>& getGameMessages() const;
    void addDiplomacy(GkDiploParameters* parameters);
    const std::list<GkDiploParameters*>& getDiplomacy() const;
    // The caller owns the returned parameters.
    GkDiploParameters* popFrontDiplomacy();
    void handleDiploEvent(int event, int toPlayer, int data1, int data2);
    void buildTradeTable(int other, CLinkList<TradeData>& table) const;
    // The table is changed in place, while the two offers are only read.
    void updateTradeList(int other, CLinkList<TradeData>& table, const CLinkList<TradeData>& ourOffer,
                         const CLinkList<TradeData>& theirOffer) const;
    // Both results go into strings of the caller: text is wide and art is narrow, so the two
    // cannot be swapped by mistake.
    void getItemTradeString(int recipient, bool offered, bool showingCurrentDeal, const TradeData& item,
                            std::wstring& text, std::string& art) const;
    // -1 when the player would trade the item.
    int getTradeDenial(int other, const TradeData& item) const;
    bool getHeadingTradeString(int other, int itemType, std::wstring& text, std::string& art) const;
};

// Adds neither fields nor virtual functions of its own, so it keeps the table positions of
// GkPlayer. A virtual function added here would come after the base's last entry.
class GkPlayerAI : public GkPlayer
{
public:
    // Returns a reference, which cannot stand for "no player", so NO_PLAYER (-1) has to be ruled
    // out before the call.
    static GkPlayerAI& getPlayerNonInl(int player);

    int AI_getGreeting(int ourPlayer) const;
    int AI_maxGoldTrade(int toPlayer) const;
    int AI_maxGoldPerTurnTrade(int toPlayer) const;
};

// Built like GkPlayer but with a shorter table, so the same function has another position: read is
// entry 33 here and 64 there. A position taken from one class must not be used on the other.
class GkTeam
{
public:
    virtual ~GkTeam(); // table entries 0 and 1
    // 31 fillers, 02 to 32, follow the destructor's two entries and bring read to 33.
    virtual void tableEntry02() {}
    virtual void tableEntry03() {}
    virtual void tableEntry04() {}
    virtual void tableEntry05() {}
    virtual void tableEntry06() {}
    virtual void tableEntry07() {}
    virtual void tableEntry08() {}
    virtual void tableEntry09() {}
    virtual void tableEntry10() {}
    virtual void tableEntry11() {}
    virtual void tableEntry12() {}
    virtual void tableEntry13() {}
    virtual void tableEntry14() {}
    virtual void tableEntry15() {}
    virtual void tableEntry16() {}
    virtual void tableEntry17() {}
    virtual void tableEntry18() {}
    virtual void tableEntry19() {}
    virtual void tableEntry20() {}
    virtual void tableEntry21() {}
    virtual void tableEntry22() {}
    virtual void tableEntry23() {}
    virtual void tableEntry24() {}
    virtual void tableEntry25() {}
    virtual void tableEntry26() {}
    virtual void tableEntry27() {}
    virtual void tableEntry28() {}
    virtual void tableEntry29() {}
    virtual void tableEntry30() {}
    virtual void tableEntry31() {}
    virtual void tableEntry32() {}
    virtual void read(ZDataStreamBase* stream);  // 33
    virtual void write(ZDataStreamBase* stream); // 34

    void init(int team);
};

class GkTeamAI : public GkTeam
{
public:
    // As with players, NO_TEAM (-1) has no object to refer to and must be ruled out first.
    static GkTeamAI& getTeamNonInl(int team);
};
