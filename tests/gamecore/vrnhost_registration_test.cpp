// The screen functions of vrnhost as the game's scripts reach them, on the thread the game's work runs on.
#include "core_session.hpp"
#include "game_thread_python.hpp"

#include <gtest/gtest.h>

namespace py = pybind11;

namespace {

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

TEST(VrnhostRegistration, TheModuleIsReachedFromTheGameThread)
{
    vrn::test::coreSession(sampleGame, std::nullopt);
    EXPECT_TRUE(py::cast<bool>(vrn::test::evalOnGameThread("callable(__import__('vrnhost').get_text)")));
    EXPECT_THROW(vrn::test::evalOnGameThread("1 / 0"), py::error_already_set);
}

} // namespace
