// Popups: queued by the game core and the scripts, shown one at a time, described by the game core's
// button-popup code through the popup slots, and answered back to whoever asked.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/interface.hpp"
#include "logs/play_log.hpp"
#include "platform/slot_guard.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vrn::iface {

namespace {

// The upper bound is exclusive, and -1 fails the test like any other negative number.
bool playerInRange(int player)
{
    return player >= 0 && player < globals().getMAX_PLAYERS();
}

// Appends `count` choices of one kind (2 radio buttons, 3 check boxes) to a group, numbered from 0; the
// first radio button of a group starts checked.
void addChoices(std::vector<Interface::PopupItem>& items, std::uint8_t kind, int count, int group)
{
    // A count of zero or less adds nothing. A second call for the same group starts again at 0, so
    // two choices can carry the same number; changeChoice then changes both.
    for (int i = 0; i < count; ++i) {
        Interface::PopupItem item;
        item.kind = kind;
        item.itemId = i;
        item.group = group;
        item.checked = kind == 2 && i == 0;
        items.push_back(std::move(item));
    }
}

// Applies `change` to the choice of that kind, group and number (to each, should there be several).
template <typename Change>
void changeChoice(std::vector<Interface::PopupItem>& items, std::uint8_t kind, int group, int index,
                  Change change)
{
    for (Interface::PopupItem& item : items)
        if (item.kind == kind && item.group == group && item.itemId == index)
            change(item);
}

// Types the host drops unseen when it takes them from a player.
bool droppedUnseen(int type)
{
    return type == 1 || type == 2;
}

// Types that are closed without being launched.
bool neverLaunched(int type)
{
    return type < 0 || type == 22 || type == 23 || (type >= 25 && type <= 29);
}

// The player a popup is for: -1 stands for the active player; -1 again when there is none or the
// number names no player.
int resolvePlayer(int player)
{
    // The active player can itself be -1. The range test below turns that, and a number past the
    // last player, into the same -1 that callers check for.
    if (player == -1)
        player = globals().getGame().getActivePlayer();
    return playerInRange(player) ? player : -1;
}

void setIndexed(std::vector<int>& list, std::int32_t group, int value)
{
    // Negative groups have no place in the record, and a huge group number must not size it.
    if (group < 0 || group > Interface::maxPopupGroup)
        return;
    // The list only grows, and skipped groups read as 0: storing 5 for group 3 in an empty list
    // gives 0, 0, 0, 5. A later, smaller group number overwrites its own entry and leaves the
    // length alone.
    if (list.size() <= static_cast<std::size_t>(group))
        list.resize(static_cast<std::size_t>(group) + 1, 0);
    list[static_cast<std::size_t>(group)] = value;
}

} // namespace

// The cast is unchecked. It relies on the core passing back the pointers it got from
// showNextPopup, which are Popup objects. Callers test for null before they use the result.
Interface::Popup* Interface::popupOf(GkPopup* popup)
{
    return static_cast<Popup*>(popup);
}

bool Interface::isPopupShown()
{
    return currentPopup != nullptr;
}

// An entry for any player in the host's queue counts, but of the core's own lists only the active
// player's is looked at. The -1 and range tests come first because the player is fetched by that
// number.
bool Interface::hasPendingPopups()
{
    if (!popupQueue.empty())
        return true;
    const int active = globals().getGame().getActivePlayer();
    return active != -1 && playerInRange(active) && !GkPlayerAI::getPlayerNonInl(active).getPopups().empty();
}

bool Interface::isPopupBusy()
{
    return isPopupShown() || hasPendingPopups() || (pendingDiplomacyTest && pendingDiplomacyTest());
}

// Drops what waits in the host's queue, along with the infos and script popups it owns. The shown
// popup and the lists kept by the players stay as they are.
void Interface::clearPopupQueue()
{
    popupQueue.clear();
}

