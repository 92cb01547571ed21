// The script index needs no interpreter: it is built from the asset layers and the public-maps folders.
#include "platform/text.hpp"
#include "python_fixture.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vrn::python::PythonHost;

namespace {

class ScriptIndex : public testing::Test
{
protected:
    void SetUp() override
    {
        game = vrn::test::writeTestGame(folder.path());
        resolver = std::make_unique<vrn::assets::AssetResolver>(game.game);
        host = std::make_unique<PythonHost>(*resolver);
        // Must be set before the index is built, because the build reads these folders.
        host->publicMapsFolders = game.publicMaps;
        host->buildScriptIndex();
    }

    // Members are destroyed in reverse, so the host goes before the resolver it was built on, and
    // the folder goes last.
    vrn::test::TempFolder folder;
    vrn::test::TestGame game;
    std::unique_ptr<vrn::assets::AssetResolver> resolver;
    std::unique_ptr<PythonHost> host;
};

TEST_F(ScriptIndex, NamesPackagesAndArchiveEntries)
{
    struct Row
    {
        const char* lookup;
        const char* key; // null: not indexed
        bool isPackage;
        bool inArchive;
    };
    // Lookup ignores case, so HostTest finds hosttest. A package is found by its folder's name and
    // its key ends in __init__.py, while dup is found by its bare name although its key includes
    // the folder a. A trailing dot or an empty name finds nothing.
    const Row rows[] = {
        {"hosttest", "python/hosttest.py", false, false},
        {"HostTest", "python/hosttest.py", false, false},
        {"screens", "python/screens/__init__.py", true, false},
        {"screens.widgets", "python/screens/widgets.py", false, false},
        {"python", "python/__init__.py", true, true},
        {"zpkpkg", "python/zpkpkg/__init__.py", true, true},
        {"zpkpkg.inner", "python/zpkpkg/inner.py", false, true},
        {"zpkonly", "python/zpkonly.py", false, true},
        {"dup", "python/a/dup.py", false, false},
        {"mapone", "publicmaps/mapone.py", false, false},
        {"maptwo", "publicmaps/maptwo.py", false, false},
        {"notpython", nullptr, false, false},
        {"hidden", nullptr, false, false},
        {"readme", nullptr, false, false},
        {"hosttest.", nullptr, false, false},
        {"", nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lookup);
        const PythonHost::ScriptEntry* entry = host->findScript(row.lookup);
        if (row.key == nullptr) {
            EXPECT_EQ(entry, nullptr);
            // The checks below dereference the entry, so a row that expects none has to stop here.
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->location.key, row.key);
        EXPECT_EQ(entry->isPackage, row.isPackage);
        EXPECT_EQ(entry->location.archive != nullptr, row.inArchive);
    }
    // The rows above reach ten different scripts; the total also counts five they do not name, so
    // a script added to the test game changes this number.
    EXPECT_EQ(host->scripts().size(), 15u);
}

TEST_F(ScriptIndex, PublicMapsComeAfterAssetsAndInFolderOrder)
{
    const PythonHost::ScriptEntry* first = host->findScript("MAPONE");
    ASSERT_NE(first, nullptr);
    // The path keeps the file's spelling on disk, while the index key in the table above is lower
    // case.
    EXPECT_EQ(first->location.path, game.publicMaps[0] / "MapOne.PY");
    EXPECT_EQ(first->location.layer, 0u);
    EXPECT_EQ(first->location.archive, nullptr);
    EXPECT_EQ(first->location.displayName(), vrn::platform::pathUtf8(game.publicMaps[0] / "MapOne.PY"));

    // The asset script of the same name as a public map wins.
    EXPECT_EQ(host->findScript("hosttest")->location.key, "python/hosttest.py");
}

TEST_F(ScriptIndex, BuildingAgainAddsNothingNew)
{
    const std::size_t size = host->scripts().size();
    // The second build runs over a filled index, so a script entered twice would show in the size.
    host->buildScriptIndex();
    EXPECT_EQ(host->scripts().size(), size);
}

TEST(ScriptIndexLifetime, TheInstancePointerFollowsTheHost)
{
    vrn::test::TempFolder folder;
    fs::create_directories(folder.path() / "Assets");
    vrn::assets::AssetResolver resolver(folder.path());
    {
        PythonHost first(resolver);
        EXPECT_EQ(vrn::python::pythonHostInstance, &first);
        {
            // The newest host takes the pointer over. When it is destroyed the pointer becomes
            // null and does not go back to the first host, although that one is still alive.
            PythonHost second(resolver);
            EXPECT_EQ(vrn::python::pythonHostInstance, &second);
        }
        EXPECT_EQ(vrn::python::pythonHostInstance, nullptr);
    }
    // Destroying the first host, which no longer owned the pointer, leaves it null.
    EXPECT_EQ(vrn::python::pythonHostInstance, nullptr);
}

} // namespace
