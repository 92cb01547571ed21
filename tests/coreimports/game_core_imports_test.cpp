// The engine's calls into the game core go through slots bound after loading; an unbound call stops the
// program with a message instead of jumping to nowhere.
#include "coreimports/game_core_imports.hpp"
#include "gamecore/sdk/GkGlobals.h"

#include <gtest/gtest.h>

namespace {

TEST(GameCoreImports, ACallBeforeBindingStopsWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GkGlobals::getInstance(), "a game-core function was called before the game core was loaded");
}

TEST(GameCoreImports, MissingNamesAreListedInImportOrder)
{
    const auto imports = vrn::coreimports::gameCoreImports();
    ASSERT_GT(imports.size(), 3u);
    const std::string missing = vrn::coreimports::missingGameCoreImports([&](const char* name) -> void* {
        static int found;
        const bool absent = name == imports[0].name || name == imports[2].name;
        return absent ? nullptr : &found;
    });
    EXPECT_EQ(missing, std::string("\n  ") + imports[0].name + "\n  " + imports[2].name);
}

} // namespace