void Interface::addPopup(GkPopupInfo* info, PlayerTypes player, bool immediate, bool front)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopup", [&] {
        if (info == nullptr)
            return;
        // Ownership is taken before the player is resolved, so an info that names no player is
        // deleted on the early return.
        std::unique_ptr<GkPopupInfo> owned(info);
        const int target = resolvePlayer(player);
        if (target == -1)
            return;
        if (logs::playLogEnabled())
            std::printf("  popup %d queued for player %d\n", owned->getButtonPopupType(), target);
        // An ordinary popup goes to the player's own list, which takes over the info. An immediate
        // one goes to the head of the host's queue, which showNextPopup searches before that list;
        // `front` has no effect on it, and of two immediate popups the later one is shown first.
        if (!immediate) {
            GkPlayerAI::getPlayerNonInl(target).addPopup(owned.release(), front);
            return;
        }
        popupQueue.push_front(PopupQueueEntry{std::move(owned), target, nullptr, true});
    });
}

void Interface::collectShownPopupInfo(std::list<GkPopupInfo*>& infos)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::collectShownPopupInfo", [&] {
        // The game core borrows the info: the host keeps it and deletes it when the popup closes.
        if (currentPopup == nullptr || currentPopup->info == nullptr)
            return;
        // Types 1 and 2 can still be current: an immediate popup never passes through the loop in
        // showNextPopup that drops them.
        if (droppedUnseen(currentPopup->info->getButtonPopupType()))
            return;
        infos.push_back(currentPopup->info.get());
    });
}

void Interface::setPopupText(GkPopup* popup, const std::wstring& text)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::setPopupText", [&] {
        if (popup != nullptr)
            popupOf(popup)->text = text;
    });
}

void Interface::addPopupKind0Item(GkPopup* popup, const std::wstring& text, int, int,
                                  const std::wstring& text2)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupKind0Item", [&] {
        if (popup == nullptr)
            return;
        PopupItem item;
        item.kind = 0;
        item.text = text;
        item.text2 = text2;
        popupOf(popup)->items.push_back(std::move(item));
    });
}

// Besides storing the button choice, this call is the sign that the core has really described the
// popup. showNextPopup closes a popup whose launch ends without it.
void Interface::setPopupOkButton(GkPopup* popup, bool okButton)
{
    if (popup == nullptr)
        return;
    popupOf(popup)->launched = true;
    popupOf(popup)->okButton = okButton;
}

void Interface::setPopupStyle(GkPopup* popup, const char* style)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::setPopupStyle", [&] {
        if (popup != nullptr && style != nullptr)
            popupOf(popup)->style = style;
    });
}

void Interface::addPopupKind5Item(GkPopup* popup, const char* art, int, int, const std::wstring& text2)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupKind5Item", [&] {
        if (popup == nullptr || art == nullptr)
            return;
        PopupItem item;
        item.kind = 5;
        item.art = art;
        item.text2 = text2;
        popupOf(popup)->items.push_back(std::move(item));
    });
}

void Interface::addPopupKind4Item(GkPopup* popup)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupKind4Item", [&] {
        if (popup == nullptr)
            return;
        PopupItem item;
        item.kind = 4;
        popupOf(popup)->items.push_back(std::move(item));
    });
}

void Interface::addPopupButton(GkPopup* popup, const std::wstring& text, const char* art, int id,
                               int widgetType, int data1, int data2, bool option)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupButton", [&] {
        if (popup == nullptr)
            return;
        PopupItem item;
        item.kind = 1;
        item.text = text;
        // A button may come without art and is kept with an empty name, since a string can't be
        // built from null. A kind 5 item without art is left out instead.
        item.art = art != nullptr ? art : "";
        item.itemId = id;
        item.widgetType = widgetType;
        item.data1 = data1;
        item.data2 = data2;
        item.option = option;
        popupOf(popup)->items.push_back(std::move(item));
    });
}

void Interface::addPopupEditBox(GkPopup* popup, const std::wstring& text, int, const std::wstring& text2,
                                int group)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupEditBox", [&] {
        if (popup == nullptr)
            return;
        PopupItem item;
        item.kind = 6;
        // This text also serves as the group's answer in handlePopupAnswer until an edited text
        // replaces it.
        item.text = text;
        item.text2 = text2;
        item.group = group;
        popupOf(popup)->items.push_back(std::move(item));
    });
}

