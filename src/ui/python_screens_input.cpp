// The player's input to the game's Python screens: clicks on display items, finished movies, scripted
// clicks and hovers, the wheel, keys and Esc. What a click means is decided by the clicked entry: the
// screens module answers pull-down lists, table headers, scroll bars and the diplomacy talk itself, the
// game core runs widget actions, and the game's input handler hears about the rest.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/held_modifiers.hpp"
#include "iface/utility.hpp"
#include "logs/play_log.hpp"
#include "platform/leading_int.hpp"
#include "platform/warn.hpp"
#include "python/interface_texts.hpp"
#include "python/python_values.hpp"
#include "ui/python_screens.hpp"
#include "ui/screens_guard.hpp"

#include <SDL.h>
#include <cstdio>

namespace py = pybind11;

namespace vrn::ui {

namespace {

// An entry with this widget type, or with a negative one, runs no game core action in click(); the
// game's input handler still hears about it.
constexpr int noWidget = 35;
constexpr int widgetGlobeLayer = 160;
constexpr int widgetGlobeOption = 161;
constexpr int firstWorldBuilderWidget = 38;
constexpr int lastWorldBuilderWidget = 54;
constexpr int widgetCloseScreen = 157;
constexpr int optionsScreen = 31002;
constexpr int turnLogScreen = 31001;
constexpr int keyEventDown = 6;
constexpr int keyEventUp = 7;
constexpr int globeKindUnits = 1;
constexpr int globeKindResources = 2;
// Bits 3 and 2, so the mask is 8 + 4 = 12. It is OR-ed into the dirty bits, which leaves other
// pending bits set.
constexpr unsigned dirtyGlobeBits = (1u << 3) | (1u << 2);

bool isOneOf(const std::string& kind, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (kind == name)
            return true;
    return false;
}

// The globe layer of that index among the game's, or none when it is the one chosen already (with
// byIndex); otherwise the layer's option.
void selectGlobeLayer(iface::Utility& utility, bool byIndex, int value)
{
    iface::Engine& engine = utility.engine;
    if (byIndex) {
        std::vector<GkGlobeLayerData> layers;
        GkGlobals::getInstance().getGame().getGlobeLayers(layers);
        // Choosing the layer that is already on turns it off: with layer 2 shown, a value of 2
        // stores -1 and a value of 3 stores 3.
        const int chosen = engine.globeLayer.load() == value ? -1 : value;
        engine.globeLayer.store(chosen);
        // The option goes back to 0 with the layer, so a number chosen under one layer is not
        // carried over to the next.
        engine.globeOption.store(0);
        // The index comes from the display list and may be -1 or past the end. The range test
        // stands before the && in both lines below, so the vector is not read then and both icon
        // flags become false.
        const bool known = chosen >= 0 && size_t(chosen) < layers.size();
        engine.resourceIcons.store(known && layers[size_t(chosen)].m_type == globeKindResources);
        engine.unitIcons.store(known && layers[size_t(chosen)].m_type == globeKindUnits);
    } else {
        engine.globeOption.store(value);
    }
    // Raised after the stores of either branch, so that a reader who notices the new revision
    // finds the new layer or option behind it.
    engine.viewRevision.fetch_add(1);
    utility.interface.dirtyBits.fetch_or(dirtyGlobeBits);
}

// Fills the game core's widget structure from the entry and runs one of its two actions; click()
// asks for the alternative one on a right click.
void runWidgetAction(iface::Utility& utility, const PythonScreens::Entry& entry, bool alternative, bool shift,
                     bool ctrl, bool alt)
{
    GkWidgetDataStruct widget{entry.data1, entry.data2, entry.option, entry.widgetType};
    // The object has a name so that it lives until the function ends and spans the action below.
    // An unnamed temporary would be gone before the action ran.
    const iface::HeldModifiers held(utility, shift, ctrl, alt);
    if (alternative)
        GkDLLWidgetData::getInstance().executeAltAction(widget);
    else
        GkDLLWidgetData::getInstance().executeAction(widget);
}

// The module whose handleInput hears about an entry.
const char* inputModule(const PythonScreens::Entry& entry, bool menuMode)
{
    // The order of these tests matters: the name prefix wins over the file id, so such an entry
    // goes to this module whatever screen it stands on.
    if (entry.name.size() > 4 && entry.name.starts_with("VRNWB"))
        return "vrnwb";
    // Tested before menu mode, so the options screen keeps its own handler when it is opened over
    // the main menu.
    if (entry.fileId == optionsScreen)
        return "vrnoptions";
    if (menuMode)
        return "vrnmenu";
    if (entry.fileId == turnLogScreen)
        return "vrnturnlog";
    return "GkScreensInterface";
}

} // namespace

// Digits in the middle stay in the name: "Row12Button7" gives {"Row12Button", 7}, "Close" gives
// {"Close", 0} and "42" gives {"", 42}.
std::pair<std::string, int> splitWidgetName(const std::string& name)
{
    size_t digits = name.size();
    // The test for digits > 0 comes first, so an empty name or one made of digits alone does not
    // read before its start.
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // A widget name may end in any number of digits: the id saturates instead of overflowing.
    const int id = digits < name.size() ? parseLeadingInt(std::string_view(name).substr(digits)) : 0;
    return {name.substr(0, digits), id};
}

void PythonScreens::pumpInput(ui::ScreensWindow& window)
{
    if (!active_)
        return;
    // Kept for click(), which passes the position to the script for scroll bars. The whole batch
    // uses this one reading, and a scripted click uses the one from the latest pump.
    std::tie(mouseX_, mouseY_) = window.mousePosition();
    for (const std::string& path : window.takeFinishedMovies()) {
        for (const Entry& entry : entries_) {
            if (entry.moviePath == path) {
                // Copied because the handler runs scripts while this loop stands on an element of
                // entries_. The break leaves the loop without touching the vector again, so the
                // first entry with the path is the one told.
                const Entry copy = entry;
                handleInput(copy, notifyMovieDone, 0, 0, false, false, false, false);
                break;
            }
        }
    }
    for (const ui::UiClick& queued : window.takeUiClicks()) {
        // The index was queued against the list of that time. An earlier click of this batch may
        // have brought a shorter list, so it is checked against the present size for each click.
        if (queued.index < 0 || size_t(queued.index) >= entries_.size())
            continue;
        // A copy: the click may read a new display list into the entries.
        const Entry entry = entries_[size_t(queued.index)];
        if (logs::playLogEnabled())
            std::printf("  mouse on %d/%s/%d\n", entry.fileId, entry.name.c_str(), entry.part);
        click(entry, queued.right, queued.shift, queued.ctrl, queued.alt);
    }
}

// Works as a chain of cases, and those that settle the click return before the input handler is
// called. The scripts run here may refill entries_, so callers pass a copy and not an element of
// it. A Python error in one step also skips the later ones.
void PythonScreens::click(const Entry& entry, bool right, bool shift, bool ctrl, bool alt)
{
    guardScreens("a click", [&] {
        py::module_ screens = py::module_::import("vrnscreens");
        const std::string& kind = entry.kindName;
        // Played before the click is sorted out, so a right click on a drop-down makes the sound
        // although it opens nothing.
        if (isOneOf(kind, {"button", "imagebutton", "checkbox", "endbutton", "dropdown", "option"}))
            utility_->sounds.play(kind == "checkbox" ? "AS2D_IF_CHECKBOX" : "AS2D_IF_SELECT", std::nullopt);
        int notify = notifyClicked;
        // Cut to the low 16 bits: part 65537 is sent as 1, and an entry without a part (-1) as 0.
        // The list cases below replace it with uncut values.
        int data = entry.part >= 0 ? entry.part & 0xFFFF : 0;
        int second = 0;
        const py::str name(entry.name);

        // Headers and scroll bars close an open list with either button but act on the left one
        // alone. They stand before the diplomacy test, so they also sort and scroll on that
        // screen.
        if (kind == "header") {
            screens.attr("closeDropdown")();
            if (!right)
                screens.attr("sortBy")(entry.fileId, name, entry.part);
            return;
        }
        if (kind == "scrollbar") {
            screens.attr("closeDropdown")();
            if (!right)
                screens.attr("scrollTo")(entry.fileId, name, entry.part, mouseX_, mouseY_);
            return;
        }
        // What is left of the diplomacy screen goes to the talk, drop-downs included. The script
        // is told which button it was, and neither the game core nor the input handler hears of
        // it.
        if (entry.fileId == diplomacyScreen) {
            screens.attr("closeDropdown")();
            screens.attr("diploClick")(name, entry.part, right, shift);
            return;
        }
        if (kind == "option") {
            // The list is not closed beforehand here, unlike in the other branches, because
            // chooseOption has to deal with the open one. A right click stops before that call,
            // and a false answer ends the click.
            if (right || !readTruthOf(screens.attr("chooseOption")(entry.fileId, name, entry.part)))
                return;
            notify = notifyListItemSelected;
            data = entry.part;
        } else {
            screens.attr("closeDropdown")();
            if (kind == "dropdown") {
                if (!right)
                    screens.attr("openDropdown")(entry.fileId, name);
                return;
            }
        }
        if (kind == "cell" && !right) {
            // None keeps the plain click with the part as data. A pair turns it into a list
            // selection: (2, 5) sends code 11 with data 2 and second value 5.
            const py::object picked = screens.attr("rowClicked")(entry.fileId, name, entry.part, shift, ctrl);
            if (!picked.is_none()) {
                const std::pair<int, int> cell = readIntPair(picked, "rowClicked");
                notify = notifyListItemSelected;
                data = cell.first;
                second = cell.second;
            }
        }

        const int type = entry.widgetType;
        // The host carries out these widget types itself on a left click and returns, so the input
        // handler is not called. On a right click they run the game core's alternative action and
        // go on to the handler.
        if (type == widgetGlobeLayer || type == widgetGlobeOption || type == widgetCloseScreen ||
            (type >= firstWorldBuilderWidget && type <= lastWorldBuilderWidget)) {
            if (right) {
                runWidgetAction(*utility_, entry, true, shift, ctrl, alt);
            } else {
                if (type == widgetGlobeLayer || type == widgetGlobeOption)
                    selectGlobeLayer(*utility_, type == widgetGlobeLayer, entry.data1);
                else if (type == widgetCloseScreen) {
                    // Hidden first and reported as closed afterwards, as in escape(). If hide
                    // raises, onClose is not called.
                    screens.attr("hide")(entry.fileId);
                    py::module_::import("GkScreensInterface").attr("onClose")(py::make_tuple(entry.fileId));
                } else
                    py::module_::import("vrnwb").attr("widgetClicked")(type, entry.data1, entry.data2);
                return;
            }
        } else if (type >= 0 && type != noWidget) {
            // Runs before the handler, so the game core has acted by the time the script hears of
            // the click.
            runWidgetAction(*utility_, entry, right, shift, ctrl, alt);
        }
        // Toggled ahead of the handler, which can then read the new state of the box.
        if (entry.isCheckBox && !right)
            screens.attr("toggle")(entry.fileId, name);
        handleInput(entry, notify, data, second, right, shift, ctrl, alt);
    });
}

// Has a guard of its own because pumpInput calls it directly for finished movies, outside the
// guard of click().
void PythonScreens::handleInput(const Entry& entry, int notifyCode, int data, int second, bool right,
                                bool shift, bool ctrl, bool alt)
{
    guardScreens("the input handler", [&] {
        const auto [function, itemId] = splitWidgetName(entry.name);
        const py::object flags = py::module_::import("GkPythonExtensions").attr("MouseFlags");
        const py::object button = flags.attr(right ? "MOUSE_RBUTTONUP" : "MOUSE_LBUTTONUP");
        // The handler reads the tuple by position, so the order is fixed; the eleventh value is a
        // constant 0. The name goes as bytes, since a std::string would be decoded as UTF-8 and
        // raise on other text.
        const py::tuple values =
            py::make_tuple(notifyCode, data, button, itemId, entry.fileId, py::bytes(function), shift, ctrl,
                           alt, second, 0, entry.widgetType, entry.data1, entry.data2, entry.option);
        py::module_::import(inputModule(entry, menuMode_)).attr("handleInput")(values);
    });
}

// Takes the first match in display order. The pointer leads into entries_ and is void once the
// list is read again.
const PythonScreens::Entry* PythonScreens::findEntry(const std::string& name, int part) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name && (part == -1 || entry.part == part))
            return &entry;
    return nullptr;
}

