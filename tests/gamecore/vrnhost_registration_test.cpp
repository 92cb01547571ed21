// The screen functions of vrnhost as the game's scripts reach them, on the thread the game's work runs on.
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "python/screen_functions.hpp"

#include <gtest/gtest.h>

namespace py = pybind11;

namespace {

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// Both calls use the helper that evaluates on the game thread. The division by zero shows that a
// Python exception raised there comes back to the calling test as py::error_already_set, so a
// failing expression can't pass unnoticed.
TEST(VrnhostRegistration, TheModuleIsReachedFromTheGameThread)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    EXPECT_TRUE(py::cast<bool>(vrn::test::evalOnGameThread("callable(__import__('vrnhost').get_text)")));
    EXPECT_THROW(vrn::test::evalOnGameThread("1 / 0"), py::error_already_set);
}

TEST(VrnhostRegistration, EveryScreenFunctionOfEachFamilyIsThere)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    // startswith takes the tuple of prefixes, so a full name such as 'camera_look_at' also counts
    // any longer name that begins with it. The totals are exact: adding or removing a callable in
    // one of these families means changing the expected tuple as well.
    vrn::test::execOnGameThread(R"(
import vrnhost
def family(*prefixes):
    return [n for n in dir(vrnhost) if n.startswith(prefixes) and callable(getattr(vrnhost, n))]
counts = (len(family('ui_')), len(family('turnlog_', 'engine_', 'globe_', 'camera_look_at', 'popup_',
                                         'screen_closed', 'spaceship_launch')),
          len(family('profile_path', 'set_graphic_option', 'reset_graphic_options', 'set_volumes', 'audio_',
                     'movie_playable')),
          len(family('diplo_')))
)");
    EXPECT_EQ(py::cast<std::string>(py::str(vrn::test::evalOnGameThread("counts"))), "(50, 17, 9, 32)");
}

TEST(VrnhostRegistration, RegisteringAgainReplacesEveryFunction)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    // Keeping a reference to the old function holds it alive, so the identity test after the
    // second registration compares two live objects.
    vrn::test::execOnGameThread("import vrnhost\nkept = vrnhost.ui_mouse_buttons\n");
    vrn::host::registerScreenFunctions(vrn::test::coreUtility());
    // An overload chained to the old function would show in its signature list.
    EXPECT_TRUE(py::cast<bool>(vrn::test::evalOnGameThread(
        "vrnhost.ui_mouse_buttons is not kept and "
        "not any('Overloaded' in (getattr(vrnhost, n).__doc__ or '') for n in dir(vrnhost) "
        "if n.startswith(('ui_', 'engine_', 'audio_', 'diplo_')))")));
    // The replacement is also called, since a new object alone would not show that it works.
    EXPECT_EQ(py::cast<int>(vrn::test::evalOnGameThread("len(vrnhost.ui_mouse_buttons())")), 2);
}

} // namespace
