// Diplomacy: what players can trade (gold, gold per turn, techs, peace, open borders), the AI's answers,
// the deals that run over turns, and diplomacy events.
#include "gamecore/core/players/diplomacy.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/questions.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/unit_rules.hpp"
#include "gamecore/core/players/war.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>

namespace gk {

namespace {

constexpr int tradeGold = 0;
constexpr int tradeGoldPerTurn = 1;
constexpr int tradeTech = 3;
constexpr int tradePeace = 6;
constexpr int tradeOpenBorders = 8;
// Deals of gold per turn, peace and open borders run this many turns before either side may end them.
constexpr int dealTurns = 10;
constexpr int maxDealItems = 64;
// The computer's proposals to a person that stay open at once, per computer and person: the oldest goes
// first.
constexpr int maxProposalsPerPair = 8;

// Diplomacy events as the engine sends them.
constexpr int eventDeclareWar = 1;
constexpr int eventMakePeace = 2;

Deal& self(GkDeal* deal)
{
    return *static_cast<Deal*>(deal);
}

const Deal& self(const GkDeal* deal)
{
    return *static_cast<const Deal*>(deal);
}

bool lasting(const TradeData& item)
{
    return item.itemType == tradeGoldPerTurn || item.itemType == tradePeace ||
           item.itemType == tradeOpenBorders;
}

void forEach(const CLinkList<TradeData>* list, const std::function<void(const TradeData&)>& visit)
{
    int guard = 0;
    for (CLLNode<TradeData>* node = list != nullptr ? list->head() : nullptr;
         node != nullptr && guard < maxDealItems; node = node->m_pNext, ++guard)
        visit(node->m_data);
}

bool holds(const CLinkList<TradeData>& list, int itemType)
{
    bool found = false;
    forEach(&list, [&](const TradeData& item) { found = found || item.itemType == itemType; });
    return found;
}

void dealsChanged()
{
    state().borders.valid = false;
}

bool hasOpenBorders(int teamA, int teamB)
{
    if (teamA < 0 || teamA >= maxTeams || teamB < 0 || teamB >= maxTeams)
        return false;
    BorderTable& table = state().borders;
    if (!table.valid) {
        table.open.fill(0);
        for (const auto& [id, deal] : state().deals.running) {
            const int a = player(deal->first).team, b = player(deal->second).team;
            if (a < 0 || a >= maxTeams || b < 0 || b >= maxTeams ||
                !(holds(deal->firstTrades, tradeOpenBorders) || holds(deal->secondTrades, tradeOpenBorders)))
                continue;
            table.open[static_cast<std::size_t>(a)] |= 1u << b;
            table.open[static_cast<std::size_t>(b)] |= 1u << a;
        }
        table.valid = true;
    }
    return (table.open[static_cast<std::size_t>(teamA)] >> teamB & 1u) != 0;
}

std::wstring nameOf(int playerIndex)
{
    const Player* p = playerOrNull(playerIndex);
    return p != nullptr ? p->getName(0) : std::wstring();
}

// Whether the giver can hand the item over now.
bool canGive(const Player& giver, const Player& receiver, const TradeData& item)
{
    switch (item.itemType) {
    case tradeGold:
        return item.data >= 0 && item.data <= giver.gold;
    case tradeGoldPerTurn:
        return item.data >= 0 &&
               item.data <= std::max(1, giver.gold / 10 + static_cast<int>(giver.cities.size()));
    case tradeTech:
        return team(giver.team).hasTech(item.data) && infos().techs.has(item.data) &&
               !team(receiver.team).hasTech(item.data);
    case tradePeace:
        return atWarTeams(giver.team, receiver.team);
    case tradeOpenBorders:
        return !atWarTeams(giver.team, receiver.team) && !hasOpenBorders(giver.team, receiver.team);
    default:
        return false;
    }
}

// What an item is worth to the one who gets it.
int worth(const Player& receiver, const TradeData& item)
{
    switch (item.itemType) {
    case tradeGold:
        return item.data;
    case tradeGoldPerTurn:
        return item.data * dealTurns;
    case tradeTech:
        return techCost(receiver, item.data);
    case tradeOpenBorders:
        return 10;
    default:
        return 0;
    }
}

void give(Player& giver, Player& receiver, const TradeData& item)
{
    switch (item.itemType) {
    case tradeGold:
        giver.gold -= item.data;
        receiver.gold = bounded(std::int64_t{receiver.gold} + item.data, -maxGold, maxGold);
        break;
    case tradeTech:
        team(receiver.team).techs[static_cast<std::size_t>(item.data)] = true;
        for (int q = 0; q < maxPlayers; ++q)
            if (player(q).team == receiver.team)
                player(q).era = std::max(player(q).era, infos().techs.at(item.data).era);
        break;
    case tradePeace:
        declareWar(giver.team, receiver.team, false);
        break;
    default:
        break;
    }
}

std::wstring itemText(const TradeData& item)
{
    switch (item.itemType) {
    case tradeGold:
        return L"Gold (" + std::to_wstring(item.data) + L")";
    case tradeGoldPerTurn:
        return L"Gold per turn (" + std::to_wstring(item.data) + L")";
    case tradeTech:
        return infos().techs.at(item.data).getDescription(0);
    case tradePeace:
        return L"Peace treaty";
    case tradeOpenBorders:
        return L"Open borders";
    default:
        return L"";
    }
}

// A proposal's items travel in the popup's data: the item type and its datum in one number.
constexpr int itemScale = 10000;

int encodeItem(const TradeData& item)
{
    return item.itemType * itemScale + item.data;
}

TradeData decodeItem(int value)
{
    return TradeData{value / itemScale, value % itemScale, false, false};
}

// Whether a proposal can still be taken as it was made: both alive on other teams, each item there to give;
// a trade, unlike peace, only while at peace (a war closes its popup).
bool proposalOpen(const Proposal& proposal)
{
    const Player* ai = playerOrNull(proposal.ai);
    const Player* person = playerOrNull(proposal.person);
    if (ai == nullptr || person == nullptr || !ai->alive || !person->alive || ai->team == person->team)
        return false;
    const TradeData gives = decodeItem(proposal.gives);
    const TradeData asks = decodeItem(proposal.asks);
    if (gives.itemType != tradePeace && atWarTeams(ai->team, person->team))
        return false;
    return canGive(*ai, *person, gives) && canGive(*person, *ai, asks);
}

void forgetClosedProposals()
{
    std::erase_if(state().deals.proposals, [](const Proposal& proposal) { return !proposalOpen(proposal); });
}

bool sameItem(const TradeData& a, const TradeData& b)
{
    return a.itemType == b.itemType && a.data == b.data;
}

// Whether the computer gives exactly the one item and gets exactly the other of a proposal of its own to
// the person that is still open.
bool proposedByComputer(const Player& ai, const Player& person, const CLinkList<TradeData>* aiGives,
                        const CLinkList<TradeData>* aiGets)
{
    int givesCount = 0, getsCount = 0;
    TradeData gives{}, gets{};
    forEach(aiGives, [&](const TradeData& item) { gives = item, ++givesCount; });
    forEach(aiGets, [&](const TradeData& item) { gets = item, ++getsCount; });
    if (givesCount != 1 || getsCount != 1)
        return false;
    return std::any_of(state().deals.proposals.begin(), state().deals.proposals.end(),
                       [&](const Proposal& proposal) {
                           return proposal.ai == ai.id && proposal.person == person.id &&
                                  sameItem(decodeItem(proposal.gives), gives) &&
                                  sameItem(decodeItem(proposal.asks), gets) && proposalOpen(proposal);
                       });
}

} // namespace

bool atPeaceByTreaty(int teamA, int teamB)
{
    for (const auto& [id, deal] : state().deals.running) {
        const int a = player(deal->first).team, b = player(deal->second).team;
        if (!((a == teamA && b == teamB) || (a == teamB && b == teamA)))
            continue;
        const bool peace = holds(deal->firstTrades, tradePeace) || holds(deal->secondTrades, tradePeace);
        if (peace && game().turn - deal->turnStarted < dealTurns)
            return true;
    }
    return false;
}

void killDeal(int id)
{
    const auto found = state().deals.running.find(id);
    if (found == state().deals.running.end())
        return;
    const std::unique_ptr<Deal> deal = std::move(found->second);
    state().deals.running.erase(found);
    dealsChanged();
    // Both sides hear of it; people get a notice.
    for (const auto& [who, other] :
         {std::pair{deal->first, deal->second}, std::pair{deal->second, deal->first}}) {
        logDiplomacy(who, L"The deal with " + nameOf(other) + L" has ended.");
        Player& p = player(who);
        if (p.alive && !playedByAI(p))
            queuePopup(p, new GkPopupInfo(popupDealCanceled, other, -1, -1, 0, false, false));
    }
    if (holds(deal->firstTrades, tradeOpenBorders) || holds(deal->secondTrades, tradeOpenBorders))
        unitRules().evictTrespassers();
}

// Each turn the lasting deals pay out; one that can no longer be kept ends.
void doDeals()
{
    std::vector<int> ended;
    for (auto& [id, deal] : state().deals.running) {
        Player& first = player(deal->first);
        Player& second = player(deal->second);
        if (!first.alive || !second.alive || atWarTeams(first.team, second.team)) {
            ended.push_back(id);
            continue;
        }
        const auto pay = [](Player& giver, Player& receiver, const CLinkList<TradeData>& list) {
            forEach(&list, [&](const TradeData& item) {
                if (item.itemType == tradeGoldPerTurn) {
                    const int amount = std::min(item.data, std::max(giver.gold, 0));
                    giver.gold -= amount;
                    receiver.gold = bounded(std::int64_t{receiver.gold} + amount, -maxGold, maxGold);
                }
            });
        };
        pay(first, second, deal->firstTrades);
        pay(second, first, deal->secondTrades);
    }
    for (const int id : ended)
        killDeal(id);
    forgetClosedProposals();
}

void resetDeals()
{
    state().deals = Deals{};
    dealsChanged();
    forgetTalk();
}

void writeDeals(Writer& out)
{
    out.i32(state().deals.nextId);
    out.i32(static_cast<std::int32_t>(state().deals.running.size()));
    for (const auto& [id, deal] : state().deals.running) {
        for (const std::int32_t value : {deal->id, deal->first, deal->second, deal->turnStarted})
            out.i32(value);
        for (const CLinkList<TradeData>* list : {&deal->firstTrades, &deal->secondTrades}) {
            out.i32(list->getLength());
            forEach(list, [&](const TradeData& item) {
                out.i32(item.itemType);
                out.i32(item.data);
            });
        }
    }
    out.i32(static_cast<std::int32_t>(state().deals.proposals.size()));
    for (const Proposal& proposal : state().deals.proposals)
        for (const std::int32_t value : {proposal.ai, proposal.person, proposal.gives, proposal.asks})
            out.i32(value);
}

namespace {

// An item a deal or proposal may hold: a kind of trade there is, a tech the game has, an amount of gold
// a treasury may hold.
void checkItem(const TradeData& item, const char* what)
{
    bool known = false;
    switch (item.itemType) {
    case tradeGold:
    case tradeGoldPerTurn:
        known = item.data >= 0 && item.data <= maxGold;
        break;
    case tradeTech:
        known = infos().techs.has(item.data);
        break;
    case tradePeace:
    case tradeOpenBorders:
        known = true; // their datum means nothing
        break;
    default:
        break;
    }
    if (!known)
        throw DamagedData(std::string(what) + " of kind " + std::to_string(item.itemType) + " and datum " +
                          std::to_string(item.data) + " is none the game trades");
}

TradeData readItem(Reader& in, const char* what)
{
    const int type = in.i32();
    const int data = in.i32();
    const TradeData item{type, data, false, false};
    checkItem(item, what);
    return item;
}

} // namespace

void readDeals(Reader& in)
{
    Deals read;
    read.nextId = in.ranged("the next deal id", 1, maxSerial);
    const int count = in.count("deals", 24, 10000);
    for (int i = 0; i < count; ++i) {
        auto deal = std::make_unique<Deal>();
        deal->id = in.i32();
        deal->first = in.index("a player", maxPlayers);
        deal->second = in.index("a player", maxPlayers);
        deal->turnStarted = in.ranged("a deal's first turn", 0, maxSerial);
        const std::string name = "deal " + std::to_string(deal->id);
        if (deal->first < 0 || deal->second < 0)
            throw DamagedData(name + " is between no players");
        if (deal->id <= 0 || deal->id >= read.nextId)
            throw DamagedData(name + " has an id the game never gave (1 to " +
                              std::to_string(read.nextId - 1) + ")");
        if (read.running.count(deal->id) != 0)
            throw DamagedData(name + " is held twice");
        for (CLinkList<TradeData>* list : {&deal->firstTrades, &deal->secondTrades}) {
            const int items = in.count("items of a deal", 8, maxDealItems);
            for (int k = 0; k < items; ++k) {
                const TradeData item = readItem(in, "a deal's item");
                if (!lasting(item))
                    throw DamagedData("a deal runs on an item of kind " + std::to_string(item.itemType) +
                                      ", which changes hands at once");
                list->insertAtEnd(item);
            }
        }
        const int id = deal->id;
        read.running.emplace(id, std::move(deal));
    }
    const int proposals = in.count("proposals", 16, maxCivPlayers * maxCivPlayers * maxProposalsPerPair);
    for (int i = 0; i < proposals; ++i) {
        Proposal proposal;
        proposal.ai = in.index("a player", maxPlayers);
        proposal.person = in.index("a player", maxPlayers);
        proposal.gives = in.i32();
        proposal.asks = in.i32();
        checkItem(decodeItem(proposal.gives), "a proposal's item");
        checkItem(decodeItem(proposal.asks), "a proposal's item");
        if (proposal.ai < 0 || proposal.person < 0)
            throw DamagedData("a proposal between players " + std::to_string(proposal.ai) + " and " +
                              std::to_string(proposal.person));
        read.proposals.push_back(proposal);
    }
    state().pendingDeals = std::move(read);
}

void commitDeals()
{
    state().deals = std::move(state().pendingDeals);
    state().pendingDeals = Deals{};
    dealsChanged();
    forgetTalk();
}

// A war goes on at least this long; a computer whose power is more than this many tenths of its enemy's is
// winning and makes peace only once the war has gone on the second number of turns.
constexpr int shortestWarTurns = 10;
constexpr int winningPowerTenths = 15;
constexpr int wearyWarTurns = 60;

// The AI's price for a deal: what it gets against what it gives, and whether it would make peace.
bool aiAccepts(const Player& ai, const Player& other, const CLinkList<TradeData>* aiGives,
               const CLinkList<TradeData>* aiGets)
{
    if (ai.isBarbarian() || other.isBarbarian())
        return false;
    int gets = 0, gives = 0;
    bool valid = true, peace = false;
    forEach(aiGets, [&](const TradeData& item) {
        valid = valid && canGive(other, ai, item);
        gets += worth(ai, item);
        peace = peace || item.itemType == tradePeace;
    });
    forEach(aiGives, [&](const TradeData& item) {
        valid = valid && canGive(ai, other, item);
        gives += worth(other, item);
        peace = peace || item.itemType == tradePeace;
    });
    if (!valid)
        return false;
    if (peace) {
        // Peace weighs how the war stands: not before it has gone on a while; then taken unless the computer
        // is far ahead, and then only once the war has grown long.
        const int since = game().turn - team(ai.team).warChanged[static_cast<std::size_t>(other.team)];
        if (since < shortestWarTurns)
            return false;
        const bool farAhead = teamPower(ai.team) * 10 > teamPower(other.team) * winningPowerTenths;
        if (farAhead && since < wearyWarTurns)
            return false;
    }
    return gets >= gives;
}

namespace {

enum class DealMadeBy
{
    core,  // for its computer players, which agreed already
    people // the computer side, if any, must agree
};

// The kinds of the items one side gives, for the chronicle: "tech", "gold", "tech+gold" and so on.
std::string dealKind(const CLinkList<TradeData>* items)
{
    std::string kind;
    forEach(items, [&](const TradeData& item) {
        const int type = item.itemType;
        const char* name = type == tradeTech          ? "tech"
                           : type == tradeGold        ? "gold"
                           : type == tradeGoldPerTurn ? "gold per turn"
                           : type == tradeOpenBorders ? "open borders"
                           : type == tradePeace       ? "peace"
                                                      : "other";
        if (kind.find(name) == std::string::npos)
            kind += (kind.empty() ? "" : "+") + std::string(name);
    });
    return kind.empty() ? "nothing" : kind;
}

// A person's deal with the computer needs the computer's word: its price met, or its own open proposal
// taken as it was made. A deal between people, or between computers, is theirs alone.
bool computerAgrees(const Player& a, const Player& b, const CLinkList<TradeData>* firstList,
                    const CLinkList<TradeData>* secondList)
{
    if (a.human == b.human)
        return true;
    const Player& ai = a.human ? b : a;
    const Player& person = a.human ? a : b;
    const CLinkList<TradeData>* aiGives = a.human ? secondList : firstList;
    const CLinkList<TradeData>* aiGets = a.human ? firstList : secondList;
    return aiAccepts(ai, person, aiGives, aiGets) || proposedByComputer(ai, person, aiGives, aiGets);
}

std::vector<TradeData> itemsOf(const CLinkList<TradeData>* list)
{
    std::vector<TradeData> out;
    forEach(list, [&](const TradeData& item) { out.push_back(item); });
    return out;
}

bool sameItems(const std::vector<TradeData>& a, const std::vector<TradeData>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameItem);
}

// Between two people a deal is an offer until the other side makes the same deal from its end: the first
// one made is kept (a newer one of the same person replaces it); the answer that mirrors it takes effect.
bool answersOffer(int first, int second, const CLinkList<TradeData>* firstList,
                  const CLinkList<TradeData>* secondList)
{
    std::vector<PeopleOffer>& offers = state().deals.offers;
    const std::vector<TradeData> gives = itemsOf(firstList), gets = itemsOf(secondList);
    const auto answered = std::find_if(offers.begin(), offers.end(), [&](const PeopleOffer& offer) {
        return offer.from == second && offer.to == first && sameItems(offer.gives, gets) &&
               sameItems(offer.gets, gives);
    });
    if (answered != offers.end()) {
        offers.erase(answered);
        return true;
    }
    std::erase_if(offers,
                  [&](const PeopleOffer& offer) { return offer.from == first && offer.to == second; });
    offers.push_back({first, second, gives, gets});
    logDiplomacy(second, nameOf(first) + L" offers a deal.");
    return false;
}

void implementDeal(int first, int second, const CLinkList<TradeData>* firstList,
                   const CLinkList<TradeData>* secondList, DealMadeBy madeBy)
{
    Player* a = playerOrNull(first);
    Player* b = playerOrNull(second);
    if (a == nullptr || b == nullptr || first == second || !a->alive || !b->alive) {
        report("GkGame", "a deal between players " + std::to_string(first) + " and " +
                             std::to_string(second) + " was refused");
        return;
    }
    // Every item must be there to give; the lists stay the caller's.
    bool valid = true;
    int items = 0;
    forEach(firstList, [&](const TradeData& item) { valid = valid && canGive(*a, *b, item), ++items; });
    forEach(secondList, [&](const TradeData& item) { valid = valid && canGive(*b, *a, item), ++items; });
    if (!valid || items == 0) {
        report("GkGame", "a deal that cannot be kept was refused");
        return;
    }
    if (madeBy == DealMadeBy::people && !computerAgrees(*a, *b, firstList, secondList)) {
        report("GkGame", "a deal the computer did not agree to was refused");
        return;
    }
    if (madeBy == DealMadeBy::people && a->human && b->human &&
        !answersOffer(first, second, firstList, secondList))
        return;
    bool lasts = false;
    forEach(firstList, [&](const TradeData& item) {
        give(*a, *b, item);
        lasts = lasts || lasting(item);
    });
    forEach(secondList, [&](const TradeData& item) {
        give(*b, *a, item);
        lasts = lasts || lasting(item);
    });
    ++state().chronicle.deals[dealKind(firstList) + "-" + dealKind(secondList)];
    logDiplomacy(first, L"A deal was made with " + nameOf(second) + L".");
    logDiplomacy(second, L"A deal was made with " + nameOf(first) + L".");
    if (lasts) {
        auto deal = std::make_unique<Deal>();
        deal->id = state().deals.nextId++;
        deal->first = first;
        deal->second = second;
        deal->turnStarted = game().turn;
        forEach(firstList, [&](const TradeData& item) {
            if (lasting(item))
                deal->firstTrades.insertAtEnd(item);
        });
        forEach(secondList, [&](const TradeData& item) {
            if (lasting(item))
                deal->secondTrades.insertAtEnd(item);
        });
        const int id = deal->id;
        state().deals.running.emplace(id, std::move(deal));
        dealsChanged();
    }
    // A proposal taken, or overtaken by what changed hands, is open no longer.
    forgetClosedProposals();
}

} // namespace

