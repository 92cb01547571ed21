#pragma once
// The host's side of the game's Python screens: the bridge's state, and the reading of the display list
// that the embedded screens module produces into the window's items and the bridge's own entries (item i
// and entry i describe the same widget part).
#include "ui/menu_result.hpp"
#include "ui/screens_window.hpp"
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

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::ui {

// The kind names of the display list in the order they are searched; "option" is a second name of the
// cell kind.
struct UiItemKindName
{
    std::string_view name;
    ui::UiItemKind kind;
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

    // The notify codes the bridge sends the game's input handler.
    static constexpr int notifyClicked = 0;
    static constexpr int notifyListItemSelected = 11;
    static constexpr int notifyMovieDone = 17;
    // The host's own diplomacy screen.
    static constexpr int diplomacyScreen = 9000;
    // More counted Python errors than this switch the game's screens off for good.
    static constexpr int maxScreenErrors = 20;

    explicit PythonScreens(iface::Utility& utility) : utility_(&utility) {}
    PythonScreens(const PythonScreens&) = delete;
    PythonScreens& operator=(const PythonScreens&) = delete;

    // Reads the display list of the screens module and hands the items to `setUiItems` (the window's).
    // A Python error, a wrong-typed value among them, leaves as pybind11::error_already_set; the window
    // then keeps its previous items while the entries hold those read before the error.
    void fetchDisplayList(const std::function<void(std::vector<ui::UiItem>)>& setUiItems);

    // Everything below runs on the main thread with the interpreter lock held, between game-core jobs.
    // A Python error is printed and ends the operation with a neutral answer; a value of the wrong type
    // from a script is named once on stderr and skipped.

    // Turns the game's screens on; false (and off) when the scripts fail.
    bool startMainInterface(int width, int height);
    // The per-step work: size, mouse, the game's screen hooks, turn log, diplomacy, the display list, the
    // minimap overlay and the help box.
    void update(ui::ScreensWindow& window, int width, int height);

    // The window's finished movies and queued clicks.
    void pumpInput(ui::ScreensWindow& window);
    void click(const Entry& entry, bool right, bool shift, bool ctrl, bool alt);
    // The game's input handler for the entry, with the 15-value input tuple.
    void handleInput(const Entry& entry, int notifyCode, int data, int second, bool right, bool shift,
                     bool ctrl, bool alt);
    // A scripted left click on the first entry of that name (and part, unless -1); false without one.
    bool clickWidget(const std::string& name, int part, bool shift, bool ctrl, bool alt);
    bool hoverWidget(ui::ScreensWindow& window, const std::string& name, int part);
    // True when something scrolled; delta in 1/120 of a notch.
    bool wheel(int x, int y, int delta);
    bool diploKey(int key);
    // Esc for the screens: true when something closed.
    bool escape();

    // The tool tip of an entry's widget, UTF-8 with markup: vrnscreens.widgetText(file id, name) for items
    // without a widget of the game's, the game core's help for the others. Kept as the current help text
    // (vrnhost.ui_help_string answers it); a Python error is printed, answers "" and keeps the help.
    static std::string widgetText(const Entry& entry);

    const std::vector<Entry>& entries() const { return entries_; }
    int mainScreenId() const { return mainScreenId_; }
    bool active() const { return active_; }
    int errorCount() const { return errorCount_; }
    iface::Utility& utility() { return *utility_; }

    // The main menu. showMenu puts it up (false when its module fails: nothing is shown); maps are the map
    // scripts' module names, folders the places of saved games, mods the mods played here before, message
    // why the last choice could not be played (shown on the load page), page the page to open first.
    bool showMenu(int width, int height, const std::string& title, const std::vector<std::string>& maps,
                  const std::vector<SaveFolder>& folders, const std::vector<std::string>& mods,
                  const std::string& message, const std::string& page);
    // The player's answer, once; empty while the player chooses, in game mode and after a Python error.
    std::optional<MenuResult> takeMenuChoice();
    // Takes the menu down and switches the bridge off; the window's display list is the caller's.
    void closeMenu();

private:
    iface::Utility* utility_;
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
    uint32_t diplomacyRevision_ = 0;
    int64_t overlayVersion_ = 0;
    std::chrono::steady_clock::time_point lastUpdateAt_{};
    bool diplomacyOpen_ = false;
    bool switchedOff_ = false;

    void applySize(std::chrono::steady_clock::time_point now, int width, int height, bool menu);
    void updateDiplomacy();
    void beginDiplomacyTalk();
    void updateMinimapOverlay(ui::ScreensWindow& window);
    void updateHelpBox(ui::ScreensWindow& window, int height);
    void countError(ui::ScreensWindow& window);
    const Entry* findEntry(const std::string& name, int part) const;
};

// Offers a key (the game's key number) to the game's event handler; true when it took it.
bool sendKeyboardEvent(PythonScreens& bridge, int key, bool shift, bool ctrl, bool alt, int mouseX,
                       int mouseY, int plotX, int plotY);
// The function name and item id of a widget name: the longest run of digits at its end is the id (read
// saturating, 0 without digits), the rest the name.
std::pair<std::string, int> splitWidgetName(const std::string& name);

// The display list (`vrnscreens.display()`, after `vrnscreens.dump` when VRN_UI_DUMP is set) read into
// items and entries. Entries are appended as they are read, so an error leaves those read before it.
std::vector<ui::UiItem> readDisplayList(int mainScreenId, const LeaderLookup& leaders,
                                        std::vector<PythonScreens::Entry>& entries);

// One display-list tuple into an item and an entry; false for an unknown kind name.
bool readDisplayItem(pybind11::handle tuple, int mainScreenId, const LeaderLookup& leaders, ui::UiItem& item,
                     PythonScreens::Entry& entry);

} // namespace vrn::ui
