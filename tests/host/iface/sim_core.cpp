/*
 * Stands in for the game core behind the engine's imported functions, so that interface code can
 * be run against scripted data. One table maps each mangled import name to a small function, and
 * constructing a Core binds that table to the import slots. Those functions keep no state of their
 * own: they reach the live Core through one file-wide pointer, so a Core must exist before an
 * import is called. Tests fill in the Core's players, deals, plots and settings, then inspect what
 * came back or read the text log in which actions such as killing a deal are recorded. An import
 * without an entry aborts the process, as does one called after the Core is gone.
 */
#include "sim_core.hpp"

#include "host/iface/game_core_imports.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fmt/xchar.h>
#include <gtest/gtest.h>
#include <new>

// The core's own bodies of the message class the simulated messages derive from (the engine reaches them
// only through the objects' tables). The other SDK classes' bodies come with the interface tests' fake.
GkMessageData::~GkMessageData() = default;
void GkMessageData::execute()
{}
void GkMessageData::write(ZDataStreamBase*)
{}
void GkMessageData::read(ZDataStreamBase*)
{}

namespace sim {

// The simulated constructor builds a TalkingHead directly in storage the caller sized for a
// GkTalkingHeadMessage. A larger type would overrun that storage, so a field added to TalkingHead
// has to keep the sizes equal.
static_assert(sizeof(TalkingHead) == sizeof(GkTalkingHeadMessage));

namespace {

// Set by Core's constructor and cleared by its destructor. The answers cannot capture anything, so
// this is their only way to the test's data. It holds one Core: a second one alive at the same
// time would take over the answers, and destroying either would clear the pointer for both.
Core* current = nullptr;

// The engine holds the globals only as a handle it passes back, never touching its bytes.
template <typename T> T& opaque(void* object)
{
    return *static_cast<T*>(object);
}

struct Singleton
{
    int unused = 0;
} globalsObject;

// The game and the map are polymorphic: the engine gets objects of their own types.
GkGame gameObject;
GkMap mapObject;

// Deriving from the engine's type lets getGraphicOptionInfo hand out a reference to the base,
// which getDefault later casts back down to read the value. PlayerOption works the same way.
struct GraphicOption : GkGraphicOptionInfo
{
    bool value = false;
};
struct PlayerOption : GkPlayerOptionInfo
{
    bool value = false;
};
GraphicOption graphicOptionInfos[64];
PlayerOption playerOptionInfos[64];

// Fills the slots that have no answer. The caller's expected signature is unknown here, so no
// sensible value could be returned; stopping at once shows the gap where it occurs.
extern "C" void simUnanswered()
{
    std::fprintf(stderr, "the simulated game core was asked something it does not answer\n");
    std::abort();
}

bool contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Player derives from the engine's class, so a static_cast finds the whole object. Deals, plots
// and talking heads are instead reinterpreted below, which holds only for pointers that this
// simulation handed out or constructed itself.
Player& playerOf(const GkPlayer* self)
{
    return *static_cast<Player*>(const_cast<GkPlayer*>(self));
}

Deal& dealOf(const GkDeal* self)
{
    return *reinterpret_cast<Deal*>(const_cast<GkDeal*>(self));
}

const Plot& plotOf(const GkPlot* self)
{
    return *reinterpret_cast<const Plot*>(self);
}

const TalkingHead& headOf(const GkTalkingHeadMessage* self)
{
    return *reinterpret_cast<const TalkingHead*>(self);
}

// Finds the first deal at or after an index that has not been killed, and stores its index for the
// next step. With a killed deal between two live ones, the walk yields 0, then starts at 1, skips
// it and yields 2. The next call starts at 3 and returns null, leaving the iterator at 2, so
// asking again gives null again.
GkDeal* liveDeal(std::size_t from, int* iterator)
{
    auto& deals = current->deals;
    for (std::size_t i = from; i < deals.size(); ++i) {
        if (!deals[i]->killed) {
            *iterator = static_cast<int>(i);
            return reinterpret_cast<GkDeal*>(deals[i].get());
        }
    }
    return nullptr;
}

using Answers = std::map<std::string, void*>;

// The unary plus turns a lambda into a plain function pointer, which compiles only if the lambda
// captures nothing. The cast then erases the signature, so the compiler cannot check a lambda
// against the import it answers.
template <typename Function> void* fn(Function function)
{
    return reinterpret_cast<void*>(+function);
}

// Builds the table from mangled name to function address. A member function is answered by a free
// function whose first parameter is the object; static ones such as isGold have no such parameter.
// Parameter and return types must be matched to the mangled name by hand. The lambdas read the
// current Core when called, so one table serves successive Cores and sees fields changed after
// construction.
Answers answers()
{
    using Text = std::wstring;
    using List = CLinkList<TradeData>;
    Answers a;
    a["_ZN9GkGlobals11getInstanceEv"] = fn([]() -> GkGlobals& { return opaque<GkGlobals>(&globalsObject); });
    a["_ZN9GkGlobals11setDLLIFaceEP21GkDLLUtilityIFaceBase"] =
        fn([](GkGlobals*, GkDLLUtilityIFaceBase* root) { current->root = root; });
    a["_ZN9GkGlobals17getDLLIFaceNonInlEv"] = fn([](GkGlobals*) { return current->root; });
    a["_ZN9GkGlobals7getGameEv"] = fn([](GkGlobals*) -> GkGame& { return gameObject; });
    a["_ZN9GkGlobals6getMapEv"] = fn([](GkGlobals*) -> GkMap& { return mapObject; });
    a["_ZNK9GkGlobals20getInfoTypeForStringEPKcb"] = fn([](const GkGlobals*, const char* name, bool) {
        // A null name is looked up as an empty one, since building a std::string from null is
        // undefined. Unknown names give -1 here, while an unknown define below gives 0.
        auto found = current->infoTypes.find(name != nullptr ? name : "");
        return found == current->infoTypes.end() ? -1 : found->second;
    });
    a["_ZNK9GkGlobals12getDefineINTEPKc"] = fn([](const GkGlobals*, const char* name) {
        auto found = current->defines.find(name != nullptr ? name : "");
        return found == current->defines.end() ? 0 : found->second;
    });
    // Must agree with the number of players Core's constructor creates, or the engine would ask
    // for players that do not exist.
    a["_ZNK9GkGlobals14getMAX_PLAYERSEv"] = fn([](const GkGlobals*) { return 19; });
    a["_ZNK9GkGlobals12getPLOT_SIZEEv"] = fn([](const GkGlobals*) { return current->plotSize; });
    a["_ZNK9GkGlobals21getEVENT_MESSAGE_TIMEEv"] =
        fn([](const GkGlobals*) { return current->eventMessageTime; });
    a["_ZNK9GkGlobals21getMAX_PLOT_LIST_ROWSEv"] = fn([](const GkGlobals*) { return current->plotListRows; });
    a["_ZNK9GkGlobals20getNumGraphicOptionsEv"] =
        fn([](const GkGlobals*) { return static_cast<int>(current->graphicDefaults.size()); });
    a["_ZN9GkGlobals20getGraphicOptionInfoEi"] = fn([](GkGlobals*, int option) -> GkGraphicOptionInfo& {
        GraphicOption& info = graphicOptionInfos[option % 64];
        // The info objects outlive each Core, so the value is copied in again at each fetch;
        // otherwise a default from an earlier test could remain. An option beyond the configured
        // defaults throws from at().
        info.value = current->graphicDefaults.at(static_cast<std::size_t>(option));
        return info;
    });
    a["_ZNK9GkGlobals23getNumPlayerOptionInfosEv"] =
        fn([](const GkGlobals*) { return static_cast<int>(current->playerOptionDefaults.size()); });
    a["_ZN9GkGlobals19getPlayerOptionInfoEi"] = fn([](GkGlobals*, int option) -> GkPlayerOptionInfo& {
        PlayerOption& info = playerOptionInfos[option % 64];
        info.value = current->playerOptionDefaults.at(static_cast<std::size_t>(option));
        return info;
    });
    a["_ZNK19GkGraphicOptionInfo10getDefaultEv"] =
        fn([](const GkGraphicOptionInfo* info) { return static_cast<const GraphicOption*>(info)->value; });
    a["_ZNK18GkPlayerOptionInfo10getDefaultEv"] =
        fn([](const GkPlayerOptionInfo* info) { return static_cast<const PlayerOption*>(info)->value; });

    a["_ZNK6GkGame11getGameTurnEv"] = fn([](const GkGame*) { return current->gameTurn; });
    a["_ZNK6GkGame15getActivePlayerEv"] = fn([](const GkGame*) { return current->activePlayer; });
    a["_ZNK6GkGame13getActiveTeamEv"] = fn([](const GkGame*) { return current->activeTeam; });
    // The firstDeal and nextDeal pair shares liveDeal; the iterator is an index into the deals,
    // and nextDeal resumes one past it.
    a["_ZN6GkGame9firstDealEPib"] = fn([](GkGame*, int* iterator, bool) { return liveDeal(0, iterator); });
    a["_ZN6GkGame8nextDealEPib"] = fn([](GkGame*, int* iterator, bool) {
        return liveDeal(static_cast<std::size_t>(*iterator) + 1, iterator);
    });
    a["_ZN6GkGame7getDealEi"] = fn([](GkGame*, int id) -> GkDeal* {
        for (auto& deal : current->deals)
            if (deal->id == id && !deal->killed)
                return reinterpret_cast<GkDeal*>(deal.get());
        return nullptr;
    });
    a["_ZN6GkGame13implementDealEiiP9CLinkListI9TradeDataES3_b"] =
        fn([](GkGame*, int first, int second, List* firstList, List* secondList, bool force) {
            // Only records the request. No deal is added, so a test that expects one afterwards
            // has to call addDeal itself.
            current->log.push_back(fmt::format("implementDeal {} {} {} {} {}", first, second,
                                               describe(*firstList), describe(*secondList), force));
        });
    a["_ZNK6GkGame27handleDiplomacySetAICommentEi"] = fn(
        [](const GkGame*, int comment) { current->log.push_back(fmt::format("setAIComment {}", comment)); });
    a["_ZN6GkDeal6isGoldEi"] = fn([](int type) { return contains(current->goldTypes, type); });
    a["_ZN6GkDeal7hasDataEi"] = fn([](int type) { return !contains(current->dataLessTypes, type); });
    a["_ZNK6GkDeal5getIDEv"] = fn([](const GkDeal* deal) { return dealOf(deal).id; });
    a["_ZNK6GkDeal14getFirstPlayerEv"] = fn([](const GkDeal* deal) { return dealOf(deal).first; });
    a["_ZNK6GkDeal15getSecondPlayerEv"] = fn([](const GkDeal* deal) { return dealOf(deal).second; });
    a["_ZNK6GkDeal14getFirstTradesEv"] =
        fn([](const GkDeal* deal) -> const List* { return &dealOf(deal).firstTrades; });
    a["_ZNK6GkDeal15getSecondTradesEv"] =
        fn([](const GkDeal* deal) -> const List* { return &dealOf(deal).secondTrades; });
    a["_ZN6GkDeal12isCancelableEiPNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE"] =
        fn([](GkDeal* deal, int player, Text* reason) {
            // Each query is logged, not just each cancellation. The refusal text is written
            // whenever the caller passes a string, even if the deal can be cancelled.
            current->log.push_back(fmt::format("isCancelable {} by {}", dealOf(deal).id, player));
            if (reason != nullptr)
                *reason = dealOf(deal).refusal;
            return dealOf(deal).cancelable;
        });
    a["_ZN6GkDeal4killEb"] = fn([](GkDeal* deal, bool trades) {
        // The deal is marked and stays in the vector. Indexes held by a running firstDeal/nextDeal
        // walk therefore keep their meaning, and pointers already given out remain valid.
        dealOf(deal).killed = true;
        current->log.push_back(fmt::format("kill {} {}", dealOf(deal).id, trades));
    });

    a["_ZNK17GkDiploParameters15getWhoTalkingToEv"] =
        fn([](const GkDiploParameters* p) { return p->m_whoTalkingTo; });
    a["_ZNK17GkDiploParameters15getOurOfferListEv"] =
        fn([](const GkDiploParameters* p) -> const List& { return p->m_ourOffer; });
    a["_ZNK17GkDiploParameters17getTheirOfferListEv"] =
        fn([](const GkDiploParameters* p) -> const List& { return p->m_theirOffer; });
    a["_ZNK17GkDiploParameters15getDiploCommentEv"] =
        fn([](const GkDiploParameters* p) { return p->m_diploComment; });
    a["_ZNK17GkDiploParameters7getDataEv"] = fn([](const GkDiploParameters* p) { return p->m_data; });
    a["_ZN13GkMessageData13createMessageEi"] = fn([](int type) -> GkMessageData* {
        // Types 1 to 99 give a new Message that the caller must delete; others give null. The
        // message gets a raw pointer to this Core's log and writes to it even when destroyed, so
        // it must not outlive the Core.
        return type > 0 && type < 100 ? new Message(type, &current->log) : nullptr;
    });
    a["_ZNK13GkMessageData7getTypeEv"] =
        fn([](const GkMessageData* m) { return static_cast<const Message*>(m)->typeValue(); });

    a["_ZN10GkPlayerAI15getPlayerNonInlEi"] =
        fn([](int index) -> GkPlayerAI& { return current->player(index); });
    a["_ZNK10GkPlayerAI14AI_getGreetingEi"] =
        fn([](const GkPlayerAI* p, int) { return playerOf(p).greeting; });
    a["_ZNK8GkPlayer8isOptionEi"] = fn([](const GkPlayer* p, int option) -> bool {
        return playerOf(p).options.at(static_cast<std::size_t>(option));
    });
    a["_ZN8GkPlayer9setOptionEib"] = fn([](GkPlayer* p, int option, bool on) {
        // The change is logged but not applied: isOption goes on returning what the test put in
        // options.
        current->log.push_back(fmt::format("setOption {} {} {}", playerOf(p).index, option, on));
    });
    a["_ZN8GkPlayer10addMessageERK20GkTalkingHeadMessage"] =
        fn([](GkPlayer* p, const GkTalkingHeadMessage& m) { playerOf(p).messages.push_back(headOf(&m)); });
    // The queue takes ownership of the parameters. popFrontDiplomacy passes it on to its caller,
    // and whatever is still queued is deleted by the player's destructor.
    a["_ZN8GkPlayer12addDiplomacyEP17GkDiploParameters"] =
        fn([](GkPlayer* p, GkDiploParameters* parameters) { playerOf(p).diplomacy.push_back(parameters); });
    a["_ZNK8GkPlayer12getDiplomacyB5cxx11Ev"] =
        fn([](const GkPlayer* p) -> const std::list<GkDiploParameters*>& { return playerOf(p).diplomacy; });
    a["_ZN8GkPlayer17popFrontDiplomacyEv"] = fn([](GkPlayer* p) -> GkDiploParameters* {
        auto& list = playerOf(p).diplomacy;
        if (list.empty())
            return nullptr;
        GkDiploParameters* front = list.front();
        list.pop_front();
        return front;
    });
    a["_ZN8GkPlayer16handleDiploEventEiiii"] = fn([](GkPlayer* p, int event, int to, int data1, int data2) {
        current->log.push_back(
            fmt::format("diploEvent {} {} to {} {} {}", playerOf(p).index, event, to, data1, data2));
    });
    a["_ZNK8GkPlayer15buildTradeTableEiR9CLinkListI9TradeDataE"] =
        fn([](const GkPlayer* p, int, List& table) {
            for (const TradeData& item : playerOf(p).tradeable)
                table.insertAtEnd(item);
        });
    a["_ZNK8GkPlayer15updateTradeListEiR9CLinkListI9TradeDataERKS2_S5_"] =
        fn([](const GkPlayer* p, int, List& table, const List&, const List&) {
            // Sets the flag on every row, so a row excluded earlier is cleared again if its type
            // is not in excludedTypes. The two offer lists have no influence.
            for (CLLNode<TradeData>* node = table.head(); node; node = table.next(node))
                node->m_data.excluded = contains(playerOf(p).excludedTypes, node->m_data.itemType);
        });
    a["_ZNK8GkPlayer18getItemTradeStringEibbRK9TradeDataRNSt7__cxx1112basic_stringIwSt11char_"
      "traitsIwESaIwEEERNS4_"
      "IcS5_IcESaIcEEE"] = fn([](const GkPlayer* p, int recipient, bool offered, bool shown,
                                 const TradeData& item, Text& text, std::string& art) {
        // Puts all the arguments into the text so a test can check each one. Item type 3 with data
        // 7, offered by player 0 to player 5 and not shown, reads "3:7 from 0 to 5 offered", with
        // art "art3".
        text = fmt::format(L"{}:{} from {} to {}{}{}", item.itemType, item.data, playerOf(p).index, recipient,
                           offered ? L" offered" : L"", shown ? L" shown" : L"");
        art = fmt::format("art{}", item.itemType);
    });
    a["_ZNK8GkPlayer14getTradeDenialEiRK9TradeData"] = fn([](const GkPlayer* p, int, const TradeData& item) {
        return contains(playerOf(p).deniedTypes, item.itemType) ? 3 : -1;
    });
    a["_ZNK8GkPlayer21getHeadingTradeStringEiiRNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERNS1_IcS2_"
      "IcESaIcE"
      "EE"] = fn([](const GkPlayer* p, int, int type, Text& text, std::string& art) {
        auto found = playerOf(p).headings.find(type);
        // Without a heading for the type, both output strings are left as the caller had them.
        if (found == playerOf(p).headings.end())
            return false;
        text = found->second;
        art = "heading";
        return true;
    });

    a["_ZNK5GkMap12getGridWidthEv"] = fn([](const GkMap*) { return current->width; });
    a["_ZNK5GkMap13getGridHeightEv"] = fn([](const GkMap*) { return current->height; });
    a["_ZNK5GkMap4plotEii"] =
        fn([](const GkMap*, int x, int y) { return reinterpret_cast<GkPlot*>(current->plot(x, y)); });
    a["_ZNK5GkMap8numPlotsEv"] = fn([](const GkMap*) { return static_cast<int>(current->plots.size()); });
    a["_ZNK5GkMap11plotByIndexEi"] = fn([](const GkMap*, int index) -> GkPlot* {
        if (index < 0 || static_cast<std::size_t>(index) >= current->plots.size())
            return nullptr;
        return reinterpret_cast<GkPlot*>(current->plots[static_cast<std::size_t>(index)].get());
    });
    a["_ZNK6GkPlot4getXEv"] = fn([](const GkPlot* p) { return plotOf(p).x; });
    a["_ZNK6GkPlot4getYEv"] = fn([](const GkPlot* p) { return plotOf(p).y; });
    a["_ZNK6GkPlot14getTerrainTypeEv"] = fn([](const GkPlot* p) { return plotOf(p).terrain; });
    a["_ZNK6GkPlot7isWaterEv"] = fn([](const GkPlot* p) { return plotOf(p).water; });
    a["_ZNK6GkPlot7isHillsEv"] = fn([](const GkPlot* p) { return plotOf(p).hills; });
    a["_ZNK6GkPlot6isPeakEv"] = fn([](const GkPlot* p) { return plotOf(p).peak; });
    a["_ZNK6GkPlot9isVisibleEib"] = fn([](const GkPlot* p, int, bool) { return plotOf(p).visible; });

    a["_ZN20GkTalkingHeadMessageC1EiiRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPKciS9_iiibb"] =
        fn([](GkTalkingHeadMessage* self, int turn, int length, const Text& text, const char* sound, int type,
              const char* icon, int color, int x, int y, bool offArrows, bool onArrows) {
            // Plays the part of a constructor: self is raw storage, so the object has to be
            // created in place, not assigned to. Null sound and icon become empty strings because
            // std::string cannot be built from null. The initialisers follow TalkingHead's field
            // order, which differs from the parameter order.
            new (self) TalkingHead{text,
                                   sound != nullptr ? sound : "",
                                   icon != nullptr ? icon : "",
                                   turn,
                                   length,
                                   type,
                                   color,
                                   x,
                                   y,
                                   offArrows,
                                   onArrows};
        });
    a["_ZNK20GkTalkingHeadMessage14getDescriptionB5cxx11Ev"] =
        fn([](const GkTalkingHeadMessage* m) -> const Text& { return headOf(m).description; });
    a["_ZNK20GkTalkingHeadMessage9getLengthEv"] =
        fn([](const GkTalkingHeadMessage* m) { return headOf(m).length; });
    return a;
}

// Offers an address for each import name asked for: its answer, or simUnanswered when there is
// none. An empty table thus makes every import abort.
void bindTo(const Answers& answers)
{
    vrn::host::bindGameCoreImports([&answers](const char* name) -> void* {
        auto found = answers.find(name);
        return found != answers.end() ? found->second : reinterpret_cast<void*>(&simUnanswered);
    });
}

} // namespace

// Logging the deletion lets a test check who released a message and when, in order with the other
// log entries. A null log turns this off.
Message::~Message()
{
    if (log != nullptr)
        log->push_back(fmt::format("delete {} {}", m_type, payload));
}

void Message::execute()
{
    if (log != nullptr)
        log->push_back(fmt::format("execute {} {}", m_type, payload));
}

// Only the payload is streamed. The type is not, so the reading side must already have created a
// message of the right type.
void Message::write(ZDataStreamBase* stream)
{
    stream->writeInt(payload);
}

void Message::read(ZDataStreamBase* stream)
{
    stream->readInt(&payload);
}

Player::~Player()
{
    for (GkDiploParameters* parameters : diplomacy)
        delete parameters;
}

// The AI_ methods have no entry in the answers table; they are member functions of Player itself.
// Each replies from fields the test sets, whatever player or offer is passed in.
bool Player::AI_isWillingToTalk(int) const
{
    return willingToTalk;
}

bool Player::AI_considerOffer(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*, bool) const
{
    return accepts;
}

// Succeeds if either side of the scripted counter-offer has items, so a one-sided counter is
// valid. The items are appended to the last two lists without clearing them. When both sides are
// empty it returns false and touches nothing.
bool Player::AI_counterPropose(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*,
                               CLinkList<TradeData>*, CLinkList<TradeData>*, CLinkList<TradeData>* counterA,
                               CLinkList<TradeData>* counterB) const
{
    if (counterForUs.empty() && counterForThem.empty())
        return false;
    for (const TradeData& item : counterForUs)
        counterA->insertAtEnd(item);
    for (const TradeData& item : counterForThem)
        counterB->insertAtEnd(item);
    return true;
}

Core::Core()
{
    // Built once per process, by the first Core, so a misspelt name is reported as a failure of
    // whichever test creates that Core and not repeated in later ones.
    static const Answers table = [] {
        Answers a = answers();
        // A misspelt name would leave its slot unanswered without a word; each must be an import.
        for (const auto& [name, address] : a) {
            bool known = false;
            for (const vrn::host::GameCoreImport& import : vrn::host::gameCoreImports())
                known = known || name == import.name;
            EXPECT_TRUE(known) << name;
        }
        return a;
    }();
    // Comes before the binding, so that no bound answer can run while the pointer is still null.
    current = this;
    for (int i = 0; i < 19; ++i) {
        players.push_back(std::make_unique<Player>());
        players.back()->index = i;
        // Players share the Core's log, which keeps entries from different players in one
        // sequence.
        players.back()->log = &log;
    }
    bindTo(table);
}

Core::~Core()
{
    // Slots are rebound before the pointer is cleared. A late engine call then stops with
    // simUnanswered's message instead of reading through a null pointer.
    bindTo({});
    current = nullptr;
}

// The returned reference stays valid as more deals are added, because the vector holds pointers
// and only those move. Ids are not checked for duplicates; getDeal returns the first live match.
Deal& Core::addDeal(int id, int first, int second, std::vector<TradeData> firstTrades,
                    std::vector<TradeData> secondTrades)
{
    auto deal = std::make_unique<Deal>();
    deal->id = id;
    deal->first = first;
    deal->second = second;
    deal->firstTrades = tradeList(firstTrades);
    deal->secondTrades = tradeList(secondTrades);
    deals.push_back(std::move(deal));
    return *deals.back();
}

// Replaces the whole map, destroying the old plots, so plot pointers obtained earlier become
// invalid. Plots are stored row by row, the order that plot() and plotByIndex rely on.
void Core::makeMap(int w, int h)
{
    width = w;
    height = h;
    plots.clear();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto plot = std::make_unique<Plot>();
            plot->x = x;
            plot->y = y;
            plots.push_back(std::move(plot));
        }
    }
}

