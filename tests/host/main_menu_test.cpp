// The main menu's pieces that need no window: the map scripts of the public map folders, the other mods,
// which executables a mod choice may start, the save folders, the sound rule, the hosting port and the --keys
// tokens.
#include "host/main_menu.hpp"
#include "host/menu_stage.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

// The order of the folders is their rank. The mod's Islands.py hides the game's islands.PY, since
// names and extensions match in any case, and the spelling of the first one found is kept.
TEST(MainMenuPieces, MapScriptsComeOncePerNameFromTheFirstFolderThatHasThem)
{
    TempFolder folder;
    folder.write("mod/Islands.py", "");
    folder.write("mod/notes.txt", "");
    folder.write("game/islands.PY", "");
    folder.write("game/Continents.py", "");
    // A folder can bear a script's name too; it must not be listed, just as notes.txt must not.
    fs::create_directories(folder.path() / "game" / "Folder.py");
    const std::vector<std::string> maps =
        vrn::host::menuMapScripts({folder.path() / "mod", folder.path() / "missing", folder.path() / "game"});
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0], "Islands");
    EXPECT_EQ(maps[1], "Continents");
}

TEST(MainMenuPieces, TheMenuOffersTheOtherModsAndStartsOnlyListedExecutablesInTheGamesFolders)
{
    TempFolder folder;
    const fs::path inside = folder.write("game/Iron Vale/TarqIronVale.exe", "exe");
    const fs::path outside = folder.write("elsewhere/tool", "exe");
    // The empty name is the game without a mod. The last two entries reach the same outside file,
    // once directly and once by a path that begins with the game folder and leaves it through
    // "..", so comparing the leading text of the path would let the second one pass.
    const std::vector<ModEntry> entries{
        {"", "", inside},
        {"Mods\\Tides\\", "Mods\\Tides", inside},
        {"Mods\\Evil\\", "Mods\\Evil", outside},
        {"Mods\\Evil\\", "Mods\\Evil", folder.path() / "game" / ".." / "elsewhere" / "tool"}};
    // The running mod is left out, the others stay in list order, and a name listed twice is
    // returned twice.
    EXPECT_EQ(vrn::host::otherModNames(entries, "Mods\\Tides\\"),
              (std::vector<std::string>{"", "Mods\\Evil\\", "Mods\\Evil\\"}));
    const std::vector<fs::path> folders{folder.path() / "game"};
    // The executable lies below the one permitted folder, and the name alone selects the entry;
    // the empty name works the same way.
    EXPECT_EQ(vrn::host::modsToStart(entries, "Mods\\Tides\\", folders).size(), 1u);
    EXPECT_EQ(vrn::host::modsToStart(entries, "", folders).size(), 1u);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vrn::host::modsToStart(entries, "Mods\\Evil\\", folders).empty());
    // A name that is not in the list starts nothing either.
    EXPECT_TRUE(vrn::host::modsToStart(entries, "Mods\\Unknown\\", folders).empty());
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("[vrncore] mods.txt names " + outside.string()), std::string::npos) << warned;
}

TEST(MainMenuPieces, TheMenuHostsOnThePortTheSettingNamesElseOnTheMultiplayerPort)
{
    // An unset or empty setting silently gives 2056. Anything else must be digits from end to end
    // with a value from 1 to 65535: 65535 passes, while 0, 65536, "30x", a leading blank, a minus
    // sign and a number too long for the range fall back to 2056 with a warning.
    const struct
    {
        const char* setting;
        int port;
        bool warned;
    } cases[] = {{nullptr, 2056, false},     {"", 2056, false},     {"3000", 3000, false},
                 {"65535", 65535, false},    {"0", 2056, true},     {"65536", 2056, true},
                 {"30x", 2056, true},        {" 3000", 2056, true}, {"-5", 2056, true},
                 {"99999999999", 2056, true}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(vrn::host::menuHostPort(c.setting), c.port) << (c.setting ? c.setting : "unset");
        const std::string warned = testing::internal::GetCapturedStderr();
        // Compared with the flag in both directions, so a needless warning fails as well as a
        // missing one.
        EXPECT_EQ(warned.find("[vrncore] VRN_MP_PORT=") != std::string::npos, c.warned) << warned;
    }
}

