// The vrnhost functions through which the screens annotate the map, read the globe view, move the camera,
// launch popups, read the turn log, report closed screens and launch a spaceship. Plots that come from
// a script are checked against the map before anything uses them. Texts go to the scripts as str.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/utility.hpp"
#include "python/map_coordinates.hpp"
#include "python/python_values.hpp"
#include "python/screen_functions.hpp"

#include <Python.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace vrn::python {

namespace {

bool onMap(int x, int y)
{
    const GkMap& map = globals().getMap();
    return x >= 0 && x < map.getGridWidth() && y >= 0 && y < map.getGridHeight();
}

struct ScriptPlot
{
    int x;
    int y;
};

// The plot a script names, found as the map finds it: across the seam of a map that wraps, so that marks
// and signs there are kept at the plot's own coordinates. Nothing where no plot is.
std::optional<ScriptPlot> scriptPlot(int x, int y)
{
    const GkPlot* plot = globals().getMap().plot(x, y);
    if (plot == nullptr)
        return std::nullopt;
    return ScriptPlot{plot->getX(), plot->getY()};
}

py::str utf8Text(const std::string& text)
{
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// The active player, or -1 when there is none.
int activePlayer()
{
    const int active = globals().getGame().getActivePlayer();
    return active >= 0 && active < globals().getMAX_PLAYERS() ? active : -1;
}

// Value `index` of a tuple, with Python's own errors: SystemError when it is no tuple, IndexError past its
// end. The tuple keeps the value alive.
py::handle tupleValue(py::handle tuple, Py_ssize_t index)
{
    PyObject* value = PyTuple_GetItem(tuple.ptr(), index);
    if (value == nullptr)
        throw py::error_already_set();
    return value;
}

// A script's str() may change the list while its items are converted, so each item is fetched by index
// against the list's current length and held while it is used.
template <typename Use> void forEachItem(const py::list& list, Use&& use)
{
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i)
        use(py::reinterpret_borrow<py::object>(PyList_GET_ITEM(list.ptr(), i)));
}

// (kind, text, help, art, value, group, checked, control).
iface::Interface::PopupItem popupItem(py::handle values)
{
    iface::Interface::PopupItem item;
    item.kind = static_cast<std::uint8_t>(tupleValue(values, 0).cast<int>());
    item.text = toWideString(tupleValue(values, 1));
    item.text2 = toWideString(tupleValue(values, 2));
    item.art = toNarrowString(tupleValue(values, 3));
    item.itemId = tupleValue(values, 4).cast<int>();
    item.group = tupleValue(values, 5).cast<int>();
    item.checked = tupleValue(values, 6).cast<bool>();
    item.category = static_cast<std::uint8_t>(tupleValue(values, 7).cast<int>());
    return item;
}

void registerAnnotations(py::module_& vrnhost, iface::Engine& engine)
{
    vrnhost.def("engine_mark",
                [&engine](int x, int y, float r, float g, float b, float a, int layer, bool border) {
                    if (const auto plot = scriptPlot(x, y))
                        engine.addMark(iface::Engine::Mark{plot->x, plot->y, GkColor{r, g, b, a}, layer,
                                                           static_cast<std::uint8_t>(border ? 1 : 0), 1});
                });
    vrnhost.def("engine_clear",
                [&engine](int layer, bool border) { engine.removeMarks(layer, border ? 1 : 0); });
    vrnhost.def("engine_sign", [&engine](int x, int y, int player, py::object caption) {
        if (const auto plot = scriptPlot(x, y))
            engine.setSign(iface::Engine::Sign{plot->x, plot->y, player, toWideString(caption), true});
    });
    vrnhost.def("engine_unsign", [&engine](int x, int y, int player, bool allPlayers) {
        if (const auto plot = scriptPlot(x, y)) {
            x = plot->x;
            y = plot->y;
        }
        const std::lock_guard lock(engine.mutex);
        // The game core's own signs stay: only it removes them.
        std::erase_if(engine.signs, [&](const iface::Engine::Sign& sign) {
            return sign.byScript && sign.x == x && sign.y == y && (allPlayers || sign.player == player);
        });
        engine.markRevision.fetch_add(1);
    });
    vrnhost.def("engine_signs", [&engine]() {
        std::vector<iface::Engine::Sign> signs;
        {
            // Copied first: the map window waits on this mutex, and Python's allocations need not hold it.
            const std::lock_guard lock(engine.mutex);
            for (const iface::Engine::Sign& sign : engine.signs)
                if (sign.byScript)
                    signs.push_back(sign);
        }
        py::list listed;
        for (const iface::Engine::Sign& sign : signs)
            listed.append(py::make_tuple(sign.x, sign.y, sign.player, pyUnicodeFromWide(sign.caption)));
        return listed;
    });
    vrnhost.def("engine_effect", [&engine](int effect, float x, float y, float z, float rotation) {
        engine.queuePlotEffect(effect, GkPoint3{x, y, z}, rotation);
    });
}

void registerGlobe(py::module_& vrnhost, iface::Engine& engine)
{
    vrnhost.def("globe_up", [&engine]() { return engine.globeView.load(); });
    vrnhost.def("globe_layers", []() {
        std::vector<GkGlobeLayerData> layers;
        globals().getGame().getGlobeLayers(layers);
        py::list listed;
        for (const GkGlobeLayerData& layer : layers)
            listed.append(py::make_tuple(layer.m_type, utf8Text(layer.m_name),
                                         utf8Text(layer.m_buttonHelpTag), utf8Text(layer.m_buttonStyle),
                                         layer.m_numOptions, layer.m_globeViewRequired));
        return listed;
    });
    vrnhost.def("globe_layer", [&engine]() {
        int index = engine.globeLayer.load();
        const int option = engine.globeOption.load();
        const bool resources = engine.resourceIcons.load();
        const bool units = engine.unitIcons.load();
        if (index < 0 && (resources || units)) {
            // No layer chosen, but the icon toggles show the units or resources layer: the last one wins.
            std::vector<GkGlobeLayerData> layers;
            globals().getGame().getGlobeLayers(layers);
            for (std::size_t i = 0; i < layers.size(); ++i)
                if ((layers[i].m_type == 2 && resources) || (layers[i].m_type == 1 && units))
                    index = static_cast<int>(i);
        }
        return py::make_tuple(index, option);
    });
    vrnhost.def("globe_option_name", [](int type, int option) {
        std::wstring name;
        GkGameTextMgr::GetInstance().getGlobeLayerName(type, option, name);
        return pyUnicodeFromWide(name);
    });
}

void registerPopups(py::module_& vrnhost, iface::Interface& interface)
{
    vrnhost.def("popup_launch",
                [&interface](int number, py::object header, py::list items, bool okButton, bool front) {
                    iface::Interface::Popup popup;
                    popup.id = number;
                    popup.player = -1;
                    popup.text = toWideString(header);
                    popup.launched = true;
                    popup.okButton = okButton;
                    forEachItem(items, [&](py::handle values) { popup.items.push_back(popupItem(values)); });
                    interface.queueScriptPopup(std::move(popup), front);
                });
    vrnhost.def("popup_info_add", [&interface](int player, int type, int data1, int data2, int data3,
                                               int flags, bool option1, bool option2, py::object text,
                                               const std::string& onFocus, const std::string& onClicked,
                                               const std::string& module, py::list buttons) {
        // Owned here until the interface takes it, so a button the script got wrong leaves nothing behind.
        auto info = std::make_unique<GkPopupInfo>(type, data1, data2, data3, flags, option1, option2);
        info->setText(toWideString(text));
        info->setOnFocusPythonCallback(onFocus.c_str());
        info->setOnClickedPythonCallback(onClicked.c_str());
        info->setPythonModule(module.c_str());
        forEachItem(buttons, [&](py::handle button) {
            const std::wstring label = toWideString(tupleValue(button, 0));
            const std::string art = toNarrowString(tupleValue(button, 1));
            info->addPythonButton(label, art.c_str());
        });
        interface.addPopup(info.release(), static_cast<PlayerTypes>(player), false, false);
    });
}

void registerTurnLog(py::module_& vrnhost, iface::Interface& interface)
{
    vrnhost.def("turnlog_messages", []() {
        py::list listed;
        const int active = activePlayer();
        if (active == -1)
            return listed;
        for (const GkTalkingHeadMessage& message : GkPlayerAI::getPlayerNonInl(active).getGameMessages()) {
            const std::wstring& text = message.getDescription();
            if (text.empty())
                continue;
            listed.append(py::make_tuple(message.getTurn(), pyUnicodeFromWide(text), message.getX(),
                                         message.getY(), message.getMessageType()));
        }
        return listed;
    });
    vrnhost.def("turnlog_look", [&interface](int x, int y) {
        if (!onMap(x, y))
            return;
        const auto [viewX, viewY] =
            callMapCoordinates({x, y}, "getViewportXFromMapX", "getViewportYFromMapY");
        // The conversion is the mod's script: what it answers is a plot only when it lies on the map.
        if (onMap(viewX, viewY))
            interface.lookAtPlot = iface::Interface::PlotXY{viewX, viewY};
    });
}

void registerCameraAndGame(py::module_& vrnhost, iface::Interface& interface)
{
    vrnhost.def("camera_look_at", [&interface](float x, float y) {
        interface.lookAtPoint(GkPoint3{x, y, 0.0f});
    });
    vrnhost.def("screen_closed", [](int id) {
        try {
            py::module_::import("GkScreensInterface").attr("onClose")(id);
        } catch (py::error_already_set& error) {
            printPythonError(error);
        }
    });
    vrnhost.def("spaceship_launch", [](int victory) {
        const int active = activePlayer();
        if (active != -1 && victory >= 0)
            GkMessageControl::getInstance().sendLaunch(active, victory);
    });
}

} // namespace

void registerMapFunctions(py::module_& vrnhost, iface::Utility& utility)
{
    registerAnnotations(vrnhost, utility.engine);
    registerGlobe(vrnhost, utility.engine);
    registerPopups(vrnhost, utility.interface);
    registerTurnLog(vrnhost, utility.interface);
    registerCameraAndGame(vrnhost, utility.interface);
}

} // namespace vrn::python