Plot* Core::plot(int x, int y)
{
    // Checking the index alone would not do: on a map 10 wide, x = 10, y = 0 computes index 10,
    // which is really the plot at x = 0, y = 1. Inside the map, x = 3, y = 2 gives 2 * 10 + 3 =
    // 23.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return plots[static_cast<std::size_t>(y * width + x)].get();
}

// Needs a living Core; the pointer is dereferenced without a check.
Core& core()
{
    return *current;
}

CLinkList<TradeData> tradeList(const std::vector<TradeData>& values)
{
    CLinkList<TradeData> list;
    for (const TradeData& item : values)
        list.insertAtEnd(item);
    return list;
}

// The inverse of tradeList: both walk from front to back, so order and duplicates survive a round
// trip and tests can compare plain vectors.
std::vector<TradeData> items(const CLinkList<TradeData>& list)
{
    std::vector<TradeData> values;
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node))
        values.push_back(node->m_data);
    return values;
}

std::string describe(const CLinkList<TradeData>& list)
{
    std::string text = "[";
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node)) {
        // The text starts as a lone bracket, so a length above 1 means an item is already there
        // and needs a separator. Two items give "[3:7 5:0]", an empty list "[]".
        if (text.size() > 1)
            text += ' ';
        text += fmt::format("{}:{}", node->m_data.itemType, node->m_data.data);
    }
    return text + "]";
}

} // namespace sim
