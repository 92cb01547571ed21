// The diplomacy screen's view of the open encounter: who talks, the leader's comment and reply, the
// player's answers, the two offers and the two trade tables. Every change the screen has to redraw for
// moves the session's revision on.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/utility.hpp"
#include "python/python_values.hpp"
#include "python/screen_functions.hpp"

#include <Python.h>
#include <algorithm>

namespace py = pybind11;

namespace vrn::python {

namespace {

using TradeList = diplomacy::DiplomacySession::TradeList;

// Checks no range itself; each caller in these functions tests session.playersValid() first, and a
// new caller has to do the same.
GkPlayerAI& player(int32_t index)
{
    return GkPlayerAI::getPlayerNonInl(index);
}

// Scripts read this counter through diplo_version and can compare it with the number they saw
// last.
void bump(diplomacy::DiplomacySession& session)
{
    ++session.revision;
}

// An icon name is an art path of the game core: bytes that are no UTF-8 must not make the list fail.
py::str narrowText(const std::string& text)
{
    // "replace" puts U+FFFD where bytes do not decode, so the row keeps its place in the list.
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// None as text gives an empty format and None as args gives no arguments. A failing conversion
// raises in the calling script before the session is touched.
std::wstring formatted(const texts::TextStore& texts, py::handle text, py::handle args)
{
    return texts.formatTextArgs(toWideString(text), toTextArgs(args));
}

// Clears currentDealShown together with the lists, because the flag describes what they hold. The
// trade tables and the revision are left alone, so callers rebuild and bump afterwards.
void emptyOffers(diplomacy::DiplomacySession& session)
{
    session.ourOffer.clear();
    session.theirOffer.clear();
    session.currentDealShown = false;
}

// War is a matter between teams, so both players are mapped to theirs; without valid players the
// answer is false and no player is looked up.
bool atWar(const diplomacy::DiplomacySession& session)
{
    return session.playersValid() &&
           ::atWar(player(session.ourPlayer).getTeam(), player(session.otherPlayer).getTeam());
}

// Puts both offers before the other player's AI and carries the deal out at once when it agrees. A
// closed session answers false and leaves the revision as it was; otherwise the revision moves on
// after a refusal too.
bool offer(diplomacy::DiplomacySession& session)
{
    if (!session.isOpen())
        return false;
    session.rebuildTradeTables();
    // Invalid players count as a refusal; the short circuit keeps player() from being called with
    // their indices.
    const bool accepted =
        session.playersValid() &&
        player(session.otherPlayer)
            .AI_considerOffer(session.ourPlayer, &session.ourOffer, &session.theirOffer, true);
    if (accepted)
        session.implementOffer();
    bump(session);
    return accepted;
}

// A null list counts as holding no annual item, so a deal's two sides can be passed in unchecked.
bool holdsAnnualItem(const TradeList* trades)
{
    if (trades == nullptr)
        return false;
    for (CLLNode<TradeData>* node = trades->head(); node; node = trades->next(node))
        if (GkDeal::isAnnual(node->m_data.itemType))
            return true;
    return false;
}

// Looks at the deals the session reports between the two players, not at the offers on the table;
// one annual item on either side of one deal is enough.
bool annual(const diplomacy::DiplomacySession& session)
{
    if (!session.isOpen())
        return false;
    return std::ranges::any_of(session.dealsBetweenUs(), [](const GkDeal* deal) {
        return holdsAnnualItem(deal->getFirstTrades()) || holdsAnnualItem(deal->getSecondTrades());
    });
}

// Scripts get the row by position, so the order here is part of the interface. A new tuple's slots
// start out null, which is why all six must be filled.
py::tuple rowTuple(const diplomacy::TradeItemRow& row)
{
    py::tuple tuple(6);
    tuple[0] = py::int_(row.itemType);
    tuple[1] = py::int_(row.data);
    tuple[2] = pyUnicodeFromWide(row.text);
    tuple[3] = narrowText(row.art);
    tuple[4] = py::bool_(row.heading);
    tuple[5] = py::bool_(row.denied);
    return tuple;
}

// With offered false the rows come from the session's trade table, side 0 for ours and 1 for
// theirs. With offered true they are made afresh from the offer list, with the giving player as
// owner. Both forms have the same tuple layout, so a script can treat them alike.
py::list items(const diplomacy::DiplomacySession& session, bool theirs, bool offered)
{
    py::list rows;
    if (!offered) {
        for (const diplomacy::TradeItemRow& row : session.tradeItemRows(theirs ? 1 : 0))
            rows.append(rowTuple(row));
        return rows;
    }
    const TradeList& list = theirs ? session.theirOffer : session.ourOffer;
    const int32_t owner = theirs ? session.otherPlayer : session.ourPlayer;
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node))
        rows.append(rowTuple(session.tradeItemRow(owner, node->m_data, true)));
    return rows;
}

// Running deals are cancelled one by one through diplo_cancel; while they are shown the offers stay as
// they are.
void toggle(diplomacy::DiplomacySession& session, bool theirs, bool offered, int32_t itemType, int32_t data,
            int32_t amount)
{
    if (!session.isOpen() || session.currentDealShown)
        return;
    // The clicked side is the target and the other one the partner, so the steps below serve both
    // directions.
    TradeList& target = theirs ? session.theirOffer : session.ourOffer;
    TradeList& partner = theirs ? session.ourOffer : session.theirOffer;
    // A dual item (a peace treaty, open borders) binds both sides, so it stands in both offers.
    const bool dual = GkDeal::isDual(itemType, false);
    // The flag says which list the item was picked from: an offered item is taken back, one from
    // the table is put into the offer.
    if (offered) {
        diplomacy::DiplomacySession::removeTradeItem(target, itemType, data);
        if (dual)
            diplomacy::DiplomacySession::removeTradeItem(partner, itemType, data);
    } else if (diplomacy::DiplomacySession::findTradeItem(target, itemType, data) == nullptr) {
        // For gold the item carries the amount instead of data: with data 0 and amount 50,
        // setTradeItem gets 50. Other kinds ignore amount.
        const TradeData item = setTradeItem(itemType, GkDeal::isGold(itemType) ? amount : data);
        diplomacy::DiplomacySession::appendTradeItem(target, item);
        // The partner is checked on its own, so a dual item already standing there is not added
        // twice.
        if (dual && diplomacy::DiplomacySession::findTradeItem(partner, itemType, data) == nullptr)
            diplomacy::DiplomacySession::appendTradeItem(partner, item);
    }
    // Once the player has changed the table it no longer counts as the AI's offer. This and the
    // steps after it also run when the item was already in the offer and nothing was added.
    session.aiOffer = false;
    session.rebuildTradeTables();
    bump(session);
}

// The giver's AI is asked what it would hand to the receiver: with us as 0 and them as 3, theirs
// asks player 3 about player 0. Without valid players the limit is 0.
int maxGold(const diplomacy::DiplomacySession& session, bool theirs, bool perTurn)
{
    if (!session.playersValid())
        return 0;
    const int32_t giver = theirs ? session.otherPlayer : session.ourPlayer;
    const int32_t receiver = theirs ? session.ourPlayer : session.otherPlayer;
    return perTurn ? player(giver).AI_maxGoldPerTurnTrade(receiver) : player(giver).AI_maxGoldTrade(receiver);
}

// The lambdas keep references to members of utility, not to locals, so they stay usable after this
// returns, but utility must outlive each function registered here.
void registerConversation(py::module_& vrnhost, iface::Utility& utility)
{
    diplomacy::DiplomacySession& session = utility.diplomacy;
    const texts::TextStore& texts = utility.textStore;

    vrnhost.def("diplo_version", [&session] { return session.revision; });
    vrnhost.def("diplo_who", [&session] { return session.otherPlayer; });
    vrnhost.def("diplo_player", [&session] { return session.ourPlayer; });
    // The parameters are read only while the session is open; otherwise the answer is -1.
    vrnhost.def("diplo_data", [&session] { return session.isOpen() ? session.parameters->getData() : -1; });
    vrnhost.def("diplo_comment", [&session] { return session.comment; });
    vrnhost.def("diplo_set_ai_string", [&session, &texts](py::object text, py::object args) {
        session.replyText = formatted(texts, text, args);
        bump(session);
    });
    // The comment is stored even without an open session, but the game is told only when there is
    // one. It is stored first, so diplo_comment already gives the new value while the game handles
    // the call.
    vrnhost.def("diplo_set_ai_comment", [&session](int comment) {
        session.comment = comment;
        if (session.isOpen())
            GkGlobals::getInstance().getGame().handleDiplomacySetAIComment(comment);
        bump(session);
    });
    vrnhost.def("diplo_ai_text", [&session] { return pyUnicodeFromWide(session.replyText); });
    vrnhost.def("diplo_clear_user", [&session] {
        session.userResponses.clear();
        bump(session);
    });
    // Answers are appended without a check for duplicates, and diplo_user lists them in the same
    // order. The text is formatted before the push, so a failing argument leaves the list and the
    // revision unchanged.
    vrnhost.def("diplo_add_user",
                [&session, &texts](int comment, int data1, int data2, py::object text, py::object args) {
                    diplomacy::DiplomacySession::UserResponse response{{comment, data1, data2},
                                                                       formatted(texts, text, args)};
                    session.userResponses.push_back(std::move(response));
                    bump(session);
                });
    // Builds a new list on each call, so a script that changes it does not change the session's
    // answers.
    vrnhost.def("diplo_user", [&session] {
        py::list responses;
        for (const diplomacy::DiplomacySession::UserResponse& response : session.userResponses)
            responses.append(py::make_tuple(response.values[0], response.values[1], response.values[2],
                                            pyUnicodeFromWide(response.text)));
        return responses;
    });
    // Without an open session no event is sent, yet the revision still moves on.
    vrnhost.def("diplo_event", [&session, &utility](int event, int data1, int data2) {
        if (session.isOpen())
            utility.sendDiploEvent(static_cast<PlayerTypes>(session.otherPlayer), event, data1, data2);
        bump(session);
    });
    // Goes out as a message through GkMessageControl instead of changing the teams directly, and
    // does not move the revision here.
    vrnhost.def("diplo_declare_war", [&session] {
        if (session.playersValid())
            GkMessageControl::getInstance().sendChangeWar(player(session.otherPlayer).getTeam(), true);
    });
    vrnhost.def("diplo_at_war", [&session] { return atWar(session); });
    vrnhost.def("diplo_close", [&session] { session.close(); });
}

// diplo_start_trade, diplo_counter, diplo_implement and diplo_cancel hand over to the session and
// do not bump here; functions that set session fields themselves do.
void registerTrade(py::module_& vrnhost, iface::Utility& utility)
{
    diplomacy::DiplomacySession& session = utility.diplomacy;

    vrnhost.def("diplo_start_trade", [&session](bool renegotiate) { session.startTrade(renegotiate); });
    // Offers that show a running deal are dropped on leaving, while offers put together by hand
    // stay in the session.
    vrnhost.def("diplo_end_trade", [&session] {
        session.trading = false;
        if (session.currentDealShown) {
            emptyOffers(session);
            session.rebuildTradeTables();
        }
        bump(session);
    });
    // Turning the full list on while a running deal is shown empties the offers, which also lets
    // diplo_toggle work again. The rebuild comes last so that it sees the new showAll and the
    // emptied lists.
    vrnhost.def("diplo_show_all", [&session](bool show) {
        session.trading = true;
        session.showAll = show;
        if (show && session.currentDealShown)
            emptyOffers(session);
        session.rebuildTradeTables();
        bump(session);
    });
    vrnhost.def("diplo_trading", [&session] {
        return py::make_tuple(session.trading, session.showAll, session.currentDealShown);
    });
    vrnhost.def("diplo_our_empty", [&session] { return session.ourOffer.getLength() == 0; });
    vrnhost.def("diplo_their_empty", [&session] { return session.theirOffer.getLength() == 0; });
    vrnhost.def("diplo_is_ai_offer", [&session] { return session.aiOffer; });
    vrnhost.def("diplo_set_ai_offer", [&session](bool flag) {
        session.aiOffer = flag;
        bump(session);
    });
    vrnhost.def("diplo_offer", [&session] { return offer(session); });
    vrnhost.def("diplo_counter", [&session] { return session.counterOffer(); });
    vrnhost.def("diplo_implement", [&session] { session.implementOffer(); });
    vrnhost.def("diplo_annual", [&session] { return annual(session); });
    vrnhost.def("diplo_vassal_tribute",
                [&session] { return GkDeal::isVassalTributeDeal(&session.theirOffer); });
    vrnhost.def("diplo_items",
                [&session](bool theirs, bool offered) { return items(session, theirs, offered); });
    // cancelDeal fills reason by reference; the script gets it next to the result and sees an
    // empty text when nothing was written.
    vrnhost.def("diplo_cancel", [&session](int itemType, int data) {
        std::wstring reason;
        const bool done = session.cancelDeal(itemType, data, reason);
        return py::make_tuple(done, pyUnicodeFromWide(reason));
    });
    vrnhost.def("diplo_toggle", [&session](bool theirs, bool offered, int itemType, int data, int amount) {
        toggle(session, theirs, offered, itemType, data, amount);
    });
    vrnhost.def("diplo_max_gold",
                [&session](bool theirs, bool perTurn) { return maxGold(session, theirs, perTurn); });
}

} // namespace

// The module passed in is the staging one made by registerScreenFunctions, which afterwards copies
// the names over those of the real vrnhost.
void registerDiplomacyFunctions(py::module_& vrnhost, iface::Utility& utility)
{
    registerConversation(vrnhost, utility);
    registerTrade(vrnhost, utility);
}

} // namespace vrn::python