bool PythonScreens::clickWidget(const std::string& name, int part, bool shift, bool ctrl, bool alt)
{
    const Entry* found = findEntry(name, part);
    if (found == nullptr)
        return false;
    // Copied before the click, which may refill entries_ and leave the found pointer dangling.
    const Entry entry = *found;
    if (logs::playLogEnabled()) {
        // Logging a click leaves the help that the scripts read as it was.
        const std::wstring help = python::lastWidgetHelp();
        const std::string text = widgetText(entry);
        python::setLastWidgetHelp(help);
        std::printf("  clicked %s/%d (widget %d, %d, %d): %s\n", name.c_str(), entry.part, entry.widgetType,
                    entry.data1, entry.data2, text.c_str());
    }
    click(entry, false, shift, ctrl, alt);
    // True means that the widget was found; a script error during the click does not change it.
    return true;
}

bool PythonScreens::hoverWidget(ui::ScreensWindow& window, const std::string& name, int part)
{
    if (entries_.empty())
        return false;
    const Entry* found = findEntry(name, part);
    if (found == nullptr)
        return false;
    ui::ScreenLayer& layer = window.screenLayer();
    // Items and entries share their order, so the distance from the first entry is also the item's
    // index. When the layer holds fewer items, nothing is hovered, yet the answer stays true.
    const size_t index = size_t(found - entries_.data());
    layer.hovered = index < layer.items().size() ? int(index) : -1;
    layer.mouseX = layer.mouseY = -1;
    return true;
}