bool mayEnterLand(int unitTeam, int ownerTeam)
{
    if (ownerTeam < 0 || unitTeam == ownerTeam || unitTeam == barbarianTeam || ownerTeam == barbarianTeam)
        return true;
    return atWarTeams(unitTeam, ownerTeam) || hasOpenBorders(unitTeam, ownerTeam);
}

void talkTo(Player& person, GkDiploParameters* talk)
{
    // The local player's talk goes to the engine's screens; anyone else's waits in their list.
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    if (iface != nullptr && person.id == game().activePlayer)
        iface->addDiplomacy(talk, static_cast<PlayerTypes>(person.id));
    else
        person.addDiplomacy(talk);
}

void greetOnContact(int teamA, int teamB)
{
    if (teamA == barbarianTeam || teamB == barbarianTeam)
        return;
    const int firstContact = infos().typeIndex("AI_DIPLOCOMMENT_FIRST_CONTACT");
    for (const auto& [from, to] : {std::pair{teamA, teamB}, std::pair{teamB, teamA}})
        for (int q = 0; q < maxCivPlayers; ++q) {
            const Player& leader = player(q);
            if (!leader.alive || leader.team != from)
                continue;
            for (int h = 0; h < maxCivPlayers; ++h) {
                Player& met = player(h);
                if (!met.alive || met.team != to)
                    continue;
                logDiplomacy(h, L"You have met " + leader.getName(0) + L".");
                // The computer's leaders greet the people they meet.
                if (leader.human || playedByAI(met) || firstContact < 0)
                    continue;
                auto* talk = new GkDiploParameters(leader.id);
                talk->m_diploComment = firstContact;
                talk->m_aiContact = true;
                talkTo(met, talk);
            }
        }
}

