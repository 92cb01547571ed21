// The interface's questions to the game's screens scripts. The interface asks them from inside the game
// core's frames (the plot-list offset is a slot) and from the popup code, so nothing may escape from
// here: a script that fails, is missing or answers the wrong type is printed like any Python error, and
// the interface gets the answer it would have without the scripts.
#include "iface/utility.hpp"
#include "platform/warn.hpp"
#include "python/python_error.hpp"
#include "python/python_values.hpp"
#include "python/screen_functions.hpp"

#include <Python.h>
#include <cxxabi.h>
#include <type_traits>

namespace py = pybind11;

namespace vrn::python {

namespace {

template <typename Answer> constexpr const char* answerTypeName()
{
    return std::is_same_v<Answer, bool> ? "a bool" : "an int";
}

// Runs `body`; a failure is printed once and gives false.
template <typename Body> bool runScripts(const char* what, Body&& body)
{
    try {
        body();
        return true;
    } catch (py::error_already_set& error) {
        printPythonError(error);
    } catch (abi::__forced_unwind&) {
        // A cancelled thread unwinds through here; stopping that would end the process.
        throw;
    } catch (const std::exception& error) {
        vrn::platform::warn("{} failed: {}", what, error.what());
    } catch (...) {
        vrn::platform::warn("{} failed: an unknown exception", what);
    }
    return false;
}

// module.function() converted as the binding layer converts arguments (a bool also from None and a
// number); an answer that does not convert is a TypeError naming the function, printed like the others.
template <typename Answer> Answer askScripts(const char* module, const char* function, Answer fallback)
{
    Answer result = fallback;
    runScripts(function, [&] {
        const py::object answer = py::module_::import(module).attr(function)();
        py::detail::make_caster<Answer> caster;
        if (!caster.load(answer, true)) {
            PyErr_Format(PyExc_TypeError, "%s.%s() answered %.80R, not %s", module, function, answer.ptr(),
                         answerTypeName<Answer>());
            throw py::error_already_set();
        }
        result = py::detail::cast_op<Answer>(caster);
    });
    return result;
}

// The answer's three maps as the scripts read them, each in ascending key order (the maps' own order).
py::list chosenList(const iface::Interface::PopupAnswer& answer)
{
    py::list chosen;
    for (const auto& [key, value] : answer.radio)
        chosen.append(py::make_tuple(static_cast<int>(key.first), key.second, value));
    return chosen;
}

py::list checkedList(const iface::Interface::PopupAnswer& answer)
{
    py::list checked;
    for (const auto& [group, bits] : answer.checkBoxes)
        checked.append(py::make_tuple(group, bits));
    return checked;
}

py::list editList(const iface::Interface::PopupAnswer& answer)
{
    py::list edits;
    for (const auto& [group, text] : answer.edits)
        edits.append(py::make_tuple(group, pyUnicodeFromWide(text)));
    return edits;
}

} // namespace

void installInterfaceCallbacks(iface::Utility& utility)
{
    iface::GameInterface& ui = utility.interface;
    ui.plotListButtonCount = [] {
        return askScripts<std::int32_t>("GkScreensInterface", "numPlotListButtons", 1);
    };
    ui.screensModalUp = [] { return askScripts<bool>("vrnscreens", "modalUp", false); };
    ui.popupAnsweredCallback = [](const iface::Interface::Popup& popup,
                                  const iface::Interface::PopupAnswer& answer) {
        runScripts("popupAnswered", [&] {
            py::module_::import("vrnscreens")
                .attr("popupAnswered")(popup.id, answer.button, chosenList(answer), checkedList(answer),
                                       editList(answer));
        });
    };
}

} // namespace vrn::python
