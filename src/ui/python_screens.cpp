/*
 * Turns the display list that the Python module vrnscreens returns into UiItem values and, beside
 * them, Entry records holding the widget data of the same items. fetchDisplayList starts a pass:
 * the list is copied, each tuple is checked and converted, and steps for particular kinds then
 * unpack the texts that carry several values. The two vectors grow together, so one index finds an
 * item and its entry. widgetText later takes such an entry and gets its help text, from the game
 * or from the script. A bad value leaves here as a Python exception, thrown through the C++
 * callers.
 */
#include "ui/python_screens.hpp"

#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkScreens.h"
#include "python/interface_texts.hpp"
#include "python/python_values.hpp"
#include "texts/game_text.hpp"
#include "ui/image_cache.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace py = pybind11;

namespace vrn::ui {

using ui::UiItemKind;

// readDisplayItem searches this by the script's word, and an item whose word has no row is
// skipped. Two words may share a kind, as "cell" and "option" do; Entry::kindName keeps the word
// itself, so they can still be told apart.
const std::array<UiItemKindName, 26> uiItemKindNames = {{
    {"panel", UiItemKind::Panel},
    {"image", UiItemKind::Image},
    {"imagebutton", UiItemKind::ImageButton},
    {"button", UiItemKind::Button},
    {"checkbox", UiItemKind::CheckBox},
    {"label", UiItemKind::Label},
    {"text", UiItemKind::Text},
    {"multiline", UiItemKind::Multiline},
    {"bar", UiItemKind::Bar},
    {"line", UiItemKind::Line},
    {"header", UiItemKind::Header},
    {"cell", UiItemKind::Cell},
    {"dropdown", UiItemKind::Dropdown},
    {"endturn", UiItemKind::EndTurn},
    {"endbutton", UiItemKind::EndButton},
    {"minimap", UiItemKind::Minimap},
    {"graphic", UiItemKind::Graphic},
    {"separator", UiItemKind::Separator},
    {"edit", UiItemKind::Edit},
    {"slider", UiItemKind::Slider},
    {"option", UiItemKind::Cell},
    {"flag", UiItemKind::Flag},
    {"scrollbar", UiItemKind::ScrollBar},
    {"leaderhead", UiItemKind::Leaderhead},
    {"model", UiItemKind::Model},
    {"movie", UiItemKind::Movie},
}};

namespace {

// Widget type of items that have no widget of their own.
constexpr int noWidget = 35;
// The hit test a script sets to keep an item from taking clicks.
constexpr int hitTestNone = 4;
// Sortable table headers are given as parts of -100 - column.
constexpr int sortHeaderPart = -100;
// An item with this style counts as opaque on every screen, the main one included.
constexpr const char* dropListStyle = "__droplist";
// Coordinates and the like beyond this are no screen's; clamping keeps float conversions defined.
constexpr double floatBound = 1e9;

// A wrong-typed value is a Python error of the screen that gave it, raised as one.
[[noreturn]] void typeError(const std::string& message)
{
    PyErr_SetString(PyExc_TypeError, message.c_str());
    // error_already_set takes over the Python error that is pending when it is constructed, so the
    // error must be set before this throw.
    throw py::error_already_set();
}

// Values every item has: key, kind, rectangle, clip, style, text, textures, font, flags, state, enabled,
// hit test, colour, widget type, data1, data2 and option.
constexpr size_t itemValues = 21;

// Names an item of the list in an error about it: its place and what it says it is, kept short.
std::string describeItem(py::handle item, size_t index)
{
    // This runs while another error is being reported, so a Python error raised here, by a broken
    // __repr__ for instance, is swallowed and replaced by a fixed text. The first error then still
    // reaches the script.
    std::string what;
    try {
        const py::tuple t = py::reinterpret_steal<py::tuple>(PySequence_Tuple(item.ptr()));
        if (!t)
            throw py::error_already_set();
        // A tuple with fewer than two values is described by what it has; an empty one gives an
        // empty description.
        for (size_t i = 0; i < std::min<size_t>(2, t.size()); ++i)
            what += (what.empty() ? "" : " ") + std::string(py::repr(t[i]));
    } catch (py::error_already_set&) {
        what = "no tuple";
    }
    constexpr size_t longest = 80;
    if (what.size() > longest)
        what = what.substr(0, longest) + "...";
    return fmt::format("display list item {} ({})", index, what);
}

int readInt(py::handle value, const char* what)
{
    if (const std::optional<int> number = python::clampedIntOf(value))
        return *number;
    typeError(fmt::format("display list: {} must be an int, not {}", what, Py_TYPE(value.ptr())->tp_name));
}

// Gives NaN as 0, because clamp would let it through, and limits the rest: 1e12 becomes 1e9 and
// minus infinity becomes -1e9.
float boundedFloat(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<float>(std::clamp(value, -floatBound, floatBound));
}

float readFloat(py::handle value, const char* what)
{
    // Any number the script hands over (a Fraction, a Decimal, a numpy float) is read as the float it
    // converts to; only what is no number is the screen's error.
    const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    // The type is tested before the conversion so that a string or None gets a message naming the
    // value and its type. An object with only __index__ passes, since PyFloat_AsDouble can use
    // that too.
    if (!PyFloat_Check(value.ptr()) &&
        (number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)))
        typeError(
            fmt::format("display list: {} must be a number, not {}", what, Py_TYPE(value.ptr())->tp_name));
    const double converted = PyFloat_AsDouble(value.ptr());
    // -1.0 is a valid number as well as the failure result, so only a pending Python error tells
    // the two apart.
    if (converted == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return boundedFloat(converted);
}

bool readTruth(py::handle value)
{
    // A __bool__ or __len__ that raises gives -1 here, which would count as true if it were only
    // compared with zero.
    const int truth = PyObject_IsTrue(value.ptr());
    if (truth < 0)
        throw py::error_already_set();
    return truth != 0;
}

// Four floats of a sequence; fewer entries are the IndexError of the screen.
void readFour(py::handle value, float out[4], const char* what)
{
    if (!PySequence_Check(value.ptr()))
        typeError(fmt::format("display list: {} must be a sequence of four numbers", what));
    // Entries after the fourth are ignored. Access by index lets the sequence raise its own
    // IndexError when it is too short.
    py::sequence sequence = py::reinterpret_borrow<py::sequence>(value);
    for (size_t i = 0; i < 4; ++i)
        out[i] = readFloat(sequence[i], what);
}

// sscanf's "%d" without its undefined overflow: blanks, a sign, digits; false when there is no number.
bool scanInt(std::string_view& text, int& out)
{
    // On success the text is moved past the number, so calls can be chained; on failure both text
    // and out stay as they were. From " -12 7" the first call reads -12 and leaves " 7", and the
    // next reads 7.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    size_t digits = i + (i < text.size() && (text[i] == '+' || text[i] == '-'));
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9')
        return false;
    const bool negative = text[i] == '-';
    long long value = 0;
    // The cap of 2^32 lies outside the int range yet is small enough that the next multiplication
    // by ten cannot overflow. "99999999999" stops at 4294967296 and the clamp below makes it
    // 2147483647.
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = std::min<long long>(value * 10 + (text[digits] - '0'), 1LL << 32);
    value = negative ? -value : value;
    out = static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    text.remove_prefix(digits);
    return true;
}

// sscanf's "%f" without the C locale.
bool scanFloat(std::string_view& text, float& out)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (end == text.data() + i)
        return false;
    if (error == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::max();
    out = boundedFloat(negative ? -value : value);
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

// A leaderhead arrives with the leader's number in its texture and up to three integers in its
// text: attitude, action and action count. Both strings are only carriers, so they are read and
// then emptied or replaced.
void readLeaderhead(ui::UiItem& item, const LeaderLookup& leaders)
{
    // The number must be read before the texture is cleared below.
    const int id = parseLeadingInt(item.texture);
    // The art comes from the leader alone: without it the item names no files.
    item.texture.clear();
    item.texture2.clear();
    if (auto art = leaders(id)) {
        // A known leader gives its button even when it has no art; the file names and the
        // background then stay empty.
        item.button = art->button;
        if (art->hasArt) {
            item.texture = art->nif;
            item.texture2 = art->kfm;
            item.background = art->background;
        }
    }
    std::string_view numbers = item.text;
    // Reading stops at the first value that is no number, and the fields after it keep their
    // defaults. "2 5" sets the attitude to 2 and the action to 5 and leaves the count alone.
    if (scanInt(numbers, item.attitude) && scanInt(numbers, item.action))
        scanInt(numbers, item.actionCount);
    item.text.clear();
}

void readModel(ui::UiItem& item)
{
    std::string_view numbers = item.text;
    // A model is animated unless the text gives a fourth number that is zero.
    int animate = 1;
    if (scanFloat(numbers, item.xRotation) && scanFloat(numbers, item.zRotation) &&
        scanFloat(numbers, item.scale))
        scanInt(numbers, animate);
    item.animate = animate != 0;
    if (const size_t bar = item.text.find('|'); bar != std::string::npos) {
        item.button = item.text.substr(bar + 1);
        if (const size_t second = item.button.find('|'); second != std::string::npos) {
            // spec is copied out before the resize below cuts it off the button's string.
            item.spec = item.button.substr(second + 1);
            item.button.resize(second);
        }
    }
    item.text.clear();
}

bool takesClicks(const ui::UiItem& item, int hitTest, int widgetType, int part)
{
    // This comes first so that a script can switch off clicks even for a button or an item with a
    // widget.
    if (hitTest == hitTestNone)
        return false;
    switch (item.kind) {
    case UiItemKind::ImageButton:
    case UiItemKind::Button:
    case UiItemKind::CheckBox:
    case UiItemKind::Cell:
    case UiItemKind::Dropdown:
    case UiItemKind::EndButton:
    case UiItemKind::ScrollBar:
    case UiItemKind::Text:
    case UiItemKind::Movie:
        return true;
    default:
        break;
    }
    // Other kinds, such as a panel or label, take clicks only when a widget stands behind them.
    if (widgetType >= 0 && widgetType != noWidget)
        return true;
    // Headers without a widget take clicks only when they sort: column 3 has part -103, which is
    // at or below -100, while a part of 0 is a plain header.
    return item.kind == UiItemKind::Header && part <= sortHeaderPart;
}

bool isOpaque(const ui::UiItem& item, int fileId, int mainScreenId)
{
    if (item.style == dropListStyle)
        return true;
    // On the main screen only drop lists are opaque, whatever the kind; the kinds below count on
    // other screens.
    if (fileId == mainScreenId)
        return false;
    switch (item.kind) {
    case UiItemKind::Panel:
    case UiItemKind::Image:
    case UiItemKind::Graphic:
    case UiItemKind::Leaderhead:
    case UiItemKind::Model:
    case UiItemKind::Movie:
        return true;
    default:
        return false;
    }
}

} // namespace

// An id outside the game's leader table gives nullopt. A leader without art info gives a result
// with hasArt false, which readLeaderhead treats differently from no leader at all.
std::optional<LeaderArt> gameLeaderArt(int id)
{
    GkGlobals& globals = GkGlobals::getInstance();
    if (id < 0 || id >= globals.getNumLeaderHeadInfos())
        return std::nullopt;
    const GkLeaderHeadInfo& info = globals.getLeaderHeadInfo(id);
    auto text = [](const char* value) { return value ? std::string(value) : std::string(); };
    LeaderArt art;
    art.button = text(info.getButton());
    if (const GkArtInfoLeaderhead* leader = info.getArtInfo()) {
        art.hasArt = true;
        art.nif = text(leader->getNIF());
        art.kfm = text(leader->getKFM());
        art.background = text(leader->getBackgroundKFM());
    }
    return art;
}

// Returns false for an unknown kind and leaves item and entry untouched; malformed values throw.
// The caller may use the two outputs only after true.
bool readDisplayItem(py::handle tuple, int mainScreenId, const LeaderLookup& leaders, ui::UiItem& item,
                     PythonScreens::Entry& entry)
{
    if (!PySequence_Check(tuple.ptr()))
        typeError("display list: an item must be a tuple");
    // The item's own copy, for the same reason as the list's.
    py::tuple t = py::reinterpret_steal<py::tuple>(PySequence_Tuple(tuple.ptr()));
    if (!t)
        throw py::error_already_set();
    // Checking the length once lets the fixed indices up to 20 be used below without further
    // tests; the values after them are optional.
    if (t.size() < itemValues) {
        PyErr_SetString(PyExc_IndexError,
                        fmt::format("{} values where an item has at least {}", t.size(), itemValues).c_str());
        throw py::error_already_set();
    }
    const std::string kindName = python::toNarrowString(t[1]);
    const auto row = std::ranges::find(uiItemKindNames, std::string_view(kindName), &UiItemKindName::name);
    if (row == uiItemKindNames.end())
        return false;

    item = ui::UiItem{};
    item.kind = row->kind;
    item.x0 = readFloat(t[2], "x0");
    item.y0 = readFloat(t[3], "y0");
    item.x1 = readFloat(t[4], "x1");
    item.y1 = readFloat(t[5], "y1");
    if (py::object clip = t[6]; !clip.is_none()) {
        item.hasClip = true;
        readFour(clip, item.clip, "the clip");
    }
    item.style = python::toNarrowString(t[7]);
    item.text = texts::convertGameText(python::toWideString(t[8]), true);
    item.texture = python::toNarrowString(t[9]);
    item.texture2 = python::toNarrowString(t[10]);
    item.font = readInt(t[11], "the font");
    item.flags = readInt(t[12], "the flags");
    item.state = readTruth(t[13]);
    item.enabled = readTruth(t[14]);
    // The hit test is not stored; it only helps to decide takesClicks at the end.
    const int hitTest = readInt(t[15], "the hit test");
    if (py::object colour = t[16]; !colour.is_none()) {
        float rgba[4];
        readFour(colour, rgba, "the colour");
        item.hasColour = true;
        // The fourth number is the alpha, kept apart from the three colour parts. With None as the
        // colour, hasColour stays false.
        std::copy_n(rgba, 3, item.colour);
        item.alpha = rgba[3];
    }

    entry = PythonScreens::Entry{};
    // The key is itself a sequence of screen id, item name and part.
    py::tuple key(t[0]);
    entry.fileId = readInt(key[0], "the screen id");
    entry.name = python::toNarrowString(key[1]);
    entry.part = readInt(key[2], "the part");
    entry.kindName = kindName;
    entry.widgetType = readInt(t[17], "the widget type");
    entry.data1 = readInt(t[18], "data1");
    entry.data2 = readInt(t[19], "data2");
    entry.option = readTruth(t[20]);
    entry.isCheckBox = item.kind == UiItemKind::CheckBox;
    if (item.kind == UiItemKind::Movie)
        entry.moviePath = item.texture;

    if (item.kind == UiItemKind::Bar || item.kind == UiItemKind::ScrollBar) {
        // Start and percent are read only as a pair, so a tuple of 24 values, which would hold
        // just the start, leaves both at their defaults. The border flag needs a 26th value and is
        // false without it.
        const size_t size = py::len(t);
        if (size >= 25) {
            item.barStart = readFloat(t[23], "the bar start");
            item.barPercent = readFloat(t[24], "the bar percent");
        }
        item.barBorder = size >= 26 && readTruth(t[25]);
    }
    // These steps need the texture and text already stored in the item and overwrite them, so they
    // must follow the general reading above.
    if (item.kind == UiItemKind::Leaderhead)
        readLeaderhead(item, leaders);
    if (item.kind == UiItemKind::Model)
        readModel(item);
    // Needs the kind, widget type and part, so it runs once the entry is filled.
    item.takesClicks = takesClicks(item, hitTest, entry.widgetType, entry.part);
    item.opaque = isOpaque(item, entry.fileId, mainScreenId);
    return true;
}

std::vector<ui::UiItem> readDisplayList(int mainScreenId, const LeaderLookup& leaders,
                                        std::vector<PythonScreens::Entry>& entries)
{
    py::module_ screens = py::module_::import("vrnscreens");
    // With this environment variable set, its value is handed to the module's dump function at
    // every reading, before the list is requested. It goes as bytes, so no decoding is needed.
    if (const char* dump = std::getenv("VRN_UI_DUMP"))
        screens.attr("dump")(py::bytes(dump));
    // A private copy holding its own references: a screen's conversion code (__index__, __bool__, __str__)
    // may change the list it came from while it is read.
    py::object answer = screens.attr("display")();
    py::tuple list = py::reinterpret_steal<py::tuple>(PySequence_Tuple(answer.ptr()));
    if (!list)
        throw py::error_already_set();
    std::vector<ui::UiItem> items;
    items.reserve(list.size());
    // Counts skipped items too, so an error names the place in the script's list and not in the
    // shorter result.
    size_t index = 0;
    for (py::handle tuple : list) {
        ui::UiItem item;
        PythonScreens::Entry entry;
        bool known = false;
        try {
            known = readDisplayItem(tuple, mainScreenId, leaders, item, entry);
        } catch (py::error_already_set& error) {
            // The same kind of error, saying which item of a list of thousands it is.
            const py::object type = error.type();
            // The caught error is no longer pending in Python, so repr and str may run here. The
            // message must be complete before the new error is set.
            const std::string message =
                describeItem(tuple, index) + ": " + std::string(py::str(error.value()));
            PyErr_SetString(type.ptr(), message.c_str());
            throw py::error_already_set();
        }
        ++index;
        if (!known)
            continue;
        // Item and entry are added together or not at all; adding only one would shift every later
        // pair.
        items.push_back(std::move(item));
        entries.push_back(std::move(entry));
    }
    return items;
}

void PythonScreens::fetchDisplayList(const std::function<void(std::vector<ui::UiItem>)>& setUiItems)
{
    entries_.clear();
    // entries_ is filled before the callback gets the items, so the entries already match them
    // when it runs.
    std::vector<ui::UiItem> items = readDisplayList(mainScreenId_, gameLeaderArt, entries_);
    setUiItems(std::move(items));
    helpItem_ = -2;
}

std::string PythonScreens::widgetText(const Entry& entry)
{
    std::wstring help;
    // Items without a game widget ask the script for their help by screen id and name; the others
    // let the game build it from the widget data.
    if (entry.widgetType < 0 || entry.widgetType == noWidget) {
        try {
            help = python::toWideString(
                py::module_::import("vrnscreens").attr("widgetText")(entry.fileId, py::str(entry.name)));
        } catch (py::error_already_set& error) {
            // A failing script costs only this help text: the error is printed, the result is
            // empty, and the last widget help is not updated.
            python::printPythonError(error);
            return {};
        }
    } else {
        GkWidgetDataStruct widget{entry.data1, entry.data2, entry.option, entry.widgetType};
        GkWStringBuffer buffer;
        GkDLLWidgetData::getInstance().parseHelp(buffer, widget);
        help = buffer.getText();
    }
    // The conversion must come before the next line, which moves the unconverted help away.
    std::string text = texts::convertGameText(help, true);
    python::setLastWidgetHelp(std::move(help));
    return text;
}

} // namespace vrn::ui