void Interface::addPopupRadioButtons(GkPopup* popup, int count, int group)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupRadioButtons", [&] {
        if (popup != nullptr)
            addChoices(popupOf(popup)->items, 2, count, group);
    });
}

void Interface::setPopupRadioButtonText(GkPopup* popup, int index, const std::wstring& text, int group,
                                        const std::wstring& text2)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::setPopupRadioButtonText", [&] {
        // The choice is found by kind, group and number, not by its position among the items, so
        // it must have been added before. If nothing matches, nothing changes.
        if (popup != nullptr)
            changeChoice(popupOf(popup)->items, 2, group, index, [&](PopupItem& item) {
                item.text = text;
                item.text2 = text2;
            });
    });
}

void Interface::addPopupCheckBoxes(GkPopup* popup, int count, int group)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addPopupCheckBoxes", [&] {
        if (popup != nullptr)
            addChoices(popupOf(popup)->items, 3, count, group);
    });
}

void Interface::setPopupCheckBoxText(GkPopup* popup, int index, const std::wstring& text, int group,
                                     const std::wstring& text2)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::setPopupCheckBoxText", [&] {
        if (popup != nullptr)
            changeChoice(popupOf(popup)->items, 3, group, index, [&](PopupItem& item) {
                item.text = text;
                item.text2 = text2;
            });
    });
}

void Interface::setPopupCheckBoxState(GkPopup* popup, int index, bool state, int group)
{
    // This sets only how the box is first shown. The answer's mask is built from the boxes
    // reported to handlePopupAnswer, not from this state.
    if (popup != nullptr)
        changeChoice(popupOf(popup)->items, 3, group, index, [&](PopupItem& item) { item.checked = state; });
}

// Only raises a flag. The popup is destroyed later, by showNextPopup once OnFocus has returned, so
// the core can go on using the pointer after this call.
void Interface::markPopupDone(GkPopup* popup)
{
    if (popup != nullptr)
        popupOf(popup)->done = true;
}

bool Interface::isPopupDone(GkPopup* popup)
{
    return popup != nullptr && popupOf(popup)->done;
}

void Interface::queueScriptPopup(Popup&& popup, bool front)
{
    // If no player can be found, the caller's popup is left unmoved and nothing is queued.
    const int player = resolvePlayer(popup.player);
    if (player == -1)
        return;
    auto owned = std::make_unique<Popup>(std::move(popup));
    owned->player = player;
    if (logs::playLogEnabled())
        std::printf("  script popup %d queued for player %d\n", owned->id, player);
    // The null info is what marks an entry, and later the shown popup, as a script's rather than
    // the core's.
    PopupQueueEntry entry{nullptr, player, std::move(owned), false};
    if (front)
        popupQueue.push_front(std::move(entry));
    else
        popupQueue.push_back(std::move(entry));
}

