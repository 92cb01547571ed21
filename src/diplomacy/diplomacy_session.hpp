#pragma once
// The live diplomacy conversation between the human player and one other player: who talks to whom, what
// the AI says, the answers the player may give, and the two trade tables and two offers that the player
// edits item by item. The game core queues requests through the user interface; the screens open the
// oldest one, the scripts read and edit the fields, and the game core asks through the root interface
// whether diplomacy is open and closes it.
//
// The session is used on the main thread by the screens and the scripts and by the game core through the
// root interface, never at the same time (the game-core worker takes turns with the main thread).
#include "gamecore/sdk/CLinkList.h"
#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkGame.h"
#include "texts/text_store.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrn::diplomacy {

// One row of a trade list as the diplomacy screen shows it.
struct TradeItemRow
{
    int32_t itemType = 0;
    int32_t data = 0;
    std::wstring text;
    std::string art;
    bool heading = false; // a heading row of an item type
    bool denied = false;  // the player refuses to trade this item
};

// The other player of the last diplomacy session, -1 before the first; the OUR_ tags of game text fall
// back to it.
int32_t lastDiplomacyPartner();

class DiplomacySession
{
public:
    using TradeList = CLinkList<TradeData>;

    struct PendingRequest
    {
        std::unique_ptr<GkDiploParameters> parameters;
        int32_t player = -1;
    };

    struct UserResponse
    {
        int32_t values[3] = {};
        std::wstring text;
    };

    // `root` is the root interface the session sends deals, deal cancellations and text requests through.
    explicit DiplomacySession(GkDLLUtilityIFaceBase& root) : root_(root) {}
    ~DiplomacySession();
    DiplomacySession(const DiplomacySession&) = delete;
    DiplomacySession& operator=(const DiplomacySession&) = delete;

    bool isOpen() const { return parameters != nullptr; }
    // Open, and both players are real player slots, so the game core may be asked about them.
    bool playersValid() const;

    // Opens the session with the game core's parameters, which it owns from now on. Null parameters
    // change nothing; parameters of a session still open are released first.
    void begin(GkDiploParameters* parameters, int32_t ourPlayer);
    // Releases the parameters and returns every field to the closed state.
    void close();
    // The arguments of the current comment; empty without a session.
    std::vector<texts::TextArg> commentArgs() const;
    void startTrade(bool loadDeal);
    // Asks the other player's AI for a counter-proposal; true when it made one.
    bool counterOffer();
    // Sends the offers on the table as a deal and empties them.
    void implementOffer();
    void rebuildTradeTables();
    TradeItemRow tradeItemRow(int32_t player, const TradeData& item, bool offered) const;
    // The rows of one trade table (side 0 ours, 1 theirs) with their heading rows.
    std::vector<TradeItemRow> tradeItemRows(int side) const;
    // The running deals between the session's two players, whichever of them is the deal's first.
    std::vector<GkDeal*> dealsBetweenUs() const;
    // Cancels the running deal that holds the item; on refusal `message` says why.
    bool cancelDeal(int32_t itemType, int32_t data, std::wstring& message);

    // Two items match when their types are equal and they are gold, carry no datum, or have equal data.
    static bool itemsMatch(const TradeData& a, int32_t itemType, int32_t data);
    static CLLNode<TradeData>* findTradeItem(const TradeList& list, int32_t itemType, int32_t data);
    static void removeTradeItem(TradeList& list, int32_t itemType, int32_t data);
    // Empties `target`, then appends a copy of every item of `source`.
    static void copyTradeList(const TradeList& source, TradeList& target);
    static void appendTradeItem(TradeList& list, const TradeData& item) { list.insertAtEnd(item); }

    std::vector<PendingRequest> pendingRequests;
    std::unique_ptr<GkDiploParameters> parameters;
    int32_t ourPlayer = -1;
    int32_t otherPlayer = -1;
    TradeList ourOffer;
    TradeList theirOffer;
    TradeList ourTable;
    TradeList theirTable;
    bool aiOffer = false;
    bool trading = false;
    bool showAll = true;
    bool currentDealShown = false;
    int32_t comment = -1;
    std::wstring replyText;
    std::vector<UserResponse> userResponses;
    uint32_t revision = 0;

private:
    GkDLLUtilityIFaceBase& root_;
};

} // namespace vrn::diplomacy
