// The screens bridge's per-step work: the window's size and mouse for the screens, the game's per-frame
// screen hooks, the game core's requests (turn log, dirty bits, diplomacy talks), the display list when it
// changed, the minimap overlay and the help box. Python errors never stop the game: they are printed and,
// in game mode, counted; past the limit the host's own interface takes over for good.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "python/python_values.hpp"
#include "ui/python_screens.hpp"
#include "ui/screens_guard.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <utility>
#include <variant>

namespace py = pybind11;

namespace vrn::ui {

namespace {

using Clock = std::chrono::steady_clock;

// A window being resized is laid out once its size has stayed this long.
constexpr auto settleTime = std::chrono::milliseconds(300);
// The longest step in seconds that the screens are told of.
constexpr double maxStep = 0.25;
constexpr int turnLogToggle = 1;
constexpr int turnLogShow = 2;
constexpr int turnLogRefresh = 3;
// The overlay's grid is the game's or a replay's: larger than this on a side is no map.
constexpr int64_t maxOverlaySide = 4096;
constexpr float defaultHelpX = 7;
constexpr float helpAboveBottom = 172;
constexpr float defaultHelpWidth = 350;
constexpr float minHelpWidth = 200;

// The mouse position can be -1, and the scripts are given 0 then.
int atLeastZero(int value)
{
    return std::max(value, 0);
}

py::object textArgValue(const texts::TextArg& arg)
{
    if (const auto* number = std::get_if<int64_t>(&arg))
        return py::int_(*number);
    if (const auto* real = std::get_if<double>(&arg))
        return py::float_(*real);
    // The last alternative is fetched without a test, so a type added to the variant needs its own
    // branch above or this throws.
    return python::pyUnicodeFromWide(std::get<std::wstring>(arg));
}

// (x, y, colour) entries of a script's list that fall on the grid, in order.
template <class Use> void forEachPlaced(py::handle values, int width, int height, Use&& use)
{
    // Turns the script's sequence into a tuple of its own, so the loop does not depend on the
    // script's object. Null means that it was no iterable, and Python's error is passed on.
    const py::tuple entries = py::reinterpret_steal<py::tuple>(PySequence_Tuple(values.ptr()));
    if (!entries)
        throw py::error_already_set();
    for (py::handle entry : entries) {
        const py::tuple t = py::reinterpret_steal<py::tuple>(PySequence_Tuple(entry.ptr()));
        if (!t)
            throw py::error_already_set();
        if (t.size() < 3)
            throw ScriptValueError("an overlay entry is no (x, y, colour)");
        const int x = readIntOf(t[0], "an overlay x");
        const int y = readIntOf(t[1], "an overlay y");
        const uint32_t colour = readColourOf(t[2], "an overlay colour");
        // Tested after the three values are read, so a wrong type raises even for a plot off the
        // grid. On a 10 x 5 grid, x runs from 0 to 9 and y from 0 to 4; other plots are dropped.
        if (x >= 0 && x < width && y >= 0 && y < height)
            use(x, y, colour);
    }
}

} // namespace

// The resolution has to be set before the interface is shown, since its layout depends on it.
// Marking everything dirty last makes the next update force a redraw.
bool PythonScreens::startMainInterface(int width, int height)
{
    active_ = guardScreens("the main interface", [&] {
        py::module_::import("vrnscreens").attr("setResolution")(width, height);
        mainScreenId_ =
            readIntOf(py::module_::import("GkScreenEnums").attr("MAIN_INTERFACE"), "MAIN_INTERFACE");
        py::module_::import("GkScreensInterface").attr("showMainInterface")();
        utility_->interface.makeAllDirty();
    });
    if (active_) {
        // Noted as applied, so the first update does not reset the interface that was just built.
        requestedWidth_ = appliedWidth_ = width;
        requestedHeight_ = appliedHeight_ = height;
    }
    return active_;
}

// Each new size restarts the wait: if the window changes at 0 ms and again at 200 ms, the layout
// is done after 500 ms. A window that returns to its applied size in the meantime is left alone.
void PythonScreens::applySize(Clock::time_point now, int width, int height, bool menu)
{
    if (width != requestedWidth_ || height != requestedHeight_) {
        requestedWidth_ = width;
        requestedHeight_ = height;
        sizeChangedAt_ = now;
    }
    if ((requestedWidth_ == appliedWidth_ && requestedHeight_ == appliedHeight_) ||
        now - sizeChangedAt_ <= settleTime)
        return;
    // Stored before the scripts run, so a layout that fails is not tried again on each step but
    // waits for the next resize.
    appliedWidth_ = requestedWidth_;
    appliedHeight_ = requestedHeight_;
    py::module_ screens = py::module_::import("vrnscreens");
    if (menu) {
        screens.attr("setResolution")(width, height);
        py::module_::import("vrnmenu").attr("relayout")();
        return;
    }
    // The main screen is emptied before the new resolution is set and the interface shown again;
    // otherwise its old widgets would still be there when it is rebuilt.
    screens.attr("reset")(mainScreenId_);
    screens.attr("setResolution")(width, height);
    py::module_::import("GkScreensInterface").attr("showMainInterface")();
    utility_->interface.makeAllDirty();
}

void PythonScreens::update(ui::ScreensWindow& window, int width, int height)
{
    if (!active_)
        return;
    // Plain names rather than a structured binding: the lambdas below capture them.
    const std::pair<int, int> mouse = window.mousePosition();
    const int mouseX = mouse.first, mouseY = mouse.second;
    auto readList = [&](py::module_& screens) {
        const int64_t version = readIntOf(screens.attr("version")(), "the display version");
        if (version != displayVersion_) {
            // Noted before the list is read, so a list that raises is not read again until the
            // script reports another version.
            displayVersion_ = version;
            fetchDisplayList([&](std::vector<ui::UiItem> items) { window.setUiItems(std::move(items)); });
        }
    };

    // The menu has a shorter step without the game's hooks, diplomacy, overlay or help box. Its
    // errors are not counted towards the limit.
    if (menuMode_) {
        guardScreens("the menu update", [&] {
            py::module_ screens = py::module_::import("vrnscreens");
            applySize(Clock::now(), width, height, true);
            screens.attr("setMouse")(atLeastZero(mouseX), atLeastZero(mouseY));
            readList(screens);
        });
        return;
    }

    // One guard spans the whole step, so the first error skips what follows it and counts once.
    const bool stepsDone = guardScreens("the screens update", [&] {
        py::module_ screens = py::module_::import("vrnscreens");
        const Clock::time_point now = Clock::now();
        applySize(now, width, height, false);
        // The applied size and not the window's present one, so that the screens keep their old
        // layout while the window is being resized.
        screens.attr("setResolution")(appliedWidth_, appliedHeight_);
        screens.attr("setMouse")(atLeastZero(mouseX), atLeastZero(mouseY));
        py::module_ game = py::module_::import("GkScreensInterface");
        game.attr("forceScreenUpdate")(mainScreenId_);

        // Takes the request and clears it in one atomic step, so one made just afterwards waits
        // for the next update and is not lost.
        switch (utility_->interface.turnLogRequest.exchange(0)) {
        case turnLogToggle:
            py::module_::import("vrnturnlog").attr("toggle")();
            break;
        case turnLogShow:
            py::module_::import("vrnturnlog").attr("show")();
            break;
        case turnLogRefresh:
            py::module_::import("vrnturnlog").attr("refresh")();
            break;
        default:
            break;
        }

        // The time since the last step in seconds: 0 on the first one, 0.016 after 16 ms, and 0.25
        // after a pause of two seconds.
        const double dt = lastUpdateAt_ == Clock::time_point{}
                              ? 0.0
                              : std::min(maxStep, std::chrono::duration<double>(now - lastUpdateAt_).count());
        lastUpdateAt_ = now;
        // A tuple of its own, because the updates below run scripts that may show or hide screens.
        const py::tuple shown =
            py::reinterpret_steal<py::tuple>(PySequence_Tuple(screens.attr("shownScreens")().ptr()));
        if (!shown)
            throw py::error_already_set();
        for (py::handle id : shown) {
            const int fileId = readIntOf(id, "a shown screen");
            // The host's talk is no screen of the game's scripts; updateDiplomacy looks after it.
            if (fileId != diplomacyScreen)
                game.attr("update")(py::make_tuple(fileId, dt));
        }
        // Checked after the screens have been updated, so bits they set count in this step. The
        // bits are read here and not cleared.
        if ((utility_->interface.dirtyBits.load() & iface::Interface::allDirtyBits) != 0)
            game.attr("forceScreenRedraw")(mainScreenId_);
        // Done before the list is read, so that a talk beginning now is already in this step's
        // items.
        updateDiplomacy();
        readList(screens);
        updateMinimapOverlay(window);
    });
    if (!stepsDone)
        countError(window);
    // Runs after a failed step too. If countError has just emptied the entries, the range test
    // there leaves the text empty.
    updateHelpBox(window, height);
}

void PythonScreens::countError(ui::ScreensWindow& window)
{
    // Twenty errors are put up with and the twenty-first switches the screens off. Once they are
    // off, the count stands still.
    if (switchedOff_ || ++errorCount_ <= maxScreenErrors)
        return;
    std::printf("  the game's screens failed too often: the host's own interface again\n");
    std::fflush(stdout);
    switchedOff_ = true;
    active_ = false;
    // Emptied together with the window's items, so that an index still means the same widget part
    // in both lists.
    entries_.clear();
    window.setUiItems({});
}

// A new talk is looked for while none is open. The revision tells when to show the talk again, and
// a change between open and closed marks the whole interface dirty.
void PythonScreens::updateDiplomacy()
{
    diplomacy::DiplomacySession& session = utility_->diplomacy;
    iface::Interface& ui = utility_->interface;
    if (!session.isOpen())
        beginDiplomacyTalk();
    if (session.revision != diplomacyRevision_) {
        diplomacyRevision_ = session.revision;
        py::module_::import("vrnscreens").attr("diploShow")();
    }
    if (session.isOpen() != diplomacyOpen_) {
        diplomacyOpen_ = session.isOpen();
        ui.makeAllDirty();
    }
}

void PythonScreens::beginDiplomacyTalk()
{
    diplomacy::DiplomacySession& session = utility_->diplomacy;
    iface::Interface& ui = utility_->interface;
    // The oldest request first, even while a popup is shown; otherwise the active player's next talk, once
    // no popup is shown or waiting.
    if (!session.pendingRequests.empty()) {
        // Moved out before the erase destroys the front element. The release then gives the
        // parameters up as a raw pointer, so the request does not free them when it goes.
        diplomacy::DiplomacySession::PendingRequest request = std::move(session.pendingRequests.front());
        session.pendingRequests.erase(session.pendingRequests.begin());
        session.begin(request.parameters.release(), request.player);
    } else if (!ui.isPopupShown() && !ui.hasPendingPopups()) {
        GkGlobals& globals = GkGlobals::getInstance();
        const int active = globals.getGame().getActivePlayer();
        // There may be no active player, with a number below 0; the range is checked before the
        // number is used to fetch a player.
        if (active < 0 || active >= globals.getMAX_PLAYERS())
            return;
        GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(active);
        if (player.getDiplomacy().empty())
            return;
        GkDiploParameters* parameters = player.popFrontDiplomacy();
        if (parameters == nullptr)
            return;
        session.begin(parameters, active);
    }
    // The session may not have opened after begin, and the game's script is not called then.
    if (!session.isOpen())
        return;
    const std::vector<texts::TextArg> args = session.commentArgs();
    py::list values;
    // The script gets the comment, the number of arguments and then the arguments themselves: two
    // arguments make (comment, 2, first, second).
    values.append(session.comment);
    values.append(py::int_(args.size()));
    for (const texts::TextArg& arg : args)
        values.append(textArgValue(arg));
    py::module_::import("GkDiplomacyInterface").attr("beginDiplomacy")(py::tuple(values));
}

// Hands the script the version shown now. None means that there is nothing new, and the window
// keeps its overlay.
void PythonScreens::updateMinimapOverlay(ui::ScreensWindow& window)
{
    const py::object answer = py::module_::import("vrnscreens").attr("minimapOverlay")(overlayVersion_);
    if (answer.is_none())
        return;
    const py::tuple r = py::reinterpret_steal<py::tuple>(PySequence_Tuple(answer.ptr()));
    if (!r)
        throw py::error_already_set();
    // A short answer takes the overlay away. The version returns to its starting value of 0, so
    // the next call asks as if none had been shown.
    if (r.size() < 7) {
        overlayVersion_ = 0;
        window.setMinimapOverlay(ui::MinimapOverlay{});
        return;
    }
    ui::MinimapOverlay overlay;
    py::object version = r[0];
    const int64_t newVersion = version.cast<int64_t>();
    overlay.width = readIntOf(r[1], "the overlay width");
    overlay.height = readIntOf(r[2], "the overlay height");
    overlay.gameMap = readTruthOf(r[3]);
    overlay.territory = float(readFloatOf(r[4], "the overlay territory"));
    overlay.wholeMap = r.size() >= 8 && readTruthOf(r[7]);
    // For the game's own map the grid size comes from the game core and replaces the one the
    // script gave.
    if (overlay.gameMap) {
        GkMap& map = GkGlobals::getInstance().getMap();
        overlay.width = map.getGridWidth();
        overlay.height = map.getGridHeight();
    }
    // Negative sizes count as 0. The 64-bit type and the limit below keep the product in range: at
    // most 4096 x 4096 = 16777216 cells.
    const int64_t width = std::max(overlay.width, 0), height = std::max(overlay.height, 0);
    if (width > maxOverlaySide || height > maxOverlaySide) {
        reportScriptValueOnce(
            fmt::format("screens: a minimap overlay of {} x {} plots is larger than {} x {}: refused", width,
                        height, maxOverlaySide, maxOverlaySide));
        // The former overlay stays in the window, and its version is kept as well.
        return;
    }
    // Plots that the script does not name keep colour 0.
    overlay.cells.assign(size_t(width * height), 0);
    forEachPlaced(r[5], overlay.width, overlay.height, [&](int x, int y, uint32_t colour) {
        // The cells lie row by row: on a grid 10 wide, plot (3, 2) is cell 2 * 10 + 3 = 23. The
        // grid test in forEachPlaced keeps the index in range, and a later entry for the same plot
        // replaces an earlier one.
        overlay.cells[size_t(y) * size_t(width) + size_t(x)] = colour;
    });
    forEachPlaced(r[6], overlay.width, overlay.height, [&](int x, int y, uint32_t colour) {
        // Flashes are a list and not a grid, so several on one plot are kept in the script's
        // order.
        overlay.flashes.push_back({x, y, colour});
    });
    // Advanced after both lists have been read; an error before this point leaves the old version,
    // and the next update asks again.
    overlay.version = overlayVersion_ = newVersion;
    window.setMinimapOverlay(std::move(overlay));
}

// Works when the hovered item changes, so the text and its place stay as they are while the mouse
// rests on one item.
void PythonScreens::updateHelpBox(ui::ScreensWindow& window, int height)
{
    ui::ScreenLayer& layer = window.screenLayer();
    const int hovered = layer.hovered;
    if (hovered == helpItem_)
        return;
    // Noted before the scripts run, so a tool tip that fails is not asked for again on each step.
    helpItem_ = hovered;
    std::string text;
    // The layer's index can be -1 or lie past the entries, for instance after they were emptied;
    // the text is empty then.
    if (hovered >= 0 && size_t(hovered) < entries_.size())
        text = widgetText(entries_[size_t(hovered)]);
    // These values stand when the script names no help area. In a window 768 high, y is 768 - 172
    // = 596.
    float x = defaultHelpX, y = float(height) - helpAboveBottom, width = defaultHelpWidth;
    bool right = true, down = false;
    guardScreens("the help area", [&] {
        const py::object area = py::module_::import("vrnscreens").attr("helpArea")();
        if (area.is_none())
            return;
        const py::tuple t = py::reinterpret_steal<py::tuple>(PySequence_Tuple(area.ptr()));
        if (!t)
            throw py::error_already_set();
        // Assigned one by one, so an error partway keeps the values read before it and the
        // defaults for the rest.
        x = float(readFloatOf(t[0], "the help x"));
        y = float(readFloatOf(t[1], "the help y"));
        width = float(readFloatOf(t[2], "the help width"));
        right = readTruthOf(t[4]);
        down = readTruthOf(t[5]);
    });
    layer.helpText = platform::wideFromUtf8(text);
    layer.helpX = x;
    layer.helpY = y;
    // A script's width of 120 is raised to 200; wider ones are taken as they are.
    layer.helpWidth = std::max(width, minHelpWidth);
    layer.helpExtendsRight = right;
    layer.helpExtendsDown = down;
}

} // namespace vrn::ui