int attitude(const Player& p, const Player& other)
{
    constexpr int furious = 0, annoyed = 1, cautious = 2, pleased = 3, friendly = 4;
    if (p.team < 0 || other.team < 0)
        return cautious;
    if (p.team == other.team)
        return friendly;
    if (atWarTeams(p.team, other.team))
        return furious;
    if ((team(p.team).contacts >> other.team & 1u) == 0)
        return cautious;
    if (atPeaceByTreaty(p.team, other.team))
        return annoyed;
    return hasOpenBorders(p.team, other.team) ? pleased : cautious;
}

void makePeaceTreaty(Player& p, int otherTeam)
{
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& other = player(q);
        if (!other.alive || other.team != otherTeam)
            continue;
        CLinkList<TradeData> peace;
        peace.insertAtEnd(TradeData{tradePeace, 0, false, false});
        implementDeal(p.id, other.id, &peace, &peace, DealMadeBy::core);
        return;
    }
}

namespace {

// What the AI would trade with the other: a tech swap it finds fair, else open borders now and then.
// A tech bought or sold for gold at what the buyer's research would spend on it: the buyer saves the
// turns of research, the seller keeps the tech and gains the gold. Either side pays only from what it
// holds beyond a reserve, so a trade never leaves it without gold for its upgrades.
bool goldForTech(const Player& ai, const Player& other, TradeData& gives, TradeData& asks)
{
    constexpr int reserve = 50;
    const auto priceFor = [](const Player& buyer, int tech) {
        return std::min(itemScale - 1, techCost(buyer, tech));
    };
    int best = -1, bestPrice = 0;
    for (int tech = 0; tech < infos().techs.size(); ++tech)
        if (canGive(other, ai, TradeData{tradeTech, tech, false, false})) {
            const int price = priceFor(ai, tech);
            if (ai.gold - price >= reserve && price > bestPrice) {
                best = tech;
                bestPrice = price;
            }
        }
    if (best >= 0) {
        gives = TradeData{tradeGold, bestPrice, false, false};
        asks = TradeData{tradeTech, best, false, false};
        return true;
    }
    for (int tech = 0; tech < infos().techs.size(); ++tech)
        if (canGive(ai, other, TradeData{tradeTech, tech, false, false})) {
            const int price = priceFor(other, tech);
            if (other.gold - price >= reserve && price > bestPrice) {
                best = tech;
                bestPrice = price;
            }
        }
    if (best < 0)
        return false;
    gives = TradeData{tradeTech, best, false, false};
    asks = TradeData{tradeGold, bestPrice, false, false};
    return true;
}

bool chooseProposal(const Player& ai, const Player& other, TradeData& gives, TradeData& asks)
{
    int wanted = -1, wantedWorth = 0;
    for (int tech = 0; tech < infos().techs.size(); ++tech)
        if (canGive(other, ai, TradeData{tradeTech, tech, false, false})) {
            const int value = techCost(ai, tech);
            if (value > wantedWorth) {
                wanted = tech;
                wantedWorth = value;
            }
        }
    if (wanted >= 0) {
        // The cheapest of its own techs the other would take for it, and that the AI does not overpay.
        int offered = -1, offeredWorth = 0;
        for (int tech = 0; tech < infos().techs.size(); ++tech)
            if (canGive(ai, other, TradeData{tradeTech, tech, false, false})) {
                const int value = techCost(other, tech);
                if (value >= wantedWorth && value <= 2 * wantedWorth &&
                    (offered < 0 || value < offeredWorth)) {
                    offered = tech;
                    offeredWorth = value;
                }
            }
        if (offered >= 0) {
            gives = TradeData{tradeTech, offered, false, false};
            asks = TradeData{tradeTech, wanted, false, false};
            return true;
        }
    }
    if (goldForTech(ai, other, gives, asks))
        return true;
    const int lastChange = team(ai.team).warChanged[static_cast<std::size_t>(other.team)];
    if (canGive(ai, other, TradeData{tradeOpenBorders, 0, false, false}) &&
        (lastChange == 0 || game().turn - lastChange >= 20)) {
        gives = asks = TradeData{tradeOpenBorders, 0, false, false};
        return true;
    }
    return false;
}

} // namespace