bool PythonScreens::wheel(int x, int y, int delta)
{
    if (!active_)
        return false;
    // Stays false when the script raises, so the caller may use the wheel for something else.
    bool scrolled = false;
    guardScreens("the wheel", [&] {
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        scrolled = readTruthOf(py::module_::import("vrnscreens").attr("wheel")(x, y, delta, shift));
    });
    return scrolled;
}

// Sends the press and the release of the key in one call, with the modifiers held over both. An
// error during the press skips the release and answers false.
bool sendKeyboardEvent(PythonScreens& bridge, int key, bool shift, bool ctrl, bool alt, int mouseX,
                       int mouseY, int plotX, int plotY)
{
    bool taken = false;
    const iface::HeldModifiers held(bridge.utility(), shift, ctrl, alt);
    guardScreens("a key", [&] {
        const py::object events = py::module_::import("GkEventInterface");
        for (const int type : {keyEventDown, keyEventUp}) {
            const py::tuple values = py::make_tuple(py::bytes("kbdEvent"), type, key, mouseX, mouseY, plotX,
                                                    plotY, false, false, alt, ctrl, shift, false);
            const py::object answer = events.attr("onEvent")(values);
            // The answer to the press decides. The release is sent even when the press was taken,
            // and its answer is dropped.
            if (type == keyEventDown)
                taken = !answer.is_none() && readTruthOf(answer);
        }
    });
    return taken;
}

