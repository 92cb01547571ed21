/*
 * Turns a player's waiting popups and talks into a flat run of values and builds them again from
 * it. Nothing in the stream names a field, so reading repeats the writer's order exactly, and a
 * change to one side needs the same change to the other. Popups come first, then talks, each list
 * led by its count. Reading touches no player: it hands back owned objects, so if a read throws
 * midway, what was built so far is freed with its holder.
 */
#include "gamecore/core/players/pending.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/stream.hpp"

namespace gk {

namespace {

// The popup's own fields the interface does not read back.
struct PopupFields : GkPopupInfo
{
    // The pointers are formed through the derived struct, which may name protected members of its
    // base, yet they are typed as members of GkPopupInfo, so ->* applies them to a plain popup.
    static constexpr std::int32_t GkPopupInfo::*flags = &PopupFields::m_flags;
    static constexpr std::string GkPopupInfo::*onFocus = &PopupFields::m_onFocusPythonCallback;
};

// A talk's items, as many as a talk can table.
constexpr int maxTalkItems = 64;
constexpr int maxPopupButtons = 1000;
// Waiting popups and talks per player.
constexpr int maxPending = 10000;

void writeItems(Writer& out, const CLinkList<TradeData>& items)
{
    // The count goes out ahead of the items, so the list is walked once just to measure it. A list
    // of 70 items counts as 64 and its last six are dropped.
    int count = 0;
    for (const CLLNode<TradeData>* node = items.head(); node != nullptr && count < maxTalkItems;
         node = node->m_pNext)
        ++count;
    out.i32(count);
    // Stopping at the count, not at the list's end, keeps the number of items equal to the number
    // announced.
    int written = 0;
    for (const CLLNode<TradeData>* node = items.head(); node != nullptr && written < count;
         node = node->m_pNext, ++written) {
        out.i32(node->m_data.itemType);
        out.i32(node->m_data.data);
        out.flag(node->m_data.inOffer);
        out.flag(node->m_data.excluded);
    }
}

void readItems(Reader& in, CLinkList<TradeData>& items)
{
    const int count = in.count("items of a talk", 10, maxTalkItems);
    for (int i = 0; i < count; ++i) {
        TradeData item;
        item.itemType = in.i32();
        item.data = in.i32();
        item.inOffer = in.flag();
        item.excluded = in.flag();
        items.insertAtEnd(item);
    }
}

} // namespace

void writePending(const Player& p, Writer& out)
{
    out.i32(static_cast<std::int32_t>(p.popups.size()));
    for (const GkPopupInfo* popup : p.popups) {
        // These five go out in the order the popup's constructor takes them on reading.
        for (const std::int32_t value : {popup->getButtonPopupType(), popup->getData1(), popup->getData2(),
                                         popup->getData3(), popup->*PopupFields::flags})
            out.i32(value);
        out.flag(popup->getOption1());
        out.flag(popup->getOption2());
        out.wide(popup->getText());
        out.narrow(popup->*PopupFields::onFocus);
        out.narrow(popup->getOnClickedPythonCallback());
        out.narrow(popup->getPythonModule());
        out.i32(static_cast<std::int32_t>(popup->getPythonButtons().size()));
        for (const GkPopupInfo::Button& button : popup->getPythonButtons()) {
            out.wide(button.text);
            out.narrow(button.art);
        }
    }
    // A talk's comment arguments point into its maker's memory and are not kept; the game's own talks
    // have none.
    out.i32(static_cast<std::int32_t>(p.diplomacy.size()));
    for (const GkDiploParameters* talk : p.diplomacy) {
        out.i32(talk->m_whoTalkingTo);
        out.i32(talk->m_diploComment);
        writeItems(out, talk->m_ourOffer);
        writeItems(out, talk->m_theirOffer);
        out.i32(talk->m_data);
        for (const bool flag :
             {talk->m_renegotiate, talk->m_aiContact, talk->m_humanDiplo, talk->m_ourOfferEmpty})
            out.flag(flag);
        out.wide(talk->m_chatText);
        out.i32(talk->m_coreValues[0]);
        out.i32(talk->m_coreValues[1]);
    }
}

PendingItems readPending(Reader& in)
{
    PendingItems read;
    const int popups = in.count("waiting popups", 42, maxPending);
    for (int i = 0; i < popups; ++i) {
        std::int32_t values[5];
        for (std::int32_t& value : values)
            value = in.i32();
        const bool option1 = in.flag();
        const bool option2 = in.flag();
        auto popup = std::make_unique<GkPopupInfo>(values[0], values[1], values[2], values[3], values[4],
                                                   option1, option2);
        popup->setText(in.wide());
        // The temporary string lives to the end of the statement, so its pointer holds for the
        // length of the call.
        popup->setOnFocusPythonCallback(in.narrow().c_str());
        popup->setOnClickedPythonCallback(in.narrow().c_str());
        popup->setPythonModule(in.narrow().c_str());
        const int buttons = in.count("buttons of a popup", 8, maxPopupButtons);
        for (int b = 0; b < buttons; ++b) {
            // The text is read into a local first because C++ does not fix the order in which
            // arguments are evaluated: with both reads inside the call, text and art could change
            // places.
            const std::wstring text = in.wide();
            popup->addPythonButton(text, in.narrow().c_str());
        }
        read.popups.push_back(std::move(popup));
    }
    const int talks = in.count("waiting talks", 40, maxPending);
    for (int i = 0; i < talks; ++i) {
        auto talk = std::make_unique<GkDiploParameters>(in.index("a talk's player", maxPlayers));
        talk->m_diploComment = in.index("a talk's comment", infos().diplomacyComments.size());
        readItems(in, talk->m_ourOffer);
        readItems(in, talk->m_theirOffer);
        talk->m_data = in.i32();
        talk->m_renegotiate = in.flag();
        talk->m_aiContact = in.flag();
        talk->m_humanDiplo = in.flag();
        talk->m_ourOfferEmpty = in.flag();
        talk->m_chatText = in.wide();
        talk->m_coreValues[0] = in.i32();
        talk->m_coreValues[1] = in.i32();
        read.talks.push_back(std::move(talk));
    }
    return read;
}

} // namespace gk