void openProposal(const Player& ai, const Player& person, const TradeData& gives, const TradeData& asks)
{
    forgetClosedProposals();
    std::vector<Proposal>& open = state().deals.proposals;
    const Proposal made{ai.id, person.id, encodeItem(gives), encodeItem(asks)};
    const auto samePair = [&](const Proposal& proposal) {
        return proposal.ai == made.ai && proposal.person == made.person;
    };
    // The same offer made again is one offer.
    std::erase_if(open, [&](const Proposal& proposal) {
        return samePair(proposal) && proposal.gives == made.gives && proposal.asks == made.asks;
    });
    if (std::count_if(open.begin(), open.end(), samePair) >= maxProposalsPerPair)
        open.erase(std::find_if(open.begin(), open.end(), samePair));
    open.push_back(made);
}

void proposeTrades(Player& p)
{
    Game& g = game();
    if (p.isBarbarian() || p.human || p.cities.empty() || g.turn < 10 || (g.turn + 3 * p.id) % 8 != 0)
        return;
    const int start = g.syncRand.get(maxCivPlayers);
    for (int k = 0; k < maxCivPlayers; ++k) {
        Player& other = player((start + k) % maxCivPlayers);
        if (!other.alive || other.team == p.team || other.cities.empty() ||
            (team(p.team).contacts >> other.team & 1u) == 0 || atWarTeams(p.team, other.team))
            continue;
        TradeData gives, asks;
        if (!chooseProposal(p, other, gives, asks))
            continue;
        CLinkList<TradeData> ours, theirs;
        ours.insertAtEnd(gives);
        theirs.insertAtEnd(asks);
        if (playedByAI(other)) {
            if (aiAccepts(other, p, &theirs, &ours))
                implementDeal(p.id, other.id, &ours, &theirs, DealMadeBy::core);
        } else {
            logDiplomacy(other.id, p.getName(0) + L" proposes a trade.");
            queuePopup(other, new GkPopupInfo(popupDiplomacy, p.id, encodeItem(gives), encodeItem(asks), 0,
                                              false, false));
            openProposal(p, other, gives, asks);
        }
        return;
    }
}

