/*
 * Holds one conversation between our player and a partner, from begin, which takes over the
 * parameters and copies their offers, to close, which empties the session. The two offers are the
 * working state; the two trade tables are derived from them and from the core's players, so offers
 * change first and the tables are rebuilt after. Deals are made and ended by messages sent through
 * root_. A completed change of the conversation also raises revision.
 */
#include "diplomacy/diplomacy_session.hpp"

#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "platform/text.hpp"

#include <atomic>

namespace vrn::diplomacy {

namespace {

// The engine knows 19 player slots; an index outside them names no player the core can be asked about.
constexpr int32_t playerSlots = 19;

// Kept outside the session, so the last partner is still known after close; -1 until the first
// begin.
std::atomic<int32_t> lastPartner{-1};

bool isPlayer(int32_t player)
{
    return player >= 0 && player < playerSlots;
}

GkPlayerAI& player(int32_t index)
{
    return GkPlayerAI::getPlayerNonInl(index);
}

int32_t infoType(const char* name)
{
    return GkGlobals::getInstance().getInfoTypeForString(name, false);
}

// Every entry is written, not just the matches, so marks of items since taken out of the offer
// disappear.
void markOffered(DiplomacySession::TradeList& table, const DiplomacySession::TradeList& offer)
{
    for (CLLNode<TradeData>* node = table.head(); node; node = table.next(node))
        node->m_data.inOffer =
            DiplomacySession::findTradeItem(offer, node->m_data.itemType, node->m_data.data) != nullptr;
}

// A null source adds nothing. Items go behind those already there, without a search for
// duplicates.
void appendAll(const DiplomacySession::TradeList* source, DiplomacySession::TradeList& target)
{
    if (source == nullptr)
        return;
    for (CLLNode<TradeData>* node = source->head(); node; node = source->next(node))
        target.insertAtEnd(node->m_data);
}

} // namespace

int32_t lastDiplomacyPartner()
{
    return lastPartner.load();
}

DiplomacySession::~DiplomacySession() = default;

bool DiplomacySession::playersValid() const
{
    return parameters != nullptr && isPlayer(ourPlayer) && isPlayer(otherPlayer);
}

void DiplomacySession::begin(GkDiploParameters* given, int32_t our)
{
    if (given == nullptr)
        return;
    // The session owns the parameters from here on, and those of an earlier conversation are
    // released.
    parameters.reset(given);
    ourPlayer = our;
    otherPlayer = given->getWhoTalkingTo();
    lastPartner.store(otherPlayer);

    copyTradeList(given->getOurOfferList(), ourOffer);
    copyTradeList(given->getTheirOfferList(), theirOffer);
    aiOffer = ourOffer.getLength() > 0 || theirOffer.getLength() > 0;

    comment = given->getDiploComment();
    if (comment == -1) {
        // A partner that is no player cannot be asked, so it refuses like an unwilling AI.
        if (playersValid() && player(otherPlayer).AI_isWillingToTalk(ourPlayer))
            comment = player(otherPlayer).AI_getGreeting(ourPlayer);
        else
            comment = infoType("AI_DIPLOCOMMENT_REFUSE_TO_TALK");
    }

    trading = comment == infoType("AI_DIPLOCOMMENT_TRADING");
    showAll = true;
    currentDealShown = false;
    replyText.clear();
    userResponses.clear();

    rebuildTradeTables();
    ++revision;
}

void DiplomacySession::close()
{
    parameters.reset();
    // With no partner playersValid fails, so a later rebuild leaves both tables empty. ourPlayer
    // keeps its value.
    otherPlayer = -1;
    ourOffer.clear();
    theirOffer.clear();
    ourTable.clear();
    theirTable.clear();
    userResponses.clear();
    replyText.clear();
    ++revision;
    aiOffer = false;
    trading = false;
    showAll = true;
    currentDealShown = false;
}

std::vector<texts::TextArg> DiplomacySession::commentArgs() const
{
    std::vector<texts::TextArg> args;
    if (parameters == nullptr)
        return args;
    for (const GkDiploCommentArg& arg : parameters->getCommentArgs()) {
        switch (arg.type) {
        case 6:
            // Read as unsigned before widening: 4000000000 stays positive, where the signed
            // default below would make it -294967296.
            args.emplace_back(static_cast<int64_t>(arg.value.u32));
            break;
        case 7:
            args.emplace_back(static_cast<double>(arg.value.f32));
            break;
        case 8:
            args.emplace_back(arg.value.f64);
            break;
        case 9:
            // A null string still adds an empty argument, so the ones after it keep their
            // positions.
            args.emplace_back(arg.value.utf8 != nullptr ? vrn::platform::wideFromUtf8(arg.value.utf8)
                                                        : std::wstring());
            break;
        case 10:
            args.emplace_back(arg.value.wide != nullptr ? std::wstring(arg.value.wide) : std::wstring());
            break;
        default:
            args.emplace_back(static_cast<int64_t>(arg.value.i32));
            break;
        }
    }
    return args;
}

// Both tables are built before either is updated against the offers, and the offer marks are set
// last, on the finished lists. Call it after a change to ourOffer or theirOffer, or the marks go
// stale.
void DiplomacySession::rebuildTradeTables()
{
    ourTable.clear();
    theirTable.clear();
    if (!playersValid())
        return;
    GkPlayerAI& ours = player(ourPlayer);
    GkPlayerAI& theirs = player(otherPlayer);
    ours.buildTradeTable(otherPlayer, ourTable);
    theirs.buildTradeTable(ourPlayer, theirTable);
    ours.updateTradeList(otherPlayer, ourTable, ourOffer, theirOffer);
    theirs.updateTradeList(ourPlayer, theirTable, theirOffer, ourOffer);
    markOffered(ourTable, ourOffer);
    markOffered(theirTable, theirOffer);
}

void DiplomacySession::startTrade(bool loadDeal)
{
    trading = true;
    if (loadDeal && playersValid()) {
        ourOffer.clear();
        theirOffer.clear();
        for (GkDeal* deal : dealsBetweenUs()) {
            // A deal lists its goods by its own player order: if we are player 3 and the deal runs
            // from 5 to 3, what we give is in the second trades. Several deals are merged into one
            // pair of offers.
            const bool oursFirst = deal->getFirstPlayer() == ourPlayer;
            appendAll(oursFirst ? deal->getFirstTrades() : deal->getSecondTrades(), ourOffer);
            appendAll(oursFirst ? deal->getSecondTrades() : deal->getFirstTrades(), theirOffer);
        }
        currentDealShown = true;
        aiOffer = false;
    }
    rebuildTradeTables();
    ++revision;
}

bool DiplomacySession::counterOffer()
{
    if (!playersValid())
        return false;
    // The partner is handed the tables, so they are brought up to date first. Its answer is
    // treated as additions behind the present items; a refusal leaves both offers as they were.
    rebuildTradeTables();
    TradeList forUs;
    TradeList forThem;
    if (!player(otherPlayer)
             .AI_counterPropose(ourPlayer, &ourOffer, &theirOffer, &ourTable, &theirTable, &forUs, &forThem))
        return false;
    appendAll(&forUs, ourOffer);
    appendAll(&forThem, theirOffer);
    aiOffer = true;
    rebuildTradeTables();
    ++revision;
    return true;
}

void DiplomacySession::implementOffer()
{
    // A partner outside the player slots is no one the game core can make a deal with.
    if (parameters == nullptr || !playersValid() ||
        (ourOffer.getLength() == 0 && theirOffer.getLength() == 0))
        return;
    // A one-sided offer is sent too; just two empty sides are turned away. The message is given
    // the lists themselves, so they are cleared only afterwards.
    root_.sendImplementDealMessage(static_cast<PlayerTypes>(otherPlayer), ourOffer, theirOffer);
    ourOffer.clear();
    theirOffer.clear();
    currentDealShown = false;
    aiOffer = false;
    rebuildTradeTables();
    ++revision;
}

TradeItemRow DiplomacySession::tradeItemRow(int32_t forPlayer, const TradeData& item, bool offered) const
{
    TradeItemRow row;
    row.itemType = item.itemType;
    row.data = item.data;
    const int32_t other = forPlayer == ourPlayer ? otherPlayer : ourPlayer;
    if (!isPlayer(forPlayer) || !isPlayer(other))
        return row;
    // The text of an offered item is asked of the other player, that of a table item of forPlayer.
    // Only a table item is checked for a denial, and any answer but -1 marks it denied.
    if (offered) {
        player(other).getItemTradeString(forPlayer, true, currentDealShown, item, row.text, row.art);
    } else {
        player(forPlayer).getItemTradeString(other, false, currentDealShown, item, row.text, row.art);
        row.denied = player(forPlayer).getTradeDenial(other, item) != -1;
    }
    return row;
}

std::vector<TradeItemRow> DiplomacySession::tradeItemRows(int side) const
{
    std::vector<TradeItemRow> rows;
    if (!playersValid())
        return rows;
    const int32_t forPlayer = side == 0 ? ourPlayer : otherPlayer;
    const int32_t other = side == 0 ? otherPlayer : ourPlayer;
    const TradeList& table = side == 0 ? ourTable : theirTable;
    bool first = true;
    int32_t previousType = 0;
    for (CLLNode<TradeData>* node = table.head(); node; node = table.next(node)) {
        const TradeData& item = node->m_data;
        if (item.inOffer || item.excluded)
            continue;
        // A heading goes before each run of one type: types 1, 1, 2 give a heading, two rows, a
        // heading and a row. Skipped items leave previousType alone, so a type with nothing to
        // show gets no heading. Without first, a leading item of type 0 would get none.
        if (first || item.itemType != previousType) {
            TradeItemRow heading;
            if (player(forPlayer).getHeadingTradeString(other, item.itemType, heading.text, heading.art)) {
                heading.itemType = item.itemType;
                heading.heading = true;
                rows.push_back(std::move(heading));
            }
        }
        first = false;
        previousType = item.itemType;
        rows.push_back(tradeItemRow(forPlayer, item, false));
    }
    return rows;
}

std::vector<GkDeal*> DiplomacySession::dealsBetweenUs() const
{
    std::vector<GkDeal*> deals;
    GkGame& game = GkGlobals::getInstance().getGame();
    int iterator = 0;
    for (GkDeal* deal = game.firstDeal(&iterator, false); deal; deal = game.nextDeal(&iterator, false)) {
        const int32_t first = deal->getFirstPlayer();
        const int32_t second = deal->getSecondPlayer();
        if ((first == ourPlayer && second == otherPlayer) || (first == otherPlayer && second == ourPlayer))
            deals.push_back(deal);
    }
    return deals;
}

// The first deal that holds the item decides, and the whole deal is ended, not just that item.
// False with message untouched means no deal was tried; false with message set means the deal
// cannot be cancelled.
bool DiplomacySession::cancelDeal(int32_t itemType, int32_t data, std::wstring& message)
{
    if (!playersValid() || !currentDealShown)
        return false;
    for (GkDeal* deal : dealsBetweenUs()) {
        const bool holdsItem = [&] {
            for (const TradeList* trades : {deal->getFirstTrades(), deal->getSecondTrades()}) {
                if (trades != nullptr && findTradeItem(*trades, itemType, data) != nullptr)
                    return true;
            }
            return false;
        }();
        if (!holdsItem)
            continue;

        std::wstring reason;
        if (deal->isCancelable(ourPlayer, &reason)) {
            root_.sendKillDeal(deal->getID(), true);
            // Loads the offers again from the deals that now stand. The loop must end here,
            // because the list it walks may still hold the killed deal.
            startTrade(true);
            return true;
        }
        message = root_.getText(L"TXT_KEY_POPUP_CANNOT_CANCEL_DEAL", GkTextArgs{});
        if (!reason.empty()) {
            message += L'\n';
            message += reason;
        }
        return false;
    }
    return false;
}

bool DiplomacySession::itemsMatch(const TradeData& a, int32_t itemType, int32_t data)
{
    // Data is compared only for types that carry it, and never for gold: a gold entry of 50
    // matches a search with 100.
    return a.itemType == itemType &&
           (GkDeal::isGold(itemType) || !GkDeal::hasData(itemType) || a.data == data);
}

CLLNode<TradeData>* DiplomacySession::findTradeItem(const TradeList& list, int32_t itemType, int32_t data)
{
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node)) {
        if (itemsMatch(node->m_data, itemType, data))
            return node;
    }
    return nullptr;
}

void DiplomacySession::removeTradeItem(TradeList& list, int32_t itemType, int32_t data)
{
    if (CLLNode<TradeData>* node = findTradeItem(list, itemType, data))
        list.deleteNode(node);
}

void DiplomacySession::copyTradeList(const TradeList& source, TradeList& target)
{
    // If both were the same list, clearing the target would empty the source before the copy.
    if (&source == &target)
        return;
    target.clear();
    appendAll(&source, target);
}

} // namespace vrn::diplomacy