bool PythonScreens::diploKey(int key)
{
    if (!active_ || !utility_->isDiplomacy())
        return false;
    bool taken = false;
    guardScreens("a diplomacy key",
                 [&] { taken = readTruthOf(py::module_::import("vrnscreens").attr("diploKey")(key)); });
    return taken;
}

// Closes one thing per key press, trying an open list, then the menu or the talk, then the other
// screens. A true answer to closeDropdown ends it there, so the screen under the list stays up.
bool PythonScreens::escape()
{
    if (!active_)
        return false;
    bool closed = false;
    guardScreens("Esc", [&] {
        py::module_ screens = py::module_::import("vrnscreens");
        if (readTruthOf(screens.attr("closeDropdown")())) {
            closed = true;
            return;
        }
        if (menuMode_) {
            closed = readTruthOf(py::module_::import("vrnmenu").attr("escape")());
            return;
        }
        if (utility_->isDiplomacy()) {
            closed = readTruthOf(screens.attr("diploEscape")());
            return;
        }
        // A private copy of the keys: closing a screen runs scripts that may add screens.
        const py::list ids(screens.attr("_screens").attr("keys")());
        // Stops at the first screen that agrees to close; those that refuse are passed over and
        // stay.
        for (py::handle id : ids) {
            if (!readTruthOf(screens.attr("closeOnEscape")(id)))
                continue;
            screens.attr("hide")(id);
            py::module_::import("GkScreensInterface").attr("onClose")(py::make_tuple(id));
            closed = true;
            return;
        }
    });
    return closed;
}

} // namespace vrn::ui
