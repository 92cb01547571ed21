/*
 * Lets the Python screens read and change which cities and units are selected, and ask which
 * orders and actions go with them. Scripts hold no game pointers: they name a city or unit by
 * owner and id, which is looked up anew on each call, and get numbers, flags, tuples or lists
 * back. When a lookup finds nothing, the functions that select or add leave the selection as it
 * is. The selection itself lives in the interface object, which the registered functions hold by
 * reference and which must therefore outlive them.
 */
#include "python/screen_selection_functions.hpp"

#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/interface.hpp"
#include "python/python_values.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace vrn::python {

namespace {

// Both lookups below go through this range check, so an owner of -1, as the empty answers of this
// module carry, ends as null and not as a bad player index.
GkPlayerAI* namedPlayer(int owner)
{
    if (owner < 0 || owner >= GkGlobals::getInstance().getMAX_PLAYERS())
        return nullptr;
    return &GkPlayerAI::getPlayerNonInl(owner);
}

// The city or unit a script names by (owner, id); null for an owner outside the game's players or an id
// that names nothing.
GkCity* namedCity(int owner, int id)
{
    GkPlayerAI* player = namedPlayer(owner);
    return player != nullptr ? player->getCity(id) : nullptr;
}

// Follows the same rule as namedCity, so callers need one null test for a bad owner and an unknown
// id alike.
GkUnit* namedUnit(int owner, int id)
{
    GkPlayerAI* player = namedPlayer(owner);
    return player != nullptr ? player->getUnit(id) : nullptr;
}

// One entry of the head city's order queue as (type, data1, data2, save), counted from 0.
py::tuple orderTuple(iface::Interface& ui, int index)
{
    GkCity* city = ui.getHeadSelectedCity();
    // With two orders queued, index 1 is the last; index 2, or no city at all, gives the same
    // four-value shape filled with -1 and False, so a script can unpack it without a test.
    if (city == nullptr || index < 0 || index >= city->getNumOrdersQueued())
        return py::make_tuple(-1, -1, -1, false);
    const OrderData order = city->getOrderData(index);
    return py::make_tuple(order.type, order.data1, order.data2, order.save);
}

// A group can be split only when it holds more than one unit. The head unit stands for the whole
// selection here.
bool canDeleteGroup(iface::Interface& ui)
{
    GkUnit* head = ui.getHeadSelectedUnit();
    GkSelectionGroup* group = head != nullptr ? head->getGroup() : nullptr;
    return group != nullptr && group->getNumUnits() > 1;
}

// The action buttons of the selected unit, the greatest order priority first; equal priorities keep
// their index order. Nothing while a city is selected: the city screen shows its own buttons.
py::list actionsToShow(iface::Interface& ui)
{
    py::list shown;
    // Returns the empty list, not None, so the screens can loop over the answer either way.
    if (ui.getHeadSelectedUnit() == nullptr || ui.isCitySelection())
        return shown;
    GkGlobals& globals = GkGlobals::getInstance();
    GkGame& game = globals.getGame();
    std::vector<std::pair<int, int>> ranked; // (priority, action)
    // The count is asked again every time: an action's test may run the game's scripts.
    for (int action = 0; action < globals.getNumActionInfos(); ++action) {
        const GkActionInfo& info = globals.getActionInfo(action);
        // The two cheap tests on the action's own data come first, so the game's test, which may
        // run scripts, is reached only by actions that could be shown.
        if (info.isVisible() && info.getControlType() == -1 &&
            game.canHandleAction(action, nullptr, true, false))
            ranked.emplace_back(info.getOrderPriority(), action);
    }
    // Only the priority is compared, and the sort is stable. Actions 2, 4 and 7 with priorities 5,
    // 9 and 5 come out as 4, 2, 7; comparing whole pairs in descending order would put 7 before 2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [priority, action] : ranked)
        shown.append(action);
    return shown;
}

void registerCityFunctions(py::module_& vrnhost, iface::Interface& ui)
{
    vrnhost.def("ui_city_screen_up", [&ui] { return ui.isCityScreenUp(); });
    vrnhost.def("ui_city_selection", [&ui] { return ui.isCitySelection(); });
    // Owner and id together, the form in which the other functions take a city; (-1, -1) when none
    // is selected.
    vrnhost.def("ui_head_city", [&ui] {
        GkCity* city = ui.getHeadSelectedCity();
        return city != nullptr ? py::make_tuple(city->getOwner(), city->getID()) : py::make_tuple(-1, -1);
    });
    // The flag is the screens' own; selecting a city always raises its screen.
    vrnhost.def("ui_select_city", [&ui](int owner, int id, bool) {
        if (GkCity* city = namedCity(owner, id))
            ui.selectCity(city);
    });
    vrnhost.def("ui_add_city", [&ui](int owner, int id, bool toggle) {
        if (GkCity* city = namedCity(owner, id))
            ui.addSelectedCity(city, toggle);
    });
    vrnhost.def("ui_clear_cities", [&ui] { ui.clearSelectedCities(); });
    vrnhost.def("ui_city_selected",
                [&ui](int owner, int id) { return ui.isCitySelected(namedCity(owner, id)); });
    vrnhost.def("ui_look_at_city", [&ui](int id) { ui.lookAtCity(id); });
    // The number of valid indices for ui_order, 0 without a selected city.
    vrnhost.def("ui_orders", [&ui] {
        GkCity* city = ui.getHeadSelectedCity();
        return city != nullptr ? city->getNumOrdersQueued() : 0;
    });
    vrnhost.def("ui_order", [&ui](int index) { return orderTuple(ui, index); });
}

void registerUnitFunctions(py::module_& vrnhost, iface::Interface& ui)
{
    vrnhost.def("ui_head_unit", [&ui] { return unitTuple(ui.getHeadSelectedUnit()); });
    vrnhost.def("ui_selection_unit",
                [&ui](int position) { return unitTuple(ui.getSelectionUnit(position)); });
    vrnhost.def("ui_selection_length", [&ui] { return ui.getSelectionLength(); });
    vrnhost.def("ui_mirrors_selection_group", [&ui] { return ui.selectionMirrorsGroup(); });
    // (-1, -1) stands for no plot, since (0, 0) is a real one.
    vrnhost.def("ui_selection_plot", [&ui] {
        GkPlot* plot = ui.getSelectionPlot();
        return plot != nullptr ? py::make_tuple(plot->getX(), plot->getY()) : py::make_tuple(-1, -1);
    });
    vrnhost.def("ui_select_unit", [&ui](int owner, int id, bool clear, bool toggle) {
        if (GkUnit* unit = namedUnit(owner, id))
            ui.selectUnit(unit, clear, toggle, false);
    });
    // The screens pass Shift, Ctrl and Alt.
    vrnhost.def("ui_select_group", [&ui](int owner, int id, bool a, bool b, bool c) {
        if (GkUnit* unit = namedUnit(owner, id))
            ui.selectGroup(unit, a, b, c);
    });
    vrnhost.def("ui_clear_selection", [&ui] { ui.clearSelectionList(); });
    vrnhost.def("ui_insert_selection", [&ui](int owner, int id, bool clear, bool toggle, bool group) {
        if (GkUnit* unit = namedUnit(owner, id))
            ui.insertIntoSelection(unit, clear, toggle, group, false);
    });
    // Needs at least two selected units that are not already exactly one group, as the interface
    // judges it.
    vrnhost.def("ui_can_create_group",
                [&ui] { return ui.getSelectionLength() >= 2 && !ui.selectionMirrorsGroup(); });
    vrnhost.def("ui_can_delete_group", [&ui] { return canDeleteGroup(ui); });
    // The index is checked before the game is asked, because it comes straight from a script.
    // Whether visibility alone is tested is the script's choice, while ui_actions_to_show always
    // passes true.
    vrnhost.def("ui_can_handle_action", [](int action, bool testVisible) {
        GkGlobals& globals = GkGlobals::getInstance();
        return action >= 0 && action < globals.getNumActionInfos() &&
               globals.getGame().canHandleAction(action, nullptr, testVisible, false);
    });
    vrnhost.def("ui_actions_to_show", [&ui] { return actionsToShow(ui); });
}

} // namespace

void registerSelectionFunctions(py::module_& vrnhost, iface::Interface& ui)
{
    registerCityFunctions(vrnhost, ui);
    registerUnitFunctions(vrnhost, ui);
}

} // namespace vrn::python