// A proposal popup: the AI, what it gives and what it asks, when the trade can still be made.
bool readProposal(const GkPopupInfo& info, int person, int& ai, TradeData& gives, TradeData& asks)
{
    const Player* proposer = playerOrNull(info.getData1());
    const Player* receiver = playerOrNull(person);
    if (proposer == nullptr || receiver == nullptr || !proposer->alive || !receiver->alive ||
        proposer->team == receiver->team || atWarTeams(proposer->team, receiver->team))
        return false;
    ai = proposer->id;
    gives = decodeItem(info.getData2());
    asks = decodeItem(info.getData3());
    return canGive(*proposer, *receiver, gives) && canGive(*receiver, *proposer, asks);
}

std::wstring tradeItemText(const TradeData& item)
{
    return itemText(item);
}

bool refusedInTalk(int ai, int person)
{
    const Talk& talk = state().talk;
    return talk.refused && talk.ai == ai && talk.person == person && talk.turn == game().turn;
}

void forgetTalk()
{
    state().talk = Talk{};
}

} // namespace gk

using gk::game;

// ---- The game's deals ----

GkDeal* GkGame::firstDeal(int* iterator, bool)
{
    if (iterator == nullptr)
        return nullptr;
    *iterator = 0;
    return nextDeal(iterator, false);
}

