/*
 * Registers mods in a list file and checks both the raw bytes and the entries read back. Each test
 * starts with an empty temporary folder in which the list does not exist yet, and makes real files
 * to act as executables. Writing an entry rewrites the list as a whole: it drops lines that have
 * become stale or are replaced, then puts the new entry last. An entry that cannot be stored is
 * reported on stderr and the list stays as it was.
 */
#include "host/mod_list.hpp"
#include "temp_folder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

// Reads in binary mode, so the comparisons see tabs and line ends just as they were written.
std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ModListTest : public ::testing::Test
{
protected:
    // The file has to exist, because an entry whose executable is missing is dropped at the next
    // write.
    fs::path exe(const std::string& name) const { return folder.write(name, "exe"); }

    TempFolder folder;
    // Built from the folder member, which must therefore stay declared before it. Nothing creates
    // the parent folders here; the first write has to.
    fs::path list = folder.path() / "My Games" / "vantorel" / "mods.txt";
};

TEST_F(ModListTest, WritingMakesTheFolderAndReadsBack)
{
    const fs::path a = exe("a.exe");
    const fs::path plain = exe("plain.exe");
    writeModEntry(list, {"Mods\\A\\", "Mods\\A", a});
    writeModEntry(list, {"", "", plain});

    // One line per entry: name, folder and executable, parted by tabs. The game without a mod has
    // two empty fields, hence the line that begins with two tabs.
    EXPECT_EQ(fileText(list), "Mods\\A\\\tMods\\A\t" + a.string() + "\n\t\t" + plain.string() + "\n");
    const auto entries = readModList(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Mods\\A\\");
    EXPECT_EQ(entries[0].folder, fs::path("Mods\\A"));
    EXPECT_EQ(entries[1].exe, plain);
}

TEST_F(ModListTest, ANameRegisteredAgainInAnotherCaseReplacesTheOldLineAndGoesLast)
{
    const fs::path one = exe("one.exe");
    const fs::path two = exe("two.exe");
    writeModEntry(list, {"Mods\\a\\", "Mods\\a", one});
    writeModEntry(list, {"Mods\\B\\", "Mods\\B", one});
    writeModEntry(list, {"MODS\\A\\", "MODS\\A", two});

    const auto entries = readModList(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Mods\\B\\");
    EXPECT_EQ(entries[1].name, "MODS\\A\\");
    EXPECT_EQ(entries[1].exe, two);
}

TEST_F(ModListTest, AnEntryWhoseExecutableIsGoneVanishesAtTheNextWrite)
{
    const fs::path gone = exe("gone.exe");
    const fs::path kept = exe("kept.exe");
    writeModEntry(list, {"Mods\\Gone\\", "Mods\\Gone", gone});
    fs::remove(gone);
    // Removing the file alone changes nothing in the list; this write of an unrelated entry clears
    // the stale line.
    writeModEntry(list, {"", "", kept});
    EXPECT_EQ(fileText(list), "\t\t" + kept.string() + "\n");
}

TEST_F(ModListTest, AFieldWithATabOrLineBreakIsRefusedAndTheListKept)
{
    const fs::path one = exe("one.exe");
    writeModEntry(list, {"Mods\\A\\", "Mods\\A", one});
    const std::string before = fileText(list);
    testing::internal::CaptureStderr();
    // Stored as given, the line break would split this entry in two, and the tab in the next one
    // would shift its fields.
    writeModEntry(list, {"Mods\\X\\", "Mods\\X\nMods\\Y", one});
    writeModEntry(list, {"Mods\\X\t\\", "Mods\\X", one});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(list), before);
    EXPECT_NE(err.find("[vrncore] cannot list the mod"), std::string::npos) << err;
}

TEST_F(ModListTest, AListThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    const fs::path one = exe("one.exe");
    // A folder in the list's place cannot be replaced by a file.
    fs::create_directories(list / "occupied");
    testing::internal::CaptureStderr();
    writeModEntry(list, {"", "", one});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_directory(list / "occupied"));
    EXPECT_NE(err.find("[vrncore] cannot write the mod list"), std::string::npos) << err;
    // Looks for leftovers beside the list, since a failed write must also clear away whatever it
    // had begun.
    for (const auto& item : fs::directory_iterator(list.parent_path()))
        EXPECT_EQ(item.path().filename(), "mods.txt") << "a temporary file was left";
}

} // namespace
