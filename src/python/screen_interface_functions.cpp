// The ui_ functions of vrnhost: the interface state the game's Python screens read and change. The
// selection functions live in screen_selection_functions.cpp.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/utility.hpp"
#include "python/interface_texts.hpp"
#include "python/python_values.hpp"
#include "python/screen_functions.hpp"
#include "python/screen_selection_functions.hpp"
#include "texts/game_text.hpp"

#include <SDL2/SDL_keyboard.h>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace py = pybind11;

namespace vrn::python {

namespace {

// The estimates' pixel sizes, in the absence of the map window's fonts.
constexpr std::int64_t narrowUnitWidth = 7; // a unit below 0x80
constexpr std::int64_t wideUnitWidth = 16;  // any other unit
// Height of one text line, the step in which every height estimate grows.
constexpr std::int64_t estimatedLineHeight = 16;

// Caps the 64-bit sums of the two estimates at the largest int. Only the upper end is limited,
// which is enough because neither estimate can come out negative.
int clampedToInt(std::int64_t value)
{
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

// Units inside a tag (from "<" to ">") count nothing.
int estimatedWidth(std::wstring_view text)
{
    // One flag is enough because tags do not nest here. For "<b>Hi</b>" only H and i are counted,
    // giving 2 * 7 = 14. A "<" that is never closed drops the rest of the text from the width.
    bool inTag = false;
    std::int64_t width = 0;
    for (const wchar_t unit : text) {
        if (unit == L'<')
            inTag = true;
        else if (unit == L'>')
            inTag = false;
        else if (!inTag)
            width += static_cast<std::uint32_t>(unit) < 0x80 ? narrowUnitWidth : wideUnitWidth;
    }
    return clampedToInt(width);
}

// Every unit counts, tags included, as a narrow one: an estimate that errs on the tall side. Taken in 64
// bits so that a huge text cannot overflow.
int estimatedHeight(std::size_t units, int width)
{
    // The + 1 covers the last, partly filled line and gives an empty text one line. 100 units in a
    // width of 200 make 700 / 200 = 3, plus 1, so 4 lines and a height of 64. A zero or negative
    // width counts as 1, which also keeps the division defined.
    const std::int64_t lines = static_cast<std::int64_t>(units) * narrowUnitWidth / std::max(1, width) + 1;
    return clampedToInt(lines * estimatedLineHeight);
}

// Uses the installed measurer when there is one and the estimate otherwise. The estimate works on
// the text as the script gave it and ignores the font; the measurer gets the converted text.
int textWidth(py::handle text, int font)
{
    const std::wstring wide = toWideString(text);
    // The measurer is fetched once into a local, so the one tested is the one called.
    if (const TextWidthMeasurer measure = textWidthMeasurer())
        return measure(texts::convertGameText(wide, true), font);
    return estimatedWidth(wide);
}

// The counterpart of textWidth for text wrapped at a given width, with the same choice between
// measurer and estimate.
int textHeight(py::handle text, int width, int font)
{
    const std::wstring wide = toWideString(text);
    if (const TextHeightMeasurer measure = textHeightMeasurer())
        return measure(texts::convertGameText(wide, true), width, font);
    return estimatedHeight(wide.size(), width);
}

// Null while the game has no active player, so callers must test the result before using it.
GkPlayerAI* activePlayer()
{
    GkGlobals& globals = GkGlobals::getInstance();
    const int active = globals.getGame().getActivePlayer();
    // The index is checked at both ends because the player lookup below is made with it directly.
    if (active < 0 || active >= globals.getMAX_PLAYERS())
        return nullptr;
    return &GkPlayerAI::getPlayerNonInl(active);
}

// False when there is no active player, so the functions built on it need no test of their own.
bool turnActive()
{
    GkPlayerAI* player = activePlayer();
    return player != nullptr && player->isTurnActive();
}

// The modifier masks of Shift, Ctrl and Alt, left or right, by the screens' key number.
bool modifierHeld(int key)
{
    // The position in the array is the key number: 0 is Shift, 1 Ctrl, 2 Alt. Each SDL mask joins
    // the left and right key, which is why the test below asks for any common bit and not for
    // equality with the mask.
    static constexpr SDL_Keymod masks[] = {KMOD_SHIFT, KMOD_CTRL, KMOD_ALT};
    if (key < 0 || key >= static_cast<int>(std::size(masks)))
        return false;
    return (SDL_GetModState() & masks[key]) != 0;
}

// A narrow text for the message record: None is empty.
std::string narrowOrEmpty(py::handle object)
{
    return object.is_none() ? std::string() : toNarrowString(object);
}

// Fills in the defaults a script asks for with negative numbers, converts the texts and hands the
// message to the interface.
void addMessage(iface::GameInterface& ui, int player, bool force, int length, py::handle text,
                py::handle sound, int type, py::handle icon, int flashColor, int flashX, int flashY,
                bool offScreenArrows, bool onScreenArrows)
{
    // Kept in named locals because the call below takes pointers into them, which must stay valid
    // until it returns.
    const std::string soundName = narrowOrEmpty(sound);
    const std::string iconName = narrowOrEmpty(icon);
    const std::wstring wide = toWideString(text);
    GkGlobals& globals = GkGlobals::getInstance();
    // Only a negative length asks for the game's usual display time; a length of 0 is passed on as
    // 0.
    if (length < 0)
        length = globals.getEVENT_MESSAGE_TIME();
    // A negative player stands for the active one; player 0 is a real player and is kept.
    if (player < 0)
        player = globals.getGame().getActivePlayer();
    ui.addMessage(static_cast<PlayerTypes>(player), force, length, wide, soundName.c_str(), type,
                  iconName.c_str(), static_cast<ColorTypes>(flashColor), flashX, flashY, offScreenArrows,
                  onScreenArrows);
}

// The functions registered here and below hold the interface by reference, so it must outlive
// every script call into the module.
void registerStateFunctions(py::module_& vrnhost, iface::GameInterface& ui)
{
    vrnhost.def("ui_is_dirty", [&ui](int bit) { return ui.isDirty(bit); });
    vrnhost.def("ui_set_dirty", [&ui](int bit, bool on) { ui.setDirty(bit, on); });
    vrnhost.def("ui_make_dirty", [&ui] { ui.makeAllDirty(); });
    vrnhost.def("ui_show_interface", [&ui] { return ui.getShowInterface(); });
    // Stored as it is: the screens set it when they hide or show the main interface themselves.
    vrnhost.def("ui_set_show_interface", [&ui](int state) { ui.showInterface.store(state); });
    vrnhost.def("ui_interface_mode", [&ui] { return ui.getInterfaceMode(); });
    vrnhost.def("ui_set_interface_mode", [&ui](int mode) { ui.setInterfaceMode(mode); });
    vrnhost.def("ui_set_world_builder", [&ui](bool on) { ui.setWorldBuilder(on); });
    vrnhost.def("ui_world_builder", [&ui] { return ui.worldBuilder; });
}

void registerTurnFunctions(py::module_& vrnhost, iface::GameInterface& ui)
{
    vrnhost.def("ui_display_flag", [] { return GkGlobals::getInstance().getGame().shouldDisplayFlag(); });
    vrnhost.def("ui_display_unit_model",
                [] { return GkGlobals::getInstance().getGame().shouldDisplayUnitModel(); });
    vrnhost.def("ui_turn_active", [] { return turnActive(); });
    // The turn is tested first: outside the active player's turn the answer is False whatever the
    // prompt says.
    vrnhost.def("ui_end_turn_message", [&ui] { return turnActive() && ui.getEndTurnPrompt(); });
    // Inverted on purpose for the scripts: 0 while the prompt is up, 1 otherwise. Whose turn it is
    // plays no part here, unlike in ui_end_turn_message.
    vrnhost.def("ui_end_turn_state", [&ui] { return ui.getEndTurnPrompt() ? 0 : 1; });
    // True only when the active player has no current research (-1) and no city screen is up.
    vrnhost.def("ui_should_show_research", [&ui] {
        GkPlayerAI* player = activePlayer();
        return player != nullptr && player->getCurrentResearch() == -1 && !ui.isCityScreenUp();
    });
    vrnhost.def("ui_help_string", [] { return pyUnicodeFromWide(lastWidgetHelp()); });
}

void registerPointerFunctions(py::module_& vrnhost, iface::GameInterface& ui)
{
    // Both coordinates come from one call, so x and y belong to the same plot.
    vrnhost.def("ui_mouse_plot", [&ui] {
        const iface::Interface::PlotXY plot = ui.mousePlotXY();
        return py::make_tuple(plot.x, plot.y);
    });
    vrnhost.def("ui_mouse_buttons",
                [&ui] { return py::make_tuple(ui.leftButtonDown.load(), ui.rightButtonDown.load()); });
    vrnhost.def("ui_mouse_over_map", [&ui] { return ui.mouseOverMap.load(); });
    vrnhost.def("ui_key", [](int key) { return modifierHeld(key); });
}

void registerMessageFunctions(py::module_& vrnhost, iface::GameInterface& ui)
{
    // The text, sound and icon are taken as plain Python objects so that None gets through; a
    // std::string parameter would make pybind11 reject it before narrowOrEmpty could turn it into
    // an empty name.
    vrnhost.def("ui_add_message", [&ui](int player, bool force, int length, py::object text, py::object sound,
                                        int type, py::object icon, int flashColor, int flashX, int flashY,
                                        bool offScreenArrows, bool onScreenArrows) {
        addMessage(ui, player, force, length, text, sound, type, icon, flashColor, flashX, flashY,
                   offScreenArrows, onScreenArrows);
    });
    // Neither the player nor the length is resolved: a combat message names its player.
    vrnhost.def("ui_add_combat_message", [&ui](int player, py::object text) {
        ui.addKind5Message(static_cast<PlayerTypes>(player), toWideString(text));
    });
}

void registerMeasureFunctions(py::module_& vrnhost, iface::GameInterface& ui)
{
    // The arguments are named so that a script may leave out the font or pass it by keyword. The
    // default of -1 goes to the measurer unchanged.
    vrnhost.def(
        "ui_text_width", [](py::object text, int font) { return textWidth(text, font); }, py::arg("text"),
        py::arg("font") = -1);
    // Lets a script tell whether ui_text_width answers with a measured width or with the estimate.
    // It asks about the width measurer only.
    vrnhost.def("ui_text_measured", [] { return static_cast<bool>(textWidthMeasurer()); });
    vrnhost.def("ui_text_height",
                [](py::object text, int width, int font) { return textHeight(text, width, font); });
    vrnhost.def("ui_plot_list_offset", [&ui] { return ui.getPlotListOffset(); });
    // The plot list always starts at its first column.
    vrnhost.def("ui_plot_list_column", [] { return 0; });
}

} // namespace

// The reference points into the utility and is captured by the registered functions, so the
// utility must live as long as the module can be called.
void registerInterfaceFunctions(py::module_& vrnhost, iface::Utility& utility)
{
    iface::GameInterface& ui = utility.interface;
    registerStateFunctions(vrnhost, ui);
    registerSelectionFunctions(vrnhost, ui);
    registerTurnFunctions(vrnhost, ui);
    registerPointerFunctions(vrnhost, ui);
    registerMessageFunctions(vrnhost, ui);
    registerMeasureFunctions(vrnhost, ui);
}

} // namespace vrn::python
