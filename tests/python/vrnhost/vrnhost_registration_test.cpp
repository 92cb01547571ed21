// The screen functions of vrnhost as the game's scripts reach them, on the thread the game's work runs on.
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "python/embedded_sources.hpp"
#include "python/engine_classes.hpp"
#include "python/screen_functions.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

TEST(VrnhostRegistration, TheModuleIsReachedFromTheGameThread)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    EXPECT_TRUE(py::cast<bool>(vrn::test::evalOnGameThread("callable(__import__('vrnhost').get_text)")));
    EXPECT_THROW(vrn::test::evalOnGameThread("1 / 0"), py::error_already_set);
}

TEST(VrnhostRegistration, EveryFunctionTheEmbeddedModulesCallIsThere)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    // The modules' sources as the engine embeds them, handed over as texts.
    py::list sources;
    sources.append(py::str(vrn::python::embeddedPythonSource("asset_importer")));
    for (const vrn::python::EmbeddedModule& module : vrn::python::engineModules())
        sources.append(py::str(module.source));
    py::module_::import("__main__").attr("embedded") = sources;
    vrn::test::execOnGameThread(R"(
import re, vrnhost
called = sorted({name for source in embedded for name in re.findall(r'vrnhost\.([A-Za-z_]\w*)', source)})
missing = [name for name in called if not callable(getattr(vrnhost, name, None))]
)");
    // The modules reach the host through every family of functions: the screens, the texts, the options
    // and the talks.
    const auto called = py::cast<std::vector<std::string>>(vrn::test::evalOnGameThread("called"));
    for (const char* name : {"ui_text_width", "get_text", "set_volumes", "diplo_cancel"})
        EXPECT_NE(std::find(called.begin(), called.end(), name), called.end()) << name;
    EXPECT_EQ(py::cast<std::vector<std::string>>(vrn::test::evalOnGameThread("missing")),
              std::vector<std::string>{});
}

TEST(VrnhostRegistration, RegisteringAgainReplacesEveryFunction)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    vrn::test::execOnGameThread("import vrnhost\nkept = vrnhost.ui_mouse_buttons\n");
    vrn::python::registerScreenFunctions(vrn::test::coreUtility());
    // An overload chained to the old function would show in its signature list.
    EXPECT_TRUE(py::cast<bool>(vrn::test::evalOnGameThread(
        "vrnhost.ui_mouse_buttons is not kept and "
        "not any('Overloaded' in (getattr(vrnhost, n).__doc__ or '') for n in dir(vrnhost) "
        "if n.startswith(('ui_', 'engine_', 'audio_', 'diplo_')))")));
    EXPECT_EQ(py::cast<int>(vrn::test::evalOnGameThread("len(vrnhost.ui_mouse_buttons())")), 2);
}

} // namespace
