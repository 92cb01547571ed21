/*
 * Pins down how the game's folder and the multiplayer save folder are found, on real directory
 * trees built in temporary folders. The fixture points HOME at an empty temporary folder, so the
 * search sees just the client and libraries a test has created, and restores HOME afterwards. The
 * remaining tests need no client: they feed a folder, a text stream or XDG_DOCUMENTS_DIR straight
 * to the function under test.
 */
#include "host/folders.hpp"
#include "temp_folder.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

class StoreLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* home = std::getenv("HOME"))
            savedHome = home;
        setenv("HOME", home.path().c_str(), 1);
    }
    void TearDown() override { setenv("HOME", savedHome.c_str(), 1); }

    fs::path makeGame(const fs::path& library) const
    {
        const fs::path game = library / "steamapps" / "common" / "Tarq Iron Vale";
        fs::create_directories(game / "Assets");
        fs::create_directories(game / "Iron Vale");
        return game;
    }

    TempFolder home;
    std::string savedHome;
};

TEST_F(StoreLibraryTest, TheClientFolderIsSearchedBeforeItsLibraries)
{
    const fs::path client = home.makeFolder(".steam/steam");
    const fs::path library = home.makeFolder("games");
    makeGame(library);
    home.write(".steam/steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() + "\"\n\t}\n}\n");
    EXPECT_EQ(findGameFolder(), library / "steamapps" / "common" / "Tarq Iron Vale");

    // The library list and its copy of the game stay in place, so this second answer can change
    // only because the client's own folder takes precedence.
    const fs::path inClient = makeGame(client);
    EXPECT_EQ(findGameFolder(), inClient);
}

TEST_F(StoreLibraryTest, NothingIsFoundWithoutAClient)
{
    EXPECT_EQ(findGameFolder(), fs::path());
}

TEST(GameFolder, BothAssetsAndTheExpansionMustBeFolders)
{
    TempFolder game;
    game.makeFolder("Assets");
    // A plain file with the right name must not count; replacing it with a folder is the one
    // change between the two answers.
    game.write("Iron Vale", "not a folder");
    EXPECT_FALSE(isGameFolder(game.path()));
    fs::remove(game.path() / "Iron Vale");
    game.makeFolder("Iron Vale");
    EXPECT_TRUE(isGameFolder(game.path()));
    EXPECT_FALSE(isGameFolder(fs::path()));
}

TEST(LibraryFolders, ValuesAreTakenBetweenTheQuotesWithDoubledBackslashesReduced)
{
    // A value runs to the last quote on its line, so the third line keeps its inner quote:
    // /srv/lib" trailing. The lines without a path key or a closing quote add nothing.
    std::istringstream vdf("short\n"
                           "\t\t\"path\"\t\t\"D:\\\\Games\\\\Store\"\n"
                           "x \"path\" \"/srv/lib\" trailing\"\n"
                           "\t\"path\"\t\"unterminated\n"
                           "\t\"label\"\t\"\"\n");
    const auto libraries = parseLibraryFolders(vdf);
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(libraries[0], fs::path("D:\\Games\\Store"));
    EXPECT_EQ(libraries[1], fs::path("/srv/lib\" trailing"));
}

TEST(ProfileFolders, MultiplayerSavesAreCreatedUnderDocuments)
{
    TempFolder documents;
    setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
    const fs::path folder = multiplayerSaveFolder();
    EXPECT_EQ(folder, documents.path() / "My Games" / "vantorel" / "Saves" / "multi");
    EXPECT_TRUE(fs::is_directory(folder));
    unsetenv("XDG_DOCUMENTS_DIR");
}

} // namespace