TEST(MainMenuPieces, SaveFoldersLieUnderTheDocumentsFolder)
{
    // Without a documents folder there is nothing to build the paths on, and the list is empty
    // instead of holding relative paths.
    EXPECT_TRUE(vrn::host::menuSaveFolders({}).empty());
    const std::vector<vrn::ui::SaveFolder> folders = vrn::host::menuSaveFolders("/d");
    // The order matters to the checks below, which go by index: the three single-player folders
    // first, then multi, then the separate vantorel tree.
    ASSERT_EQ(folders.size(), 5u);
    EXPECT_EQ(folders[0].path, fs::path("/d/My Games/Iron Vale/Saves/single"));
    EXPECT_EQ(folders[1].path, fs::path("/d/My Games/Iron Vale/Saves/single/quick")) << "play's quick save";
    EXPECT_EQ(folders[2].path, fs::path("/d/My Games/Iron Vale/Saves/single/auto"));
    EXPECT_EQ(folders[3].label, "multi");
    EXPECT_EQ(folders[4].path, fs::path("/d/My Games/vantorel/Saves/auto"));
    EXPECT_EQ(folders[4].label, "vantorel auto");
}

TEST(MainMenuPieces, SoundOpensByTheVariableOrWithoutATimeLimit)
{
    // With the variable unset, the time limit decides: 0 seconds means none and opens the sound, 2
    // seconds keeps it closed. A set variable overrules the limit either way, and "mute" opens the
    // sound but silences it.
    const struct
    {
        const char* variable;
        double seconds;
        bool open;
        bool muted;
    } cases[] = {{nullptr, 0, true, false},
                 {nullptr, 2, false, false},
                 {"0", 0, false, false},
                 {"mute", 2, true, true},
                 {"1", 2, true, false}};
    for (const auto& c : cases) {
        const vrn::host::MenuSound sound = vrn::host::menuSound(c.variable, c.seconds);
        EXPECT_EQ(sound.open, c.open) << (c.variable ? c.variable : "unset") << " " << c.seconds;
        EXPECT_EQ(sound.muted, c.muted) << (c.variable ? c.variable : "unset");
    }
}

TEST(MainMenuPieces, ScriptTokensAreTheLeadingBracedNamesWithAnOptionalPart)
{
    // Only the token at the very start is read. Its length counts the braces, so "{new}" gives 5
    // and "{start/2}" gives 9, which is how far a caller moves on to reach the next one. A token
    // without a part gets -1, and a part too large for an int is held at 2147483647.
    const struct
    {
        const char* script;
        bool token;
        const char* name;
        int part;
        size_t length;
    } cases[] = {{"{new}{start/2}x", true, "new", -1, 5},
                 {"{start/2}x", true, "start", 2, 9},
                 {"{a/99999999999}", true, "a", 2147483647, 15},
                 {"x{new}", false, "", 0, 0},
                 {"{unclosed", false, "", 0, 0},
                 {"", false, "", 0, 0}};
    for (const auto& c : cases) {
        const auto token = vrn::host::menuScriptToken(c.script);
        // Ends the test on a mismatch, so the token is not dereferenced below when one was
        // expected but not found.
        ASSERT_EQ(token.has_value(), c.token) << c.script;
        // A row without a token has nothing more to compare.
        if (!token)
            continue;
        EXPECT_EQ(token->name, c.name) << c.script;
        EXPECT_EQ(token->part, c.part) << c.script;
        EXPECT_EQ(token->length, c.length) << c.script;
    }
}

} // namespace