GkDeal* GkGame::nextDeal(int* iterator, bool)
{
    if (iterator == nullptr)
        return nullptr;
    auto& running = gk::state().deals.running;
    // The iterator is the id after the last one handed out.
    const auto next = running.lower_bound(*iterator);
    if (next == running.end())
        return nullptr;
    *iterator = next->first + 1;
    return next->second.get();
}

GkDeal* GkGame::getDeal(int id)
{
    const auto found = gk::state().deals.running.find(id);
    return found != gk::state().deals.running.end() ? found->second.get() : nullptr;
}

void GkGame::implementDeal(int first, int second, CLinkList<TradeData>* firstList,
                           CLinkList<TradeData>* secondList, bool)
{
    // The deal comes from a person's machine (or a peer claiming one): a computer in it has its say.
    gk::implementDeal(first, second, firstList, secondList, gk::DealMadeBy::people);
}

void GkGame::handleDiplomacySetAIComment(int comment) const
{
    // The screens changed what the AI says in the open talk. A refusal holds for the rest of the turn: the
    // AI takes no offer and makes none to that player until the next. Then the game's diplomacy script
    // gives the player the answers that follow the comment.
    bool& answering = gk::state().answeringComment;
    GkDLLUtilityIFaceBase* utility = gk::root();
    if (answering || utility == nullptr || !utility->isDiplomacy() ||
        !gk::infos().diplomacyComments.has(comment))
        return;
    const int person = game().activePlayer;
    gk::Player* ai = gk::playerOrNull(utility->getDiplomacyPlayer());
    if (ai == nullptr || gk::playerOrNull(person) == nullptr || ai->id == person)
        return;
    const std::string type = gk::infos().diplomacyComments.at(comment).getType();
    gk::Talk& talk = gk::state().talk;
    if (talk.ai != ai->id || talk.person != person || talk.turn != game().turn)
        talk = gk::Talk{person, ai->id, game().turn, false};
    if (type == "AI_DIPLOCOMMENT_REFUSE_TO_TALK" || type == "AI_DIPLOCOMMENT_REJECT" ||
        type == "AI_DIPLOCOMMENT_DECLARE_WAR" ||
        (type == "AI_DIPLOCOMMENT_TRADING" && !ai->AI_isWillingToTalk(person)))
        talk.refused = true;
    GkDLLPythonIFaceBase* python = gk::pythonIFace();
    if (python != nullptr && python->isInitialized() && python->moduleExists("GkDiplomacyInterface", true)) {
        answering = true;
        python->callWithInt("GkDiplomacyInterface", "refresh", comment, nullptr);
        answering = false;
    }
}

