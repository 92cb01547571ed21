#pragma once
// The host's side of the game's Python screens: the bridge's state, and the reading of the display list
// that the embedded screens module produces into the window's items and the bridge's own entries (item i
// and entry i describe the same widget part).
#include "ui/ui_item.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <pybind11/pybind11.h>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::host {

class Utility;

// The kind names of the display list in the order they are searched; "option" is a second name of the
// cell kind.
struct UiItemKindName
{
    std::string_view name;
    render::UiItemKind kind;
};
extern const std::array<UiItemKindName, 26> uiItemKindNames;

// The pictures of a leader that a leaderhead item shows.
struct LeaderArt
{
    std::string button;
    bool hasArt = false;
    std::string nif;
    std::string kfm;
    std::string background;
};
// The art of leader `id`, or nothing for an id outside the game's leaders.
using LeaderLookup = std::function<std::optional<LeaderArt>(int id)>;
// The game core's leader infos.
std::optional<LeaderArt> gameLeaderArt(int id);

class PythonScreens
{
public:
    struct Entry
    {
        int fileId = -1;
        std::string name;
        std::string kindName;
        int part = -1;
        int widgetType = -1;
        int data1 = -1;
        int data2 = -1;
        bool option = false;
        bool isCheckBox = false;
        std::string moviePath;
    };

    explicit PythonScreens(Utility& utility) : utility_(&utility) {}
    PythonScreens(const PythonScreens&) = delete;
    PythonScreens& operator=(const PythonScreens&) = delete;

    // Reads the display list of the screens module and hands the items to `setUiItems` (the window's).
    // A Python error, a wrong-typed value among them, leaves as pybind11::error_already_set; the window
    // then keeps its previous items while the entries hold those read before the error.
    void fetchDisplayList(const std::function<void(std::vector<render::UiItem>)>& setUiItems);

    // The tool tip of an entry's widget: vrnscreens.widgetText(file id, name), or the game core's help for
    // the widget's type and data when that is empty. Kept as the last widget help (vrnhost.ui_help_string
    // answers it). A Python error leaves as pybind11::error_already_set and keeps the last help.
    static std::wstring widgetText(const Entry& entry);

    const std::vector<Entry>& entries() const { return entries_; }
    int mainScreenId() const { return mainScreenId_; }
    int helpItem() const { return helpItem_; }

private:
    Utility* utility_;
    bool active_ = false;
    bool menuMode_ = false;
    int mainScreenId_ = -1;
    int errorCount_ = 0;
    int64_t displayVersion_ = -1;
    int appliedWidth_ = -1;
    int appliedHeight_ = -1;
    int requestedWidth_ = -1;
    int requestedHeight_ = -1;
    std::chrono::steady_clock::time_point sizeChangedAt_{};
    std::vector<Entry> entries_;
    int helpItem_ = -1;
    int mouseX_ = -1;
    int mouseY_ = -1;
    int diplomacyRevision_ = 0;
    int64_t overlayVersion_ = 0;
    std::chrono::steady_clock::time_point lastUpdateAt_{};
    bool diplomacyOpen_ = false;
};

// The display list (`vrnscreens.display()`, after `vrnscreens.dump` when VRN_UI_DUMP is set) read into
// items and entries. Entries are appended as they are read, so an error leaves those read before it.
std::vector<render::UiItem> readDisplayList(int mainScreenId, const LeaderLookup& leaders,
                                            std::vector<PythonScreens::Entry>& entries);

// One display-list tuple into an item and an entry; false for an unknown kind name.
bool readDisplayItem(pybind11::handle tuple, int mainScreenId, const LeaderLookup& leaders,
                     render::UiItem& item, PythonScreens::Entry& entry);

} // namespace vrn::host
