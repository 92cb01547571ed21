// The main menu through the screens bridge: the host's menu module is put up as one more screen, its
// answer is read into a MenuResult once, and it is taken down again. While it is up the bridge runs in menu
// mode: the per-frame update only lays it out and reads its display list, and its clicks and Esc go to it.
#include "platform/text.hpp"
#include "python/python_values.hpp"
#include "ui/python_screens.hpp"
#include "ui/screens_guard.hpp"

#include <fmt/format.h>
#include <limits>

namespace py = pybind11;

namespace vrn::ui {

namespace {

constexpr const char* menuModule = "vrnmenu";

// A text of the answer: a str as UTF-8, bytes as they are.
std::string readText(py::handle value, const char* what)
{
    // The length is taken from the object and not from a terminating zero, so zero bytes inside
    // the text are kept.
    if (PyBytes_Check(value.ptr()))
        return std::string(PyBytes_AS_STRING(value.ptr()), size_t(PyBytes_GET_SIZE(value.ptr())));
    if (PyUnicode_Check(value.ptr())) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
        // Null when the text has no UTF-8 form, such as one with a lone surrogate. Python's error
        // is already set then and is passed on.
        if (utf8 == nullptr)
            throw py::error_already_set();
        return std::string(utf8, size_t(size));
    }
    throw ScriptValueError(fmt::format("{} must be a text, not {}", what, Py_TYPE(value.ptr())->tp_name));
}

// An unsigned 32-bit seed: the low 32 bits of any int.
uint32_t readSeed(py::handle value)
{
    // A seed of -1 becomes 4294967295, and 4294967301 becomes 5.
    if (const std::optional<uint32_t> seed = python::low32BitsOf(value))
        return *seed;
    throw ScriptValueError(fmt::format("the seed must be an int, not {}", Py_TYPE(value.ptr())->tp_name));
}

// Accepts lists and other iterables as well as tuples. The call returns a new reference, which is
// stolen and not borrowed, or null with Python's error set.
py::tuple asTuple(py::handle value)
{
    const py::tuple tuple = py::reinterpret_steal<py::tuple>(PySequence_Tuple(value.ptr()));
    if (!tuple)
        throw py::error_already_set();
    return tuple;
}

// Keys that are absent leave the defaults of the settings, and unknown keys are ignored. Something
// that is not a dict is converted first, which raises if Python cannot do it.
void readSettings(py::handle given, MenuResult& result)
{
    const py::dict d = PyDict_Check(given.ptr()) ? py::reinterpret_borrow<py::dict>(given)
                                                 : py::dict(py::reinterpret_borrow<py::object>(given));
    // Pairs each key with the member it fills, so a further text setting needs one more row and no
    // new branch.
    const struct
    {
        const char* key;
        std::string NewGameSettings::*field;
    } texts[] = {{"map", &NewGameSettings::mapScript},     {"size", &NewGameSettings::worldSize},
                 {"climate", &NewGameSettings::climate},   {"sea", &NewGameSettings::seaLevel},
                 {"era", &NewGameSettings::era},           {"speed", &NewGameSettings::gameSpeed},
                 {"handicap", &NewGameSettings::handicap}, {"civ", &NewGameSettings::civilization},
                 {"leader", &NewGameSettings::leader}};
    for (const auto& text : texts)
        if (d.contains(text.key))
            result.settings.*text.field = readText(d[text.key], text.key);
    if (d.contains("seed"))
        result.settings.seed = readSeed(d["seed"]);
    // The number of humans belongs to the result itself, next to the settings.
    if (d.contains("host"))
        result.humans = readIntOf(d["host"], "the humans to host for");
}

} // namespace

bool PythonScreens::showMenu(int width, int height, const std::string& title,
                             const std::vector<std::string>& maps, const std::vector<SaveFolder>& folders,
                             const std::vector<std::string>& mods, const std::string& message,
                             const std::string& page)
{
    active_ = guardScreens("the main menu", [&] {
        // Set before the menu is shown, so that it is laid out for this window.
        py::module_::import("vrnscreens").attr("setResolution")(width, height);
        py::list mapList, folderList, modList;
        // The texts go over as bytes: they may hold file names, and a plain std::string would
        // raise here if it were not valid UTF-8.
        for (const std::string& map : maps)
            mapList.append(py::bytes(map));
        for (const SaveFolder& folder : folders)
            folderList.append(
                py::make_tuple(py::bytes(vrn::platform::pathUtf8(folder.path)), py::bytes(folder.label)));
        for (const std::string& mod : mods)
            modList.append(py::bytes(mod));
        const py::module_ menu = py::module_::import(menuModule);
        // The mods are the last argument of the script, though they come before the message here.
        menu.attr("show")(py::bytes(title), mapList, folderList, py::bytes(message), py::bytes(page),
                          modList);
        mainScreenId_ = readIntOf(menu.attr("MENU"), "the menu's screen");
    });
    if (!active_)
        return false;
    menuMode_ = true;
    // Noted as already applied, so the first update does not lay the menu out a second time.
    requestedWidth_ = appliedWidth_ = width;
    requestedHeight_ = appliedHeight_ = height;
    return true;
}

std::optional<MenuResult> PythonScreens::takeMenuChoice()
{
    if (!menuMode_)
        return std::nullopt;
    std::optional<MenuResult> answer;
    guardScreens("the menu's answer", [&] {
        const py::object choice = py::module_::import(menuModule).attr("takeChoice")();
        if (choice.is_none())
            return;
        const py::tuple c = asTuple(choice);
        MenuResult result;
        const std::string name = readText(c[0], "the menu's answer");
        // The first value names the choice and the ones after it depend on that name. A tuple that
        // is too short raises an IndexError, which leaves the answer empty.
        if (name == "load") {
            result.choice = MenuResult::load;
            result.savePath = std::filesystem::path(readText(c[1], "the save's path"));
            // The third value is optional; without it the result keeps its default number of
            // humans.
            if (c.size() > 2)
                result.humans = readIntOf(c[2], "the humans to host for");
        } else if (name == "mod") {
            result.choice = MenuResult::switchMod;
            result.mod = readText(c[1], "the mod");
        } else if (name == "join") {
            result.choice = MenuResult::join;
            result.address = readText(c[1], "the address");
        } else if (name == "new") {
            result.choice = MenuResult::newGame;
            readSettings(c[1], result);
        }
        // Assigned after everything has been read, so an error halfway returns nothing and not a
        // half-filled result.
        answer = std::move(result);
    });
    return answer;
}

// The state below is reset even when the script fails, because the guard keeps the error from
// leaving this function.
void PythonScreens::closeMenu()
{
    if (!menuMode_)
        return;
    guardScreens("closing the main menu", [] { py::module_::import(menuModule).attr("close")(); });
    menuMode_ = false;
    active_ = false;
    entries_.clear();
    // No longer equal to the last version read, so that the next screens have their list fetched
    // even if the script's counter has not moved.
    displayVersion_ = -1;
}

} // namespace vrn::ui