// Takes one step per call: it either refreshes the popup already shown or tries to show one more
// for this player. It has to be called again to move on, also after a popup that failed to launch.
void Interface::showNextPopup(std::int32_t player)
{
    if (player == -1)
        return;

    if (currentPopup != nullptr) {
        // A shown script popup waits for its answer; a game-core one gets the core's per-show hook.
        if (currentPopup->info == nullptr)
            return;
        // The launching flag and the sound suppression are up only while this repeated hook runs.
        // The first OnFocus, right after a launch, runs without them.
        popupLaunching = true;
        if (sounds != nullptr)
            sounds->suppress.exchange(1);
        GkDLLButtonPopup::getInstance().OnFocus(currentPopup.get(), *currentPopup->info);
        if (sounds != nullptr)
            sounds->suppress.exchange(0);
        popupLaunching = false;
        // The pointer is tested again because the hook hands control to the core, and the popup
        // may be gone when it returns.
        if (currentPopup != nullptr && currentPopup->done)
            closeCurrentPopup();
        return;
    }

    // Takes the first entry of this player and leaves the others in order: with entries for
    // players 1, 0, 1 and player 0 asked for, the middle one is chosen.
    auto entry = std::find_if(popupQueue.begin(), popupQueue.end(),
                              [&](const PopupQueueEntry& queued) { return queued.player == player; });
    if (entry == popupQueue.end()) {
        // The core's list is used only when the host's queue has nothing for the player, and it
        // waits while the city screen is up. Entries already in the host's queue don't wait for
        // that screen.
        if (isCityScreenUp() || !playerInRange(player))
            return;
        GkPlayerAI& owner = GkPlayerAI::getPlayerNonInl(player);
        std::unique_ptr<GkPopupInfo> info;
        // Pops until an info worth showing turns up or the list is empty. With types 1, 2, 7
        // waiting, the first two are deleted and 7 is kept.
        while (info == nullptr && !owner.getPopups().empty()) {
            info.reset(owner.popFrontPopup());
            if (info != nullptr && droppedUnseen(info->getButtonPopupType()))
                info.reset();
        }
        if (info == nullptr)
            return;
        // The info has already left the player's list, so it is parked in the host's queue. If the
        // check below returns early, the next call finds it there instead of losing it.
        popupQueue.push_front(PopupQueueEntry{std::move(info), player, nullptr, false});
        entry = popupQueue.begin();
    }

    // A type 20 popup keeps its place while a modal screen is up, and so holds back the player's
    // later entries too.
    if (entry->info != nullptr && entry->info->getButtonPopupType() == 20 && screensModalUp &&
        screensModalUp())
        return;

    // A script popup already has its items, so it needs no launch. It is moved out before the
    // erase, which destroys the entry.
    if (entry->info == nullptr) {
        currentPopup = std::move(entry->scriptPopup);
        popupQueue.erase(entry);
        currentPopup->serial = ++popupSerial_;
        if (logs::playLogEnabled())
            std::printf("  script popup %d: shown, %zu items\n", currentPopup->id,
                        currentPopup->items.size());
        return;
    }

    auto popup = std::make_unique<Popup>();
    popup->info = std::move(entry->info);
    popup->player = entry->player;
    popup->serial = ++popupSerial_;
    // Copied out because the erase on the next line destroys the entry.
    const bool immediate = entry->immediate;
    popupQueue.erase(entry);
    // The popup becomes current before the launch, so that slots called during it, such as
    // isPopupShown and collectShownPopupInfo, already see it.
    currentPopup = std::move(popup);

    GkPopupInfo& info = *currentPopup->info;
    const int type = info.getButtonPopupType();
    // The turn slice is that of the showing, not of the queueing, and is set before the launch
    // receives the info.
    if (immediate && (type == 7 || type == 8))
        info.setFlags(globals().getGame().getTurnSlice());
    bool launched = false;
    if (!neverLaunched(type)) {
        Popup* shown = currentPopup.get();
        // Both signs are needed: the core's own success result, and the flag that setPopupOkButton
        // raises while the core describes the popup.
        launched = GkDLLButtonPopup::getInstance().launchButtonPopup(shown, info) && shown->launched;
    }
    if (logs::playLogEnabled())
        std::printf("  popup %d: %s, %zu items\n", type, launched ? "launched" : "not shown",
                    currentPopup->items.size());
    if (!launched) {
        closeCurrentPopup();
        return;
    }
    GkDLLButtonPopup::getInstance().OnFocus(currentPopup.get(), info);
    if (currentPopup != nullptr && currentPopup->done)
        closeCurrentPopup();
}

