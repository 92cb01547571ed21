#pragma once
// The popup being shown, as the popup dialog shows it.
#include "iface/interface.hpp"
#include "ui/popup_dialog.hpp"

#include <vector>

namespace vrn::ui {

// Radio buttons are grouped across their control: 1000 x control + group.
constexpr int popupControlGroups = 1000;

// The dialog's content for the popup; itemMap receives, per content item, the index of the popup item it
// shows (the answer's indices are the content's).
ui::PopupDialog::Content popupDialogContent(const iface::Interface::Popup& popup, std::vector<int>& itemMap);

// Hands the dialog's answer to the interface, each content index turned back into the popup item it shows
// through itemMap (an index outside it gives -1); Esc closes the popup unanswered.
void answerPopup(iface::Interface& interface, const ui::PopupDialog::Answer& answer,
                 const std::vector<int>& itemMap);

} // namespace vrn::ui
