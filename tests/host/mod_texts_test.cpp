/*
 * Derives a mod's folder, name and folder text from the argument as typed, and checks that
 * different spellings of one mod give the same three values.
 */
#include "host/mod_texts.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ModTexts, ArgumentsGiveTheFolderTheNameAndTheRootInterfacesText)
{
    struct Case
    {
        std::string argument;
        fs::path folder;
        std::string name;
        std::string folderText;
    };
    const fs::path expansion = "/games/tarq/Iron Vale";
    const Case cases[] = {
        {"Mods\\Foo", expansion / "Mods/Foo", "Mods\\Foo\\", "Mods\\Foo\\"},
        {"Mods/Foo/", expansion / "Mods/Foo", "Mods\\Foo\\", "Mods\\Foo\\"},
        {"Mods\\Foo\\", expansion / "Mods/Foo", "Mods\\Foo\\", "Mods\\Foo\\"},
        {"Mods/./Bar/../Foo", expansion / "Mods/Foo", "Mods\\Foo\\", "Mods\\Foo\\"},
        {"../Elsewhere/Foo", "/games/tarq/Elsewhere/Foo", "..\\Elsewhere\\Foo\\", "..\\Elsewhere\\Foo\\"},
        {"/x/Foo", "/x/Foo", "Mods\\Foo\\", "/x/Foo/"},
        {"/x/Foo/", "/x/Foo", "Mods\\Foo\\", "/x/Foo/"},
        {"/x//y/../Foo\\", "/x/Foo", "Mods\\Foo\\", "/x/Foo/"},
    };
    for (const Case& testCase : cases) {
        const ModTexts texts = deriveModTexts(expansion, testCase.argument);
        EXPECT_EQ(texts.folder, testCase.folder) << testCase.argument;
        EXPECT_EQ(texts.name, testCase.name) << testCase.argument;
        EXPECT_EQ(texts.folderText, testCase.folderText) << testCase.argument;
    }
}

TEST(ModTexts, OnlyAnArgumentFromTheRootIsAbsolute)
{
    EXPECT_TRUE(isAbsoluteModArgument("/x/Foo"));
    EXPECT_FALSE(isAbsoluteModArgument("Mods/Foo"));
    // A leading backslash does not make an argument absolute.
    EXPECT_FALSE(isAbsoluteModArgument("\\Mods\\Foo"));
    EXPECT_FALSE(isAbsoluteModArgument(""));
}

} // namespace