bool GkDeal::isGold(int itemType)
{
    return itemType == gk::tradeGold || itemType == gk::tradeGoldPerTurn;
}

bool GkDeal::hasData(int itemType)
{
    return itemType == gk::tradeGold || itemType == gk::tradeGoldPerTurn || itemType == gk::tradeTech;
}

bool GkDeal::isDual(int itemType, bool)
{
    return itemType == gk::tradePeace || itemType == gk::tradeOpenBorders;
}

bool GkDeal::isAnnual(int itemType)
{
    return itemType == gk::tradeGoldPerTurn;
}

bool GkDeal::isVassalTributeDeal(const CLinkList<TradeData>*)
{
    return false;
}

// clang-format off
int GkDeal::getID() const { return gk::self(this).id; }
int GkDeal::getFirstPlayer() const { return gk::self(this).first; }
int GkDeal::getSecondPlayer() const { return gk::self(this).second; }
const CLinkList<TradeData>* GkDeal::getFirstTrades() const { return &gk::self(this).firstTrades; }
const CLinkList<TradeData>* GkDeal::getSecondTrades() const { return &gk::self(this).secondTrades; }
// clang-format on

bool GkDeal::isCancelable(int player, std::wstring* reason)
{
    const gk::Deal& deal = gk::self(this);
    if (player != deal.first && player != deal.second) {
        if (reason != nullptr)
            *reason = L"Not your deal.";
        return false;
    }
    const int left = gk::dealTurns - (game().turn - deal.turnStarted);
    if (left > 0) {
        if (reason != nullptr)
            *reason = L"The deal can be cancelled in " + std::to_wstring(left) + L" turns.";
        return false;
    }
    return true;
}

void GkDeal::kill(bool)
{
    // The deal goes: nothing may use it afterwards.
    gk::killDeal(gk::self(this).id);
}

// ---- Diplomacy of the players ----

void GkPlayer::handleDiploEvent(int event, int toPlayer, int, int)
{
    gk::Player& who = *static_cast<gk::Player*>(this);
    gk::Player* other = gk::playerOrNull(toPlayer);
    if (other == nullptr || !other->alive || !who.alive || other->team == who.team) {
        gk::report("GkPlayer",
                   "a diplomacy event toward player " + std::to_string(toPlayer) + " was refused");
        return;
    }
    if (event == gk::eventDeclareWar) {
        const std::string why = gk::whyNoWar(who.team, other->team);
        if (!why.empty()) {
            gk::report("GkPlayer", "a declaration of war was refused: " + why);
            return;
        }
        gk::declareWar(who.team, other->team, true);
    } else if (event == gk::eventMakePeace) {
        // Peace is a treaty the other side accepts: the computer weighs it as any offer of peace; a person
        // answers an offer of their own through a deal.
        CLinkList<TradeData> peace;
        peace.insertAtEnd(TradeData{gk::tradePeace, 0, false, false});
        if (gk::playedByAI(*other) && gk::aiAccepts(*other, who, &peace, &peace))
            gk::implementDeal(who.id, other->id, &peace, &peace, gk::DealMadeBy::core);
        else
            gk::report("GkPlayer",
                       "an offer of peace to player " + std::to_string(toPlayer) + " was refused");
    }
}

void GkPlayer::buildTradeTable(int other, CLinkList<TradeData>& table) const
{
    const gk::Player& p = *static_cast<const gk::Player*>(this);
    const gk::Player* receiver = gk::playerOrNull(other);
    if (receiver == nullptr || receiver->id == p.id)
        return;
    table.insertAtEnd(TradeData{gk::tradeGold, p.gold, false, false});
    table.insertAtEnd(TradeData{gk::tradeGoldPerTurn,
                                std::max(1, p.gold / 10 + static_cast<int>(p.cities.size())), false, false});
    for (int tech = 0; tech < gk::infos().techs.size(); ++tech)
        if (gk::canGive(p, *receiver, TradeData{gk::tradeTech, tech, false, false}))
            table.insertAtEnd(TradeData{gk::tradeTech, tech, false, false});
    if (gk::atWarTeams(p.team, receiver->team))
        table.insertAtEnd(TradeData{gk::tradePeace, 0, false, false});
    else if (!gk::hasOpenBorders(p.team, receiver->team))
        table.insertAtEnd(TradeData{gk::tradeOpenBorders, 0, false, false});
}

