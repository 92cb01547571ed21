/*
 * Checks the lookup of names whose case and separators may differ from the disk. escapesFolder
 * judges a name as text, and findPathIgnoringCase resolves one below a root to the spelling on
 * disk, or to nothing.
 */
#include "platform/file_lookup.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using vrn::platform::escapesFolder;
using vrn::platform::findPathIgnoringCase;
using vrn::platform::PathKind;

namespace {

TEST(FileLookup, NamesThatLeaveTheFolderAreRefused)
{
    // One whole `..` component is enough to refuse a name, even where the path would come back
    // inside, as a/../b does.
    for (const char* name : {"/etc/passwd", "\\x", "C:x", "c:\\x", "..", "a/../b", "a\\..\\b", "a/.."})
        EXPECT_TRUE(escapesFolder(name)) << name;
    // Dots that are only part of a component are plain characters.
    for (const char* name : {"a", "a/b", "..a", "a..", "./a", "a\\b", ""})
        EXPECT_FALSE(escapesFolder(name)) << name;
}

TEST(FileLookup, AnyCaseAndEitherSeparatorFindTheSpellingOnDisk)
{
    vrn::test::TempFolder temp;
    const auto file = temp.write("Art/Interface/Box.TGA", "x");
    EXPECT_EQ(findPathIgnoringCase(temp.path(), "art\\INTERFACE/box.tga", PathKind::File), file);
    EXPECT_EQ(findPathIgnoringCase(temp.path(), "./Art//Interface/Box.TGA", PathKind::File), file);
    EXPECT_EQ(findPathIgnoringCase(temp.path(), "ART/interface", PathKind::Folder),
              temp.path() / "Art/Interface");
    // The path exists but is a folder, so the asked kind rules it out.
    EXPECT_FALSE(findPathIgnoringCase(temp.path(), "art/interface", PathKind::File));
    EXPECT_FALSE(findPathIgnoringCase(temp.path(), "Art/Interface/../Interface/Box.TGA", PathKind::File));
    EXPECT_FALSE(findPathIgnoringCase(temp.path() / "missing", "box.tga", PathKind::File));
}

} // namespace