// The numbers passed in are positions in the popup's item list, not item ids. With a text, two
// radio buttons and a button of id 5 as items 0 to 3, button 3 answers 5 and radio 2 answers
// number 1.
void Interface::handlePopupAnswer(std::int32_t buttonItem, const std::vector<std::int32_t>& radioItems,
                                  const std::vector<std::int32_t>& checkItems,
                                  const std::vector<std::pair<std::int32_t, std::wstring>>& editTexts)
{
    if (currentPopup == nullptr)
        return;
    const std::vector<PopupItem>& items = currentPopup->items;
    const auto itemAt = [&](std::int32_t index, std::uint8_t kind) -> const PopupItem* {
        // A position out of range or naming an item of another kind is ignored. The sign is tested
        // before the cast, which would turn a negative into a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[index].kind != kind)
            return nullptr;
        return &items[static_cast<std::size_t>(index)];
    };

    PopupAnswer answer;
    if (const PopupItem* button = itemAt(buttonItem, 1)) {
        answer.button = button->itemId;
        // The button's action runs before the answer is delivered; widget type 35 runs none.
        if (button->widgetType != 35) {
            GkWidgetDataStruct widget{button->data1, button->data2, button->option, button->widgetType};
            GkDLLWidgetData::getInstance().executeAction(widget);
        }
    }
    // What stands in the dialog before the user touches it: the checked radio button of each group (or
    // the first one seen when none is), empty check-box masks and the initial edit texts.
    for (const PopupItem& item : items) {
        if (item.kind == 2) {
            const std::pair<std::uint8_t, std::int32_t> key{item.category, item.group};
            // A checked button overwrites the entry, while an unchecked one only fills a gap. With
            // 0 and 1 unchecked and 2 checked, the entry is first 0, then 2.
            if (item.checked)
                answer.radio[key] = item.itemId;
            else
                answer.radio.try_emplace(key, item.itemId);
        } else if (item.kind == 3) {
            answer.checkBoxes.try_emplace(item.group, 0);
        } else if (item.kind == 6) {
            answer.edits.try_emplace(item.group, item.text);
        }
    }
    for (std::int32_t index : radioItems)
        if (const PopupItem* item = itemAt(index, 2))
            answer.radio[{item->category, item->group}] = item->itemId;
    // Each box sets the bit of its number: boxes 0 and 2 give 1 | 4 = 5. The & 31 keeps the shift
    // below 32, so number 33 lands on bit 1.
    for (std::int32_t index : checkItems)
        if (const PopupItem* item = itemAt(index, 3))
            answer.checkBoxes[item->group] |= static_cast<std::int32_t>(1u << (item->itemId & 31));
    for (const auto& [index, text] : editTexts)
        if (const PopupItem* item = itemAt(index, 6))
            answer.edits[item->group] = text;

    if (currentPopup->info != nullptr) {
        // The core reads its answer by group number, so the maps are spread into lists here. Radio
        // groups of a category other than 0, 1 or 2 have no list and are left out.
        GkPopupReturn record;
        for (const auto& [key, itemId] : answer.radio) {
            std::vector<int>* list = key.first == 0   ? &record.radioButtons
                                     : key.first == 1 ? &record.radioButtons1
                                     : key.first == 2 ? &record.radioButtons2
                                                      : nullptr;
            if (list != nullptr)
                setIndexed(*list, key.second, itemId);
        }
        for (const auto& [group, mask] : answer.checkBoxes)
            setIndexed(record.checkBoxMasks, group, mask);
        for (const auto& [group, text] : answer.edits) {
            // The same limits as in setIndexed; skipped groups get empty texts.
            if (group < 0 || group > maxPopupGroup)
                continue;
            if (record.editTexts.size() <= static_cast<std::size_t>(group))
                record.editTexts.resize(static_cast<std::size_t>(group) + 1);
            record.editTexts[static_cast<std::size_t>(group)] = text;
        }
        record.buttonClicked.push_back(answer.button);
        // The core is told even when no button matched; the record then holds the initial value of
        // answer.button.
        GkDLLButtonPopup::getInstance().OnOkClicked(currentPopup.get(), &record, *currentPopup->info);
    } else if (popupAnsweredCallback) {
        popupAnsweredCallback(*currentPopup, answer);
    }
    // Closing comes last because both receivers are given references into the current popup.
    closeCurrentPopup();
}

// Destroys the popup together with the info it owns, so pointers lent out by collectShownPopupInfo
// end here. Does nothing when no popup is shown.
void Interface::closeCurrentPopup()
{
    currentPopup.reset();
}

} // namespace vrn::iface