void GkPlayer::updateTradeList(int other, CLinkList<TradeData>& table, const CLinkList<TradeData>&,
                               const CLinkList<TradeData>&) const
{
    for (CLLNode<TradeData>* node = table.head(); node != nullptr; node = node->m_pNext)
        node->m_data.excluded = getTradeDenial(other, node->m_data) != -1;
}

void GkPlayer::getItemTradeString(int, bool, bool, const TradeData& item, std::wstring& text,
                                  std::string& art) const
{
    text = gk::itemText(item);
    art = item.itemType == gk::tradeTech ? gk::infos().techs.at(item.data).getButton() : "";
}

int GkPlayer::getTradeDenial(int other, const TradeData& item) const
{
    // -1: would trade; 0: cannot give it; 1: will not give it to an enemy.
    const gk::Player& p = *static_cast<const gk::Player*>(this);
    const gk::Player* receiver = gk::playerOrNull(other);
    if (receiver == nullptr || !gk::canGive(p, *receiver, item))
        return 0;
    if (item.itemType == gk::tradeTech && gk::atWarTeams(p.team, receiver->team))
        return 1;
    return -1;
}

bool GkPlayer::getHeadingTradeString(int, int itemType, std::wstring& text, std::string& art) const
{
    art.clear();
    if (itemType != gk::tradeTech) {
        text.clear();
        return false;
    }
    text = L"Technologies";
    return true;
}

bool GkPlayer::AI_isWillingToTalk(int ourPlayer) const
{
    const gk::Player& p = *static_cast<const gk::Player*>(this);
    const gk::Player* other = gk::playerOrNull(ourPlayer);
    if (other == nullptr || p.isBarbarian() || other->isBarbarian() || !p.alive ||
        gk::refusedInTalk(p.id, ourPlayer))
        return false;
    // A war just begun leaves no room for talk.
    return !gk::atWarTeams(p.team, other->team) ||
           game().turn - gk::team(p.team).warChanged[static_cast<std::size_t>(other->team)] >= 5;
}

bool GkPlayer::AI_considerOffer(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                                const CLinkList<TradeData>* theirOffer, bool) const
{
    // "Our" is the human's side: the AI gets what the human offers and gives what it is asked for. It stands
    // by what it proposed itself while the proposal is open.
    const gk::Player* other = gk::playerOrNull(ourPlayer);
    const gk::Player& ai = *static_cast<const gk::Player*>(this);
    return other != nullptr && AI_isWillingToTalk(ourPlayer) && !gk::refusedInTalk(ai.id, ourPlayer) &&
           (gk::aiAccepts(ai, *other, theirOffer, ourOffer) ||
            gk::proposedByComputer(ai, *other, theirOffer, ourOffer));
}

bool GkPlayer::AI_counterPropose(int ourPlayer, const CLinkList<TradeData>* ourOffer,
                                 const CLinkList<TradeData>* theirOffer, CLinkList<TradeData>*,
                                 CLinkList<TradeData>*, CLinkList<TradeData>* ourCounter,
                                 CLinkList<TradeData>* theirCounter) const
{
    // The difference made up in the other's gold, when the other has it. The engine appends the counter
    // lists to the offers on the table, so they hold only what is added.
    const gk::Player& ai = *static_cast<const gk::Player*>(this);
    const gk::Player* other = gk::playerOrNull(ourPlayer);
    if (other == nullptr || ourCounter == nullptr || theirCounter == nullptr ||
        !AI_isWillingToTalk(ourPlayer) || gk::refusedInTalk(ai.id, ourPlayer))
        return false;
    int gets = 0, gives = 0;
    gk::forEach(ourOffer, [&](const TradeData& item) { gets += gk::worth(ai, item); });
    gk::forEach(theirOffer, [&](const TradeData& item) { gives += gk::worth(*other, item); });
    const int missing = gives - gets;
    if (missing <= 0 || missing > other->gold)
        return false;
    bool goldOffered = false;
    gk::forEach(ourOffer,
                [&](const TradeData& item) { goldOffered = goldOffered || item.itemType == gk::tradeGold; });
    // Gold already on the table is one item: another amount beside it would not add up.
    if (goldOffered)
        return false;
    // The AI proposes only what it would take itself: the game holds it to that when the deal comes back.
    CLinkList<TradeData> aiGets;
    gk::forEach(ourOffer, [&](const TradeData& item) { aiGets.insertAtEnd(item); });
    aiGets.insertAtEnd(TradeData{gk::tradeGold, missing, false, false});
    if (!gk::aiAccepts(ai, *other, theirOffer, &aiGets))
        return false;
    ourCounter->clear();
    theirCounter->clear();
    ourCounter->insertAtEnd(TradeData{gk::tradeGold, missing, false, false});
    return true;
}
