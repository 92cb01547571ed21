/*
 * Turns a game popup into the content the dialog draws, and the dialog's answer into a call on the
 * interface. Both directions depend on itemMap: popupDialogContent fills it while it drops and
 * converts items, and answerPopup needs that same map, since the answer's indices mean nothing
 * without the content they were made for.
 */
#include "ui/popup_content.hpp"

#include "platform/text.hpp"
#include "texts/game_text.hpp"

namespace vrn::ui {

namespace {

// The game core's popup of this type lists its buttons for its own use; only the responses show.
constexpr int buttonPopupOwnButtons = 9;
constexpr int widgetDiplomacyResponse = 21;

} // namespace

ui::PopupDialog::Content popupDialogContent(const iface::Interface::Popup& popup, std::vector<int>& itemMap)
{
    using Dialog = ui::PopupDialog;
    itemMap.clear();
    Dialog::Content content;
    content.id = popup.serial;
    content.text = texts::convertGameText(popup.text, true);
    content.okButton = popup.okButton;
    content.noTitleBar = popup.style == "Window_NoTitleBar_Style";
    // A popup without info counts as type 0, so none of its items are dropped below.
    const int type = popup.info != nullptr ? popup.info->getButtonPopupType() : 0;
    for (size_t i = 0; i < popup.items.size(); ++i) {
        const iface::Interface::PopupItem& item = popup.items[i];
        if (item.kind == Dialog::Button && type == buttonPopupOwnButtons &&
            item.widgetType != widgetDiplomacyResponse)
            continue;
        Dialog::Item shown;
        shown.kind = item.kind;
        shown.text = texts::convertGameText(item.text, item.kind != Dialog::Edit);
        shown.art = item.art;
        // A radio in group 3 of category 2 gets 2003, so picking it leaves group 3 of category 1
        // (1003) alone. This holds while groups stay below 1000.
        shown.group =
            item.kind == Dialog::Radio ? popupControlGroups * item.category + item.group : item.group;
        shown.checked = item.checked;
        content.items.push_back(std::move(shown));
        // Pushed together with the item to stay aligned: when popup item 0 is dropped, content
        // item 0 maps to 1.
        itemMap.push_back(int(i));
    }
    return content;
}

void answerPopup(iface::Interface& interface, const ui::PopupDialog::Answer& answer,
                 const std::vector<int>& itemMap)
{
    if (answer.escaped) {
        interface.closeCurrentPopup();
        return;
    }
    // The dialog's OK arrives as -1 and stays -1.
    const auto item = [&itemMap](int index) {
        return index >= 0 && size_t(index) < itemMap.size() ? itemMap[size_t(index)] : -1;
    };
    std::vector<int32_t> chosen, checked;
    for (const int index : answer.chosen)
        chosen.push_back(item(index));
    for (const int index : answer.checked)
        checked.push_back(item(index));
    std::vector<std::pair<int32_t, std::wstring>> edits;
    for (const ui::PopupDialog::EditAnswer& edit : answer.edits)
        edits.emplace_back(item(edit.index), vrn::platform::wideFromUtf8(edit.text));
    interface.handlePopupAnswer(item(answer.button), chosen, checked, edits);
}

} // namespace vrn::ui
